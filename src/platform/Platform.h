// The seams one program hands to the portable code, as one bundle.
#pragma once

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/MessageSink.h"
#include "platform/Power.h"
#include "platform/ProfileFile.h"
#include "platform/ProgramStarter.h"
#include "platform/Registry.h"

namespace zamber::platform {

struct Platform {
    Registry& registry;
    ProfileFile& profile;
    Files& files;
    Clock& clock;
    ProgramStarter& starter;
    Power& power;
    MessageSink& messages;  // the scheduler object's error boxes
};

}  // namespace zamber::platform

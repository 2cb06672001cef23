// The Win32 side of the portable seams, owned together: what each program's
// main builds once and hands on as one Platform bundle.
#pragma once

#include "platform/Clock_win32.h"
#include "platform/Files_win32.h"
#include "platform/Platform.h"
#include "platform/Power_win32.h"
#include "platform/ProfileFile_win32.h"
#include "platform/ProgramStarter_win32.h"
#include "platform/Registry_win32.h"

namespace zamber::platform {

struct Win32Seams {
    Win32Registry registry;
    Win32ProfileFile profile;
    Win32Files files;
    Win32Clock clock;
    Win32ProgramStarter starter;
    Win32Power power;

    // The bundle, with the program's own place for the scheduler's messages.
    Platform Bundle(MessageSink& messages) { return {registry, profile, files, clock, starter, power, messages}; }
};

}  // namespace zamber::platform

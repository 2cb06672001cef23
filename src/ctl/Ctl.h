// zamberctl: the tasks, the global switch, the service and the log from the
// command line. Each command is one call of Run on the seams; the Win32 main
// only turns the command line into UTF-8 words and the output into the
// console's encoding.
//
// Every rule comes from the rest of the system: the table of stored fields
// and the kinds (store), the name rule, the editor's checks before saving
// and their messages (engine/TaskChecks), the task store for every read
// and write, ServiceByName for the service, the engine's log file path.
#pragma once

#include <string>
#include <vector>

#include "ctl/CtlHost.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/PathSecurity.h"
#include "platform/ProfileFile.h"
#include "platform/Registry.h"
#include "platform/ServiceControl.h"
#include "platform/WriterLock.h"

namespace zamber::ctl {

enum ExitCode : int {
    kDone = 0,
    // Input refused (a damaged, cut-off or too large import file included),
    // or nothing written: another program was writing the tasks, a write
    // failed for another cause than access denied, an unexpected error.
    kRefused = 1,
    kNoSuchTask = 2,
    kAccessDenied = 3,  // Windows said access denied: not run as administrator
    kServiceError = 4,  // the service command failed, or the service is not installed
};

struct CtlContext {
    platform::Registry& registry;
    platform::ProfileFile& profile;
    platform::Files& files;
    platform::Clock& clock;
    platform::ServiceControl& services;
    CtlHost& host;
    // Who may change a task's program (refused without --force).
    platform::PathSecurity& pathSecurity;
    // The lock every writer of the task store shares; nullptr: none.
    platform::WriterLock* writerLock = nullptr;
};

// Runs one command line (the words after the program name); the exit code.
int Run(const std::vector<std::string>& words, CtlContext& context);

}  // namespace zamber::ctl

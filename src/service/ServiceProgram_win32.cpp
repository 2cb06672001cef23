// The whole of zambersvc: wires the Win32 pieces to the portable host and
// runs the host window's event loop.
#include "service/ServiceProgram_win32.h"

#include <windows.h>

#include <cstring>

#include "common/Errors.h"
#include "platform/EventLog_win32.h"
#include "platform/RegistryWatch_win32.h"
#include "platform/Win32Seams_win32.h"
#include "platform/Win32Util.h"
#include "service/EventLogMessageSink.h"
#include "service/HostWindow_win32.h"
#include "service/LogLinkGuard.h"
#include "service/NTService_win32.h"
#include "service/SchedulerAdapter.h"
#include "service/ServiceHost.h"
#include "svcctl/ServiceByName.h"

namespace zamber::service {

namespace {

service::NTService* g_ntservice = nullptr;

// -debug: Ctrl-C, Ctrl-Break and closing the console ask for a stop.
BOOL WINAPI ConsoleHandler(DWORD) {
    if (g_ntservice != nullptr) g_ntservice->Deliver(service::Request::Stop);
    return TRUE;
}

// -debug: a line on standard input (Enter in a terminal) asks for a stop as
// well, for terminals whose Ctrl-C does not reach a Windows GUI program.
DWORD WINAPI StdinWatcher(LPVOID) {
    const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    if (in == nullptr || in == INVALID_HANDLE_VALUE) return 0;
    char buf[256];
    DWORD got = 0;
    while (::ReadFile(in, buf, sizeof buf, &got, nullptr) && got > 0) {
        if (std::memchr(buf, '\n', got) != nullptr || std::memchr(buf, '\r', got) != nullptr) {
            if (g_ntservice != nullptr) g_ntservice->Deliver(service::Request::Stop);
            return 0;
        }
    }
    return 0;  // end of input: nothing to watch
}

}  // namespace

int RunServiceProgram(platform::Power& power) {
    platform::Win32Seams seams;
    // Polled by the passes on this thread, which lives as long as the program.
    platform::Win32RegistryWatch storeWatch;
    platform::Win32EventLog eventLog(ServiceByName::kServiceName);
    service::NTService ntservice(eventLog, ServiceByName::kServiceName, ServiceByName::kServiceDisplayName);
    g_ntservice = &ntservice;
    service::EventLogMessageSink sink(ntservice);
    // The pass writes the log only into a plain file, and says once when it does not.
    service::LogLinkGuard logFiles(seams.files, sink);
    // The power seam is the caller's: the real one, or a stand-in in the tests.
    platform::Platform platform{seams.registry, seams.profile, logFiles, seams.clock, seams.starter, power, sink};
    service::Win32HostWindow window;
    const DWORD windowError = window.Handle() == nullptr ? ::GetLastError() : 0;
    service::ServiceHost host(service::HostSeams{ntservice, window, seams.clock, seams.files, seams.profile},
                              [&] {
                                  // Without its window the program could neither tick nor hear requests.
                                  if (window.Handle() == nullptr) {
                                      throw ZamberError(ServiceErrorNumber(static_cast<std::int32_t>(windowError)),
                                                        "Zamber", "The host window could not be created");
                                  }
                                  return service::MakeScheduler(platform, &storeWatch);
                              });

    const std::string argument = service::ArgumentText(win32::Narrow(::GetCommandLineW()));
    if (argument == "-debug") {
        ::AttachConsole(ATTACH_PARENT_PROCESS);
        ::SetConsoleCtrlHandler(nullptr, FALSE);  // Ctrl-C may have been set to be ignored for this process
        ::SetConsoleCtrlHandler(ConsoleHandler, TRUE);
        // The watcher runs on by itself; its handle is not needed.
        const win32::UniqueHandle watcher(::CreateThread(nullptr, 0, StdinWatcher, nullptr, 0, nullptr));
    }

    window.SetHandlers({
        .wake =
            [&] {
                while (const std::optional<service::Request> r = ntservice.NextRequest()) {
                    bool done = true;
                    switch (*r) {
                        case service::Request::Start: done = host.OnStart(); break;
                        case service::Request::Stop: host.OnStop(); break;
                        case service::Request::Pause: done = host.OnPause(); break;
                        case service::Request::Continue: done = host.OnContinue(); break;
                    }
                    ntservice.RequestDone(*r, done);
                    if (host.State() == service::HostState::Ended) break;
                }
            },
        .tick = [&] { host.OnTick(); },
        // Only -debug, which runs as the user, can be closed by a window
        // message; the service answers to the service control manager alone.
        .close =
            [&] {
                if (host.Debug()) ntservice.Deliver(service::Request::Stop);
            },
    });
    ntservice.AttachWindow(window.Handle());

    const service::StartupResult result = host.Load(argument);
    switch (result) {
        case service::StartupResult::Ended: return static_cast<int>(ntservice.CommandError());
        case service::StartupResult::Failed: return static_cast<int>(host.ExitCode());
        case service::StartupResult::Serving: break;
    }
    window.Run();
    host.ReleaseScheduler();
    ntservice.Finish(host.ExitCode());
    g_ntservice = nullptr;
    return static_cast<int>(host.ExitCode());
}

}  // namespace zamber::service

// A service whose scheduler object cannot be created: the real host and
// NTService with a failing factory, to see the service control manager
// report it stopped with the error number as service-specific exit code.
#include <windows.h>

#include "common/Errors.h"
#include "fakes/FakeEventLog.h"
#include "platform/Clock_win32.h"
#include "platform/Files_win32.h"
#include "platform/ProfileFile_win32.h"
#include "platform/Win32Util.h"
#include "service/HostWindow_win32.h"
#include "service/NTService_win32.h"
#include "service/ServiceHost.h"

using namespace zamber;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    platform::Win32Clock clock;
    platform::Win32Files files;
    platform::Win32ProfileFile profile;
    fakes::FakeEventLog log;
    service::NTService ntservice(log, "ZBDFail", "Zamber Fail");
    service::Win32HostWindow window;
    ntservice.AttachWindow(window.Handle());
    service::ServiceHost host(service::HostSeams{ntservice, window, clock, files, profile},
                              []() -> std::unique_ptr<service::Scheduler> {
                                  throw ZamberError(457, "Zamber", "This key is already associated with an element");
                              });
    const auto result = host.Load(service::ArgumentText(win32::Narrow(::GetCommandLineW())));
    // The entry the event log got, where the test can read it.
    for (const auto& e : log.entries) files.AppendLine(files.ProgramFolder() + "\\failsvc.log", e.text);
    return result == service::StartupResult::Failed ? static_cast<int>(host.ExitCode()) : 0;
}

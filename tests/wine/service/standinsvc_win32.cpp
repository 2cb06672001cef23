// zambersvc with a stand-in for the call that ends Windows: the whole service,
// installed and run as "ZBD" like the real one, whose reboot and shutdown
// tasks go through the real power seam up to InitiateShutdownW, which here
// writes a line to "PowerCalls.txt" in its program folder instead:
// "InitiateShutdownW flags=0x7 seconds=60 reason=0x80040001 message=..." for
// a reboot (restart, other programs and this one ended when the warning runs
// out), flags=0xB for a shutdown (power off).
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/Files_win32.h"
#include "platform/Power_win32.h"
#include "platform/Win32Util.h"
#include "service/ServiceProgram_win32.h"

namespace {

DWORD WINAPI RecordShutdown(LPWSTR /*machine*/, LPWSTR message, DWORD seconds, DWORD flags, DWORD reason) {
    char head[96];
    std::snprintf(head, sizeof head, "InitiateShutdownW flags=0x%lX seconds=%lu reason=0x%lX message=",
                  static_cast<unsigned long>(flags), static_cast<unsigned long>(seconds),
                  static_cast<unsigned long>(reason));
    zamber::platform::Win32Files files;
    files.AppendLine(files.ProgramFolder() + "\\PowerCalls.txt",
                     head + (message != nullptr ? zamber::win32::Narrow(message) : std::string()));
    return ERROR_SUCCESS;  // taken: the older call is never asked
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    zamber::platform::ShutdownCalls calls;
    calls.initiateShutdown = RecordShutdown;
    zamber::platform::Win32Power power(calls);
    return zamber::service::RunServiceProgram(power);
}

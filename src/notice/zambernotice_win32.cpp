// zambernotice.exe: the notice before a reboot or shutdown, which the
// service starts in the logged-on user's session.
#include <windows.h>

#include <commctrl.h>

#include "notice/NoticeProgram_win32.h"
#include "platform/ShutdownAbort_win32.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    zamber::platform::Win32ShutdownAbort abort;
    return zamber::notice::RunNoticeProgram(instance, abort);
}

// zamberdisabler: disables the service "ZBD" and stops it. Shows nothing,
// asks nothing, and ends normally whatever happened.
#include <windows.h>

#include "disabler/Disabler.h"
#include "platform/ServiceControl_win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    zamber::platform::Win32ServiceControl scm;
    zamber::disabler::DisableAndStop(scm);
    return 0;
}

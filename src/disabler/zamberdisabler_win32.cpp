// zamberdisabler: disables the service "ZBD" and stops it. Shows nothing and
// asks nothing; its manifest asks Windows for administrator rights, and its
// exit code says what came of it (disabler/Disabler.h).
#include <windows.h>

#include "disabler/Disabler.h"
#include "platform/ServiceControl_win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    zamber::platform::Win32ServiceControl scm;
    return zamber::disabler::DisableAndStop(scm);
}

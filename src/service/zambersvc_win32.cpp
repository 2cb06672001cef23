// zambersvc: the service "ZBD" ("Zamber").
#include <windows.h>

#include "platform/Power_win32.h"
#include "service/ServiceProgram_win32.h"

// Runs the service program with the Win32 power implementation and returns its result as the exit
// code.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    zamber::platform::Win32Power power;
    return zamber::service::RunServiceProgram(power);
}

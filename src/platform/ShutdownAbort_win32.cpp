/*
 * Cancels a pending shutdown through the injected call and turns error codes into short one-line
 * texts.
 */
#include "platform/ShutdownAbort_win32.h"

#include "platform/Power_win32.h"
#include "platform/Win32Util.h"

namespace zamber::platform {

std::uint32_t Win32ShutdownAbort::AbortShutdown() {
    // Without the privilege Windows refuses; what fails here, it says.
    EnableOwnShutdownPrivilege();
    if (calls_.abortSystemShutdown(nullptr)) return 0;
    const DWORD error = ::GetLastError();
    // A failure that left no error code still reports one, ERROR_GEN_FAILURE, because 0 means
    // success.
    return error != 0 ? error : ERROR_GEN_FAILURE;
}

std::string Win32ShutdownAbort::ErrorText(std::uint32_t code) {
    std::string text = win32::SystemErrorText(code).value_or("");
    while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.pop_back();
    return text;
}

}  // namespace zamber::platform

#include "platform/EventLog_win32.h"

#include "platform/Win32Util.h"

namespace zamber::platform {

Win32EventLog::Win32EventLog(std::string sourceName) : sourceName_(std::move(sourceName)) {}

bool Win32EventLog::Write(EventKind kind, std::uint32_t messageNumber, std::string_view text) {
    if (!source_) {
        source_.reset(::RegisterEventSourceW(nullptr, win32::Widen(sourceName_).c_str()));
        if (!source_) return false;
    }
    const std::wstring wide = win32::Widen(text);
    LPCWSTR strings[1] = {wide.c_str()};
    return ::ReportEventW(source_.get(), static_cast<WORD>(kind), 0, messageNumber, nullptr, 1, 0,
                          strings, nullptr) != FALSE;
}

}  // namespace zamber::platform

/*
 * Writes entries to the event log with ReportEventW. Write wraps its one text in a one-element
 * span and passes it to WriteStrings. WriteStrings registers the event source under the stored
 * name at the first write and keeps the handle for later writes. If registering fails, that write
 * returns false and the next write tries again.
 */
#include "platform/EventLog_win32.h"

#include <vector>

#include "platform/Win32Util.h"

namespace zamber::platform {

Win32EventLog::Win32EventLog(std::string sourceName) : sourceName_(std::move(sourceName)) {}

bool Win32EventLog::Write(EventKind kind, std::uint32_t messageNumber, std::string_view text) {
    const std::string one(text);
    return WriteStrings(kind, messageNumber, std::span<const std::string>(&one, 1));
}

bool Win32EventLog::WriteStrings(EventKind kind, std::uint32_t messageNumber, std::span<const std::string> texts) {
    if (!source_) {
        source_.reset(::RegisterEventSourceW(nullptr, win32::Widen(sourceName_).c_str()));
        if (!source_) return false;
    }
    // wide owns the converted texts, so the pointers collected in strings stay valid until
    // ReportEventW returns.
    std::vector<std::wstring> wide;
    std::vector<LPCWSTR> strings;
    wide.reserve(texts.size());
    for (const std::string& t : texts) wide.push_back(win32::Widen(t));
    for (const std::wstring& w : wide) strings.push_back(w.c_str());
    // Category 0, no user SID and no raw data; the string count is narrowed to WORD.
    return ::ReportEventW(source_.get(), static_cast<WORD>(kind), 0, messageNumber, nullptr,
                          static_cast<WORD>(strings.size()), 0, strings.data(), nullptr) != FALSE;
}

}  // namespace zamber::platform

/*
 * Reads and writes single INI keys through the wide Win32 profile functions, widening each UTF-8
 * argument and narrowing the text read back.
 */
#include "platform/ProfileFile_win32.h"

#include <vector>

#include "platform/Win32Util.h"

namespace zamber::platform {

std::string Win32ProfileFile::ReadKey(std::string_view file, std::string_view section, std::string_view key,
                                      std::size_t maxChars) {
    // A zero-length buffer would give the call nothing to write into, so an empty string is
    // returned without touching the file.
    if (maxChars == 0) return {};
    std::vector<wchar_t> buf(maxChars, L'\0');
    // The default is empty text, so a missing file, section or key reads as "". The returned count
    // excludes the terminating null and gives the length, so text longer than maxChars - 1 units
    // comes back cut.
    const DWORD copied = ::GetPrivateProfileStringW(win32::Widen(section).c_str(), win32::Widen(key).c_str(), L"",
                                                    buf.data(), static_cast<DWORD>(buf.size()),
                                                    win32::Widen(file).c_str());
    return win32::Narrow(std::wstring_view(buf.data(), copied));
}

// True only when the platform call reports success.
bool Win32ProfileFile::WriteKey(std::string_view file, std::string_view section, std::string_view key,
                                std::string_view value) {
    // A new file is written in the ANSI code page by the platform.
    return ::WritePrivateProfileStringW(win32::Widen(section).c_str(), win32::Widen(key).c_str(),
                                        win32::Widen(value).c_str(), win32::Widen(file).c_str()) != FALSE;
}

}  // namespace zamber::platform

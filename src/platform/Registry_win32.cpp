/*
 * Implements the registry seam over the wide Win32 registry functions, converting names and text
 * between UTF-8 and UTF-16. RootKeyHandle maps the RootKey enum to the predefined handles for
 * every call. Reads open the key for query only, while writes go through CreateForWriting, which
 * creates missing keys, and through Noted, which records the last failing Win32 code in
 * lastWriteError_. A batch of reads or writes opens its key once and reuses one buffer or one
 * handle across the values.
 */
#include "platform/Registry_win32.h"

#include <vector>

#include "platform/Win32Util.h"

namespace zamber::platform {

// None, and any value outside the enum, maps to null, which each caller here turns into a failure.
HKEY RootKeyHandle(RootKey root) {
    switch (root) {
        case RootKey::CurrentUser: return HKEY_CURRENT_USER;
        case RootKey::LocalMachine: return HKEY_LOCAL_MACHINE;
        case RootKey::Users: return HKEY_USERS;
        case RootKey::CurrentConfig: return HKEY_CURRENT_CONFIG;
        case RootKey::DynData: return HKEY_DYN_DATA;
        case RootKey::None: break;
    }
    return nullptr;
}

namespace {

// Access for creating a key: query, set, create subkey, enumerate, notify, create link.
constexpr REGSAM kCreateAccess = 0x3F;

// Reads a string value of an open key, whatever its length; nothing when it
// is missing or cannot be read.
std::optional<std::string> ReadValue(HKEY key, const std::wstring& name, std::vector<BYTE>& buf) {
    // Ask for the size, then read; repeat if the value grew in between.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // size goes in as the buffer's capacity and comes out as the value's size in bytes.
        DWORD size = static_cast<DWORD>(buf.size());
        const LONG rc = ::RegQueryValueExW(key, name.c_str(), nullptr, nullptr, buf.data(), &size);
        if (rc == ERROR_MORE_DATA) {
            // Grows to the reported size plus one wchar_t of zeros, so a value stored without a
            // terminator still gets one; a 600-byte value gets a 602-byte buffer.
            buf.assign(size + sizeof(wchar_t), 0);
            continue;
        }
        if (rc != ERROR_SUCCESS) return std::nullopt;
        // The byte count is halved into UTF-16 units, and an odd trailing byte is dropped.
        std::wstring_view wide(reinterpret_cast<const wchar_t*>(buf.data()), size / sizeof(wchar_t));
        const auto nul = wide.find(L'\0');
        // Text stops at the first null, so neither a stored terminator nor anything after it is
        // returned.
        if (nul != std::wstring_view::npos) wide = wide.substr(0, nul);
        return win32::Narrow(wide);
    }
    // After 8 growths in a row the read gives up.
    return std::nullopt;
}

win32::UniqueHKey OpenForReading(RootKey root, std::string_view subKey) {
    win32::UniqueHKey key;
    const HKEY rootKey = RootKeyHandle(root);
    if (rootKey == nullptr) return key;
    // Query access only, which is enough for KeyExists and for value reads.
    if (::RegOpenKeyExW(rootKey, win32::Widen(subKey).c_str(), 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) {
        key.release();  // nothing was opened
    }
    return key;
}

}  // namespace

std::optional<std::string> Win32Registry::QueryString(RootKey root, std::string_view subKey,
                                                      std::string_view valueName) {
    const win32::UniqueHKey key = OpenForReading(root, subKey);
    if (!key) return std::nullopt;
    // Starts at 256 bytes; ReadValue grows the buffer when a value is longer.
    std::vector<BYTE> buf(256);
    return ReadValue(key.get(), win32::Widen(valueName), buf);
}

std::vector<std::optional<std::string>> Win32Registry::QueryStrings(RootKey root, std::string_view subKey,
                                                                    std::span<const std::string_view> valueNames) {
    // Every slot starts empty, so a key that cannot be opened returns one nullopt per name.
    std::vector<std::optional<std::string>> values(valueNames.size());
    const win32::UniqueHKey key = OpenForReading(root, subKey);
    if (!key) return values;
    std::vector<BYTE> buf(256);
    // The buffer is shared, so after one long value the later reads in the same call start at the
    // larger size.
    for (std::size_t i = 0; i < valueNames.size(); ++i) values[i] = ReadValue(key.get(), win32::Widen(valueNames[i]), buf);
    return values;
}

bool Win32Registry::Noted(LONG rc) {
    // Only failures overwrite lastWriteError_; a later success leaves the old code in place.
    if (rc != ERROR_SUCCESS) lastWriteError_ = static_cast<std::uint32_t>(rc);
    return rc == ERROR_SUCCESS;
}

namespace {

LONG SetText(HKEY key, std::string_view valueName, std::string_view value) {
    const std::wstring data = win32::Widen(value);
    // The byte count includes the terminating null that c_str provides, so "abc" is 8 bytes.
    const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    return ::RegSetValueExW(key, win32::Widen(valueName).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                            bytes);
}

}  // namespace

LONG Win32Registry::CreateForWriting(RootKey root, std::string_view subKey, win32::UniqueHKey& key) {
    const HKEY rootKey = RootKeyHandle(root);
    if (rootKey == nullptr) return ERROR_INVALID_HANDLE;
    // Creates every missing key on the path as non-volatile and opens the last one with
    // kCreateAccess.
    const LONG created = ::RegCreateKeyExW(rootKey, win32::Widen(subKey).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                           kCreateAccess, nullptr, key.put(), nullptr);
    if (created != ERROR_SUCCESS) key.release();  // nothing was opened
    return created;
}

bool Win32Registry::SetString(RootKey root, std::string_view subKey, std::string_view valueName,
                              std::string_view value) {
    win32::UniqueHKey key;
    const LONG created = CreateForWriting(root, subKey, key);
    // The creation failure code is then what LastWriteError reports.
    if (created != ERROR_SUCCESS) return Noted(created);
    return Noted(SetText(key.get(), valueName, value));
}

std::vector<bool> Win32Registry::SetStrings(RootKey root, std::string_view subKey, std::span<const NamedText> values) {
    std::vector<bool> written(values.size(), false);
    win32::UniqueHKey key;
    const LONG created = CreateForWriting(root, subKey, key);
    if (created != ERROR_SUCCESS) {
        // An empty batch records no error, even when the key cannot be created.
        if (!values.empty()) Noted(created);
        return written;
    }
    // Each value succeeds or fails on its own, and a failed one does not stop the rest.
    for (std::size_t i = 0; i < values.size(); ++i) written[i] = Noted(SetText(key.get(), values[i].name, values[i].value));
    return written;
}

bool Win32Registry::DeleteKey(RootKey root, std::string_view subKey) {
    const HKEY rootKey = RootKeyHandle(root);
    // An empty subKey would name the root itself, so it is refused with ERROR_INVALID_PARAMETER
    // before the platform is called.
    if (rootKey == nullptr || subKey.empty()) return Noted(ERROR_INVALID_PARAMETER);
    return Noted(::RegDeleteKeyW(rootKey, win32::Widen(subKey).c_str()));
}

bool Win32Registry::KeyExists(RootKey root, std::string_view subKey) {
    // A key that exists but denies query access reads as missing.
    return static_cast<bool>(OpenForReading(root, subKey));
}

namespace {

std::uint64_t FromFileTime(const FILETIME& ft) {
    return (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

}  // namespace

std::optional<std::vector<SubKeyStamp>> Win32Registry::SubKeyStamps(RootKey root, std::string_view subKey) {
    const HKEY rootKey = RootKeyHandle(root);
    if (rootKey == nullptr) return std::nullopt;
    win32::UniqueHKey key;
    if (::RegOpenKeyExW(rootKey, win32::Widen(subKey).c_str(), 0, KEY_ENUMERATE_SUB_KEYS, key.put()) != ERROR_SUCCESS) {
        key.release();  // nothing was opened
        return std::nullopt;
    }
    std::vector<SubKeyStamp> keys;
    wchar_t name[256];  // key names have at most 255 characters
    for (DWORD index = 0;; ++index) {
        // length is reset each round because the call overwrites it with the name's length, null
        // excluded.
        DWORD length = 256;
        FILETIME written{};
        const LONG rc = ::RegEnumKeyExW(key.get(), index, name, &length, nullptr, nullptr, nullptr, &written);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        // Any other failure discards the whole list rather than returning part of it.
        if (rc != ERROR_SUCCESS) return std::nullopt;
        keys.push_back({win32::Narrow(std::wstring_view(name, length)), FromFileTime(written)});
    }
    return keys;
}

// System time as a FILETIME: the same 100-ns units since 1601 that the key stamps use.
std::uint64_t Win32Registry::StampTime() {
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    return FromFileTime(now);
}

bool Win32Registry::CreateVolatileKey(RootKey root, std::string_view subKey) {
    const HKEY rootKey = RootKeyHandle(root);
    if (rootKey == nullptr || subKey.empty()) return false;
    // Only the last component is made volatile: RegCreateKeyExW would make
    // every missing key above it volatile too, and a volatile key cannot
    // hold lasting ones. The key above must therefore exist.
    const std::wstring path = win32::Widen(subKey);
    // "A\B\C" splits at the last backslash: the parent "A\B" must exist, and only C is created.
    const std::size_t slash = path.find_last_of(L'\\');
    if (slash != std::wstring::npos) {
        win32::UniqueHKey parent;
        // The parent is opened only to prove it exists, and its handle closes at once.
        if (::RegOpenKeyExW(rootKey, path.substr(0, slash).c_str(), 0, KEY_QUERY_VALUE, parent.put()) != ERROR_SUCCESS) {
            return false;
        }
    }
    win32::UniqueHKey key;
    // An existing key is opened as it is; REG_OPTION_VOLATILE applies only to a key that this call
    // creates.
    return ::RegCreateKeyExW(rootKey, path.c_str(), 0, nullptr, REG_OPTION_VOLATILE, kCreateAccess, nullptr,
                             key.put(), nullptr) == ERROR_SUCCESS;
}

}  // namespace zamber::platform

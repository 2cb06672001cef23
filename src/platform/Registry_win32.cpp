#include "platform/Registry_win32.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/Win32Util.h"

namespace zamber::platform {

namespace {

HKEY RootHandle(RootKey root) {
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

// Access for creating a key: query, set, create subkey, enumerate, notify, create link.
constexpr REGSAM kCreateAccess = 0x3F;

// Reads a string value from an open key. ERROR_KEY_DELETED tells the caller
// that the key went away after it was opened.
LONG ReadValue(HKEY key, const std::wstring& name, std::string& out) {
    // Ask for the size, then read; repeat if the value grew in between.
    std::vector<BYTE> buf(256);
    for (int attempt = 0; attempt < 8; ++attempt) {
        DWORD size = static_cast<DWORD>(buf.size());
        const LONG rc = ::RegQueryValueExW(key, name.c_str(), nullptr, nullptr, buf.data(), &size);
        if (rc == ERROR_MORE_DATA) {
            buf.assign(size + sizeof(wchar_t), 0);
            continue;
        }
        if (rc != ERROR_SUCCESS) return rc;
        std::wstring_view wide(reinterpret_cast<const wchar_t*>(buf.data()), size / sizeof(wchar_t));
        const auto nul = wide.find(L'\0');
        if (nul != std::wstring_view::npos) wide = wide.substr(0, nul);
        out = win32::Narrow(wide);
        return ERROR_SUCCESS;
    }
    return ERROR_MORE_DATA;
}

}  // namespace

// Open read handles by root and sub-key text. A key that another program
// deletes (and perhaps creates anew) makes reads through its old handle fail
// with ERROR_KEY_DELETED: the handle is then dropped and the key opened again.
// Keys that cannot be opened are not kept, so a key created later is found.
struct Win32Registry::ReadHandles {
    static constexpr std::size_t kMaxOpen = 16384;  // beyond that, keys are opened for each read

    std::mutex lock;
    std::map<std::pair<HKEY, std::wstring>, win32::UniqueHKey> open;

    void Forget(HKEY root, const std::wstring& subKey) { open.erase({root, subKey}); }
};

Win32Registry::Win32Registry() : readHandles_(std::make_unique<ReadHandles>()) {}
Win32Registry::~Win32Registry() = default;

std::optional<std::string> Win32Registry::QueryString(RootKey root, std::string_view subKey,
                                                      std::string_view valueName) {
    const HKEY rootKey = RootHandle(root);
    if (rootKey == nullptr) return std::nullopt;
    const std::wstring path = win32::Widen(subKey);
    const std::wstring name = win32::Widen(valueName);
    std::string value;

    std::lock_guard guard(readHandles_->lock);
    auto& open = readHandles_->open;
    if (const auto it = open.find({rootKey, path}); it != open.end()) {
        const LONG rc = ReadValue(it->second.get(), name, value);
        if (rc == ERROR_SUCCESS) return value;
        if (rc != ERROR_KEY_DELETED) return std::nullopt;
        open.erase(it);  // the key was deleted since: open it anew
    }
    win32::UniqueHKey key;
    if (::RegOpenKeyExW(rootKey, path.c_str(), 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    const LONG rc = ReadValue(key.get(), name, value);
    if (open.size() < ReadHandles::kMaxOpen) open.emplace(std::make_pair(rootKey, path), std::move(key));
    if (rc != ERROR_SUCCESS) return std::nullopt;
    return value;
}

bool Win32Registry::SetString(RootKey root, std::string_view subKey, std::string_view valueName,
                              std::string_view value) {
    const HKEY rootKey = RootHandle(root);
    if (rootKey == nullptr) return false;
    win32::UniqueHKey key;
    if (::RegCreateKeyExW(rootKey, win32::Widen(subKey).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, kCreateAccess,
                          nullptr, key.put(), nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const std::wstring data = win32::Widen(value);
    const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    return ::RegSetValueExW(key.get(), win32::Widen(valueName).c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(data.c_str()), bytes) == ERROR_SUCCESS;
}

bool Win32Registry::DeleteKey(RootKey root, std::string_view subKey) {
    const HKEY rootKey = RootHandle(root);
    if (rootKey == nullptr || subKey.empty()) return false;
    const std::wstring path = win32::Widen(subKey);
    {
        std::lock_guard guard(readHandles_->lock);
        readHandles_->Forget(rootKey, path);
    }
    return ::RegDeleteKeyW(rootKey, path.c_str()) == ERROR_SUCCESS;
}

bool Win32Registry::KeyExists(RootKey root, std::string_view subKey) {
    const HKEY rootKey = RootHandle(root);
    if (rootKey == nullptr) return false;
    win32::UniqueHKey key;
    return ::RegOpenKeyExW(rootKey, win32::Widen(subKey).c_str(), 0, KEY_QUERY_VALUE, key.put()) == ERROR_SUCCESS;
}

bool Win32Registry::CreateVolatileKey(RootKey root, std::string_view subKey) {
    const HKEY rootKey = RootHandle(root);
    if (rootKey == nullptr || subKey.empty()) return false;
    // Only the last component is made volatile: RegCreateKeyExW would make
    // every missing key above it volatile too, and a volatile key cannot
    // hold lasting ones. The key above must therefore exist.
    const std::wstring path = win32::Widen(subKey);
    const std::size_t slash = path.find_last_of(L'\\');
    if (slash != std::wstring::npos) {
        win32::UniqueHKey parent;
        if (::RegOpenKeyExW(rootKey, path.substr(0, slash).c_str(), 0, KEY_QUERY_VALUE, parent.put()) != ERROR_SUCCESS) {
            return false;
        }
    }
    win32::UniqueHKey key;
    return ::RegCreateKeyExW(rootKey, path.c_str(), 0, nullptr, REG_OPTION_VOLATILE, kCreateAccess, nullptr,
                             key.put(), nullptr) == ERROR_SUCCESS;
}

}  // namespace zamber::platform

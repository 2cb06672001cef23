#include "platform/RegistryWatch_win32.h"

#include "platform/Registry_win32.h"

namespace zamber::platform {

namespace {

// Values set or deleted, keys created or deleted.
constexpr DWORD kFilter = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET;

}  // namespace

Win32RegistryWatch::Win32RegistryWatch() : changed_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

bool Win32RegistryWatch::Arm() {
    ::ResetEvent(changed_.get());
    return ::RegNotifyChangeKeyValue(key_.get(), TRUE, kFilter, changed_.get(), TRUE) == ERROR_SUCCESS;
}

// Windows signals a watch whose key is deleted; wine does not, while the
// watch holds the key open. Asking the key itself tells it on both. The
// question is the size of its default value: wine answers RegQueryInfoKey by
// going through every subkey (for the longest name), which would make each
// poll cost as much as there are tasks.
bool Win32RegistryWatch::Deleted() const {
    DWORD size = 0;
    return ::RegQueryValueExW(key_.get(), L"", nullptr, nullptr, nullptr, &size) == ERROR_KEY_DELETED;
}

bool Win32RegistryWatch::Start() {
    key_.reset();
    if (!changed_ || root_ == nullptr) return false;
    if (::RegOpenKeyExW(root_, subKey_.c_str(), 0, KEY_NOTIFY | KEY_QUERY_VALUE, key_.put()) != ERROR_SUCCESS) {
        key_.release();  // nothing was opened
        return false;
    }
    if (Arm()) return true;
    key_.reset();
    return false;
}

KeyChange Win32RegistryWatch::Poll(RootKey root, std::string_view subKey) {
    const HKEY rootKey = RootKeyHandle(root);
    const std::wstring wanted = win32::Widen(subKey);
    if (rootKey != root_ || wanted != subKey_) {
        root_ = rootKey;
        subKey_ = wanted;
        key_.reset();
    }
    if (!key_) return Start() ? KeyChange::Changed : KeyChange::Unwatched;
    if (::WaitForSingleObject(changed_.get(), 0) != WAIT_OBJECT_0 && !Deleted()) return KeyChange::Unchanged;
    // Armed again before the caller reads. A key that was deleted cannot be
    // armed again: it is opened anew, if it is there.
    if (Arm() || Start()) return KeyChange::Changed;
    return KeyChange::Unwatched;
}

}  // namespace zamber::platform

#include "platform/WriterLock_win32.h"

#include <windows.h>

#include <sddl.h>

namespace zamber::platform {

namespace {

// Full access for SYSTEM and the Administrators group, nobody else, and
// nothing inherited: a user who is no administrator can neither open the
// mutex nor take it and so hold up every writer. (Making an object in the
// global namespace needs SeCreateGlobalPrivilege, which such a user lacks, so
// it cannot be made first with other rights either.)
constexpr const wchar_t* kOnlyAdministrators = L"D:P(A;;GA;;;SY)(A;;GA;;;BA)";

}  // namespace

Win32WriterLock::Win32WriterLock(std::string_view name) : name_(win32::Widen(name)) {
    // Made now, so that it lives as long as this program does: a mutex whose
    // last handle is closed is gone, and with it that its holder abandoned it.
    Open();
}

LockOutcome Win32WriterLock::Open() {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kOnlyAdministrators, SDDL_REVISION_1, &descriptor,
                                                                nullptr)) {
        return {LockResult::Failed, ::GetLastError()};
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    // Makes the mutex, or opens the one another writer made (with all
    // rights, which its descriptor gives administrators alone).
    const HANDLE mutex = ::CreateMutexW(&attributes, FALSE, name_.c_str());
    const DWORD error = ::GetLastError();
    ::LocalFree(descriptor);
    if (mutex == nullptr) return {error == ERROR_ACCESS_DENIED ? LockResult::Denied : LockResult::Failed, error};
    mutex_.reset(mutex);
    return {LockResult::Taken};
}

LockOutcome Win32WriterLock::Take(std::uint32_t timeoutMs) {
    if (!mutex_) {
        const LockOutcome opened = Open();
        if (!mutex_) return opened;
    }
    switch (::WaitForSingleObject(mutex_.get(), timeoutMs)) {
        case WAIT_OBJECT_0: return {LockResult::Taken};
        // Its holder ended without giving it back: the lock is ours now.
        case WAIT_ABANDONED: return {LockResult::Taken, 0, true};
        case WAIT_TIMEOUT: return {LockResult::Busy};
        default: return {LockResult::Failed, ::GetLastError()};
    }
}

void Win32WriterLock::Release() {
    if (mutex_) ::ReleaseMutex(mutex_.get());
}

}  // namespace zamber::platform

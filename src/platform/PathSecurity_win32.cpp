#include "platform/PathSecurity_win32.h"

#include <aclapi.h>
#include <sddl.h>

#include "platform/Win32Util.h"

namespace zamber::platform {

namespace {

struct LocalTraits : win32::NullIsEmpty<HLOCAL> {
    static void Close(HLOCAL memory) { ::LocalFree(memory); }
};
using UniqueLocal = UniqueResource<LocalTraits>;
struct FindTraits {
    using Type = HANDLE;
    static HANDLE Empty() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE find) { ::FindClose(find); }
};
using UniqueFind = UniqueResource<FindTraits>;

// The program folder's protection: owner Administrators; SYSTEM and
// Administrators full control, Users read and execute, each inherited by
// files and folders inside; protected from what the folder above passes on.
constexpr const wchar_t* kProtectedFolder = L"O:BAD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

Principal PrincipalOf(PSID sid) {
    if (sid == nullptr || !::IsValidSid(sid)) return Principal::Other;
    if (::IsWellKnownSid(sid, WinWorldSid)) return Principal::Everyone;
    if (::IsWellKnownSid(sid, WinAuthenticatedUserSid)) return Principal::AuthenticatedUsers;
    if (::IsWellKnownSid(sid, WinBuiltinUsersSid)) return Principal::Users;
    if (::IsWellKnownSid(sid, WinBuiltinAdministratorsSid)) return Principal::Administrators;
    if (::IsWellKnownSid(sid, WinLocalSystemSid)) return Principal::System;
    return Principal::Other;
}

}  // namespace

std::optional<SecurityView> Win32PathSecurity::Read(std::string_view path) {
    const std::wstring wide = win32::Widen(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                &owner, nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    const UniqueLocal descriptorOwner(descriptor);
    SecurityView view;
    view.folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    view.owner = PrincipalOf(owner);
    view.hasAcl = dacl != nullptr;
    if (dacl == nullptr) return view;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!::GetAce(dacl, i, &ace)) continue;
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        // Only the plain kinds of entries occur on files; the others (object
        // and callback entries) are left to Windows.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE && header->AceType != ACCESS_DENIED_ACE_TYPE) continue;
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);  // the denied kind has the same layout
        AccessEntry entry;
        entry.who = PrincipalOf(const_cast<DWORD*>(&allowed->SidStart));
        entry.allow = header->AceType == ACCESS_ALLOWED_ACE_TYPE;
        entry.mask = allowed->Mask;
        entry.inheritOnly = (header->AceFlags & INHERIT_ONLY_ACE) != 0;
        view.entries.push_back(entry);
    }
    return view;
}

std::uint32_t Win32PathSecurity::Protect(std::string_view path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kProtectedFolder, SDDL_REVISION_1, &descriptor,
                                                                nullptr)) {
        return ::GetLastError();
    }
    const UniqueLocal descriptorOwner(descriptor);
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    PSID owner = nullptr;
    if (!::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) ||
        !::GetSecurityDescriptorOwner(descriptor, &owner, &defaulted)) {
        return ::GetLastError();
    }
    std::wstring wide = win32::Widen(path);
    const SECURITY_INFORMATION what =
        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION;
    // The folder and, below it, every file and folder set back to what it
    // inherits, with entries of its own removed.
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return ::GetLastError();
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        if (const DWORD error = ::TreeResetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, what, owner, nullptr, dacl,
                                                              nullptr, FALSE, nullptr, ProgressInvokeNever, nullptr)) {
            return error;
        }
    }
    // And the object itself once more: wine answers the tree reset without
    // doing it.
    return ::SetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, what, owner, nullptr, dacl, nullptr);
}

std::vector<std::string> Win32PathSecurity::Contents(std::string_view folder) {
    std::vector<std::string> found;
    std::vector<std::wstring> pending{win32::Widen(folder)};
    while (!pending.empty()) {
        const std::wstring current = pending.back();
        pending.pop_back();
        WIN32_FIND_DATAW data{};
        const UniqueFind find(::FindFirstFileW((current + L"\\*").c_str(), &data));
        if (!find) continue;
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = current + L"\\" + name;
            found.push_back(win32::Narrow(path));
            // A folder link is not followed: what it points to lies elsewhere.
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
                pending.push_back(path);
            }
        } while (::FindNextFileW(find.get(), &data));
    }
    return found;
}

}  // namespace zamber::platform

// Who may change a file or folder, judged from its access control list: the
// rights a user who is not an administrator gets as a member of the groups
// every such user belongs to (Users, Authenticated Users, Everyone), and what
// those rights let them do to a program the service starts as SYSTEM or to
// the program folder. Windows' own evaluation, on the seam's plain entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PathSecurity.h"

namespace zamber::security {

using platform::Principal;

// Access rights of files and folders (the Windows values).
namespace rights {
inline constexpr std::uint32_t kWriteData = 0x2;          // file: change the content; folder: create files
inline constexpr std::uint32_t kAppendData = 0x4;         // file: append; folder: create folders
inline constexpr std::uint32_t kWriteEa = 0x10;
inline constexpr std::uint32_t kDeleteChild = 0x40;       // folder: delete or rename what it holds
inline constexpr std::uint32_t kWriteAttributes = 0x100;
inline constexpr std::uint32_t kDelete = 0x10000;         // delete or rename the object itself
inline constexpr std::uint32_t kWriteDac = 0x40000;       // change the access control list
inline constexpr std::uint32_t kWriteOwner = 0x80000;     // take ownership
inline constexpr std::uint32_t kFullControl = 0x1F01FF;   // FILE_ALL_ACCESS
inline constexpr std::uint32_t kReadExecute = 0x1200A9;   // FILE_GENERIC_READ | FILE_GENERIC_EXECUTE
// Every right that changes an object or what a folder holds.
inline constexpr std::uint32_t kAnyWrite = kWriteData | kAppendData | kWriteEa | kDeleteChild | kWriteAttributes |
                                           kDelete | kWriteDac | kWriteOwner;
}  // namespace rights

// The stored mask with the generic rights replaced by the file rights they
// stand for (GENERIC_ALL is full control, and so on).
std::uint32_t MapGenericRights(std::uint32_t mask);

// The German name Windows shows for a group ("Jeder", "Authentifizierte
// Benutzer", "Benutzer", ...).
std::string GroupName(Principal who);

// The rights a user who is not an administrator has on the object, the
// entries evaluated in their order as Windows does (a right denied before it
// is allowed stays denied). An owner that is one of the users' groups may
// always change the access control list. `grantedBy`, when given, receives
// the group of the first entry that allowed a right of `of`.
std::uint32_t UserRights(const platform::SecurityView& view, std::uint32_t of = rights::kFullControl,
                         Principal* grantedBy = nullptr);

// ---- program paths -----------------------------------------------------

// The path without one pair of enclosing quotes, "/" as "\", and "." and
// ".." resolved, when it names a file by its full path: a drive and a
// backslash ("C:\...") or a share ("\\server\share\..."). Nothing for a
// relative path ("job.bat", "Tools\job.bat", "\Tools\job.bat", "C:job.bat"),
// which Windows would look for in folders that depend on who starts it.
std::optional<std::string> FullPath(std::string_view path);

// The folders that hold a full path, from its own folder up to the root
// ("C:\" or "\\server\share\").
std::vector<std::string> FoldersAbove(std::string_view fullPath);

// What a user who is not an administrator could do to a program, found on
// the program's file or on a folder above it.
struct WritableFinding {
    enum class What {
        ChangeFile,         // change the program file
        CreateFiles,        // put files beside it (a program of its own, or a DLL the program loads)
        ReplaceFolder,      // move the folder away and make another of that name
        ChangePermissions,  // change the access control list or take ownership
    };
    std::string path;  // the file or folder with the right
    Principal who = Principal::Other;
    What what = What::ChangeFile;
    friend bool operator==(const WritableFinding&, const WritableFinding&) = default;
};

// Looks at a program given by its full path, its folder and every folder
// above it; the first finding from the file upwards, nothing when only
// administrators (and accounts that cannot be told) may change them. A file
// or folder whose security cannot be read is not judged.
std::optional<WritableFinding> FindUserWritable(platform::PathSecurity& security, std::string_view fullPath);

// The warning for a finding (German, lines separated by CR, indented lines
// beginning with a tab), without the closing question or hint the caller adds.
std::string WritableWarning(const WritableFinding& finding);

// ---- the program folder --------------------------------------------------

// Why the program folder could not be protected.
struct ProtectFailure {
    std::string path;             // the folder or the file inside it
    std::uint32_t error = 0;      // the Windows error code, 0 when the protection did not hold
    Principal who = Principal::Other;  // with error 0: the group that may still change it
};

// Gives the folder its protection (PathSecurity::Protect) and reads it back,
// with everything inside: nothing when no user who is not an administrator
// may change any of it afterwards. What the protection of the folder did not
// reach inside it is protected on its own once more.
std::optional<ProtectFailure> ProtectProgramFolder(platform::PathSecurity& security, std::string_view folder);

// The setup's message for a failure (German). `errorText` is the system's
// text for the error code, when there is one.
std::string ProtectFailureMessage(std::string_view folder, const ProtectFailure& failure,
                                  std::string_view errorText = {});

}  // namespace zamber::security

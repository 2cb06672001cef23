// Seam: the access control lists of files and folders, as far as the
// programs judge them (who besides the administrators may change a program
// the service starts, or the program folder), and the protection the setup
// gives the program folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zamber::platform {

// The accounts an entry names, as far as the judgement tells them apart.
// Every account that is not one of these (a single user, another group) is
// Other: whether it is an administrator cannot be told from its name.
enum class Principal : std::uint8_t {
    Everyone,            // S-1-1-0
    AuthenticatedUsers,  // S-1-5-11
    Users,               // S-1-5-32-545
    Administrators,      // S-1-5-32-544
    System,              // S-1-5-18
    Other,
};

// One entry of an access control list, in the order stored.
struct AccessEntry {
    Principal who = Principal::Other;
    bool allow = true;            // an allow entry, or a deny entry
    std::uint32_t mask = 0;       // access rights as stored (generic rights included)
    bool inheritOnly = false;     // applies only to what the folder holds, not to itself
    friend bool operator==(const AccessEntry&, const AccessEntry&) = default;
};

// What a file's or folder's security descriptor says.
struct SecurityView {
    bool folder = false;
    // False: the object has no access control list at all, which lets
    // everyone do everything (files on FAT drives, a "null DACL").
    bool hasAcl = true;
    std::vector<AccessEntry> entries;
    Principal owner = Principal::Other;
};

class PathSecurity {
public:
    virtual ~PathSecurity() = default;

    // The security of an existing file or folder; nothing when there is no
    // such file or folder or its security cannot be read.
    virtual std::optional<SecurityView> Read(std::string_view path) = 0;

    // Gives a folder (or a file) the program folder's protection: owner
    // Administrators; Administrators and SYSTEM full control, Users read and
    // execute, inherited by everything inside; nothing inherited from the
    // folder above. Everything already inside gets the folder's entries
    // instead of its own. 0, or the Windows error code of the call that failed.
    virtual std::uint32_t Protect(std::string_view path) = 0;

    // The full paths of the files and folders inside a folder, all levels
    // down (folders before what they hold); empty for a missing folder.
    virtual std::vector<std::string> Contents(std::string_view folder) = 0;
};

}  // namespace zamber::platform

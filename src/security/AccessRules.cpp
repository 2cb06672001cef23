/*
 * Judges file-system access for users who are not administrators, using the plain entries that
 * PathSecurity reads. Split normalizes a full path into a root and names, and FoldersAbove lists
 * its folders. UserRights replays the allow and deny entries in order for the users' groups.
 * FindUserWritable uses both to look for the first way such a user could alter a program, checking
 * its file and then each folder up to the root. ProtectProgramFolder applies PathSecurity::Protect
 * and re-reads every item inside the folder to confirm that no such user can still write. The two
 * message builders turn the results into German text.
 */
#include "security/AccessRules.h"

#include <algorithm>

#include "common/Text.h"

namespace zamber::security {

namespace {

using platform::SecurityView;

// The four generic access bits, and the file-specific rights that MapGenericRights puts in their
// place.
constexpr std::uint32_t kGenericRead = 0x80000000u;
constexpr std::uint32_t kGenericWrite = 0x40000000u;
constexpr std::uint32_t kGenericExecute = 0x20000000u;
constexpr std::uint32_t kGenericAll = 0x10000000u;
constexpr std::uint32_t kFileGenericRead = 0x120089u;
constexpr std::uint32_t kFileGenericWrite = 0x120116u;
constexpr std::uint32_t kFileGenericExecute = 0x1200A0u;

// The groups every user who is not an administrator belongs to.
bool IsUsersGroup(Principal who) {
    return who == Principal::Everyone || who == Principal::AuthenticatedUsers || who == Principal::Users;
}

// A full path taken apart: its root ("C:\" or "\\server\share\") and the
// names below it, with "." and ".." resolved.
struct SplitPath {
    std::string root;
    std::vector<std::string> names;
};

// nullopt for anything that does not start with a drive root or a share; a leading "\\?\" prefix
// is removed first.
std::optional<SplitPath> Split(std::string_view raw) {
    std::string p = text::Trim(raw);
    if (!p.empty() && p.front() == '"') {
        // A quoted path ends at its closing quote.
        const auto close = p.find('"', 1);
        // A quote with no closing quote keeps everything after the opening one.
        p = p.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    std::replace(p.begin(), p.end(), '/', '\\');
    // "\\?\UNC\srv\sh\x" becomes "\\srv\sh\x", and "\\?\C:\x" becomes "C:\x".
    if (p.rfind("\\\\?\\UNC\\", 0) == 0) {
        p = "\\\\" + p.substr(8);
    } else if (p.rfind("\\\\?\\", 0) == 0) {
        p = p.substr(4);
    }
    SplitPath split;
    std::string_view rest;
    const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (p.size() >= 3 && isLetter(p[0]) && p[1] == ':' && p[2] == '\\') {
        split.root = p.substr(0, 3);
        rest = std::string_view(p).substr(3);
    } else if (p.size() > 2 && p[0] == '\\' && p[1] == '\\' && p[2] != '\\') {
        // \\server\share\...: both names are part of the root.
        const auto serverEnd = p.find('\\', 2);
        // A server name with no share after it is not a full path.
        if (serverEnd == std::string::npos || serverEnd == 2) return std::nullopt;
        const auto shareEnd = p.find('\\', serverEnd + 1);
        const std::string share = p.substr(serverEnd + 1, shareEnd == std::string::npos ? std::string::npos
                                                                                        : shareEnd - serverEnd - 1);
        if (share.empty() || share == "." || share == ".." || share == "?") return std::nullopt;
        split.root = p.substr(0, serverEnd + 1) + share + "\\";
        rest = shareEnd == std::string::npos ? std::string_view() : std::string_view(p).substr(shareEnd + 1);
    } else {
        return std::nullopt;
    }
    // ".." never climbs above the root: "C:\a\..\..\b" gives root "C:\" and names {b}.
    for (const std::string& name : text::Split(rest, '\\')) {
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (!split.names.empty()) split.names.pop_back();
            continue;
        }
        split.names.push_back(name);
    }
    return split;
}

// Joins the root with the first count names; a count of 0 gives the root alone, such as "C:\".
std::string Join(const SplitPath& split, std::size_t count) {
    std::string path = split.root;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) path += '\\';
        path += split.names[i];
    }
    return path;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

std::uint32_t MapGenericRights(std::uint32_t mask) {
    // The four generic bits are cleared and their file equivalents added: kGenericWrite |
    // rights::kDelete becomes kFileGenericWrite | rights::kDelete.
    std::uint32_t mapped = mask & ~(kGenericRead | kGenericWrite | kGenericExecute | kGenericAll);
    if (mask & kGenericRead) mapped |= kFileGenericRead;
    if (mask & kGenericWrite) mapped |= kFileGenericWrite;
    if (mask & kGenericExecute) mapped |= kFileGenericExecute;
    if (mask & kGenericAll) mapped |= rights::kFullControl;
    return mapped;
}

std::string GroupName(Principal who) {
    switch (who) {
        case Principal::Everyone: return "Jeder";
        case Principal::AuthenticatedUsers: return "Authentifizierte Benutzer";
        case Principal::Users: return "Benutzer";
        case Principal::Administrators: return "Administratoren";
        case Principal::System: return "SYSTEM";
        case Principal::Other: break;
    }
    // Principal::Other and any value not listed get this generic name.
    return "ein anderes Konto";
}

std::uint32_t UserRights(const SecurityView& view, std::uint32_t of, Principal* grantedBy) {
    std::optional<Principal> first;
    std::uint32_t granted = 0;
    if (!view.hasAcl) {
        // Without an access control list, everyone has full control.
        granted = rights::kFullControl;
        first = Principal::Everyone;
    } else {
        // The owner may read and change the list whatever it says.
        if (IsUsersGroup(view.owner)) {
            // The owner's implied rights count as granted before any entry.
            granted = rights::kWriteDac | 0x20000u;  // READ_CONTROL
            if (granted & of) first = view.owner;
        }
        std::uint32_t denied = 0;
        for (const platform::AccessEntry& e : view.entries) {
            // Inherit-only entries apply only to children, not to this object; entries for
            // administrators, SYSTEM and other accounts are ignored.
            if (e.inheritOnly || !IsUsersGroup(e.who)) continue;
            const std::uint32_t mask = MapGenericRights(e.mask);
            if (!e.allow) {
                // A deny removes only rights not yet granted, so order matters: allow write then
                // deny write leaves write granted, while deny then allow leaves it denied.
                denied |= mask & ~granted;
                continue;
            }
            const std::uint32_t added = mask & ~denied & ~granted;
            // Records the group of the first entry that adds a right of `of`; later entries do not
            // change it.
            if ((added & of) != 0 && !first) first = e.who;
            granted |= added;
        }
    }
    // grantedBy is written only when the result is nonzero.
    if (grantedBy != nullptr && first && (granted & of) != 0) *grantedBy = *first;
    return granted & of;
}

std::optional<std::string> FullPath(std::string_view path) {
    const auto split = Split(path);
    if (!split) return std::nullopt;
    return Join(*split, split->names.size());
}

std::vector<std::string> FoldersAbove(std::string_view fullPath) {
    std::vector<std::string> folders;
    const auto split = Split(fullPath);
    if (!split || split->names.empty()) return folders;
    // Counts down from names.size() - 1 to 0: "C:\a\b\p.exe" gives "C:\a\b", "C:\a", "C:\".
    for (std::size_t count = split->names.size() - 1;; --count) {
        folders.push_back(Join(*split, count));
        if (count == 0) break;
    }
    return folders;
}

std::optional<WritableFinding> FindUserWritable(platform::PathSecurity& security, std::string_view path) {
    using What = WritableFinding::What;
    const auto full = FullPath(path);
    if (!full) return std::nullopt;
    Principal who = Principal::Other;
    // The file's own rights are judged only when it can be read and is not a folder.
    if (const auto file = security.Read(*full); file && !file->folder) {
        if (UserRights(*file, rights::kWriteData | rights::kAppendData, &who)) return WritableFinding{*full, who, What::ChangeFile};
        if (UserRights(*file, rights::kWriteDac | rights::kWriteOwner, &who)) {
            return WritableFinding{*full, who, What::ChangePermissions};
        }
    }
    const std::vector<std::string> folders = FoldersAbove(*full);
    std::vector<std::optional<SecurityView>> views;
    views.reserve(folders.size());
    // All views are read first, so that folder i can also consult the view of folder i - 1.
    for (const std::string& folder : folders) views.push_back(security.Read(folder));
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (!views[i]) continue;
        const SecurityView& view = *views[i];
        // Files beside the program: another program under its name, or a DLL it loads from its folder.
        if (i == 0 && UserRights(view, rights::kWriteData, &who)) return WritableFinding{folders[i], who, What::CreateFiles};
        if (UserRights(view, rights::kWriteDac | rights::kWriteOwner, &who)) {
            return WritableFinding{folders[i], who, What::ChangePermissions};
        }
        // The folder below can be renamed and made anew when this one lets
        // users make folders and the one below may be moved.
        if (i > 0 && UserRights(view, rights::kAppendData, &who)) {
            // The folder below can be moved if this folder allows deleting its children, or if the
            // folder below allows its own deletion. who stays the group that granted kAppendData.
            const bool movable = UserRights(view, rights::kDeleteChild) != 0 ||
                                 (views[i - 1] && UserRights(*views[i - 1], rights::kDelete) != 0);
            // The finding names the folder that can be replaced, not the folder holding the right.
            if (movable) return WritableFinding{folders[i - 1], who, What::ReplaceFolder};
        }
    }
    return std::nullopt;
}

std::string WritableWarning(const WritableFinding& finding) {
    using What = WritableFinding::What;
    // Lines are separated by CR, and the path is indented with a tab.
    const std::string group = Quoted(GroupName(finding.who));
    std::string detail;
    switch (finding.what) {
        case What::ChangeFile: detail = group + " darf diese Datei ändern."; break;
        case What::CreateFiles: detail = group + " darf in diesem Ordner Dateien anlegen."; break;
        case What::ReplaceFolder:
            detail = group + " darf diesen Ordner umbenennen und einen anderen an seine Stelle setzen.";
            break;
        case What::ChangePermissions: detail = group + " darf die Berechtigungen oder den Besitzer ändern."; break;
    }
    return "Die Programmdatei oder ein Ordner darüber kann von Benutzern ohne Administratorrechte geändert "
           "werden:\r\t" +
           finding.path + "\r" + detail +
           "\r\rDer Dienst startet das Programm als SYSTEM: wer es ändern kann, kann alles auf diesem Computer. "
           "Legen Sie es in einen Ordner, in den nur Administratoren schreiben dürfen, zum Beispiel unter "
           "C:\\Program Files.";
}

std::optional<ProtectFailure> ProtectProgramFolder(platform::PathSecurity& security, std::string_view folder) {
    const std::string root(folder);
    // Protect returns a nonzero Windows error code on failure, which ends the run before anything
    // inside is checked.
    if (const std::uint32_t error = security.Protect(root)) return ProtectFailure{root, error, Principal::Other};
    // The root itself is re-read too, so its own protection is confirmed.
    std::vector<std::string> paths{root};
    for (std::string& inside : security.Contents(root)) paths.push_back(std::move(inside));
    for (const std::string& path : paths) {
        auto view = security.Read(path);
        Principal who = Principal::Other;
        // An item is skipped only if it can be read and no user's group has any write right;
        // unreadable items are protected again.
        if (view && UserRights(*view, rights::kAnyWrite, &who) == 0) continue;
        // Not reached by the folder's protection: protected on its own.
        if (const std::uint32_t error = security.Protect(path)) return ProtectFailure{path, error, Principal::Other};
        view = security.Read(path);
        // If the item cannot be read after the second protection, the result is a failure with
        // error 0 and Principal::Other.
        if (!view) return ProtectFailure{path, 0, Principal::Other};
        // If a users' group can still write after the second protection, the result is a failure
        // that names that group.
        if (UserRights(*view, rights::kAnyWrite, &who) != 0) return ProtectFailure{path, 0, who};
    }
    return std::nullopt;
}

std::string ProtectFailureMessage(std::string_view folder, const ProtectFailure& failure, std::string_view errorText) {
    std::string reason;
    // There are three reasons: a Windows error, with the item's path added when it differs from
    // the folder; a group that can still write; or permissions that could not be read.
    if (failure.error != 0) {
        reason = " (Fehler " + std::to_string(failure.error) +
                 (errorText.empty() ? std::string() : ": " + text::Trim(errorText)) + ")";
        if (failure.path != folder) reason += " bei „" + failure.path + "“";
        reason += ".";
    } else if (failure.who != Principal::Other) {
        reason = ": „" + GroupName(failure.who) + "“ darf „" + failure.path + "“ weiterhin ändern.";
    } else {
        reason = ": die Berechtigungen von „" + failure.path + "“ lassen sich nicht lesen.";
    }
    return "Der Ordner „" + std::string(folder) + "“ lässt sich nicht schützen" + reason +
           " Zamber wird nur in einen Ordner installiert, in dem allein Administratoren und SYSTEM Dateien anlegen "
           "und ändern dürfen. Wählen Sie einen Ordner auf einem NTFS-Laufwerk, zum Beispiel C:\\Program Files\\Zamber.";
}

}  // namespace zamber::security

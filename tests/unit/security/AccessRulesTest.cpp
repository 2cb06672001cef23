// Who may change a program or the program folder, judged on fake access
// control lists shaped like those of a Windows installation.
#include <gtest/gtest.h>

#include "fakes/FakePathSecurity.h"
#include "security/AccessRules.h"

namespace zamber::security {
namespace {

using fakes::FakePathSecurity;
using platform::AccessEntry;
using platform::SecurityView;
using What = WritableFinding::What;

constexpr std::uint32_t kModify = 0x1301BF;  // what Windows shows as "Ändern"
// Generic bits sit outside the file rights. MapGenericRights, tested below, turns them into file
// rights before judging.
constexpr std::uint32_t kGenericWrite = 0x40000000;
constexpr std::uint32_t kGenericAll = 0x10000000;

}  // namespace

// PrintTo sits in the namespace of WritableFinding so that gtest finds it by argument-dependent
// lookup when it prints a failed comparison. what is printed as its number.
void PrintTo(const WritableFinding& f, std::ostream* os) {
    *os << "{" << f.path << ", " << GroupName(f.who) << ", " << static_cast<int>(f.what) << "}";
}

namespace {

// The entry holds who, allow or deny, the mask, and a last flag set only by AllowBelow. The drive
// root uses that flag for rights meant for what lies below it.
AccessEntry Allow(Principal who, std::uint32_t mask) { return {who, true, mask, false}; }
AccessEntry Deny(Principal who, std::uint32_t mask) { return {who, false, mask, false}; }
AccessEntry AllowBelow(Principal who, std::uint32_t mask) { return {who, true, mask, true}; }

// Administrators and SYSTEM full control, Users read and execute.
std::vector<AccessEntry> AdminOnly() {
    return {Allow(Principal::System, rights::kFullControl), Allow(Principal::Administrators, rights::kFullControl),
            Allow(Principal::Users, rights::kReadExecute)};
}
// The extra entries come after the admin ones, and order counts: a later entry cannot take back a
// right an earlier entry already decided.
std::vector<AccessEntry> AdminOnlyPlus(std::vector<AccessEntry> more) {
    std::vector<AccessEntry> entries = AdminOnly();
    entries.insert(entries.end(), more.begin(), more.end());
    return entries;
}

// A Windows installation as it comes: the drive's root lets authenticated
// users make folders there and modify what they hold; a folder an
// administrator made below it inherits that; Program Files does not.
void PutWindowsDrive(FakePathSecurity& s) {
    s.PutFolder("C:\\", AdminOnlyPlus({Allow(Principal::AuthenticatedUsers, rights::kAppendData),
                                       AllowBelow(Principal::AuthenticatedUsers, kModify),
                                       AllowBelow(Principal::Users, rights::kWriteData | rights::kAppendData)}));
    // An entry for a single account, shown as Other, is never judged, so this generic-all entry
    // does not mark Program Files.
    s.PutFolder("C:\\Program Files", AdminOnlyPlus({AllowBelow(Principal::Other, kGenericAll)}));
    s.PutFolder("C:\\Program Files\\Werkzeuge", AdminOnly());
    s.PutFile("C:\\Program Files\\Werkzeuge\\sicherung.bat", AdminOnly());
    s.PutFolder("C:\\Tools", AdminOnlyPlus({Allow(Principal::AuthenticatedUsers, kModify),
                                            Allow(Principal::Users, rights::kWriteData | rights::kAppendData)}));
    s.PutFile("C:\\Tools\\sicherung.bat", AdminOnlyPlus({Allow(Principal::AuthenticatedUsers, kModify)}));
}

// The file is checked first, then each folder above it, nearest first. The first finding is
// returned, holding the normalized path.
TEST(WritableProgram, FindsWhatUsersMayChangeFromTheFileUpwards) {
    struct Case {
        const char* what;
        std::string path;
        std::function<void(FakePathSecurity&)> extra;
        std::optional<WritableFinding> expected;
    };
    // A missing path in the fake means no file there. C:\Tools\neu.exe is therefore judged only by
    // its folder, C:\Tools.
    const std::vector<Case> cases = {
        {"admin-only program under Program Files", "C:\\Program Files\\Werkzeuge\\sicherung.bat", nullptr,
         std::nullopt},
        {"user-writable file (inherited from the drive's root)", "C:\\Tools\\sicherung.bat", nullptr,
         WritableFinding{"C:\\Tools\\sicherung.bat", Principal::AuthenticatedUsers, What::ChangeFile}},
        {"user-writable parent folder, the file itself admin-only", "C:\\Daten\\job.exe",
         [](FakePathSecurity& s) {
             s.PutFolder("C:\\Daten", AdminOnlyPlus({Allow(Principal::Users, rights::kWriteData)}));
             s.PutFile("C:\\Daten\\job.exe", AdminOnly());
         },
         WritableFinding{"C:\\Daten", Principal::Users, What::CreateFiles}},
        {"the file named as the editor may store it: quoted, with slashes", "\"c:/tools/./x/../sicherung.bat\"",
         nullptr, WritableFinding{"c:\\tools\\sicherung.bat", Principal::AuthenticatedUsers, What::ChangeFile}},
        {"relative path: not judged here (the checks before refuse it)", "sicherung.bat", nullptr, std::nullopt},
        {"a missing file in a folder users may write", "C:\\Tools\\neu.exe", nullptr,
         WritableFinding{"C:\\Tools", Principal::AuthenticatedUsers, What::CreateFiles}},
        {"a right denied first stays denied", "C:\\Programme2\\a.exe",
         [](FakePathSecurity& s) {
             s.PutFolder("C:\\Programme2", AdminOnly());
             s.PutFile("C:\\Programme2\\a.exe", {Deny(Principal::Everyone, rights::kAnyWrite),
                                                 Allow(Principal::Users, rights::kFullControl)});
         },
         std::nullopt},
        {"a right allowed before a deny entry stays allowed", "C:\\Programme2\\a.exe",
         [](FakePathSecurity& s) {
             s.PutFolder("C:\\Programme2", AdminOnly());
             s.PutFile("C:\\Programme2\\a.exe", {Allow(Principal::Users, rights::kFullControl),
                                                 Deny(Principal::Everyone, rights::kAnyWrite)});
         },
         WritableFinding{"C:\\Programme2\\a.exe", Principal::Users, What::ChangeFile}},
        {"generic write counts as writing", "C:\\Programme2\\a.exe",
         [](FakePathSecurity& s) {
             s.PutFolder("C:\\Programme2", AdminOnly());
             s.PutFile("C:\\Programme2\\a.exe", AdminOnlyPlus({Allow(Principal::Everyone, kGenericWrite)}));
         },
         WritableFinding{"C:\\Programme2\\a.exe", Principal::Everyone, What::ChangeFile}},
        {"changing the permissions is as good as writing", "C:\\Programme2\\a.exe",
         [](FakePathSecurity& s) {
             s.PutFolder("C:\\Programme2", AdminOnly());
             s.PutFile("C:\\Programme2\\a.exe", AdminOnlyPlus({Allow(Principal::Users, rights::kWriteDac)}));
         },
         WritableFinding{"C:\\Programme2\\a.exe", Principal::Users, What::ChangePermissions}},
        {"a folder owned by the Users group", "C:\\Programme2\\a.exe",
         [](FakePathSecurity& s) {
             SecurityView view;
             view.folder = true;
             view.entries = AdminOnly();
             view.owner = Principal::Users;
             s.Put("C:\\Programme2", view);
             s.PutFile("C:\\Programme2\\a.exe", AdminOnly());
         },
         WritableFinding{"C:\\Programme2", Principal::Users, What::ChangePermissions}},
        {"a folder without any access control list (FAT)", "D:\\prog\\a.exe",
         [](FakePathSecurity& s) {
             SecurityView open;
             open.folder = true;
             open.hasAcl = false;
             s.Put("D:\\", open);
             s.Put("D:\\prog", open);
             s.PutFile("D:\\prog\\a.exe", AdminOnly());
         },
         WritableFinding{"D:\\prog", Principal::Everyone, What::CreateFiles}},
        {"a folder above that users may rename and make anew", "C:\\Frei\\Sub\\a.exe",
         [](FakePathSecurity& s) {
             s.PutFolder("C:\\Frei", AdminOnlyPlus({Allow(Principal::Users, rights::kAppendData | rights::kDeleteChild)}));
             s.PutFolder("C:\\Frei\\Sub", AdminOnly());
             s.PutFile("C:\\Frei\\Sub\\a.exe", AdminOnly());
         },
         WritableFinding{"C:\\Frei\\Sub", Principal::Users, What::ReplaceFolder}},
        {"... or that users may delete, below a folder where they make folders", "C:\\Frei\\Sub\\a.exe",
         [](FakePathSecurity& s) {
             s.PutFolder("C:\\Frei", AdminOnlyPlus({Allow(Principal::Everyone, rights::kAppendData)}));
             s.PutFolder("C:\\Frei\\Sub", AdminOnlyPlus({Allow(Principal::Users, rights::kDelete)}));
             s.PutFile("C:\\Frei\\Sub\\a.exe", AdminOnly());
         },
         WritableFinding{"C:\\Frei\\Sub", Principal::Everyone, What::ReplaceFolder}},
        {"making folders where nothing can be moved is harmless", "C:\\Frei\\Sub\\a.exe",
         [](FakePathSecurity& s) {
             s.PutFolder("C:\\Frei", AdminOnlyPlus({Allow(Principal::Users, rights::kAppendData)}));
             s.PutFolder("C:\\Frei\\Sub", AdminOnly());
             s.PutFile("C:\\Frei\\Sub\\a.exe", AdminOnly());
         },
         std::nullopt},
        {"entries for single accounts cannot be judged and are left alone", "C:\\Programme2\\a.exe",
         [](FakePathSecurity& s) {
             s.PutFolder("C:\\Programme2", AdminOnlyPlus({Allow(Principal::Other, rights::kFullControl)}));
             s.PutFile("C:\\Programme2\\a.exe", AdminOnlyPlus({Allow(Principal::Other, rights::kFullControl)}));
         },
         std::nullopt},
        {"a share whose folder users may write", "\\\\server\\werkzeuge\\job.exe",
         [](FakePathSecurity& s) {
             s.PutFolder("\\\\server\\werkzeuge\\", AdminOnlyPlus({Allow(Principal::AuthenticatedUsers, kModify)}));
             s.PutFile("\\\\server\\werkzeuge\\job.exe", AdminOnly());
         },
         WritableFinding{"\\\\server\\werkzeuge\\", Principal::AuthenticatedUsers, What::CreateFiles}},
    };
    // Each case starts from the Windows drive. The extra setup then adds paths or replaces earlier
    // ones.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePathSecurity security;
        PutWindowsDrive(security);
        if (c.extra) c.extra(security);
        EXPECT_EQ(FindUserWritable(security, c.path), c.expected);
    }
}

// The path stands on a line of its own between "\r\t" and "\r". The group appears under its German
// display name. Each What gives its own wording.
TEST(WritableProgram, WarningNamesThePathTheGroupAndWhereToPutTheProgram) {
    const std::string text =
        WritableWarning({"C:\\Tools\\sicherung.bat", Principal::AuthenticatedUsers, What::ChangeFile});
    EXPECT_NE(text.find("\r\tC:\\Tools\\sicherung.bat\r"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Authentifizierte Benutzer\" darf diese Datei ändern."), std::string::npos) << text;
    EXPECT_NE(text.find("SYSTEM"), std::string::npos) << text;
    EXPECT_NE(text.find("C:\\Program Files"), std::string::npos) << text;
    for (const What what : {What::CreateFiles, What::ReplaceFolder, What::ChangePermissions}) {
        const std::string other = WritableWarning({"C:\\Daten", Principal::Users, what});
        EXPECT_NE(other.find("\"Benutzer\" darf"), std::string::npos) << other;
        EXPECT_NE(other, text);
    }
}

// FullPath strips surrounding blanks and quotes and removes the "\\?\" and "\\?\UNC\" prefixes. It
// turns slashes into backslashes and resolves "." and "..", so a ".." at the root stays at the
// root. Relative paths, drive-relative paths, paths rooted without a drive, environment variables,
// a server without a share, and the empty string all give nullopt.
TEST(WritableProgram, FullPathsAndTheFoldersAboveThem) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> full = {
        {"C:\\Program Files\\Werkzeuge\\job.exe", "C:\\Program Files\\Werkzeuge\\job.exe"},
        {"  \"C:\\Program Files\\job.exe\"  ", "C:\\Program Files\\job.exe"},
        {"c:/tools/./a/../job.bat", "c:\\tools\\job.bat"},
        {"C:\\..\\job.exe", "C:\\job.exe"},
        {"\\\\?\\C:\\Tools\\job.exe", "C:\\Tools\\job.exe"},
        {"\\\\server\\share\\job.exe", "\\\\server\\share\\job.exe"},
        {"\\\\?\\UNC\\server\\share\\job.exe", "\\\\server\\share\\job.exe"},
        {"job.bat", std::nullopt},
        {"Tools\\job.bat", std::nullopt},
        {"\\Tools\\job.bat", std::nullopt},
        {"C:job.bat", std::nullopt},
        {"%SystemRoot%\\system32\\job.exe", std::nullopt},
        {"\\\\server", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [path, expected] : full) EXPECT_EQ(FullPath(path), expected) << path;

    // Folders are listed nearest first, down to the root with its trailing backslash. For a share
    // the root is "\\s\share\". A relative name gives none.
    EXPECT_EQ(FoldersAbove("C:\\A\\B\\job.bat"), (std::vector<std::string>{"C:\\A\\B", "C:\\A", "C:\\"}));
    EXPECT_EQ(FoldersAbove("C:\\job.bat"), (std::vector<std::string>{"C:\\"}));
    EXPECT_EQ(FoldersAbove("\\\\s\\share\\d\\job.exe"),
              (std::vector<std::string>{"\\\\s\\share\\d", "\\\\s\\share\\"}));
    EXPECT_TRUE(FoldersAbove("job.exe").empty());
}

// Generic all becomes full control, and generic write at least includes data writing and
// appending. Plain file rights such as WriteDac pass through unchanged.
TEST(WritableProgram, GenericRightsAreMappedToFileRights) {
    EXPECT_EQ(MapGenericRights(kGenericAll), rights::kFullControl);
    EXPECT_EQ(MapGenericRights(kGenericWrite) & (rights::kWriteData | rights::kAppendData),
              rights::kWriteData | rights::kAppendData);
    EXPECT_EQ(MapGenericRights(0x80000000u | 0x20000000u), rights::kReadExecute);  // read and execute
    EXPECT_EQ(MapGenericRights(rights::kWriteDac), rights::kWriteDac);
}

// ---- the program folder ------------------------------------------------------

TEST(ProtectedFolder, EverythingInsideEndsUpUnwritableOrTheSetupIsTold) {
    // Every case starts with Everyone holding full control of the folder and both files, so every
    // path needs the protection.
    const std::vector<AccessEntry> open = {Allow(Principal::Everyone, rights::kFullControl)};
    struct Case {
        const char* what;
        std::function<void(FakePathSecurity&)> setUp;
        std::optional<std::string> failedPath;
        std::uint32_t error;
        long protects;
    };
    // protects counts the fake's protect calls. One call covers the folder tree. A file that call
    // does not reach gets a second call of its own. Error 50 stops after the first call.
    const std::vector<Case> cases = {
        {"the folder and what it holds get the protection at once", [](FakePathSecurity&) {}, std::nullopt, 0, 1},
        {"a file the folder's protection did not reach is protected on its own",
         [](FakePathSecurity& s) { s.NotReachedByTree("C:\\Zamber\\LogFile.txt"); }, std::nullopt, 0, 2},
        {"a drive without access control lists refuses", [](FakePathSecurity& s) { s.FailProtect("C:\\Zamber", 50); },
         "C:\\Zamber", 50, 1},
        {"a file inside that keeps its entries",
         [](FakePathSecurity& s) {
             s.NotReachedByTree("C:\\Zamber\\LogFile.txt");
             s.IgnoreProtect("C:\\Zamber\\LogFile.txt");
         },
         "C:\\Zamber\\LogFile.txt", 0, 2},
        {"a folder that keeps its entries", [](FakePathSecurity& s) { s.IgnoreProtect("C:\\Zamber"); },
         "C:\\Zamber", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePathSecurity security;
        security.PutFolder("C:\\Zamber", open);
        security.PutFile("C:\\Zamber\\LogFile.txt", open);
        security.PutFile("C:\\Zamber\\zambersvc.exe", open);
        c.setUp(security);
        // The result is empty when all went well. Otherwise it gives the failed path, the Windows
        // error and the group.
        const auto failure = ProtectProgramFolder(security, "C:\\Zamber");
        EXPECT_EQ(security.protects, c.protects);
        if (!c.failedPath) {
            EXPECT_FALSE(failure) << failure->path;
            for (const char* path : {"C:\\Zamber", "C:\\Zamber\\LogFile.txt", "C:\\Zamber\\zambersvc.exe"}) {
                // UserRights gives the write rights that user groups still hold. After protection
                // it must be 0 on every path.
                EXPECT_EQ(UserRights(*security.Read(path), rights::kAnyWrite), 0u) << path;
            }
            continue;
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->path, *c.failedPath);
        EXPECT_EQ(failure->error, c.error);
        // With error 0, who names the group found still allowed to write after the call.
        if (c.error == 0) {
            EXPECT_EQ(failure->who, Principal::Everyone);
        }
    }
}

TEST(ProtectedFolder, TheMessageSaysWhyAndWhereToInstallInstead) {
    // The Windows text loses its trailing blank inside "(Fehler 50: …)". The message always ends
    // with where to install instead.
    const std::string error = ProtectFailureMessage("E:\\Zamber", {"E:\\Zamber", 50, Principal::Other},
                                                    "Die Anforderung wird nicht unterstützt. ");
    EXPECT_EQ(error,
              "Der Ordner „E:\\Zamber“ lässt sich nicht schützen (Fehler 50: Die Anforderung wird nicht unterstützt.). "
              "Zamber wird nur in einen Ordner installiert, in dem allein Administratoren und SYSTEM Dateien anlegen "
              "und ändern dürfen. Wählen Sie einen Ordner auf einem NTFS-Laufwerk, zum Beispiel "
              "C:\\Program Files\\Zamber.");
    const std::string still =
        ProtectFailureMessage("C:\\Zamber", {"C:\\Zamber\\LogFile.txt", 0, Principal::Everyone});
    EXPECT_NE(still.find("„Jeder“ darf „C:\\Zamber\\LogFile.txt“ weiterhin ändern."), std::string::npos) << still;
    // Without a Windows text, the error of a path inside the folder is given as "(Fehler 5) bei"
    // and the path.
    const std::string inside = ProtectFailureMessage("C:\\Zamber", {"C:\\Zamber\\a.txt", 5, Principal::Other});
    EXPECT_NE(inside.find("(Fehler 5) bei „C:\\Zamber\\a.txt“."), std::string::npos) << inside;
}

}  // namespace
}  // namespace zamber::security

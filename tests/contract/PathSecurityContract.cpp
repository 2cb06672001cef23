// The access control list seam: what the fake must share with Windows (wine
// keeps a file's list as its Unix mode: Everyone's entry follows the rights
// of "others", so the judgement of users' rights holds there too).
#include <gtest/gtest.h>

#include <algorithm>

#include "contract/Backend.h"
#include "security/AccessRules.h"

namespace zamber::contract {
namespace {

using security::UserRights;
namespace rights = security::rights;

// Both paths must be put into the fake before Read can see them.
TEST(PathSecurityContract, ReadsFilesAndFoldersAndNothingForWhatIsMissing) {
    auto security = MakePathSecurity();
    const std::string folder = ScratchFolder() + "\\acl-read";
    ASSERT_TRUE(MakeOpenToEveryone(*security, folder, true));
    ASSERT_TRUE(MakeOpenToEveryone(*security, folder + "\\job.bat", false));

    const auto folderView = security->Read(folder);
    ASSERT_TRUE(folderView);
    EXPECT_TRUE(folderView->folder);
    EXPECT_TRUE(folderView->hasAcl);
    const auto fileView = security->Read(folder + "\\job.bat");
    ASSERT_TRUE(fileView);
    EXPECT_FALSE(fileView->folder);
    // Starting at Other lets the next check show that UserRights wrote back the principal that
    // grants the right.
    platform::Principal who = platform::Principal::Other;
    EXPECT_NE(UserRights(*fileView, rights::kWriteData, &who), 0u);
    EXPECT_EQ(who, platform::Principal::Everyone);
    // The folder's rights come from the same Everyone entry; no principal is asked for here.
    EXPECT_NE(UserRights(*folderView, rights::kWriteData), 0u);

    // A missing file and a file in a missing folder both read as nullopt, not as an empty view.
    EXPECT_EQ(security->Read(folder + "\\missing.bat"), std::nullopt);
    EXPECT_EQ(security->Read(ScratchFolder() + "\\no such folder\\job.bat"), std::nullopt);
}

TEST(PathSecurityContract, ProtectLeavesNothingUsersMayChangeAndContentsListsEverythingInside) {
    auto security = MakePathSecurity();
    const std::string folder = ScratchFolder() + "\\acl-protect";
    ASSERT_TRUE(MakeOpenToEveryone(*security, folder, true));
    ASSERT_TRUE(MakeOpenToEveryone(*security, folder + "\\LogFile.txt", false));
    ASSERT_TRUE(MakeOpenToEveryone(*security, folder + "\\sub", true));
    ASSERT_TRUE(MakeOpenToEveryone(*security, folder + "\\sub\\a.txt", false));

    // Contents lists everything below the folder at any depth but not the folder itself, so there
    // are three paths.
    std::vector<std::string> inside = security->Contents(folder);
    const auto at = [&](const std::string& path) {
        return std::find(inside.begin(), inside.end(), path) - inside.begin();
    };
    ASSERT_EQ(inside.size(), 3u);
    EXPECT_LT(at(folder + "\\sub"), at(folder + "\\sub\\a.txt")) << "a folder comes before what it holds";
    // at gives the index, or 3 when the path is missing, so a result below 3 means the log file
    // was listed.
    EXPECT_LT(at(folder + "\\LogFile.txt"), 3);
    EXPECT_TRUE(security->Contents(folder + "\\missing").empty());

    // An empty result means every path was protected; otherwise it names the path that failed and
    // its error, which only the failing message reads.
    const auto failure = security::ProtectProgramFolder(*security, folder);
    EXPECT_FALSE(failure) << failure->path << " " << failure->error;
    for (const std::string& path : {folder, folder + "\\LogFile.txt", folder + "\\sub", folder + "\\sub\\a.txt"}) {
        const auto view = security->Read(path);
        ASSERT_TRUE(view) << path;
        EXPECT_EQ(UserRights(*view, rights::kAnyWrite), 0u) << path;
    }
    // Protect reports a nonzero error for a path that is not there.
    EXPECT_NE(security->Protect(folder + "\\missing"), 0u);
}

}  // namespace
}  // namespace zamber::contract

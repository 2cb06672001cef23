// The log viewer: its three states (the file, "no log file", "deleted") and
// what its two buttons do in each.
#include <gtest/gtest.h>

#include <cstring>

#include "ManagerFixture.h"
#include "manager/model/LogViewerForm.h"
#include "manager/model/Messages.h"

namespace zamber::manager {
namespace {

using fakes::ProgramEnded;
using testing::ManagerTest;

// Path the viewer reads; the tests also expect it in the error message when the file cannot be
// used.
constexpr const char* kLog = "C:\\Programme\\Zamber\\LogFile.txt";
// The two lines differ only in their time; the umlaut and the CRLF ending check that text is shown
// byte for byte.
constexpr const char* kLine1 = "[14.12.2026 08:00:00] ... Task: <Backup> wurde ausgeführt.\r\n";
constexpr const char* kLine2 = "[14.12.2026 08:05:00] ... Task: <Backup> wurde ausgeführt.\r\n";

class LogViewer : public ManagerTest {
protected:
    // Shows the fixture's viewer, which runs its opening steps, so tests read its state after
    // loading.
    LogViewerForm& Open() {
        viewer.Show();
        return viewer;
    }
    LogViewerForm viewer{context};
};

TEST_F(LogViewer, OpensAtTheTopLeftWithCaptionSizeAndButtons) {
    Open();
    EXPECT_EQ(viewer.Caption(), kTitle);
    EXPECT_EQ(viewer.Left(), 0);
    // Child windows open at left 0, top 1, the same place the main window tests expect of every
    // child.
    EXPECT_EQ(viewer.Top(), 1);
    EXPECT_EQ(viewer.ClientWidth(), 7095);
    EXPECT_EQ(viewer.ClientHeight(), 4965);
    EXPECT_EQ(viewer.deleteButton.Caption(), "Log Datei löschen");
    EXPECT_EQ(viewer.reloadButton.Caption(), "Aktualisieren");
    // FindPlacement returns null when the table has no entry of that name.
    const Placement* view = FindPlacement(viewer.Layout(), "logView", -1);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->width, 6855);
    EXPECT_EQ(view->height, 3135);
    EXPECT_EQ(viewer.LogFilePath(), kLog);
}

// Each row: the file before opening, the clicks, then the text shown and
// whether the file is still there.
TEST_F(LogViewer, ThreeStatesAndTwoButtons) {
    struct Case {
        const char* what;
        std::optional<std::string> fileAtStart;
        std::vector<std::string> actions;  // "delete", "refresh", "append"
        std::string shown;
        bool fileAfter;
    };
    const std::string both = std::string(kLine1) + kLine2;
    const Case cases[] = {
        {"no file", std::nullopt, {}, LogViewerForm::kNoLogFile, false},
        {"no file, both buttons", std::nullopt, {"delete", "refresh"}, LogViewerForm::kNoLogFile, false},
        {"file", kLine1, {}, kLine1, true},
        {"file with umlauts kept", both, {"refresh"}, both, true},
        {"appended, refresh shows it", kLine1, {"append", "refresh"}, both, true},
        {"appended, no refresh", kLine1, {"append"}, kLine1, true},
        {"deleted", both, {"delete"}, LogViewerForm::kLogDeleted, false},
        {"deleted, refresh keeps the note", both, {"delete", "refresh"}, LogViewerForm::kLogDeleted, false},
        {"deleted twice", both, {"delete", "delete"}, LogViewerForm::kLogDeleted, false},
        {"new line after deletion", both, {"delete", "append", "refresh"}, kLine2, true},
    };
    for (const Case& c : cases) {
        // Each case gets its own files, platform and context, so a deletion or append cannot leak
        // into the next case. The fixture's ui is shared, which lets the final check cover every
        // case.
        fakes::FakeFiles caseFiles{testing::kFolder};
        platform::Platform casePlatform{registry, profile, caseFiles, clock, starter, power, messages};
        ManagerContext caseContext{casePlatform, services, ui, events, "zamber", pathSecurity};
        if (c.fileAtStart) caseFiles.Put(kLog, *c.fileAtStart);
        LogViewerForm form{caseContext};
        form.Show();
        for (const std::string& action : c.actions) {
            if (action == "delete") form.deleteButton.Click();
            if (action == "refresh") form.reloadButton.Click();
            // The CRLF is cut from kLine2 before appending, yet the expected text contains kLine2
            // with its ending, so AppendLine adds the line end itself.
            if (action == "append") caseFiles.AppendLine(kLog, std::string(kLine2).substr(0, std::strlen(kLine2) - 2));
        }
        EXPECT_EQ(form.logView.Text(), c.shown) << c.what;
        EXPECT_EQ(caseFiles.FileExists(kLog), c.fileAfter) << c.what;
    }
    // No case shows a message box, not even deleting or refreshing when no log file exists.
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(LogViewer, TheViewIsReadOnlyAndScrolls) {
    Open();
    EXPECT_TRUE(viewer.logView.Locked());
    EXPECT_TRUE(viewer.logView.MultiLine());
}

// A log file that exists but cannot be read or deleted (held by another
// program, no right to delete) ends the program after the error is shown.
TEST_F(LogViewer, AFileThatCannotBeReadOrDeletedEndsTheProgram) {
    struct Case {
        const char* what;
        bool lockBeforeOpening;
        int button;  // 0: none, 1: delete, 2: refresh
    };
    // Case button codes: 0 fails while opening, 1 fails on delete, 2 fails on refresh.
    const Case cases[] = {{"open", true, 0}, {"delete", false, 1}, {"refresh", false, 2}};
    for (const Case& c : cases) {
        // A fresh ui per case keeps the box count per case, since each case ends the program once.
        fakes::FakeUi caseUi;
        EventContext caseEvents{caseUi};
        fakes::FakeFiles caseFiles{testing::kFolder};
        platform::Platform casePlatform{registry, profile, caseFiles, clock, starter, power, messages};
        ManagerContext caseContext{casePlatform, services, caseUi, caseEvents, "zamber", pathSecurity};
        caseFiles.Put(kLog, kLine1);
        LogViewerForm form{caseContext};
        // Locking before Show makes the first read fail. In the other cases the lock at the start
        // of the try block comes after a successful opening, so only the button click fails.
        if (c.lockBeforeOpening) caseFiles.Lock(kLog);
        try {
            form.Show();
            caseFiles.Lock(kLog);
            if (c.button == 1) form.deleteButton.Click();
            if (c.button == 2) form.reloadButton.Click();
            // Reached only if none of the steps threw ProgramEnded.
            ADD_FAILURE() << c.what << ": the program went on";
        } catch (const ProgramEnded&) {
        }
        ASSERT_EQ(caseUi.boxes.size(), 1u) << c.what;
        // Error 75 is reported, and the text names the locked file.
        EXPECT_EQ(caseUi.LastBox().text.substr(0, 4), "75: ") << c.what;
        EXPECT_NE(caseUi.LastBox().text.find(kLog), std::string::npos) << c.what;
        EXPECT_TRUE(caseFiles.FileExists(kLog)) << c.what;
        // A failed click leaves the text read at opening on view.
        if (c.button != 0) {
            EXPECT_EQ(form.logView.Text(), kLine1) << c.what;
        }
    }
}

}  // namespace
}  // namespace zamber::manager

// The main window: start-up with the splash, menu and toolbar commands, one
// instance per child window, the two ways to end, help, and FormPos.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "ManagerFixture.h"
#include "common/Version.h"
#include "manager/model/LogViewerForm.h"
#include "manager/model/AboutForm.h"
#include "manager/model/SettingsForm.h"
#include "manager/model/FormPos.h"
#include "manager/model/MainForm.h"
#include "manager/model/Messages.h"

namespace zamber::manager {
namespace {

using fakes::ProgramEnded;
using platform::RootKey;
using testing::ManagerTest;

// Registry key under which FormPos keeps the editor's position for application "zamber" and
// section "frmTestSched". Whether it exists shows whether the editor's closing step ran.
constexpr const char* kPosKey = "Software\\VB and VBA Program Settings\\zamber\\frmTestSched";

// Stands for the task editor: counts its openings and, like the editor,
// stores its position when it closes.
class EditorStandIn : public Form {
public:
    EditorStandIn(ManagerContext& context, int& openings)
        : Form(context.events, "TaskEditorForm", FormStyle::MdiChild, 9840, 7680), context_(context), openings_(openings) {}

protected:
    // Each load counts one opening and puts the window at 0, 1, so a reopened editor ignores where
    // the user had moved it.
    void OnLoad() override {
        ++openings_;
        Move(0, 1);
    }
    // Closing writes the position to the registry, so the closing steps leave a visible trace for
    // the tests.
    void OnUnload() override { FormPos::SaveFormPos(context_, *this, "frmTestSched"); }

private:
    ManagerContext& context_;
    // Refers to the test's counter, which must outlive this window.
    int& openings_;
};

class MainWindow : public ManagerTest {
protected:
    MainWindow() {
        mdi.SetChildFactory(MainForm::Child::TaskEditor,
                            [this] { return std::make_unique<EditorStandIn>(context, editorOpenings); });
    }
    // Start-up up to the main window on screen.
    void Start() {
        // Load shows the splash modally. Its timer tick then closes it and shows the main window,
        // and clearing the host's calls leaves later checks only their own.
        mdi.Load();
        ASSERT_NE(mdi.Splash(), nullptr);
        mdi.Splash()->closeTimer.Tick();
        host.calls.clear();
    }

    MainForm mdi{context};
    int editorOpenings = 0;
};

// Only the day varies: the even days 2 and 30 give the German splash, and the odd days 1, 15 and
// 31 give the English one.
TEST_F(MainWindow, SplashLanguageFollowsTheDayOfTheMonth) {
    struct Case {
        int day;
        const char* form;
        const char* picture;
    };
    const Case cases[] = {
        {2, "GermanSplashForm", "splash_de"}, {1, "EnglishSplashForm", "splash_uk"},  {31, "EnglishSplashForm", "splash_uk"},
        {30, "GermanSplashForm", "splash_de"}, {15, "EnglishSplashForm", "splash_uk"},
    };
    for (const Case& c : cases) {
        clock.Set(2026, 1, c.day, 12);
        // A new main window per case, since the splash is chosen when the window loads.
        MainForm window{context};
        window.Load();
        ASSERT_NE(window.Splash(), nullptr) << c.day;
        EXPECT_EQ(window.Splash()->Name(), c.form) << c.day;
        EXPECT_EQ(window.Splash()->picture.PictureKey(), c.picture) << c.day;
    }
}

TEST_F(MainWindow, TheMainWindowShowsOnlyWhenTheSplashTicksAfterFourSeconds) {
    mdi.Load();
    SplashForm* splash = mdi.Splash();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->IsModal());
    EXPECT_TRUE(splash->closeTimer.Enabled());
    EXPECT_EQ(splash->closeTimer.Interval(), 4000);
    EXPECT_EQ(splash->Style(), FormStyle::Splash);
    EXPECT_EQ(splash->ClientWidth(), 6975);
    EXPECT_EQ(splash->ClientHeight(), 4215);
    EXPECT_FALSE(mdi.Visible());
    // Before the tick the host has seen only the modal splash, and the main window stays hidden.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"modal " + splash->Name()}));

    splash->closeTimer.Tick();
    EXPECT_TRUE(mdi.Visible());
    EXPECT_FALSE(splash->IsLoaded());
    EXPECT_FALSE(splash->Visible());
    EXPECT_FALSE(splash->closeTimer.Enabled());
    // The splash is hidden and unloaded before the main window is shown.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"modal " + splash->Name(), "hide " + splash->Name(),
                                                    "unloaded " + splash->Name(), "show MainForm"}));
    // The unloaded splash is still held until ReapClosed drops it; only then does Splash() return
    // null.
    mdi.ReapClosed();
    EXPECT_EQ(mdi.Splash(), nullptr);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(MainWindow, CaptionSizeMenuToolbarAndStatusBar) {
    EXPECT_EQ(mdi.Caption(), kTitle);
    EXPECT_EQ(mdi.ClientWidth(), 9990);
    EXPECT_EQ(mdi.ClientHeight(), 9990);

    std::vector<std::string> menu;
    for (const MenuEntry& e : MainForm::Menu()) {
        // Entries with a menu field set are indented beneath the preceding top-level entry.
        menu.push_back(std::string(e.menu ? "  " : "") + e.name + " " + e.caption);
    }
    EXPECT_EQ(menu, (std::vector<std::string>{
                        "mnuMain Zamber", "  mnuAddTask Task Hinzufügen/Entfernen",
                        "  mnuOverview Übersicht der Tasks...", "  Spacer1 -",
                        "  mnuShowLog Log Datei ansehen", "  Spacer2 -", "  mnuExit Beenden",
                        "mnuOptions Einstellungen", "  mnuConfig Konfigurieren", "mnuHelp ?",
                        "  mnuShowHelp Hilfe", "  mnuInfo Info"}));

    std::vector<std::string> toolbar;
    for (const ToolbarEntry& b : MainForm::Toolbar()) toolbar.push_back(std::string(b.key) + " " + b.text);
    EXPECT_EQ(toolbar, (std::vector<std::string>{"AddTask Task Hinzufügen/Entfernen", "Options Konfigurieren",
                                                  "LogFile Log Datei ansehen", "Help Hilfe", "Info Info"}));

    // Date, time and a fixed text, in that order.
    const auto panels = MainForm::StatusPanels();
    ASSERT_EQ(panels.size(), 3u);
    EXPECT_EQ(panels[0].kind, StatusPanelKind::Date);
    EXPECT_EQ(panels[1].kind, StatusPanelKind::Time);
    EXPECT_EQ(panels[2].kind, StatusPanelKind::Text);
    EXPECT_STREQ(panels[2].text, "Ostrana Zamber");
}

// Each command opens its window, once; the toolbar key runs the menu item's command.
TEST_F(MainWindow, MenuAndToolbarOpenEachChildWindowOnce) {
    Start();
    struct Case {
        MenuCommand command;
        const char* toolbarKey;
        MainForm::Child child;
        const char* formName;
    };
    const Case cases[] = {
        {MenuCommand::OpenTaskEditor, "AddTask", MainForm::Child::TaskEditor, "TaskEditorForm"},
        {MenuCommand::OpenSettings, "Options", MainForm::Child::Settings, "SettingsForm"},
        {MenuCommand::OpenLogViewer, "LogFile", MainForm::Child::LogViewer, "LogViewerForm"},
        {MenuCommand::OpenAbout, "Info", MainForm::Child::About, "AboutForm"},
    };
    for (const Case& c : cases) {
        // OpenChild returns the open instance of that window, or null when none is open.
        mdi.MenuClick(c.command);
        Form* first = mdi.OpenChild(c.child);
        ASSERT_NE(first, nullptr) << c.formName;
        EXPECT_EQ(first->Name(), c.formName);
        EXPECT_TRUE(first->Visible());
        EXPECT_EQ(first->Left(), 0) << c.formName;
        EXPECT_EQ(first->Top(), 1) << c.formName;
        // The toolbar key runs the same command, which must bring the existing window forward
        // instead of building another.
        mdi.ToolbarClick(c.toolbarKey);
        EXPECT_EQ(mdi.OpenChild(c.child), first) << c.toolbarKey << " made a second window";
    }
    EXPECT_EQ(editorOpenings, 1);  // brought to the front, not opened again
    // Each window appears twice: once when opened and once when brought forward; both record
    // "show".
    EXPECT_EQ(host.calls, (std::vector<std::string>{"show TaskEditorForm", "show TaskEditorForm", "show SettingsForm",
                                                    "show SettingsForm", "show LogViewerForm", "show LogViewerForm", "show AboutForm",
                                                    "show AboutForm"}));
    EXPECT_FALSE(ui.Ended());
}

TEST_F(MainWindow, UnknownOrMiscasedToolbarKeysDoNothing) {
    Start();
    // Keys are matched exactly: case, whitespace and menu item names all miss, and an empty key
    // does nothing.
    for (const char* key : {"addtask", "OPTIONS", "Logfile", "", "mnuInfo", "Info "}) mdi.ToolbarClick(key);
    mdi.MenuClick(MenuCommand::None);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(ui.helpFiles.empty());
    // Walks every child kind by index; none may have been opened.
    for (std::size_t i = 0; i < MainForm::kChildCount; ++i) {
        EXPECT_EQ(mdi.OpenChild(static_cast<MainForm::Child>(i)), nullptr);
    }
}

TEST_F(MainWindow, AClosedChildWindowOpensAnewWithItsOpeningSteps) {
    Start();
    mdi.MenuClick(MenuCommand::OpenTaskEditor);
    Form* editor = mdi.OpenChild(MainForm::Child::TaskEditor);
    ASSERT_NE(editor, nullptr);
    editor->Move(300, 450);  // the user moved it
    // After Unload, OpenChild already returns null, even before the window is reaped.
    editor->Unload();
    EXPECT_EQ(mdi.OpenChild(MainForm::Child::TaskEditor), nullptr);
    mdi.ReapClosed();
    mdi.ToolbarClick("AddTask");
    ASSERT_NE(mdi.OpenChild(MainForm::Child::TaskEditor), nullptr);
    // The second opening runs OnLoad again, so the count is 2 and the left edge is back at 0
    // instead of 300.
    EXPECT_EQ(editorOpenings, 2);
    EXPECT_EQ(mdi.OpenChild(MainForm::Child::TaskEditor)->Left(), 0);
}

TEST_F(MainWindow, AWindowWithoutAFactoryIsSimplyNotOpened) {
    Start();
    // A null factory leaves the command with nothing to build: no window opens and the program
    // goes on.
    mdi.SetChildFactory(MainForm::Child::TaskEditor, nullptr);
    mdi.MenuClick(MenuCommand::OpenTaskEditor);
    EXPECT_EQ(mdi.OpenChild(MainForm::Child::TaskEditor), nullptr);
    EXPECT_FALSE(ui.Ended());
}

TEST_F(MainWindow, BeendenEndsAtOnceWithoutTheEditorsClosingSteps) {
    Start();
    mdi.MenuClick(MenuCommand::OpenTaskEditor);
    mdi.MenuClick(MenuCommand::OpenLogViewer);
    // Exit ends the program with code 0 at once. No OnUnload runs, so no position is stored and
    // the editor stays open.
    EXPECT_THROW(mdi.MenuClick(MenuCommand::Exit), ProgramEnded);
    EXPECT_EQ(ui.exitCode, 0);
    EXPECT_FALSE(registry.KeyExists(RootKey::CurrentUser, kPosKey));
    EXPECT_NE(mdi.OpenChild(MainForm::Child::TaskEditor), nullptr);  // never closed
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(MainWindow, TheCloseBoxClosesEachChildWithItsClosingStepsThenEnds) {
    Start();
    mdi.MenuClick(MenuCommand::OpenLogViewer);
    mdi.MenuClick(MenuCommand::OpenTaskEditor);
    Form* editor = mdi.OpenChild(MainForm::Child::TaskEditor);
    ASSERT_NE(editor, nullptr);
    // Left 150, top 30, width 10200, height 8400; these are the values the position store must
    // hold after closing.
    editor->SetBoundsFromView(150, 30, 10200, 8400);  // where the user left it, outer size
    host.calls.clear();
    EXPECT_THROW(mdi.CloseByUser(), ProgramEnded);
    EXPECT_EQ(ui.exitCode, 0);
    // SaveFormPos writes four string values, each with a decimal number.
    EXPECT_EQ(registry.ValueNames(RootKey::CurrentUser, kPosKey),
              (std::vector<std::string>{"FormTop", "FormLeft", "FormHeight", "FormWidth"}));
    const std::map<std::string, std::string> expected = {
        {"FormTop", "30"}, {"FormLeft", "150"}, {"FormHeight", "8400"}, {"FormWidth", "10200"}};
    for (const auto& [name, value] : expected) {
        EXPECT_EQ(registry.QueryString(RootKey::CurrentUser, kPosKey, name), value) << name;
    }
    // Children close in reverse order of opening: the editor, opened last, is unloaded first.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"unloaded TaskEditorForm", "unloaded LogViewerForm"}));
}

TEST_F(MainWindow, HelpOpensTheHelpFileOfTheProgramFolderAndSaysNothing) {
    Start();
    mdi.MenuClick(MenuCommand::ShowHelp);
    mdi.ToolbarClick("Help");
    // Both commands pass the help path in the program folder to the ui.
    EXPECT_EQ(ui.helpFiles, (std::vector<std::string>{"C:\\Programme\\Zamber\\ZamberHelp.chm",
                                                      "C:\\Programme\\Zamber\\ZamberHelp.chm"}));
    EXPECT_TRUE(ui.boxes.empty());
    // The file does not exist, yet no message appears: the path is handed over without a check.
    EXPECT_FALSE(files.FileExists("C:\\Programme\\Zamber\\ZamberHelp.chm"));
}

TEST_F(MainWindow, TheAboutWindowShowsThePictureAndTheVersionBelowIt) {
    Start();
    mdi.MenuClick(MenuCommand::OpenAbout);
    auto* about = dynamic_cast<AboutForm*>(mdi.OpenChild(MainForm::Child::About));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->Caption(), kTitle);
    EXPECT_EQ(about->ClientWidth(), 7815);
    EXPECT_EQ(about->ClientHeight(), 4995);
    // The window holds just the picture and the version line.
    ASSERT_EQ(about->Controls().size(), 2u);
    const Placement* picture = FindPlacement(about->Layout(), "picture", -1);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 7815);
    // The version line lies below the picture (a picture is drawn over what it covers).
    const Placement* line = FindPlacement(about->Layout(), "versionLabel", -1);
    ASSERT_NE(line, nullptr);
    EXPECT_GE(line->top, picture->top + picture->height);
    // The line must also end within the client height of 4995.
    EXPECT_LE(line->top + line->height, 4995);
    // The version of the build, the one in the program files' version information.
    EXPECT_EQ(about->versionLabel.Caption(), std::string("Version ") + version::kText);
    // The version text contains a dot.
    EXPECT_NE(std::string(version::kText).find('.'), std::string::npos);
    EXPECT_EQ(about->BackColor(), kWhite);
    EXPECT_EQ(about->versionLabel.BackColor(), kWhite);
}

TEST(FormPosStore, ValuesAreGroupedByApplicationAndSection) {
    fakes::FakeRegistry registry;
    FormPos::SaveSetting(registry, "zamber", "frmTestSched", "FormTop", "15");
    FormPos::SaveSetting(registry, "other", "frmTestSched", "FormTop", "99");
    FormPos::SaveSetting(registry, "", "frmTestSched", "FormTop", "1");  // no application: nothing
    // Each application keeps its own value under the same section and name.
    EXPECT_EQ(FormPos::GetSetting(registry, "zamber", "frmTestSched", "FormTop"), "15");
    EXPECT_EQ(FormPos::GetSetting(registry, "other", "frmTestSched", "FormTop"), "99");
    // A section that was never written gives nullopt, not an empty string.
    EXPECT_EQ(FormPos::GetSetting(registry, "zamber", "SettingsForm", "FormTop"), std::nullopt);
    // Only two applications have subkeys, in sorted order; the call with the empty application
    // created none.
    EXPECT_EQ(registry.SubKeyNames(RootKey::CurrentUser, FormPos::kSettingsRoot),
              (std::vector<std::string>{"other", "zamber"}));
    registry.readOnly = true;  // a failing store reports nothing
    EXPECT_NO_THROW(FormPos::SaveSetting(registry, "zamber", "frmTestSched", "FormTop", "30"));
}

}  // namespace
}  // namespace zamber::manager

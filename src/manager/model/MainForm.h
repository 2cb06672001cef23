// The main window: a frame whose client area holds the program's other
// windows, with the menu bar, the toolbar and the status bar. Creating it
// (Load) shows the splash window modally; the splash's tick shows the main
// window. Each child window exists at most once: showing it again brings it
// to the front without running its opening steps again.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "manager/model/Form.h"
#include "manager/model/ManagerContext.h"
#include "manager/model/SplashForm.h"

namespace zamber::manager {

// What a menu item or a toolbar button does.
enum class MenuCommand { None, OpenTaskEditor, OpenLogViewer, Exit, OpenSettings, ShowHelp, OpenAbout, OpenTaskOverview };

// One entry of the menu bar: a top-level menu (menu == nullptr) or an item
// of the menu it names; the caption "-" is a separator line.
struct MenuEntry {
    const char* name;
    const char* caption;
    const char* menu;
    MenuCommand command;  // None for menus and separators
};

struct ToolbarEntry {
    const char* key;    // compared exactly, letter case included
    const char* text;
    const char* image;  // picture key of the button's image
    MenuCommand command;
};

// The help file in the program folder.
inline constexpr const char* kHelpFileName = "ZamberHelp.chm";

enum class StatusPanelKind { Date, Time, Text };
struct StatusPanel {
    StatusPanelKind kind;
    const char* text;  // for Text panels
};

class MainForm : public Form {
public:
    static constexpr int kWidth = 9990;
    // High enough for the whole task editor below the toolbar, with its rows
    // for where the program runs and for catching up.
    static constexpr int kHeight = 9990;

    enum class Child { TaskEditor, Settings, LogViewer, About, TaskOverview };
    static constexpr std::size_t kChildCount = 5;
    using ChildFactory = std::function<std::unique_ptr<Form>()>;

    // Registers the settings dialog, the log viewer and the about window; the
    // task editor and the task overview join through SetChildFactory.
    explicit MainForm(ManagerContext& context);
    ~MainForm() override;

    static std::span<const MenuEntry> Menu();
    static std::span<const ToolbarEntry> Toolbar();
    static std::span<const StatusPanel> StatusPanels();

    // A menu item chosen or a toolbar button clicked; unknown keys do nothing.
    void MenuClick(MenuCommand command);
    void ToolbarClick(std::string_view key);

    void SetChildFactory(Child child, ChildFactory factory);
    // Shows the child window, creating it when it is not open.
    void ShowChild(Child child);
    // The open child window, nullptr when it is not open.
    Form* OpenChild(Child child) const;

    // "Beenden": the closing step at once; open child windows get no closing steps.
    void Exit();
    // The close box, or Windows ending the session: each open child window is
    // closed with its closing steps, then the main window, which ends the program.
    void CloseByUser();

    // The splash window while it is open (nullptr afterwards).
    SplashForm* Splash() const { return splash_.get(); }

    // Deletes closed child windows. The window layer calls it when no handler
    // runs, so that no window is deleted inside its own handler.
    void ReapClosed();

protected:
    void OnLoad() override;
    void OnUnload() override;

private:
    struct Slot {
        ChildFactory create;
        std::unique_ptr<Form> form;
    };
    void Run(MenuCommand command);
    void ShowHelp();

    ManagerContext& context_;
    std::array<Slot, kChildCount> slots_;
    std::vector<std::unique_ptr<Form>> closed_;
    std::unique_ptr<SplashForm> splash_;
};

}  // namespace zamber::manager

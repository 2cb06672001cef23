/*
 * Turns menu choices and toolbar clicks into MenuCommand values and runs them through the event
 * context, so an error raised while opening a child ends the program. Each child kind has one slot
 * holding its factory and at most one form. ShowChild creates the form on demand. A form that has
 * been unloaded is deleted only in ReapClosed, so its object outlives the handler that unloaded
 * it. Loading opens the splash, whose callback shows this window; the closing step ends the
 * program with code 0.
 */
#include "manager/model/MainForm.h"

#include <string>

#include "manager/model/LogViewerForm.h"
#include "manager/model/AboutForm.h"
#include "manager/model/SettingsForm.h"
#include "manager/model/Messages.h"

namespace zamber::manager {

namespace {

// Three top-level menus have a null menu field; every other entry names its menu by name.
// Separators carry MenuCommand::None, so Run does nothing for them.
constexpr MenuEntry kMenu[] = {
    {"mnuMain", "Zamber", nullptr, MenuCommand::None},
    {"mnuAddTask", "Task Hinzufügen/Entfernen", "mnuMain", MenuCommand::OpenTaskEditor},
    {"mnuOverview", "Übersicht der Tasks...", "mnuMain", MenuCommand::OpenTaskOverview},
    {"Spacer1", "-", "mnuMain", MenuCommand::None},
    {"mnuShowLog", "Log Datei ansehen", "mnuMain", MenuCommand::OpenLogViewer},
    {"Spacer2", "-", "mnuMain", MenuCommand::None},
    {"mnuExit", "Beenden", "mnuMain", MenuCommand::Exit},
    {"mnuOptions", "Einstellungen", nullptr, MenuCommand::None},
    {"mnuConfig", "Konfigurieren", "mnuOptions", MenuCommand::OpenSettings},
    {"mnuHelp", "?", nullptr, MenuCommand::None},
    {"mnuShowHelp", "Hilfe", "mnuHelp", MenuCommand::ShowHelp},
    {"mnuInfo", "Info", "mnuHelp", MenuCommand::OpenAbout},
};

// The buttons reuse the menu's commands, so a button and the matching menu item take the same path
// through Run.
constexpr ToolbarEntry kToolbar[] = {
    {"AddTask", "Task Hinzufügen/Entfernen", "tb_addtask", MenuCommand::OpenTaskEditor},
    {"Options", "Konfigurieren", "tb_options", MenuCommand::OpenSettings},
    {"LogFile", "Log Datei ansehen", "tb_logfile", MenuCommand::OpenLogViewer},
    {"Help", "Hilfe", "tb_help", MenuCommand::ShowHelp},
    {"Info", "Info", "tb_info", MenuCommand::OpenAbout},
};

// The date and time panels carry empty text; only the Text panel uses its string.
constexpr StatusPanel kStatusPanels[] = {
    {StatusPanelKind::Date, ""},
    {StatusPanelKind::Time, ""},
    {StatusPanelKind::Text, "Ostrana Zamber"},
};

}  // namespace

MainForm::MainForm(ManagerContext& context)
    : Form(context.events, "MainForm", FormStyle::MdiFrame, kWidth, kHeight), context_(context) {
    SetCaption(kTitle);
    SetBackColor(kAppWorkspace);
    // Each factory keeps a reference to context, which therefore has to outlive this form.
    SetChildFactory(Child::Settings, [&context] { return std::make_unique<SettingsForm>(context); });
    SetChildFactory(Child::LogViewer, [&context] { return std::make_unique<LogViewerForm>(context); });
    SetChildFactory(Child::About, [&context] { return std::make_unique<AboutForm>(context.events); });
    // The task editor and the task overview register here the same way.
}

MainForm::~MainForm() = default;

std::span<const MenuEntry> MainForm::Menu() { return kMenu; }
std::span<const ToolbarEntry> MainForm::Toolbar() { return kToolbar; }
std::span<const StatusPanel> MainForm::StatusPanels() { return kStatusPanels; }

// Start-up: the splash window of the day's language, modal; its tick shows
// this window.
void MainForm::OnLoad() {
    // The parity of the day of the month picks the language: day 14 gives German, day 15 gives
    // English.
    const int day = context_.platform.clock.LocalNow().day;
    const SplashLanguage language = day % 2 == 0 ? SplashLanguage::German : SplashLanguage::English;
    // The modal show returns once the splash is hidden or unloaded. If the splash is already
    // unloaded by then, it is deleted right away; otherwise ReapClosed deletes it later.
    splash_ = std::make_unique<SplashForm>(Events(), language, [this] { Show(); });
    splash_->ShowModal();
    if (!splash_->IsLoaded()) splash_.reset();
}

// The closing step ends the whole program.
void MainForm::OnUnload() { context_.ui.EndProgram(0); }

void MainForm::MenuClick(MenuCommand command) {
    // command is captured by value, so the handler does not depend on the caller's variable.
    Events().Run([this, command] { Run(command); });
}

void MainForm::ToolbarClick(std::string_view key) {
    // key is captured as a view, which is safe only because Run calls the handler before
    // ToolbarClick returns. A key that matches no button leaves the loop and nothing runs.
    Events().Run([this, key] {
        for (const ToolbarEntry& button : kToolbar) {
            if (key == button.key) {
                Run(button.command);
                return;
            }
        }
    });
}

void MainForm::Run(MenuCommand command) {
    switch (command) {
        case MenuCommand::None: break;
        case MenuCommand::OpenTaskEditor: ShowChild(Child::TaskEditor); break;
        case MenuCommand::OpenLogViewer: ShowChild(Child::LogViewer); break;
        case MenuCommand::Exit: Exit(); break;
        case MenuCommand::OpenSettings: ShowChild(Child::Settings); break;
        case MenuCommand::ShowHelp: ShowHelp(); break;
        case MenuCommand::OpenAbout: ShowChild(Child::About); break;
        case MenuCommand::OpenTaskOverview: ShowChild(Child::TaskOverview); break;
    }
}

// The help file's default topic; whatever goes wrong, the program says nothing.
void MainForm::ShowHelp() { context_.ui.ShowHelp(context_.platform.files.ProgramFolder() + "\\" + kHelpFileName); }

void MainForm::SetChildFactory(Child child, ChildFactory factory) {
    // The enum value is the slot index, so the order of Child has to match the kChildCount slots.
    slots_[static_cast<std::size_t>(child)].create = std::move(factory);
}

void MainForm::ShowChild(Child child) {
    Slot& slot = slots_[static_cast<std::size_t>(child)];
    // An unloaded form may belong to the handler that is running now, so it is not deleted here.
    // It is parked in closed_, and a fresh form takes its place, whose opening steps then run
    // anew.
    if (slot.form && !slot.form->IsLoaded()) closed_.push_back(std::move(slot.form));
    if (!slot.form) {
        // A kind with no factory, such as the task editor before it is registered, shows nothing.
        if (!slot.create) return;  // no such window in this program
        slot.form = slot.create();
    }
    slot.form->Show();
}

Form* MainForm::OpenChild(Child child) const {
    const Slot& slot = slots_[static_cast<std::size_t>(child)];
    // A form that has been unloaded but not yet reaped counts as not open.
    return slot.form && slot.form->IsLoaded() ? slot.form.get() : nullptr;
}

void MainForm::Exit() {
    // OnUnload is called directly rather than through Unload, so no child runs its closing steps
    // and EndProgram(0) ends the program from inside this handler.
    Events().Run([this] { OnUnload(); });
}

void MainForm::CloseByUser() {
    Events().Run([this] {
        // Unload does nothing for a form that is not loaded. The children close first, then this
        // window's own Unload runs OnUnload, which ends the program.
        for (Slot& slot : slots_) {
            if (slot.form) slot.form->Unload();
        }
        Unload();
    });
}

void MainForm::ReapClosed() {
    // The parked forms are deleted first. Slot forms unloaded since the last call are deleted
    // next, so the next ShowChild creates a new one.
    closed_.clear();
    for (Slot& slot : slots_) {
        if (slot.form && !slot.form->IsLoaded()) slot.form.reset();
    }
    if (splash_ && !splash_->IsLoaded()) splash_.reset();
}

}  // namespace zamber::manager

#include "manager/model/MainForm.h"

#include <string>

#include "manager/model/LogViewerForm.h"
#include "manager/model/AboutForm.h"
#include "manager/model/SettingsForm.h"
#include "manager/model/Messages.h"

namespace zamber::manager {

namespace {

constexpr MenuEntry kMenu[] = {
    {"mnuMain", "Zamber", nullptr},
    {"mnuAddTask", "Task Hinzufügen/Entfernen", "mnuMain"},
    {"Spacer1", "-", "mnuMain"},
    {"mnuShowLog", "Log Datei ansehen", "mnuMain"},
    {"Spacer2", "-", "mnuMain"},
    {"mnuExit", "Beenden", "mnuMain"},
    {"mnuOptions", "Einstellungen", nullptr},
    {"mnuConfig", "Konfigurieren", "mnuOptions"},
    {"mnuHelp", "?", nullptr},
    {"mnuShowHelp", "Hilfe", "mnuHelp"},
    {"mnuInfo", "Info", "mnuHelp"},
};

constexpr ToolbarEntry kToolbar[] = {
    {"AddTask", "Task Hinzufügen/Entfernen", "tb_addtask", "mnuAddTask"},
    {"Options", "Konfigurieren", "tb_options", "mnuConfig"},
    {"LogFile", "Log Datei ansehen", "tb_logfile", "mnuShowLog"},
    {"Help", "Hilfe", "tb_help", "mnuShowHelp"},
    {"Info", "Info", "tb_info", "mnuInfo"},
};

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
    SetChildFactory(Child::Settings, [&context] { return std::make_unique<SettingsForm>(context); });
    SetChildFactory(Child::LogViewer, [&context] { return std::make_unique<LogViewerForm>(context); });
    SetChildFactory(Child::About, [&context] { return std::make_unique<AboutForm>(context.events); });
    // The task editor registers here the same way, as Child::TaskEditor.
}

MainForm::~MainForm() = default;

std::span<const MenuEntry> MainForm::Menu() { return kMenu; }
std::span<const ToolbarEntry> MainForm::Toolbar() { return kToolbar; }
std::span<const StatusPanel> MainForm::StatusPanels() { return kStatusPanels; }

// Start-up: the splash window of the day's language, modal; its tick shows
// this window.
void MainForm::OnLoad() {
    const int day = context_.platform.clock.LocalNow().day;
    const SplashLanguage language = day % 2 == 0 ? SplashLanguage::German : SplashLanguage::English;
    splash_ = std::make_unique<SplashForm>(Events(), language, [this] { Show(); });
    splash_->ShowModal();
    if (!splash_->IsLoaded()) splash_.reset();
}

// The closing step ends the whole program.
void MainForm::OnUnload() { context_.ui.EndProgram(0); }

void MainForm::MenuClick(std::string_view itemName) {
    Events().Run([this, itemName] { RunMenuItem(itemName); });
}

void MainForm::ToolbarClick(std::string_view key) {
    Events().Run([this, key] {
        for (const ToolbarEntry& button : kToolbar) {
            if (key == button.key) {
                RunMenuItem(button.menuItem);
                return;
            }
        }
    });
}

void MainForm::RunMenuItem(std::string_view itemName) {
    if (itemName == "mnuAddTask") {
        ShowChild(Child::TaskEditor);
    } else if (itemName == "mnuShowLog") {
        ShowChild(Child::LogViewer);
    } else if (itemName == "mnuExit") {
        Exit();
    } else if (itemName == "mnuConfig") {
        ShowChild(Child::Settings);
    } else if (itemName == "mnuShowHelp") {
        ShowHelp();
    } else if (itemName == "mnuInfo") {
        ShowChild(Child::About);
    }
}

// The help file's default topic; whatever goes wrong, the program says nothing.
void MainForm::ShowHelp() { context_.ui.ShowHelp(context_.platform.files.ProgramFolder() + "\\ZamberHelp.chm"); }

void MainForm::SetChildFactory(Child child, ChildFactory factory) {
    slots_[static_cast<std::size_t>(child)].create = std::move(factory);
}

void MainForm::ShowChild(Child child) {
    Slot& slot = slots_[static_cast<std::size_t>(child)];
    if (slot.form && !slot.form->IsLoaded()) closed_.push_back(std::move(slot.form));
    if (!slot.form) {
        if (!slot.create) return;  // no such window in this program
        slot.form = slot.create();
    }
    slot.form->Show();
}

Form* MainForm::OpenChild(Child child) const {
    const Slot& slot = slots_[static_cast<std::size_t>(child)];
    return slot.form && slot.form->IsLoaded() ? slot.form.get() : nullptr;
}

void MainForm::Exit() {
    Events().Run([this] { OnUnload(); });
}

void MainForm::CloseByUser() {
    Events().Run([this] {
        for (Slot& slot : slots_) {
            if (slot.form) slot.form->Unload();
        }
        Unload();
    });
}

void MainForm::ReapClosed() {
    closed_.clear();
    for (Slot& slot : slots_) {
        if (slot.form && !slot.form->IsLoaded()) slot.form.reset();
    }
    if (splash_ && !splash_->IsLoaded()) splash_.reset();
}

}  // namespace zamber::manager

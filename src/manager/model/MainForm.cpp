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

MDIForm1::MDIForm1(ManagerContext& context)
    : Form(context.events, "MDIForm1", FormStyle::MdiFrame, kWidth, kHeight), context_(context) {
    SetCaption(kTitle);
    SetBackColor(kAppWorkspace);
    SetChildFactory(Child::Settings, [&context] { return std::make_unique<Form5>(context); });
    SetChildFactory(Child::LogViewer, [&context] { return std::make_unique<Form1>(context); });
    SetChildFactory(Child::About, [&context] { return std::make_unique<Form3>(context.events); });
    // The task editor registers here the same way, as Child::TaskEditor.
}

MDIForm1::~MDIForm1() = default;

std::span<const MenuEntry> MDIForm1::Menu() { return kMenu; }
std::span<const ToolbarEntry> MDIForm1::Toolbar() { return kToolbar; }
std::span<const StatusPanel> MDIForm1::StatusPanels() { return kStatusPanels; }

// Start-up: the splash window of the day's language, modal; its tick shows
// this window.
void MDIForm1::OnLoad() {
    const int day = context_.platform.clock.LocalNow().day;
    const SplashLanguage language = day % 2 == 0 ? SplashLanguage::German : SplashLanguage::English;
    splash_ = std::make_unique<frmSplash>(Events(), language, [this] { Show(); });
    splash_->ShowModal();
    if (!splash_->IsLoaded()) splash_.reset();
}

// The closing step ends the whole program.
void MDIForm1::OnUnload() { context_.ui.EndProgram(0); }

void MDIForm1::MenuClick(std::string_view itemName) {
    Events().Run([this, itemName] { RunMenuItem(itemName); });
}

void MDIForm1::ToolbarClick(std::string_view key) {
    Events().Run([this, key] {
        for (const ToolbarEntry& button : kToolbar) {
            if (key == button.key) {
                RunMenuItem(button.menuItem);
                return;
            }
        }
    });
}

void MDIForm1::RunMenuItem(std::string_view itemName) {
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
void MDIForm1::ShowHelp() { context_.ui.ShowHelp(context_.platform.files.ProgramFolder() + "\\ZamberHelp.chm"); }

void MDIForm1::SetChildFactory(Child child, ChildFactory factory) {
    slots_[static_cast<std::size_t>(child)].create = std::move(factory);
}

void MDIForm1::ShowChild(Child child) {
    Slot& slot = slots_[static_cast<std::size_t>(child)];
    if (slot.form && !slot.form->IsLoaded()) closed_.push_back(std::move(slot.form));
    if (!slot.form) {
        if (!slot.create) return;  // no such window in this program
        slot.form = slot.create();
    }
    slot.form->Show();
}

Form* MDIForm1::OpenChild(Child child) const {
    const Slot& slot = slots_[static_cast<std::size_t>(child)];
    return slot.form && slot.form->IsLoaded() ? slot.form.get() : nullptr;
}

void MDIForm1::Exit() {
    Events().Run([this] { OnUnload(); });
}

void MDIForm1::CloseByUser() {
    Events().Run([this] {
        for (Slot& slot : slots_) {
            if (slot.form) slot.form->Unload();
        }
        Unload();
    });
}

void MDIForm1::ReapClosed() {
    closed_.clear();
    for (Slot& slot : slots_) {
        if (slot.form && !slot.form->IsLoaded()) slot.form.reset();
    }
    if (splash_ && !splash_->IsLoaded()) splash_.reset();
}

}  // namespace zamber::manager

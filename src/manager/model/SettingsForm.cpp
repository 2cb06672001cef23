#include "manager/model/SettingsForm.h"

#include "common/Errors.h"
#include "common/Text.h"
#include "manager/model/Messages.h"
#include "store/OptionsFile.h"
#include "store/INI_File.h"
#include "svcctl/ServiceByName.h"

namespace zamber::manager {

namespace {

constexpr Placement kLayout[] = {
    {"Image1", -1, 0, 0, Form5::kWidth, 975},
    {"Frame1", -1, 120, 1065, 2835, 1470},
    {"Option1", -1, 240, 330, 2475, 300},
    {"Option2", -1, 240, 690, 2475, 300},
    {"Option3", -1, 240, 1050, 2475, 300},
    {"Frame2", -1, 3075, 1065, 3060, 1470},
    {"Check1", -1, 240, 330, 2700, 720},
    {"Command1", -1, 2055, 2685, 1320, 435},
    {"Command2", -1, 3435, 2685, 1320, 435},
    {"Command3", -1, 4815, 2685, 1320, 435},
};

}  // namespace

Form5::Form5(ManagerContext& context)
    : Form(context.events, "Form5", FormStyle::MdiChild, kWidth, kHeight),
      Image1(*this, "Image1", "banner_settings"),
      Frame1(*this, "Frame1", "Dienst Start Einstellungen"),
      Option1(*this, "Option1", "Automatisch", &Frame1),
      Option2(*this, "Option2", "Manuell", &Frame1),
      Option3(*this, "Option3", "Deaktiviert", &Frame1),
      Frame2(*this, "Frame2", "Programmfenster anzeigen"),
      Check1(*this, "Check1", "Geplanter Task im eigenen Programmfenster starten", &Frame2),
      Command1(*this, "Command1", "OK"),
      Command2(*this, "Command2", "Abbrechen"),
      Command3(*this, "Command3", "Übernehmen"),
      context_(context) {
    SetCaption(kTitle);
    Command1.SetDefault(true);
    Command2.SetCancel(true);
    Command1.onClick = [this] {
        if (Apply()) Unload();
    };
    Command2.onClick = [this] { Unload(); };
    Command3.onClick = [this] { Apply(); };
}

LayoutTable Form5::Layout() const { return kLayout; }

std::array<Form5::StartTypeChoice, 3> Form5::Choices() {
    return {{
        {&Option1, "Auto", 2},
        {&Option2, "Manuell", 3},
        {&Option3, "Disabled", 4},
    }};
}

void Form5::OnLoad() {
    Move(0, 1);
    const GetINI::Options options = GetINI::GetOptions(context_.platform.files, context_.platform.profile);

    // Exact texts, letter case included; anything else means automatic.
    OptionButton* selected = &Option1;
    for (const StartTypeChoice& choice : Choices()) {
        if (options[GetINI::kStartType] == choice.storedText) selected = choice.option;
    }
    selected->SetValue(true);

    const std::string& showTask = options[GetINI::kShowTask];
    if (showTask == "True") {
        Check1.SetValue(CheckBox::kChecked);
    } else if (showTask == "False") {
        Check1.SetValue(CheckBox::kUnchecked);
    }
}

bool Form5::Apply() {
    const std::string path = GetINI::OptionsFilePath(context_.platform.files);
    bool applied = true;
    for (const StartTypeChoice& choice : Choices()) {
        if (!choice.option->Value()) continue;
        modMain::ServiceCtl control{context_.services, modMain::FailureMode::Raise, context_.appName};
        try {
            modMain::SetServiceStartType(control, modMain::kServiceName, choice.startType);
            // Stored once the service has it, so that the dialog never shows a start type the service lacks.
            INI_File::WriteINI(context_.platform.profile, path, "Section0", "StartType", choice.storedText);
        } catch (const ZamberError& e) {
            const std::string text = std::string(kStartTypeFailedMessage) + kCr + kCr + std::to_string(e.Number()) +
                                     ": " + e.Description();
            context_.ui.MsgBox(text, kTitle, platform::MsgIcon::Critical, platform::MsgButtons::Ok);
            applied = false;
        }
        break;
    }
    INI_File::WriteINI(context_.platform.profile, path, "Section3", "ShowTask", text::BoolText(Check1.Checked()));
    return applied;
}

}  // namespace zamber::manager

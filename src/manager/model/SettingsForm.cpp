/*
 * Runs the settings dialog. The constructor creates the controls and wires the buttons, and
 * kLayout places them. OnLoad fills the controls from the options file. Apply validates the
 * warning period, then sets the service's start type through the service control layer, and then
 * writes the options back. OK unloads the form only when Apply returns true; Apply leaves it open,
 * and Cancel unloads it without writing anything.
 */
#include "manager/model/SettingsForm.h"

#include "common/Errors.h"
#include "common/Text.h"
#include "engine/Shutdown.h"
#include "manager/model/Messages.h"
#include "store/OptionsFile.h"
#include "svcctl/ServiceByName.h"

namespace zamber::manager {

namespace {

// There is one entry for each control the constructor creates, and Layout returns this table.
constexpr Placement kLayout[] = {
    {"bannerPicture", -1, 0, 0, SettingsForm::kWidth, 975},
    {"startTypeFrame", -1, 120, 1065, 2835, 1470},
    {"automaticOption", -1, 240, 330, 2475, 300},
    {"manualOption", -1, 240, 690, 2475, 300},
    {"disabledOption", -1, 240, 1050, 2475, 300},
    {"windowFrame", -1, 3075, 1065, 3060, 1470},
    {"showWindowBox", -1, 240, 330, 2700, 720},
    {"endingFrame", -1, 120, 2595, 6015, 705},
    {"warningLabel", -1, 240, 330, 3720, 255},
    {"warningField", -1, 4020, 300, 840, 315},
    {"okButton", -1, 2055, 3435, 1320, 435},
    {"cancelButton", -1, 3435, 3435, 1320, 435},
    {"applyButton", -1, 4815, 3435, 1320, 435},
};

}  // namespace

SettingsForm::SettingsForm(ManagerContext& context)
    : Form(context.events, "SettingsForm", FormStyle::MdiChild, kWidth, kHeight),
      bannerPicture(*this, "bannerPicture", "banner_settings"),
      startTypeFrame(*this, "startTypeFrame", "Dienst Start Einstellungen"),
      automaticOption(*this, "automaticOption", "Automatisch", &startTypeFrame),
      manualOption(*this, "manualOption", "Manuell", &startTypeFrame),
      disabledOption(*this, "disabledOption", "Deaktiviert", &startTypeFrame),
      windowFrame(*this, "windowFrame", "Programmfenster anzeigen"),
      showWindowBox(*this, "showWindowBox", "Geplanter Task im eigenen Programmfenster starten", &windowFrame),
      endingFrame(*this, "endingFrame", "Neustart und Herunterfahren"),
      warningLabel(*this, "warningLabel", "Vorwarnzeit in Sekunden (0 = sofort):", &endingFrame),
      warningField(*this, "warningField", &endingFrame),
      okButton(*this, "okButton", "OK"),
      cancelButton(*this, "cancelButton", "Abbrechen"),
      applyButton(*this, "applyButton", "Übernehmen"),
      context_(context) {
    SetCaption(kTitle);
    warningField.SetBackColor(kWhite);
    okButton.SetDefault(true);
    cancelButton.SetCancel(true);
    okButton.onClick = [this] {
        // The dialog closes only on full success. A refused warning period or start type keeps it
        // open with the message shown.
        if (Apply()) Unload();
    };
    cancelButton.onClick = [this] { Unload(); };
    applyButton.onClick = [this] { Apply(); };
}

LayoutTable SettingsForm::Layout() const { return kLayout; }

// Each choice links an option button to the text stored as StartType and to the service control
// manager's start type: 2 automatic, 3 on demand, 4 disabled.
std::array<SettingsForm::StartTypeChoice, 3> SettingsForm::Choices() {
    return {{
        {&automaticOption, "Auto", 2},
        {&manualOption, "Manuell", 3},
        {&disabledOption, "Disabled", 4},
    }};
}

void SettingsForm::OnLoad() {
    Move(0, 1);
    const OptionsFile::Options options = OptionsFile::GetOptions(context_.platform.files, context_.platform.profile);

    // Exact texts, letter case included; anything else means automatic.
    OptionButton* selected = &automaticOption;
    // An exact match selects that choice, and anything else keeps automatic. For example,
    // "Disabled" selects disabledOption, while "disabled" selects automaticOption.
    for (const StartTypeChoice& choice : Choices()) {
        if (options[OptionsFile::Option::StartType] == choice.storedText) selected = choice.option;
    }
    selected->SetValue(true);

    // A ShowTask value that is neither the true nor the false text leaves the check box as the
    // form created it.
    const std::string& showTask = options[OptionsFile::Option::ShowTask];
    if (showTask == text::kTrueText) {
        showWindowBox.SetValue(CheckBox::kChecked);
    } else if (showTask == text::kFalseText) {
        showWindowBox.SetValue(CheckBox::kUnchecked);
    }

    // The period the service uses: the default for nothing stored or anything it cannot read.
    const std::string warning = OptionsFile::ReadOption(context_.platform.files, context_.platform.profile,
                                                        OptionsFile::kShutdownWarningKey);
    // The field shows the number as the service reads it, not the stored text, so unreadable text
    // appears as that default.
    warningField.SetText(std::to_string(Shutdown::WarningSecondsFromText(warning)));
}

bool SettingsForm::Apply() {
    // The period is checked before anything is written, so a bad period stores nothing at all.
    if (!Shutdown::IsWarningSecondsText(warningField.Text())) {
        context_.ui.MsgBox(kWarningRefused, kTitle, platform::MsgIcon::Exclamation, platform::MsgButtons::Ok);
        return false;
    }
    bool applied = true;
    // Only the checked option is handled, and the break ends the loop after it whether it
    // succeeded or failed.
    for (const StartTypeChoice& choice : Choices()) {
        if (!choice.option->Value()) continue;
        ServiceByName::ServiceAccess control{context_.services, ServiceByName::FailureMode::Raise, context_.appName};
        try {
            ServiceByName::SetStartType(control, ServiceByName::kServiceName, choice.startType);
            // Stored once the service has it, so that the dialog never shows a start type the service lacks.
            OptionsFile::WriteOption(context_.platform.files, context_.platform.profile, OptionsFile::Option::StartType,
                                    choice.storedText);
        } catch (const ZamberError& e) {
            const std::string text = std::string(kStartTypeFailedMessage) + kCr + kCr + std::to_string(e.Number()) +
                                     ": " + e.Description();
            context_.ui.MsgBox(text, kTitle, platform::MsgIcon::Critical, platform::MsgButtons::Ok);
            applied = false;
        }
        break;
    }
    // The window choice and the warning period are written even after a refused start type, so one
    // Apply can store part of the settings and still return false.
    OptionsFile::WriteOption(context_.platform.files, context_.platform.profile, OptionsFile::Option::ShowTask,
                             text::BoolText(showWindowBox.Checked()));
    OptionsFile::WriteOption(context_.platform.files, context_.platform.profile, OptionsFile::kShutdownWarningKey,
                             std::to_string(Shutdown::WarningSecondsFromText(warningField.Text())));
    return applied;
}

}  // namespace zamber::manager

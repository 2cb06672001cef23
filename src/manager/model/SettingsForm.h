// The settings dialog: how the scheduler service starts with Windows,
// whether the programs that tasks start get a window of their own, and how
// long logged-on users are warned before a reboot or shutdown task ends
// Windows. It reads the choices from "Options.ini" when it opens; applying
// writes them back and sets the service's start type.
#pragma once

#include <array>
#include <cstdint>

#include "manager/model/Form.h"
#include "manager/model/ManagerContext.h"

namespace zamber::manager {

class SettingsForm : public Form {
public:
    static constexpr int kWidth = 6255;
    static constexpr int kHeight = 3990;
    // The first line of the message when Windows refuses the start type; the error follows.
    static constexpr const char* kStartTypeFailedMessage =
        "Die Starteinstellung des Zamber Dienstes konnte nicht geändert werden.";
    static constexpr const char* kWarningRefused =
        "Die Vorwarnzeit muss eine ganze Zahl von 0 bis 3600 Sekunden sein.";

    explicit SettingsForm(ManagerContext& context);
    LayoutTable Layout() const override;

    Picture bannerPicture;
    Frame startTypeFrame;          // "Dienst Start Einstellungen"
    OptionButton automaticOption;  // "Automatisch"
    OptionButton manualOption;  // "Manuell"
    OptionButton disabledOption;  // "Deaktiviert"
    Frame windowFrame;          // "Programmfenster anzeigen"
    CheckBox showWindowBox;       // "Geplanter Task im eigenen Programmfenster starten"
    Frame endingFrame;            // "Neustart und Herunterfahren"
    Label warningLabel;           // "Vorwarnzeit in Sekunden (0 = sofort):"
    TextBox warningField;         // the warning period before a reboot or shutdown task
    CommandButton okButton;  // "OK": apply, then close; Enter
    CommandButton cancelButton;  // "Abbrechen": close; Esc
    CommandButton applyButton;  // "Übernehmen": apply

protected:
    void OnLoad() override;

private:
    struct StartTypeChoice {
        OptionButton* option;
        const char* storedText;   // the option StartType
        std::int32_t startType;   // for the service control manager
    };
    std::array<StartTypeChoice, 3> Choices();
    // Checks the warning period first: one that is not a whole number from 0
    // to 3600 is refused with a message, nothing is applied. Then sets the
    // service's start type, then stores it, and stores the window choice and
    // the warning period. A start type that Windows refuses is shown with
    // its error and not stored (the others are); false then, and "OK" keeps
    // the dialog open. The program goes on.
    bool Apply();

    ManagerContext& context_;
};

}  // namespace zamber::manager

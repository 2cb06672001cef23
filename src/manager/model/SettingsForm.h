// The settings dialog: how the scheduler service starts with Windows and
// whether the programs that tasks start get a window of their own. It reads
// both choices from "Options.ini" when it opens; applying writes them back and
// sets the service's start type.
#pragma once

#include <array>
#include <cstdint>

#include "manager/model/Form.h"
#include "manager/model/ManagerContext.h"

namespace zamber::manager {

class SettingsForm : public Form {
public:
    static constexpr int kWidth = 6255;
    static constexpr int kHeight = 3240;
    // The first line of the message when Windows refuses the start type; the error follows.
    static constexpr const char* kStartTypeFailedMessage =
        "Die Starteinstellung des Zamber Dienstes konnte nicht geändert werden.";

    explicit SettingsForm(ManagerContext& context);
    LayoutTable Layout() const override;

    Picture bannerPicture;
    Frame startTypeFrame;          // "Dienst Start Einstellungen"
    OptionButton automaticOption;  // "Automatisch"
    OptionButton manualOption;  // "Manuell"
    OptionButton disabledOption;  // "Deaktiviert"
    Frame windowFrame;          // "Programmfenster anzeigen"
    CheckBox showWindowBox;       // "Geplanter Task im eigenen Programmfenster starten"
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
    // Sets the service's start type, then stores it, and stores the window
    // choice. A start type that Windows refuses is shown with its error and
    // not stored (the window choice is); false then, and "OK" keeps the
    // dialog open. The program goes on.
    bool Apply();

    ManagerContext& context_;
};

}  // namespace zamber::manager

// The task editor's service status panel ("Dienststatus"): finds the
// scheduler service among all Windows services by its display name, shows
// whether it runs (the red light over the green one, a label, the button's
// caption), starts or stops it by its service name, and restarts it after a
// save, waiting until it has really stopped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Errors.h"
#include "manager/model/Controls.h"
#include "manager/model/ManagerContext.h"
#include "platform/EventLog.h"

namespace zamber::manager {

// The service's message table entry "%1": its event source shows the text as written.
inline constexpr std::uint32_t kServiceLookupEventMessage = 109;

// The text up to its first NUL character; the whole text without one.
std::string StripTerminator(std::string_view text);

struct ServiceLookup {
    enum class Result { Failed, NotFound, Found };
    Result result = Result::Failed;
    std::uint32_t state = 0;  // when found: 1 stopped, 4 running, others pending or paused
};

// Looks the service up by the display name "Zamber", letter case included.
// A failure writes one error entry to the application event log.
ServiceLookup LookUpService(platform::ServiceControl& services, platform::EventLog& eventLog);

class ServicePanel {
public:
    static constexpr const char* kStartCaption = "Dienst starten";
    static constexpr const char* kStopCaption = "Dienst stoppen";
    static constexpr const char* kStoppedText = "Dienst gestoppt";
    static constexpr const char* kRunningText = "Dienst läuft...";
    static constexpr const char* kRestartingText = "Aktualisiere...";
    // The states between, as the panel shows them when an action ends in one.
    static constexpr const char* kStartPendingText = "Dienst wird gestartet...";
    static constexpr const char* kStopPendingText = "Dienst wird beendet...";
    static constexpr const char* kPausedText = "Dienst angehalten";
    static constexpr const char* kPausePendingText = "Dienst wird angehalten...";
    static constexpr const char* kContinuePendingText = "Dienst wird fortgesetzt...";
    static constexpr int kStopWaitSeconds = 30;
    // The offers after a save.
    static constexpr const char* kRestartQuestion =
        "Um einen Task zu aktualisieren muss der Zamber Dienst neu gestartet werden\r"
        "Möchten Sie den Zamber Dienst neustarten ?";
    static constexpr const char* kStartQuestion =
        "Sie haben einen Task hinzugefügt oder aktualisiert und der Zamber Dienst wurde noch nicht gestartet\r"
        "Möchten Sie den Zamber Dienst starten ?";
    static constexpr const char* kNotInstalledMessage =
        "Der Zamber Dienst wurde nicht gefunden.\rBitte installieren Sie Ostrana™ Zamber neu.";
    static constexpr const char* kStopTimedOutMessage =
        "Der Zamber Dienst hat nicht innerhalb von 30 Sekunden angehalten und wurde deshalb nicht neu gestartet.\r\r"
        "Bitte starten Sie den Dienst später mit \"Dienst starten\".";
    // The first line of the message when Windows refuses a request; the
    // error's number and description follow.
    static constexpr const char* kStartFailedMessage = "Der Zamber Dienst konnte nicht gestartet werden.";
    static constexpr const char* kStopFailedMessage = "Der Zamber Dienst konnte nicht gestoppt werden.";
    // Added when the start was refused because the service is disabled (1058).
    static constexpr const char* kDisabledHint =
        "Der Dienst ist deaktiviert. Unter \"Einstellungen\" > \"Konfigurieren\" können Sie seinen Start "
        "auf \"Automatisch\" oder \"Manuell\" stellen.";

    struct Controls {
        CommandButton& button;
        Picture& redLight;
        Label& status;
        ProgressBar& progress;
        // Disabled while an action runs (the button itself always is).
        std::vector<Control*> lockedWhileBusy;
    };
    // idle lets waiting messages run while the panel waits for the service;
    // the window layer also sleeps there until a message comes or a moment passed.
    ServicePanel(Controls controls, ManagerContext& context, platform::EventLog& eventLog, std::function<void()> idle);

    enum class Opening { Shown, LookupFailed };
    // Shows the state when the editor opens. A service that is not installed
    // ends the program after saying so.
    Opening ShowStateAtOpening();

    enum class Action { None, Started, Stopped, Failed };
    // The button: starts a stopped service, stops a running one, leaves any
    // other state alone. It waits (letting messages run) until the service
    // has left the pending state or kStopWaitSeconds have passed, and then
    // shows the state the service reports. A request that Windows refuses is
    // shown with its error (Failed); the program goes on.
    Action Toggle();

    // Stops the running service, waits until it reports stopped (showing the
    // wait on the progress bar, giving up after kStopWaitSeconds with a
    // message) and starts it again. A service found stopped is just started.
    void Restart();

    // True while an action runs: a second one (a click, a save's offer) does nothing then.
    bool Busy() const { return busy_; }

    // What the button offers, as its caption says: starting the service
    // (shown stopped or in a state between) or stopping it (shown running).
    enum class ButtonAction { Start, Stop };
    ButtonAction OfferedAction() const { return buttonAction_; }

private:
    // Marks the panel busy and disables the button and the locked controls;
    // false undoes it.
    void SetBusy(bool busy);
    // Sets the button's caption and what it offers.
    void ShowButton(ButtonAction action);
    // The button's request on the state found, as far as the request goes:
    // caption, request, waiting messages once, run state, look.
    Action Request();
    void ShowRunning();
    void ShowStopped();
    // The look for a state the service reports.
    void ShowState(std::uint32_t state);
    // Asks the service for its state and shows it (the stopped look when it cannot be asked).
    void ShowCurrentState();
    std::uint32_t CurrentState();
    // Lets messages run until the service reports a state that done accepts
    // or the time is up; true when it did. The progress bar shows a wait
    // that is not over at once.
    bool WaitFor(bool (*done)(std::uint32_t state));
    void WriteRunState(const char* state);
    void ShowRefusal(const char* what, const ZamberError& error);

    Controls c_;
    ManagerContext& context_;
    platform::EventLog& eventLog_;
    std::function<void()> idle_;
    bool busy_ = false;
    ButtonAction buttonAction_ = ButtonAction::Start;  // the editor opens with "Dienst starten"
};

}  // namespace zamber::manager

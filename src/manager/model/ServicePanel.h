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

    struct Controls {
        CommandButton& button;
        Picture& redLight;
        Label& status;
        ProgressBar& progress;
    };
    // idle lets waiting messages run while the panel waits for the service;
    // the window layer also sleeps there until a message comes or a moment passed.
    ServicePanel(Controls controls, ManagerContext& context, platform::EventLog& eventLog, std::function<void()> idle);

    enum class Opening { Shown, LookupFailed };
    // Shows the state when the editor opens. A service that is not installed
    // ends the program after saying so.
    Opening ShowStateAtOpening();

    enum class Action { None, Started, Stopped };
    // The button: starts a stopped service, stops a running one, leaves any
    // other state alone. Failures of the start or stop request are raised.
    Action Toggle();

    // Stops the running service, waits until it reports stopped (showing the
    // wait on the progress bar, giving up after kStopWaitSeconds with a
    // message) and starts it again. A service found stopped is just started.
    void Restart();

private:
    void ShowRunning();
    void ShowStopped();
    // True once the service reports stopped; false when the time is up.
    bool WaitUntilStopped();
    void WriteRunState(const char* state);

    Controls c_;
    ManagerContext& context_;
    platform::EventLog& eventLog_;
    std::function<void()> idle_;
};

}  // namespace zamber::manager

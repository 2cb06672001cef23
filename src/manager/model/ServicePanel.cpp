/*
 * Shows and changes the state of the scheduler service from the task editor's panel. LookUpService
 * enumerates every service and matches the display name, logging a failed enumeration to the event
 * log. Toggle and Restart share one pattern: they refuse while busy_, lock the controls, and call
 * Request for a single start or stop. They then poll the service through WaitFor, letting messages
 * run via idle_, and finally show the reported state. Request reads the state afresh each time, so
 * the button's caption never decides what is asked. After a request succeeds, Request also records
 * the run state in the options file.
 */
#include "manager/model/ServicePanel.h"

#include <algorithm>

#include "common/Dates.h"
#include "common/ScopeExit.h"
#include "manager/model/Messages.h"
#include "store/OptionsFile.h"
#include "svcctl/ServiceByName.h"

namespace zamber::manager {

namespace {

// ShowRefusal compares against this code, mapped through ServiceErrorNumber, to decide whether to
// append the disabled hint.
constexpr std::int32_t kErrorServiceDisabled = 1058;  // ERROR_SERVICE_DISABLED

// Milliseconds since 1899-12-30 of the clock's local time.
std::int64_t NowMs(platform::Clock& clock) {
    // The milliseconds are zeroed before the date conversion and added back afterwards, so the
    // result moves in millisecond steps. For example, 10:00:05.250 gives that second's value times
    // 1000, plus 250.
    const dates::DateParts p = clock.LocalNow();
    dates::DateParts whole = p;
    whole.millisecond = 0;
    return dates::ToSerialSeconds(dates::FromParts(whole)) * 1000 + p.millisecond;
}

}  // namespace

// When there is no NUL, find returns npos and substr keeps the whole text. For example,
// "Zamber\0xx" becomes "Zamber", and "Zamber" stays as it is.
std::string StripTerminator(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

ServiceLookup LookUpService(platform::ServiceControl& services, platform::EventLog& eventLog) {
    using platform::EnumerateStep;
    std::vector<platform::ServiceEntry> entries;
    // This is the default used if EnumerateSteps fails without changing it; the step only selects
    // the first words of the logged line.
    EnumerateStep failedStep = EnumerateStep::ReadRecords;
    // Any nonzero result counts as failure. The number itself is appended to the event log line,
    // and the caller only learns Failed.
    const std::uint32_t error = services.EnumerateSteps(entries, failedStep);
    if (error != 0) {
        std::string line;
        switch (failedStep) {
            case EnumerateStep::OpenManager: line = "OpenSCManager failed(Zamber). LastDllError = "; break;
            case EnumerateStep::MeasureBuffer: line = "LastDLLError(Zamber) = "; break;
            case EnumerateStep::ReadRecords: line = "EnumServicesStatus failed(Zamber). LastDllError = "; break;
        }
        eventLog.Write(platform::EventKind::Error, kServiceLookupEventMessage, line + std::to_string(error));
        return {ServiceLookup::Result::Failed, 0};
    }
    for (const platform::ServiceEntry& entry : entries) {
        // The comparison is exact and case-sensitive after the NUL is cut off. The first matching
        // entry decides, and its current state is returned with it.
        if (StripTerminator(entry.displayName) == ServiceByName::kServiceDisplayName) {
            return {ServiceLookup::Result::Found, entry.currentState};
        }
    }
    return {ServiceLookup::Result::NotFound, 0};
}

ServicePanel::ServicePanel(Controls controls, ManagerContext& context, platform::EventLog& eventLog,
                           std::function<void()> idle)
    : c_(controls), context_(context), eventLog_(eventLog), idle_(std::move(idle)) {
    // With no idle given, each wait step just pumps messages. The lambda keeps a reference to the
    // context's Ui, so that Ui must outlive the panel.
    if (!idle_) idle_ = [&ui = context_.ui] { ui.DoEvents(); };
}

ServicePanel::Opening ServicePanel::ShowStateAtOpening() {
    const ServiceLookup found = LookUpService(context_.services, eventLog_);
    // A failed lookup returns without touching the controls; the entry has already been logged.
    if (found.result == ServiceLookup::Result::Failed) return Opening::LookupFailed;
    if (found.result == ServiceLookup::Result::NotFound) {
        context_.ui.MsgBox(kNotInstalledMessage, kTitle, platform::MsgIcon::Exclamation, platform::MsgButtons::Ok);
        context_.ui.EndProgram(1);
    }
    // A NotFound result carries state 0, which matches neither branch. A pending or paused state
    // leaves the button, light and label as they were.
    if (found.state == platform::kServiceStopped) {
        ShowButton(ButtonAction::Start);
    } else if (found.state == platform::kServiceRunning) {
        ShowRunning();
    }
    return Opening::Shown;
}

void ServicePanel::WriteRunState(const char* state) {
    OptionsFile::WriteOption(context_.platform.files, context_.platform.profile, OptionsFile::Option::Service, state);
}

void ServicePanel::ShowButton(ButtonAction action) {
    buttonAction_ = action;
    c_.button.SetCaption(action == ButtonAction::Start ? kStartCaption : kStopCaption);
}

void ServicePanel::SetBusy(bool busy) {
    busy_ = busy;
    c_.button.SetEnabled(!busy);
    for (Control* control : c_.lockedWhileBusy) control->SetEnabled(!busy);
}

void ServicePanel::ShowRunning() {
    ShowButton(ButtonAction::Stop);
    c_.redLight.SetVisible(false);
    c_.status.SetCaption(kRunningText);
}

void ServicePanel::ShowStopped() {
    ShowButton(ButtonAction::Start);
    c_.redLight.SetVisible(true);
    c_.status.SetCaption(kStoppedText);
}

// Every state except running first gets the stopped look, and then the label is replaced for
// states in between. For example, a stop-pending service shows the red light, "Dienst starten" and
// "Dienst wird beendet...". A stopped service, or state 0, keeps "Dienst gestoppt".
void ServicePanel::ShowState(std::uint32_t state) {
    if (state == platform::kServiceRunning) {
        ShowRunning();
        return;
    }
    ShowStopped();
    switch (state) {
        case platform::kServiceStartPending: c_.status.SetCaption(kStartPendingText); break;
        case platform::kServiceStopPending: c_.status.SetCaption(kStopPendingText); break;
        case platform::kServicePaused: c_.status.SetCaption(kPausedText); break;
        case platform::kServicePausePending: c_.status.SetCaption(kPausePendingText); break;
        case platform::kServiceContinuePending: c_.status.SetCaption(kContinuePendingText); break;
        default: break;
    }
}

std::uint32_t ServicePanel::CurrentState() {
    std::uint32_t state = 0;
    // If the query fails, the state is 0, which ShowState shows as stopped.
    return context_.services.QueryState(ServiceByName::kServiceName, state) == 0 ? state : 0;
}

void ServicePanel::ShowCurrentState() { ShowState(CurrentState()); }

void ServicePanel::ShowRefusal(const char* what, const ZamberError& error) {
    // The layout is: the first line, two carriage returns, then "number: description"; the
    // disabled hint follows after two more returns.
    std::string text = std::string(what) + kCr + kCr + std::to_string(error.Number()) + ": " + error.Description();
    if (error.Number() == ServiceErrorNumber(kErrorServiceDisabled)) text += std::string(kCr) + kCr + kDisabledHint;
    context_.ui.MsgBox(text, kTitle, platform::MsgIcon::Critical, platform::MsgButtons::Ok);
}

ServicePanel::Action ServicePanel::Request() {
    // The service is looked up again here rather than trusting the caption, so a state changed
    // outside the program is handled. Failed or NotFound lookups return None and change nothing.
    const ServiceLookup found = LookUpService(context_.services, eventLog_);
    if (found.result != ServiceLookup::Result::Found) return Action::None;
    ServiceByName::ServiceAccess control{context_.services, ServiceByName::FailureMode::Raise, context_.appName};
    if (found.state == platform::kServiceStopped) {
        // The caption is switched before the request is made. If the request is refused, Failed is
        // returned with the caption already switched, and the callers' ShowCurrentState sets it
        // back from the real state.
        ShowButton(ButtonAction::Stop);
        try {
            ServiceByName::Start(control, ServiceByName::kServiceName);
        } catch (const ZamberError& e) {
            ShowRefusal(kStartFailedMessage, e);
            return Action::Failed;
        }
        context_.ui.DoEvents();
        // This is reached only when Start returned without throwing, so a refused start never
        // records "running".
        WriteRunState(OptionsFile::kRunning);
        c_.redLight.SetVisible(false);
        c_.status.SetCaption(kRunningText);
        return Action::Started;
    }
    // Any other state, whether pending or paused, falls through to None with nothing asked.
    if (found.state == platform::kServiceRunning) {
        ShowButton(ButtonAction::Start);
        try {
            ServiceByName::Stop(control, ServiceByName::kServiceName);
        } catch (const ZamberError& e) {
            ShowRefusal(kStopFailedMessage, e);
            return Action::Failed;
        }
        context_.ui.DoEvents();
        WriteRunState(OptionsFile::kStopped);
        c_.redLight.SetVisible(true);
        c_.status.SetCaption(kStoppedText);
        return Action::Stopped;
    }
    return Action::None;
}

namespace {

// Paused counts as settled so that WaitFor after a start or stop ends there; pending states keep
// the wait going.
bool Settled(std::uint32_t state) {
    return state == platform::kServiceStopped || state == platform::kServiceRunning ||
           state == platform::kServicePaused;
}
bool HasStopped(std::uint32_t state) { return state == platform::kServiceStopped; }

}  // namespace

ServicePanel::Action ServicePanel::Toggle() {
    // idle_ lets clicks and save offers run during WaitFor. Without this guard, a second Toggle or
    // Restart could start while the first is still waiting.
    if (busy_) return Action::None;
    SetBusy(true);
    // Unlocking the controls on every return path, including exceptions, keeps the button from
    // staying disabled.
    const auto done = OnScopeExit([this] { SetBusy(false); });
    const Action action = Request();
    if (action == Action::None) return action;  // nothing was asked of the service
    // A refused request skips the wait but still refreshes the look, which undoes the caption
    // Request switched early.
    if (action != Action::Failed) WaitFor(&Settled);
    ShowCurrentState();
    return action;
}

void ServicePanel::Restart() {
    if (busy_) return;
    SetBusy(true);
    const auto done = OnScopeExit([this] { SetBusy(false); });
    const Action first = Request();
    // A None result leaves everything untouched, so neither the look nor the label is refreshed.
    if (first == Action::None) return;  // pending: left alone
    if (first != Action::Stopped) {     // found stopped and started, or refused
        if (first == Action::Started) WaitFor(&Settled);
        ShowCurrentState();
        return;
    }
    // The label says "Aktualisiere..." until the service reports stopped. A failed state query
    // also ends the wait with false, so it gets the same timeout message.
    c_.status.SetCaption(kRestartingText);
    const bool stopped = WaitFor(&HasStopped);
    if (!stopped) {
        ShowCurrentState();
        context_.ui.MsgBox(kStopTimedOutMessage, kTitle, platform::MsgIcon::Exclamation, platform::MsgButtons::Ok);
        return;
    }
    // The second Request looks the service up again and starts it only if it is still found
    // stopped. A refusal has already been shown by ShowRefusal.
    if (Request() == Action::Started) WaitFor(&Settled);
    ShowCurrentState();
}

bool ServicePanel::WaitFor(bool (*done)(std::uint32_t state)) {
    platform::Clock& clock = context_.platform.clock;
    // With kStopWaitSeconds at 30, the limit is 30000 ms.
    constexpr std::int64_t limit = kStopWaitSeconds * std::int64_t{1000};
    std::int64_t start = NowMs(clock);
    bool shown = false;
    // The bar is hidden and reset only if this wait showed it, so a service that is done at the
    // first poll never makes it flicker.
    const auto hide = OnScopeExit([&] {
        if (!shown) return;
        c_.progress.SetVisible(false);
        c_.progress.SetValue(0);
    });
    for (;;) {
        std::uint32_t state = 0;
        const std::uint32_t error = context_.services.QueryState(ServiceByName::kServiceName, state);
        // A query error ends the wait as false, the same as a timeout.
        if (error != 0) return false;  // gone: nothing more to wait for
        if (done(state)) return true;
        const std::int64_t now = NowMs(clock);
        if (now < start) start = now;  // the clock was set back: count from here
        const std::int64_t waited = now - start;
        if (waited >= limit) return false;
        // The bar shows the percentage of the limit used. For example, 7500 ms waited gives 25,
        // and the min caps it at 100.
        c_.progress.SetValue(std::min(100.0, static_cast<double>(waited) * 100.0 / static_cast<double>(limit)));
        if (!shown) {
            c_.progress.SetVisible(true);
            shown = true;
        }
        // Each pass polls once and then runs idle_; there is no other delay in the loop.
        idle_();
    }
}

}  // namespace zamber::manager

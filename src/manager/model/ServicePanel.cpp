#include "manager/model/ServicePanel.h"

#include <algorithm>

#include "common/Dates.h"
#include "manager/model/Messages.h"
#include "store/GetINI.h"
#include "svcctl/modMain.h"

namespace zamber::manager {

namespace {

// Milliseconds since 1899-12-30 of the clock's local time.
std::int64_t NowMs(platform::Clock& clock) {
    const dates::DateParts p = clock.LocalNow();
    dates::DateParts whole = p;
    whole.millisecond = 0;
    return dates::ToSerialSeconds(dates::FromParts(whole)) * 1000 + p.millisecond;
}

}  // namespace

std::string StripTerminator(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

ServiceLookup LookUpService(platform::ServiceControl& services, platform::EventLog& eventLog) {
    using platform::EnumerateStep;
    std::vector<platform::ServiceEntry> entries;
    EnumerateStep failedStep = EnumerateStep::ReadRecords;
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
        if (StripTerminator(entry.displayName) == modMain::kServiceDisplayName) {
            return {ServiceLookup::Result::Found, entry.currentState};
        }
    }
    return {ServiceLookup::Result::NotFound, 0};
}

ServicePanel::ServicePanel(Controls controls, ManagerContext& context, platform::EventLog& eventLog,
                           std::function<void()> idle)
    : c_(controls), context_(context), eventLog_(eventLog), idle_(std::move(idle)) {
    if (!idle_) idle_ = [&ui = context_.ui] { ui.DoEvents(); };
}

ServicePanel::Opening ServicePanel::ShowStateAtOpening() {
    const ServiceLookup found = LookUpService(context_.services, eventLog_);
    if (found.result == ServiceLookup::Result::Failed) return Opening::LookupFailed;
    if (found.result == ServiceLookup::Result::NotFound) {
        context_.ui.MsgBox(kNotInstalledMessage, kTitle, platform::MsgIcon::Exclamation, platform::MsgButtons::Ok);
        context_.ui.EndProgram(1);
    }
    if (found.state == platform::kServiceStopped) {
        c_.button.SetCaption(kStartCaption);
    } else if (found.state == platform::kServiceRunning) {
        c_.button.SetCaption(kStopCaption);
        c_.redLight.SetVisible(false);
        c_.status.SetCaption(kRunningText);
    }
    return Opening::Shown;
}

void ServicePanel::WriteRunState(const char* state) {
    GetINI::WriteOption(context_.platform.files, context_.platform.profile, GetINI::kService, state);
}

ServicePanel::Action ServicePanel::Toggle() {
    const ServiceLookup found = LookUpService(context_.services, eventLog_);
    if (found.result != ServiceLookup::Result::Found) return Action::None;
    modMain::ServiceCtl control{context_.services, modMain::FailureMode::Raise, context_.appName};
    if (found.state == platform::kServiceStopped) {
        c_.button.SetCaption(kStopCaption);
        modMain::StartNTService(control, modMain::kServiceName);
        context_.ui.DoEvents();
        WriteRunState("running");
        c_.redLight.SetVisible(false);
        c_.status.SetCaption(kRunningText);
        return Action::Started;
    }
    if (found.state == platform::kServiceRunning) {
        c_.button.SetCaption(kStartCaption);
        modMain::StopNTService(control, modMain::kServiceName);
        context_.ui.DoEvents();
        WriteRunState("haltet");
        c_.redLight.SetVisible(true);
        c_.status.SetCaption(kStoppedText);
        return Action::Stopped;
    }
    return Action::None;
}

void ServicePanel::Restart() {
    if (Toggle() != Action::Stopped) return;  // found stopped it has just been started; pending: left alone
    c_.status.SetCaption(kRestartingText);
    c_.progress.SetValue(0);
    c_.progress.SetVisible(true);
    const bool stopped = WaitUntilStopped();
    c_.progress.SetVisible(false);
    c_.progress.SetValue(0);
    if (stopped) {
        Toggle();
        return;
    }
    c_.status.SetCaption(kStoppedText);
    context_.ui.MsgBox(kStopTimedOutMessage, kTitle, platform::MsgIcon::Exclamation, platform::MsgButtons::Ok);
}

bool ServicePanel::WaitUntilStopped() {
    platform::Clock& clock = context_.platform.clock;
    constexpr std::int64_t limit = kStopWaitSeconds * std::int64_t{1000};
    std::int64_t start = NowMs(clock);
    for (;;) {
        std::uint32_t state = 0;
        if (context_.services.QueryState(modMain::kServiceName, state) == 0 && state == platform::kServiceStopped) {
            return true;
        }
        const std::int64_t now = NowMs(clock);
        if (now < start) start = now;  // the clock was set back: count from here
        const std::int64_t waited = now - start;
        if (waited >= limit) return false;
        c_.progress.SetValue(std::min(100.0, static_cast<double>(waited) * 100.0 / static_cast<double>(limit)));
        idle_();
    }
}

}  // namespace zamber::manager

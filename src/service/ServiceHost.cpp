#include "service/ServiceHost.h"

#include <new>

#include "common/Errors.h"
#include "store/OptionsFile.h"

namespace zamber::service {

using platform::EventKind;

std::string ArgumentText(std::string_view commandLine) {
    std::size_t i = 0;
    if (!commandLine.empty() && commandLine[0] == '"') {
        const std::size_t close = commandLine.find('"', 1);
        i = close == std::string_view::npos ? commandLine.size() : close + 1;
    } else {
        while (i < commandLine.size() && commandLine[i] != ' ' && commandLine[i] != '\t') ++i;
    }
    while (i < commandLine.size() && (commandLine[i] == ' ' || commandLine[i] == '\t')) ++i;
    return std::string(commandLine.substr(i));
}

FailureEntry DescribeFailure(std::exception_ptr failure) {
    std::int32_t number = kErrInternal;
    std::string description = "Internal error";
    try {
        std::rethrow_exception(failure);
    } catch (const ZamberError& e) {
        number = e.Number();
        description = e.Description();
    } catch (const std::bad_alloc&) {
        number = kErrOutOfMemory;
        description = "Out of memory";
    } catch (const std::exception& e) {
        description += std::string(" (") + e.what() + ")";
    } catch (...) {
    }
    return {number, "[" + std::to_string(number) + "] " + description};
}

ServiceHost::ServiceHost(HostSeams seams, SchedulerFactory makeScheduler)
    : s_(seams), makeScheduler_(std::move(makeScheduler)) {}

StartupResult ServiceHost::Load(std::string_view argumentText) {
    try {
        TimerOff();
        if (argumentText == kInstallArgument) {
            if (s_.control.Install()) s_.control.SaveSetting(kParametersSection, kTimerIntervalValue, "1000");
            state_ = HostState::Ended;
            return StartupResult::Ended;
        }
        if (argumentText == kUninstallArgument) {
            s_.control.Uninstall();
            state_ = HostState::Ended;
            return StartupResult::Ended;
        }
        if (argumentText == kDebugArgument) {
            s_.control.SetDebug(true);
            debug_ = true;
        } else if (!argumentText.empty()) {
            state_ = HostState::Ended;
            return StartupResult::Ended;
        }
        s_.control.SetControlsAccepted(kAcceptPauseContinue);
        // Connected first: the service control manager knows at once that the
        // service is starting.
        s_.control.Start();
    } catch (...) {
        Fail(LogFailure());
        return StartupResult::Failed;
    }
    try {
        scheduler_ = makeScheduler_();
        return StartupResult::Serving;
    } catch (...) {
        // The program does not serve: the manager sees it stopped with the error number.
        Fail(LogFailure());
        s_.control.ReportStartFailure(exitCode_);
        return StartupResult::Failed;
    }
}

bool ServiceHost::OnStart() {
    if (state_ != HostState::Starting) return state_ == HostState::Running;
    try {
        WriteServiceOption(OptionsFile::kRunning);
        // A short list loads whole here; a long one goes on in the ticks.
        loaded_ = scheduler_->LoadStep();
        if (loaded_) {
            TimerOnNow();
        } else {
            s_.window.ArmTimer(0);
            timerOn_ = true;
        }
        state_ = HostState::Running;
        if (loaded_) scheduler_->ForgetMissed();  // the time before the start is a gap
        return true;
    } catch (...) {
        // Without its timer the service would run and do nothing: it ends.
        Fail(LogFailure());
        s_.window.Unload();
        return false;
    }
}

void ServiceHost::OnStop() {
    if (state_ == HostState::Ended) return;
    // A stop always ends the program, even when recording it fails.
    try {
        WriteServiceOption(OptionsFile::kStopped);
    } catch (...) {
        LogFailure();
    }
    TimerOff();
    state_ = HostState::Ended;
    s_.window.Unload();
}

void ServiceHost::ReleaseScheduler() {
    try {
        scheduler_.reset();
    } catch (...) {
        LogFailure();
    }
}

bool ServiceHost::OnPause() {
    if (state_ != HostState::Running) return state_ == HostState::Paused;
    try {
        WriteServiceOption(OptionsFile::kStopped);
        TimerOff();
        s_.control.LogEvent(EventKind::Error, kMessageError, kPausedText);
        state_ = HostState::Paused;
        // Nothing starts while paused, but the runs that started before go
        // on: their ends are taken and their time limits kept, once a second.
        if (loaded_ && scheduler_->FollowsRuns()) TimerOnNow();
        return true;
    } catch (...) {
        LogFailure();
        // The service stays running, so its timer must run too (or it stops).
        timerOn_ = true;
        KeepTicking();
        return false;
    }
}

bool ServiceHost::OnContinue() {
    if (state_ != HostState::Paused) return state_ == HostState::Running;
    try {
        WriteServiceOption(OptionsFile::kRunning);
        TimerOnNow();
        state_ = HostState::Running;
        // The pause was a gap, however short: each task's choice decides what it makes up.
        if (loaded_) scheduler_->ForgetMissed();
        s_.control.LogEvent(EventKind::Information, kMessageInformation, kContinuedText);
        return true;
    } catch (...) {
        LogFailure();
        if (state_ != HostState::Running) TimerOff();
        return state_ == HostState::Running;
    }
}

void ServiceHost::OnTick() {
    if (timerOn_ && state_ == HostState::Paused) {
        FollowRunsWhilePaused();
        return;
    }
    if (!timerOn_ || state_ != HostState::Running) return;  // a tick that was already on its way
    if (!loaded_) {
        LoadStep();
        return;
    }
    try {
        if (inPass_) {
            ++skippedTicks;
            KeepTicking();
            return;
        }
        const dates::DateParts now = s_.clock.LocalNow();
        const std::int64_t second =
            dates::ToSerialSeconds(dates::FromParts(now.year, now.month, now.day, now.hour, now.minute, now.second));
        // The next tick is armed before the pass, so that a tick falling due
        // while the pass lets events run finds it busy and is skipped.
        if (!KeepTicking(now)) return;
        if (lastPassSecond_ == second) return;  // woke a little early: this second had its pass
        lastPassSecond_ = second;
        inPass_ = true;
        RunScheduler();
        inPass_ = false;
        if (timerOn_) KeepTicking();
    } catch (...) {
        inPass_ = false;
        LogFailure();
    }
}

void ServiceHost::FollowRunsWhilePaused() {
    try {
        scheduler_->FollowRuns();
        if (scheduler_->FollowsRuns()) {
            KeepTicking();
        } else {
            TimerOff();  // the last run ended: a paused service needs no tick
        }
    } catch (...) {
        LogFailure();
        KeepTicking();
    }
}

void ServiceHost::LoadStep() {
    try {
        loaded_ = scheduler_->LoadStep();
    } catch (...) {
        // The service cannot hold its tasks: it stops with the error, as a start that failed.
        Fail(LogFailure());
        try {
            WriteServiceOption(OptionsFile::kStopped);
        } catch (...) {
        }
        s_.window.Unload();
        return;
    }
    try {
        if (!loaded_) {
            // The next step as soon as the requests that came meanwhile are answered.
            s_.window.ArmTimer(0);
            return;
        }
        scheduler_->ForgetMissed();  // the time before the first pass is the start's gap
    } catch (...) {
        LogFailure();
    }
    KeepTicking();
}

void ServiceHost::RunScheduler() {
    ++passes;
    try {
        if (scheduler_->GlobalSwitch()) {
            scheduler_->Schedule([this](bool byInterval) { return MayStart(byInterval); });
        } else {
            scheduler_->FollowRuns();    // the runs started before go on, and end
            scheduler_->ForgetMissed();  // the time while the switch is off is a gap
        }
        if (state_ != HostState::Ended) scheduler_->ShowTimings();
        lastPassFailure_.reset();
    } catch (...) {
        // The service keeps its timer: the next second tries again. A failure
        // that repeats pass after pass is written once, until a pass works.
        const FailureEntry f = DescribeFailure(std::current_exception());
        if (lastPassFailure_ != f.text) {
            s_.control.LogEvent(EventKind::Error, kMessageError, f.text);
            lastPassFailure_ = f.text;
        }
    }
}

bool ServiceHost::MayStart(bool byInterval) {
    if (byInterval) s_.window.ProcessPendingEvents();
    // A pause or stop handled just now, or reported to the manager and still waiting.
    return state_ == HostState::Running && !s_.control.HaltWaiting();
}

void ServiceHost::WriteServiceOption(std::string_view value) {
    OptionsFile::WriteOption(s_.files, s_.profile, OptionsFile::Option::Service, value);
}

void ServiceHost::TimerOnNow() {
    ArmNextTick();
    timerOn_ = true;
}

void ServiceHost::TimerOff() {
    timerOn_ = false;
    s_.window.DisarmTimer();
}

void ServiceHost::ArmNextTick() { ArmNextTick(s_.clock.LocalNow()); }

void ServiceHost::ArmNextTick(const dates::DateParts& now) {
    const int ms = now.millisecond;
    const std::uint32_t toBoundary = ms >= 0 && ms < 1000 ? static_cast<std::uint32_t>(1000 - ms) : 1000;
    s_.window.ArmTimer(toBoundary + kTickMarginMs);
}

bool ServiceHost::KeepTicking() { return KeepTicking(s_.clock.LocalNow()); }

bool ServiceHost::KeepTicking(const dates::DateParts& now) {
    for (int attempt = 0;; ++attempt) {
        try {
            ArmNextTick(now);
            return true;
        } catch (...) {
            if (attempt < kTimerRetries) continue;
            // Without its tick the service would run and do nothing: it stops with the error.
            Fail(LogFailure());
            try {
                WriteServiceOption(OptionsFile::kStopped);
            } catch (...) {
            }
            s_.window.Unload();
            return false;
        }
    }
}

std::int32_t ServiceHost::LogFailure() {
    const FailureEntry f = DescribeFailure(std::current_exception());
    s_.control.LogEvent(EventKind::Error, kMessageError, f.text);
    return f.number;
}

void ServiceHost::Fail(std::int32_t number) {
    exitCode_ = number == 0 ? 1u : static_cast<std::uint32_t>(number);
    state_ = HostState::Ended;
    timerOn_ = false;
    try {
        s_.window.DisarmTimer();
    } catch (...) {
    }
}

}  // namespace zamber::service

// The scheduling pass: one look at every task, starting those that are due.
#include <optional>

#include "common/Errors.h"
#include "common/ScopeExit.h"
#include "common/Text.h"
#include "engine/LogFile.h"
#include "engine/ScheduleRules.h"
#include "engine/TaskCommandLine.h"
#include "engine/Scheduler.h"
#include "engine/SchedulerState.h"
#include "engine/Shutdown.h"
#include "engine/ShutdownNotice.h"
#include "store/OptionsFile.h"

namespace zamber {

namespace {

class Pass {
public:
    Pass(SchedulerState& s, int windowStyle, const std::function<bool(bool byInterval)>& beforeStart)
        : s_(s), windowStyle_(windowStyle), beforeStart_(beforeStart) {}

    // One task, by the rules of ScheduleRules.h; raises to end the pass, and
    // returns false when the global switch went off during a start before it
    // or the host says no more starts (pausing, stopping): then the task
    // stays as it was. A flag that cannot be read leaves the task's timing as
    // it was. A moved next run time stands before the task is dispatched,
    // even when the dispatch fails.
    bool Look(ScheduledTask& t) {
        // A start takes time (under load, seconds for many tasks): what other
        // programs changed meanwhile, a task or the switch, holds for the
        // tasks after it. Looked at only after a start: an idle pass looks
        // at the store once, at its beginning.
        if (started_) {
            started_ = false;
            if (!s_.store.GlobalSwitch()) return false;
        }
        // A task with a value that cannot be read is skipped, alone.
        if (s_.HasUnreadableValue(t)) return true;
        const ClockReading now = Reading();
        const TaskRecord& p = t.Record();
        TaskTiming timing = t.timing;
        StartBy by = StartBy::None;
        try {
            by = zamber::Look([&p](FlagMember flag) { return p.GetFlag(flag); }, t.times, timing, now);
        } catch (const ZamberError&) {
            // A flag read now (the store is not watched) that is no truth value.
            s_.HasUnreadableValue(t);
            return true;
        }
        const TaskTiming before = t.timing;
        s_.SetTiming(t, timing);
        if (by == StartBy::None) return true;
        if (beforeStart_ && !beforeStart_(by == StartBy::Interval)) {
            // Not started: the task stays as it was, unless the events changed it meanwhile.
            const TaskTiming meanwhile = t.timing;
            if (meanwhile.nextRun == timing.nextRun && meanwhile.firedDay == timing.firedDay) s_.SetTiming(t, before);
            return false;
        }
        reading_.reset();  // starting takes time: the next task reads the clock again
        started_ = true;
        Dispatch(t);
        return true;
    }

    // After a reboot or shutdown request with a warning: Windows still runs,
    // and someone is still logged on whom the ending would have logged off.
    void LookAtPendingEnding() {
        if (!s_.pendingEnding || s_.Now().elapsedMs < s_.pendingEnding->checkAtMs) return;
        const SchedulerState::PendingEnding pending = *s_.pendingEnding;
        s_.pendingEnding.reset();
        if (!s_.seams.power.AnyoneLoggedOn()) return;  // ending, or everybody logged off meanwhile
        Log(Stamp() + " ... Task: <" + pending.task + ">: " +
            (pending.ending == WindowsEnding::Restart ? "Neustart" : "Herunterfahren") + " abgebrochen.");
    }

private:
    // The clock is read once for the tasks that follow each other without a
    // start in between: a pass over many idle tasks costs one reading, not
    // one per task (under wine each reading is a call into the wineserver).
    ClockReading Reading() {
        if (!reading_) reading_ = s_.Now();
        return *reading_;
    }

    std::string Stamp() { return s_.Stamp(); }

    void Dispatch(ScheduledTask& t) {
        const TaskRecord& p = t.Record();
        std::uint32_t result = 0;
        const TaskKindInfo* kind = FindTaskKind(p.Kind());  // nullptr: a number that names no kind starts nothing
        if (kind != nullptr && kind->startsProgram) {
            const std::string interpreter =
                IsBatchFile(p.Path()) ? s_.seams.starter.CommandInterpreter() : std::string();
            const std::string commandLine = BuildTaskCommandLine(p.Path(), p.Parameters(), interpreter);
            if (!commandLine.empty() && FitsCommandLine(commandLine)) {
                // Its last run still runs: skipped, or ended first, by the task's choice.
                if (!s_.MayStart(t)) return;
                const platform::StartResult started =
                    s_.seams.starter.Start({commandLine, windowStyle_, p.RunsIn(), true});
                if (started.noUserLoggedOn) {
                    // Skipped, and not made up: the task waits for its next turn.
                    if (!t.noUserLogged) Log(Stamp() + " ... Task: <" + p.Name() + "> wurde übersprungen: kein Benutzer angemeldet.");
                    t.noUserLogged = true;
                    return;
                }
                result = started.processId;
                if (result != 0) {
                    s_.RunStarted(t, started);
                } else {
                    s_.RunRefused(t, started.error);
                }
            } else {
                // ERROR_FILE_NOT_FOUND for no program, ERROR_FILENAME_EXCED_RANGE for a line too long.
                s_.RunRefused(t, commandLine.empty() ? 2 : 206);
            }
        } else if (kind != nullptr) {
            // The warning period as the settings dialog stored it, read when it is needed.
            const std::uint32_t warning = Shutdown::WarningSecondsFromText(
                OptionsFile::ReadOption(s_.seams.files, s_.seams.profile, OptionsFile::kShutdownWarningKey));
            const Shutdown::Outcome outcome = Shutdown::ShutDownWindows(s_.seams.power, kind->ending, warning, p.Name());
            result = outcome.accepted ? 1 : 0;
            if (outcome.accepted && outcome.warningSeconds > 0) {
                s_.pendingEnding = {p.Name(), kind->ending,
                                    s_.Now().elapsedMs + std::int64_t{outcome.warningSeconds} * 1000 +
                                        SchedulerState::kEndingCancelCheckMs};
                // Our own notice, only for our own request: an ending that
                // was on its way already is not the one it would count down.
                if (!outcome.alreadyUnderway) ShowNotice(kind->ending, outcome.warningSeconds, p.Name());
            }
        }
        if (result != 0) t.noUserLogged = false;
        const std::string stamp = Stamp();
        if (result != 0) {
            Log(stamp + " ... Task: <" + p.Name() + "> wurde ausgeführt.");
        } else {
            Log(stamp + " ... konnte Task: <" + p.Name() + "> nicht starten.");
        }
    }

    // Starts zambernotice.exe in the console user's session: the warning
    // with a countdown and "Abbrechen". Nobody at the console (a user only
    // in a remote session) gets Windows' own warning alone. A notice that
    // cannot be started leaves the request as it is; the event log says so
    // once, and again only after a notice has started meanwhile.
    void ShowNotice(WindowsEnding ending, std::uint32_t seconds, const std::string& task) {
        const std::string folder = s_.seams.files.ProgramFolder();
        const std::string commandLine = ShutdownNotice::CommandLine(folder, {ending, seconds, task});
        const platform::StartResult started =
            s_.seams.starter.Start({commandLine, 1, platform::RunIn::UserSession});
        if (started.noUserLoggedOn) return;
        if (started.processId != 0) {
            s_.noticeFailureReported = false;
            return;
        }
        if (s_.noticeFailureReported) return;
        s_.noticeFailureReported = true;
        const std::string path = ShutdownNotice::ProgramPath(folder);
        const char* what = ending == WindowsEnding::Restart ? "dem Neustart" : "dem Herunterfahren";
        const std::string why = s_.seams.files.FileExists(path) ? "ließ sich nicht starten" : "fehlt";
        s_.seams.messages.ShowMessage("Der Hinweis vor " + std::string(what) + " (Task <" + task +
                                      ">) wurde nicht gezeigt: „" + path + "“ " + why +
                                      ". Windows warnt die Benutzer mit seiner eigenen Meldung; "
                                      "abbrechen lässt sich mit „shutdown /a“.");
    }

    // A line that cannot be written (the file locked by another program, the
    // disk full) is lost, but the task has been carried out and the pass goes
    // on with the next. The lost lines are counted; the first line written
    // after them is followed by one message with their number.
    void Log(const std::string& line) { s_.WriteLog(line); }

    SchedulerState& s_;
    int windowStyle_;
    const std::function<bool(bool byInterval)>& beforeStart_;
    std::optional<ClockReading> reading_;
    bool started_ = false;
};

}  // namespace

void Scheduler::Schedule(const std::function<void()>& processPendingEvents) {
    Schedule([&processPendingEvents](bool byInterval) {
        if (byInterval && processPendingEvents) processPendingEvents();
        return true;
    });
}

void Scheduler::Schedule(const std::function<bool(bool byInterval)>& beforeStart) {
    Impl& s = *impl_;
    if (s.inPass) return;  // passes never overlap
    s.inPass = true;
    const auto passOver = OnScopeExit([&s] { s.inPass = false; });
    // The ends of runs come first: a task whose last run just ended may start again.
    s.FollowRuns();
    const auto recorded = OnScopeExit([&s] { s.WriteLastRuns(); });

    // Read again only when Options.ini changed; the flags and the switch only
    // when the store changed, where a watch tells (TaskStore::Refresh).
    const int windowStyle = s.ShowTask() == text::kTrueText ? 1 : 0;
    Pass pass(s, windowStyle, beforeStart);
    try {
        const bool on = s.store.GlobalSwitch();  // reads the store again where it changed
        s.ReportSkippedNames();
        if (!on || s.tasks.empty()) {
            s.ForgetMissed();  // switched off: the time meanwhile is a gap
            return;
        }
        pass.LookAtPendingEnding();
        const std::uint64_t generation = s.store.Generation();
        for (std::size_t i = 0; i < s.tasks.size() && s.store.Generation() == generation; ++i) {
            const std::shared_ptr<ScheduledTask> task = s.tasks[i];
            if (!pass.Look(*task)) break;
        }
    } catch (const ZamberError&) {
        // Any failure ends the pass quietly; the tasks after it get their turn next time.
    }
}

}  // namespace zamber

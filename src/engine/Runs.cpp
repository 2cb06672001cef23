// The runs the scheduler follows: their ends, overlap, time limits, records
// and failure entries.
#include <algorithm>

#include "common/Text.h"
#include "engine/RunControl.h"
#include "engine/SchedulerState.h"

namespace zamber {

namespace {

// The task's success codes as stored, for the failure entry.
std::string SuccessCodesText(const ScheduledTask& t) {
    const std::string& stored = t.Record().SuccessCodeList();
    // An empty stored list means the task uses the default codes, so the default text is reported.
    return stored.empty() ? kDefaultSuccessCodesText : stored;
}

}  // namespace

// Collects pointers to every followed run of the task, matching the name without regard to case.
std::vector<FollowedRun*> SchedulerState::RunsOf(std::string_view task) {
    std::vector<FollowedRun*> found;
    for (auto& [number, run] : runs) {
        if (text::EqualsNoCase(run.record.task, task)) found.push_back(&run);
    }
    // Run numbers grow with every start: the map's order is the order of the starts.
    return found;
}

void SchedulerState::FollowRuns() {
    if (runs.empty()) return;  // nothing followed: the idle pass asks nothing
    // A run past its time limit is ended with every process it started; its
    // end is taken as any end is, now or at a later pass.
    const std::int64_t nowMs = Now().elapsedMs;
    for (auto& [number, run] : runs) {
        if (run.timeLimitSeconds == 0 || run.endingAs) continue;
        // Example: a 30-second limit on a run started at elapsed 1000 ms is due from 31000 ms. A
        // run already marked endingAs is not asked to end twice.
        if (nowMs - run.startMs < std::int64_t{run.timeLimitSeconds} * 1000) continue;
        run.endingAs = RunOutcome::TimeLimit;
        // EndRun only asks for the end. The record is made when the end comes back through
        // TakeEndedRuns, where endingAs decides the outcome.
        seams.starter.EndRun(number, kTimeLimitExitCode);
    }
    for (const platform::RunEnd& end : seams.starter.TakeEndedRuns()) {
        const auto found = runs.find(end.run);
        // An end that matches no followed run is ignored.
        if (found == runs.end()) continue;
        RunEnded(found->second, end.exitCode);
        // Erased only after RunEnded, which still reads the run's fields.
        runs.erase(found);
    }
}

bool SchedulerState::MayStart(ScheduledTask& t) {
    const std::vector<FollowedRun*> running = RunsOf(t.Record().Name());
    if (running.empty()) return true;
    switch (t.runOptions.overlap) {
        case Overlap::Parallel: return true;
        case Overlap::Skip: {
            // Only the newest run carries the flag, so the skip is logged once for that run, not
            // at every due start while it runs.
            FollowedRun& last = *running.back();
            if (!last.skipLogged) WriteLog(Stamp() + OverlapSkipLogText(t.Record().Name()));
            last.skipLogged = true;
            return false;
        }
        case Overlap::Restart:
            // Every running copy is asked to end, but the new start goes ahead at once without
            // waiting for their ends.
            for (FollowedRun* run : running) {
                if (run->endingAs) continue;  // being ended already (its time limit)
                run->endingAs = RunOutcome::Replaced;
                seams.starter.EndRun(run->number, kReplacedExitCode);
            }
            return true;
    }
    return true;
}

void SchedulerState::RunStarted(ScheduledTask& t, const platform::StartResult& started) {
    const ClockReading now = Now();
    RunRecord record;
    record.task = t.Record().Name();
    record.start = now.wall;
    record.processIds = {started.processId};
    // The last run is set even for a start that is not followed, so it still shows as the task's
    // latest start.
    SetLastRun(record);
    if (started.run == 0) return;  // started, but not followed
    // The time limit and success codes are copied now, so later edits of the task do not change
    // this run.
    FollowedRun& run = runs[started.run];
    run.number = started.run;
    run.record = std::move(record);
    run.startMs = now.elapsedMs;
    run.timeLimitSeconds = t.runOptions.timeLimitSeconds;
    run.successCodes = t.runOptions.successCodes;
    run.successCodesText = SuccessCodesText(t);
}

void SchedulerState::RunRefused(ScheduledTask& t, std::uint32_t error) {
    const ClockReading now = Now();
    RunRecord record;
    record.task = t.Record().Name();
    record.start = now.wall;
    record.end = now.wall;
    record.outcome = RunOutcome::Refused;
    runRecords.AppendHistory(record);
    SetLastRun(record);
    ReportFailure(record.task, kEventRunRefused, {record.task, std::to_string(error)});
}

void SchedulerState::RunEnded(FollowedRun& run, std::optional<std::uint32_t> exitCode) {
    RunRecord record = run.record;
    // The max keeps the end from falling before the start when the wall clock went back, so the
    // duration is never negative.
    record.end = std::max(Now().wall, record.start);
    record.exitCode = exitCode;
    // A finished run has no processes to find again after a restart.
    record.processIds.clear();
    // A run the service ended takes the reason it set. With no exit code the end was not seen.
    // Otherwise the code is checked against the task's success codes.
    if (run.endingAs) {
        record.outcome = *run.endingAs;
    } else if (!exitCode) {
        record.outcome = RunOutcome::Unobserved;
    } else {
        record.outcome = run.successCodes.Contains(*exitCode) ? RunOutcome::Succeeded : RunOutcome::Failed;
    }
    WriteLog(Stamp() + RunEndLogText(record));
    runRecords.AppendHistory(record);
    SetLastRun(record);
    const std::string duration = DurationText(record.Duration().value_or(0));
    if (record.outcome == RunOutcome::Failed) {
        ReportFailure(record.task, kEventRunFailed,
                      {record.task, ExitCodeText(*exitCode), run.successCodesText, duration});
    } else if (record.outcome == RunOutcome::TimeLimit) {
        ReportFailure(record.task, kEventRunTimeLimit, {record.task, TimeLimitText(run.timeLimitSeconds), duration});
    }
}

void SchedulerState::SetLastRun(const RunRecord& record) {
    for (RunRecord& last : lastRuns) {
        if (!text::EqualsNoCase(last.task, record.task)) continue;
        // A run that ends after a later one started is no longer the last.
        if (last.start > record.start) return;
        last = record;
        lastRunsChanged = true;
        return;
    }
    // A task with no last run yet is appended.
    lastRuns.push_back(record);
    lastRunsChanged = true;
}

void SchedulerState::WriteLastRuns() {
    if (!lastRunsChanged) return;
    // Tasks that are gone are left out; a run of theirs still running stays until it ends.
    std::erase_if(lastRuns, [this](const RunRecord& r) { return store.Find(r.task) == nullptr && RunsOf(r.task).empty(); });
    // Not written (the file locked): tried again after the next change.
    lastRunsChanged = !runRecords.WriteLastRuns(lastRuns);
}

void SchedulerState::ReportFailure(const std::string& task, std::uint32_t eventNumber,
                                   const std::vector<std::string>& texts) {
    const std::int64_t nowMs = Now().elapsedMs;
    // Keyed by the case-folded name, so "Backup" and "BACKUP" share one window.
    const auto [entry, first] = failureEntries.try_emplace(text::FoldCase(task));
    FailureEntries& f = entry->second;
    // Example: failures at 0, 10 and 50 minutes give one entry and two held. A failure at 70
    // minutes reports the two held, then its own entry.
    if (!first && nowMs - f.lastMs < kFailureEntryIntervalMs) {
        ++f.held;
        return;
    }
    if (f.held > 0) {
        const std::vector<std::string> held = {task, std::to_string(f.held)};
        seams.messages.ReportEvent(kEventRunFailuresHeld, held);
        f.held = 0;
    }
    seams.messages.ReportEvent(eventNumber, texts);
    // The window restarts only when an entry is written, not at a held failure.
    f.lastMs = nowMs;
}

void SchedulerState::TakeUpRuns() {
    lastRuns = runRecords.ReadLastRuns();
    const std::optional<platform::FileStamp> stamp = seams.files.Stamp(runRecords.LastRunsPath());
    // Processes made after the file was written only reuse a recorded id.
    const std::uint64_t writtenAt = stamp && stamp->exists ? stamp->lastWrite + 1 : 0;
    const ClockReading now = Now();
    for (RunRecord& record : lastRuns) {
        if (record.outcome != RunOutcome::Running) continue;
        const std::uint64_t run =
            record.processIds.empty() ? 0 : seams.starter.FollowProcesses(record.processIds, writtenAt);
        // A result of 0 means the run is not followed again; a record without process ids never
        // is.
        if (run == 0) {
            WriteLog(Stamp() + UnobservedRunLogText(record));
            record.outcome = RunOutcome::Unobserved;
            record.processIds.clear();
            runRecords.AppendHistory(record);
            // The record stays in lastRuns, now Unobserved, and is written once at the end.
            lastRunsChanged = true;
            continue;
        }
        FollowedRun& followed = runs[run];
        followed.number = run;
        followed.record = record;
        // startMs is moved back by the run's age, so the time limit counts from the real start. A
        // run started 120 s ago gets elapsedMs minus 120000. A start in the future counts as now.
        followed.startMs = now.elapsedMs - (now.wall - std::min(record.start, now.wall)) * 1000;
        if (const ScheduledTask* t = FindTask(record.task)) {
            followed.timeLimitSeconds = t->runOptions.timeLimitSeconds;
            followed.successCodes = t->runOptions.successCodes;
            followed.successCodesText = SuccessCodesText(*t);
        } else {
            followed.successCodesText = kDefaultSuccessCodesText;
        }
    }
    WriteLastRuns();
}

void SchedulerState::LetRunsGo() {
    for (auto& [number, run] : runs) {
        RunRecord record = run.record;
        const std::vector<std::uint32_t> processes = seams.starter.RunProcesses(number);
        // When no processes are reported, the ids recorded at the start are kept.
        if (!processes.empty()) record.processIds = processes;
        // Marked Running, so TakeUpRuns in the next service life tries to follow these processes
        // again.
        record.outcome = RunOutcome::Running;
        SetLastRun(record);
        seams.starter.LetGo(number);
    }
    // Cleared before WriteLastRuns, so runs of tasks gone from the store no longer keep their
    // records in the list.
    runs.clear();
    WriteLastRuns();
}

}  // namespace zamber

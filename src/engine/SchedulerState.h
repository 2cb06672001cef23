// The scheduler's state, shared by its own functions and the pass.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/LogFile.h"
#include "engine/RunControl.h"
#include "engine/ScheduleRules.h"
#include "engine/Scheduler.h"
#include "store/TaskKind.h"
#include "store/OptionsFile.h"
#include "store/RunRecords.h"

namespace zamber {

// A task of the store as the scheduler sees it.
struct ScheduledTask {
    std::shared_ptr<const StoredTask> task;
    TaskTimes times;  // of the record's in-memory settings, taken again when they change
    TaskTiming timing;
    // A start skipped for want of a logged-on user is in the log; the next
    // skips are not, until the task has run again.
    bool noUserLogged = false;
    // The run options of the record's settings, taken with the times.
    RunOptions runOptions;

    const TaskRecord& Record() const { return task->Record(); }
    // Takes the times and the run options of the record's settings.
    void TakeTimes();
};

// A run the scheduler follows to its end.
struct FollowedRun {
    std::uint64_t number = 0;  // the starter's run number
    // Task, start and the program's process id; outcome Running.
    RunRecord record;
    std::int64_t startMs = 0;  // on the elapsed clock
    // The task's options as they were at the start.
    std::uint32_t timeLimitSeconds = 0;
    SuccessCodes successCodes;
    std::string successCodesText;
    // Ended by the service (at its time limit, for a new start): the outcome it ends with.
    std::optional<RunOutcome> endingAs;
    // A start of the task skipped because this run still ran is in the log.
    bool skipLogged = false;
};

struct SchedulerState : TaskStore::Listener {
    SchedulerState(TaskStore& st, const Scheduler::Seams& se) : store(st), seams(se) {}

    TaskStore& store;
    Scheduler::Seams seams;
    // "ShowTask", read again when Options.ini changed.
    OptionsFile::HeldOption showTask{OptionsFile::Option::ShowTask};

    // The store's tasks in its order; shared so that a pass can finish a
    // task that events removed meanwhile.
    std::vector<std::shared_ptr<ScheduledTask>> tasks;
    std::unordered_map<const StoredTask*, ScheduledTask*> byTask;
    std::uint64_t listChanges = 0;    // bumped by every task added or removed
    std::uint64_t timingChanges = 0;  // bumped when a task's shown timing changes
    std::int64_t latestSeen = std::numeric_limits<std::int64_t>::min();  // wall time of the latest reading
    bool inPass = false;
    // Log lines that could not be written since the last report of them.
    std::uint64_t lostLogLines = 0;
    // Lines in a row that found LogFile.txt due for its rename and could not
    // rename it; whether that has been reported since the last rename.
    int blockedRenames = 0;
    bool blockedRenamesReported = false;
    // The reboot or shutdown Windows was asked for last with a warning. When
    // a pass finds Windows still running with someone logged on this long
    // after the warning ran out, the ending was cancelled ("shutdown /a"),
    // and the log says so.
    static constexpr std::int64_t kEndingCancelCheckMs = 120000;
    struct PendingEnding {
        std::string task;
        WindowsEnding ending = WindowsEnding::Restart;
        std::int64_t checkAtMs = 0;  // on the elapsed clock
    };
    std::optional<PendingEnding> pendingEnding;
    // What was last reported of a task with a value that cannot be read;
    // reported again only after it changed.
    std::unordered_map<const StoredTask*, TaskRecord::UnreadableValue> reportedUnreadable;
    // The skipped names of "Programs" reported so far.
    std::vector<TaskStore::SkippedName> reportedSkipped;
    // A notice before an ending that could not be started is in the event
    // log; the next failures are not, until a notice has started again.
    bool noticeFailureReported = false;

    // The runs followed to their end, by the starter's run number.
    std::map<std::uint64_t, FollowedRun> runs;
    // The last run of each task as LastRuns.txt holds it, and whether it
    // changed since it was written.
    RunRecordFiles runRecords{seams.files};
    std::vector<RunRecord> lastRuns;
    bool lastRunsChanged = false;
    // The failure entries of each task (by folded name): when the last was
    // written on the elapsed clock, and how many were held back since.
    struct FailureEntries {
        std::int64_t lastMs = 0;
        std::uint32_t held = 0;
    };
    std::unordered_map<std::string, FailureEntries> failureEntries;

    // Reads the clocks; local wall time in whole serial seconds. When the
    // wall clock has gone back since the latest reading, every task's next
    // run time is brought back within reach (AfterClockBack).
    ClockReading Now();
    // No pass ran up to now on purpose: a gap, which each task's next look
    // ends by its choice to catch up.
    void ForgetMissed();
    ScheduledTask* FindTask(std::string_view name);
    // Sets a task's timing, counting a change of what is shown of it.
    void SetTiming(ScheduledTask& t, const TaskTiming& timing);
    // Timing of a task that is loaded or added now; loaded as the service
    // starts (a gap's end), or added later.
    void SetFirstTiming(ScheduledTask& t, ClockReading now, bool atServiceStart);
    // Takes up a task of the store at the end of the order.
    void Append(const StoredTask& task, ClockReading now, bool atServiceStart);

    // "ShowTask" as the pass uses it.
    const std::string& ShowTask();
    // One message with the number of lost log lines, if there are any.
    void ReportLostLogLines();
    // Counts what became of the log's rename at a line; one message once it
    // has failed LogFile::kBlockedRenamesReported times in a row, again only
    // after a rename worked.
    void NoteRotation(LogFile::Rotation rotation);
    // Whether the task has a value that cannot be read; tells of it once.
    bool HasUnreadableValue(const ScheduledTask& t);
    // Tells of each name that the store skips, once while it is skipped.
    void ReportSkippedNames();

    // "[date time]" of now, for a log line.
    std::string Stamp();
    // Writes a line to the log. A line that cannot be written (the file
    // locked by another program, the disk full) is lost, and counted: the
    // first line written after it is followed by one message with their number.
    void WriteLog(const std::string& line);

    // --- runs (Runs.cpp) ---
    // Takes the ends of the followed runs and ends those past their time
    // limit; nothing to do costs nothing.
    void FollowRuns();
    // Writes LastRuns.txt when a run started or ended since it was written.
    void WriteLastRuns();
    // The followed runs of a task, oldest first.
    std::vector<FollowedRun*> RunsOf(std::string_view task);
    // Whether the task may start now by its overlap choice: false when its
    // last run still runs and it skips (said once in the log for that run);
    // with "Restart" its running runs are ended first.
    bool MayStart(ScheduledTask& t);
    void RunStarted(ScheduledTask& t, const platform::StartResult& started);
    void RunRefused(ScheduledTask& t, std::uint32_t error);
    // A followed run ended: its end line, record and failure entry.
    void RunEnded(FollowedRun& run, std::optional<std::uint32_t> exitCode);
    // Makes the record the task's last run, unless a later run is recorded.
    void SetLastRun(const RunRecord& record);
    // One failure entry of the event log, at most one per task in kFailureEntryIntervalMs.
    void ReportFailure(const std::string& task, std::uint32_t eventNumber, const std::vector<std::string>& texts);
    // At construction: follows again the runs the last life of the service
    // left running, where their processes still run; the others are
    // recorded as ended unobserved.
    void TakeUpRuns();
    // At the end: records the runs still running with their processes and
    // lets them go on, unfollowed.
    void LetRunsGo();

    // What the store tells.
    void TaskAdded(const StoredTask& task) override;
    void TaskChanged(const StoredTask& task) override;
    void TaskRemoved(const StoredTask& task) override;
};

struct Scheduler::Impl : SchedulerState {
    using SchedulerState::SchedulerState;
};

}  // namespace zamber

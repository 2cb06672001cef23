// The task overview: every stored task with its kind, whether it is on, its
// next start (as the service will make it, by the engine's rules), its last
// start, the result and the duration of its last run. It follows the store,
// the run records and the service while it is open, reading each only when
// it changed, and redraws only the rows that changed. It never writes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ScheduleRules.h"
#include "manager/model/Form.h"
#include "manager/model/ManagerContext.h"
#include "platform/Files.h"
#include "platform/RegistryWatch.h"
#include "store/RunRecords.h"
#include "store/TaskStore.h"

namespace zamber {
class StartOutlook;
}

namespace zamber::manager {

// What the overview needs beyond the program's context.
struct TaskOverviewEnvironment {
    // Tells the overview's task store what changed below the store's base
    // key, so that it reads only the tasks written since.
    platform::RegistryWatch& storeWatch;
    // Tells when the service published new timings of its tasks; nullptr:
    // they are read at every update while the service runs.
    platform::RegistryWatch* nextRunsWatch = nullptr;
};

class TaskOverviewForm : public Form, private TaskStore::Listener {
public:
    static constexpr int kWidth = 9720;
    static constexpr int kHeight = 5520;
    // Where the window's position is kept per user.
    static constexpr const char* kPositionSection = "frmTaskOverview";
    static constexpr const char* kCaption = "Übersicht der Tasks";
    static constexpr int kUpdateMs = 1000;

    // The columns, in order.
    enum Column { NameColumn, KindColumn, EnabledColumn, NextColumn, LastColumn, ResultColumn, DurationColumn };
    static constexpr int kColumnCount = 7;

    static constexpr const char* kEnabledText = "ja";
    static constexpr const char* kDisabledText = "nein";
    static constexpr const char* kNeverText = "nie";
    static constexpr const char* kUnreadableText = "nie (Wert nicht lesbar)";
    static constexpr const char* kSwitchOffNote = "Der globale Schalter ist aus: der Dienst startet keine Tasks.";
    static constexpr const char* kServiceStoppedNote =
        "Der Dienst läuft nicht: die nächsten Starts gelten, wenn er jetzt gestartet wird.";
    static constexpr const char* kServicePausedNote =
        "Der Dienst ist angehalten: die nächsten Starts gelten, wenn er jetzt fortgesetzt wird.";

    TaskOverviewForm(ManagerContext& context, TaskOverviewEnvironment& environment);
    ~TaskOverviewForm() override;
    LayoutTable Layout() const override;

    Label noteLabel;   // what the next starts assume: the switch off, the service not running
    TableView taskTable;
    Timer updateTimer;

    // Reads what changed since the last update (the tasks, the run records,
    // the service's timings) and shows every row as it is now.
    void Update();

    // "14.12.26 18:00:00" of serial seconds (short, so that the columns fit).
    static std::string TimeText(std::int64_t serialSeconds);
    // The result column of a run: "läuft", "Erfolg (Code 0)", "Fehler (Code 3)", ...
    static std::string ResultText(const RunRecord& record);
    // The kind column: "Normal", "Reboot", "Shutdown"; the number of an unknown kind.
    static std::string KindText(TaskKind kind);

protected:
    void OnLoad() override;
    void OnUnload() override;

private:
    struct Task {
        std::string name;
        TaskSettings settings;
        bool unreadable = false;  // a stored value cannot be read: the service skips the task
    };

    void TaskAdded(const StoredTask&) override { tasksChanged_ = true; }
    void TaskChanged(const StoredTask&) override { tasksChanged_ = true; }
    void TaskRemoved(const StoredTask&) override { tasksChanged_ = true; }

    void OpenStore();
    void ReadTasks();
    void FollowLastRuns();
    void FollowPublished(bool serviceUp, bool tasksRead);
    TableView::Row RowOf(const Task& task, const StartOutlook& outlook) const;
    void RestorePosition();

    ManagerContext& context_;
    TaskOverviewEnvironment& environment_;
    std::unique_ptr<TaskStore> store_;  // the overview's own, made at opening
    bool tasksChanged_ = true;
    std::vector<Task> tasks_;  // sorted as the rows are
    std::optional<platform::FileStamp> lastRunsStamp_;
    bool lastRunsRead_ = false;
    std::unordered_map<std::string, RunRecord> lastRuns_;  // by folded task name
    std::optional<std::map<std::string, TaskTiming>> published_;  // nothing: to be read
};

}  // namespace zamber::manager

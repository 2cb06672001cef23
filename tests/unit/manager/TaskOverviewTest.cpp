// The task overview on fakes: a row per stored task with its kind, state,
// next start (the same as zamberctl next tells), last start, result and
// duration; failed runs marked; and the following of the store, the run
// records and the service, reading each only after it changed.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ManagerFixture.h"
#include "ctl/Ctl.h"
#include "engine/NextRuns.h"
#include "fakes/FakeRegistryWatch.h"
#include "fakes/FakeWriterLock.h"
#include "manager/model/FormPos.h"
#include "manager/model/MainForm.h"
#include "manager/model/TaskOverviewForm.h"
#include "store/RegistryPath.h"
#include "store/RunRecords.h"
#include "store/TaskStore.h"
#include "unit/ctl/CtlFixture.h"

namespace zamber::manager {
namespace {

using platform::RootKey;
using testing::ManagerTest;

constexpr const char* kProgram = "C:\\Tools\\run.exe";

std::int64_t At(int day, int h, int m, int s) {
    return dates::ToSerialSeconds(dates::FromParts(2026, 12, day, h, m, s));
}

class TaskOverview : public ManagerTest {
protected:
    TaskOverview() {
        clock.Set(2026, 12, 14, 8, 0, 0);  // a Monday
        files.Put(kProgram, "");
        SetSwitch("True");
    }

    void SetSwitch(const char* text) { RegistryPath::WriteValue(registry, kSettingsKeyPath, kSwitchValue, text); }

    // Stored as the editor stores a task, by another program's store.
    void SaveTask(const std::string& name, const TaskSettings& settings) {
        fakes::FakeMessageSink sink;
        TaskStore other(registry, sink);
        other.SaveTask(name, settings);
        ASSERT_TRUE(sink.messages.empty());
    }
    void RemoveTask(const std::string& name) {
        fakes::FakeMessageSink sink;
        TaskStore other(registry, sink);
        other.RemoveTask(name);
    }
    static TaskSettings Normal(std::string interval = "5M", bool enabled = true) {
        TaskSettings s;
        s.enabled = enabled;
        s.path = kProgram;
        s.interval = std::move(interval);
        return s;
    }
    static TaskSettings Evening() {
        TaskSettings s = Normal("");
        s.moreSettings = s.monday = s.startTimeOnly = true;
        s.fixedStartTime = 18.0 / 24;
        return s;
    }
    static RunRecord Ended(std::string task, std::int64_t start, std::int64_t seconds, std::uint32_t code,
                           RunOutcome outcome) {
        RunRecord r;
        r.task = std::move(task);
        r.start = start;
        r.end = start + seconds;
        r.exitCode = code;
        r.outcome = outcome;
        return r;
    }
    static RunRecord Running(std::string task, std::int64_t start) {
        RunRecord r;
        r.task = std::move(task);
        r.start = start;
        r.processIds = {4711};
        return r;
    }
    void WriteLastRuns(const std::vector<RunRecord>& records) {
        ASSERT_TRUE(RunRecordFiles(files).WriteLastRuns(records));
    }
    // What a running service shows of a task's timing.
    void Publish(const std::string& task, std::int64_t nextRun) {
        registry.CreateVolatileKey(RootKey::LocalMachine, kNextRunsKeyPath);
        TaskTiming t;
        t.nextRun = nextRun;
        registry.SetString(RootKey::LocalMachine, kNextRunsKeyPath, task, NextRunText(t));
    }

    TaskOverviewForm& Open() {
        overview = std::make_unique<TaskOverviewForm>(context, environment);
        overview->Show();
        return *overview;
    }
    // The rows as "cell|cell|..." with "!" in front of a marked row.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        const TableView& table = overview->taskTable;
        for (int r = 0; r < table.RowCount(); ++r) {
            std::string line = table.RowAt(r).marked ? "!" : "";
            for (int c = 0; c < TaskOverviewForm::kColumnCount; ++c) line += (c ? "|" : "") + table.Cell(r, c);
            rows.push_back(line);
        }
        return rows;
    }
    // The cell of the task's row; "<none>" without a row.
    std::string CellOf(const std::string& task, int column) const {
        const TableView& table = overview->taskTable;
        for (int r = 0; r < table.RowCount(); ++r) {
            if (table.Cell(r, TaskOverviewForm::NameColumn) == task) return table.Cell(r, column);
        }
        return "<none>";
    }
    std::uint64_t RevisionOf(const std::string& task) const {
        const TableView& table = overview->taskTable;
        for (int r = 0; r < table.RowCount(); ++r) {
            if (table.Cell(r, TaskOverviewForm::NameColumn) == task) return table.RowRevision(r);
        }
        return 0;
    }

    fakes::FakeRegistryWatch storeWatch{registry};
    fakes::FakeRegistryWatch nextRunsWatch{registry};
    TaskOverviewEnvironment environment{storeWatch, &nextRunsWatch};
    std::unique_ptr<TaskOverviewForm> overview;
};

TEST_F(TaskOverview, CaptionColumnsAndAWindowThatFitsTheMainWindow) {
    Open();
    EXPECT_EQ(overview->Caption(), "Übersicht der Tasks");
    std::vector<std::string> captions;
    int widths = 0;
    for (const TableView::Column& column : overview->taskTable.Columns()) {
        captions.push_back(column.caption);
        widths += column.width;
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"Task", "Art", "Aktiv", "Nächster Start", "Letzter Start",
                                                  "Ergebnis", "Dauer"}));
    EXPECT_EQ(static_cast<int>(captions.size()), TaskOverviewForm::kColumnCount);
    EXPECT_TRUE(CheckLayout(*overview).empty());
    // Every column visible without scrolling sideways: room for the table's
    // border (2 x 2 pixels) and a vertical scroll bar (17 pixels) at 96 dpi.
    const Placement* table = FindPlacement(overview->Layout(), "taskTable", -1);
    ASSERT_NE(table, nullptr);
    EXPECT_LE(widths + PixelsToTwips(4 + 17, 96), table->width);
    // Its frame (about 8 pixels each side) inside the main window's client area.
    EXPECT_LE(overview->ClientWidth() + PixelsToTwips(16, 96), MainForm::kWidth);
    EXPECT_TRUE(overview->updateTimer.Enabled());
    EXPECT_EQ(overview->updateTimer.Interval(), 1000);
}

// One row per task, in the order of the editor's list, each column as the
// store, the run records and the rules tell it; a failed run is marked.
TEST_F(TaskOverview, RowsOfTheStoredTasksWithTheirLastRuns) {
    SaveTask("Kurz", Normal("5M"));
    SaveTask("abends", Evening());
    SaveTask("Aus", Normal("5M", false));
    TaskSettings reboot = Normal("1D");
    reboot.kind = TaskKind::Reboot;
    reboot.path.clear();
    SaveTask("Neustart", reboot);
    TaskSettings noDay = Normal();
    noDay.moreSettings = true;
    SaveTask("Nie", noDay);
    TaskSettings shutdown = Normal("");
    shutdown.kind = TaskKind::Shutdown;
    shutdown.path.clear();
    SaveTask("Schluss", shutdown);
    WriteLastRuns({Ended("KURZ", At(14, 7, 55, 0), 12, 0, RunOutcome::Succeeded),
                   Ended("abends", At(13, 18, 0, 0), 3725, 3, RunOutcome::Failed),
                   Running("Aus", At(14, 7, 59, 30)), Ended("Gelöscht", At(14, 7, 0, 0), 1, 0, RunOutcome::Succeeded)});
    Open();
    // The service is not installed here: the starts as it would make them if started now.
    EXPECT_EQ(Rows(), (std::vector<std::string>{
                          "!abends|Normal|ja|14.12.26 18:00:00|13.12.26 18:00:00|Fehler (Code 3)|01:02:05",
                          "Aus|Normal|nein||14.12.26 07:59:30|läuft|00:00:30",
                          "Kurz|Normal|ja|14.12.26 08:00:00|14.12.26 07:55:00|Erfolg (Code 0)|00:00:12",
                          "Neustart|Reboot|ja|15.12.26 08:00:00|||",
                          "Nie|Normal|ja|nie|||",
                          "Schluss|Shutdown|ja|nie|||",
                      }));
}

// The result column and the marking of each outcome.
TEST_F(TaskOverview, ResultOfEachOutcome) {
    struct Case {
        RunRecord record;
        const char* result;
        bool marked;
    };
    RunRecord unobserved = Running("T", At(14, 6, 0, 0));
    unobserved.outcome = RunOutcome::Unobserved;
    unobserved.processIds.clear();
    RunRecord refused = Running("T", At(14, 6, 0, 0));
    refused.outcome = RunOutcome::Refused;
    refused.end = refused.start;
    refused.processIds.clear();
    const Case cases[] = {
        {Ended("T", At(14, 6, 0, 0), 5, 0, RunOutcome::Succeeded), "Erfolg (Code 0)", false},
        {Ended("T", At(14, 6, 0, 0), 5, 7, RunOutcome::Succeeded), "Erfolg (Code 7)", false},
        {Ended("T", At(14, 6, 0, 0), 5, 3, RunOutcome::Failed), "Fehler (Code 3)", true},
        {Ended("T", At(14, 6, 0, 0), 5, 0xC0000005u, RunOutcome::Failed), "Fehler (Code -1073741819)", true},
        {Ended("T", At(14, 6, 0, 0), 1800, 1, RunOutcome::TimeLimit), "Zeitlimit erreicht (Code 1)", true},
        {Ended("T", At(14, 6, 0, 0), 299, 1, RunOutcome::Replaced), "für neuen Start beendet (Code 1)", false},
        {refused, "Start verweigert", true},
        {unobserved, "Ende nicht beobachtet", false},
        {Running("T", At(14, 6, 0, 0)), "läuft", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TaskOverviewForm::ResultText(c.record), c.result);
        EXPECT_EQ(IsFailure(c.record.outcome), c.marked) << c.result;
    }
    SaveTask("T", Normal());
    WriteLastRuns({cases[2].record});
    Open();
    ASSERT_EQ(overview->taskTable.RowCount(), 1);
    EXPECT_TRUE(overview->taskTable.RowAt(0).marked);
}

// The next start column says what zamberctl next says, with the service
// stopped, running with the timings it published, and paused.
TEST_F(TaskOverview, NextStartsAreThoseOfZamberctlNext) {
    SaveTask("Kurz", Normal("5M"));
    SaveTask("Abends", Evening());
    SaveTask("Lang", Normal("2H"));
    TaskSettings noDay = Normal();
    noDay.moreSettings = true;
    SaveTask("Nie", noDay);
    TaskSettings delayed = Normal("10M");
    delayed.delay = "90S";
    SaveTask("Spaeter", delayed);

    zamber::testing::FakeCtlHost ctlHost;
    fakes::FakeWriterLock ctlLock;
    ctl::CtlContext ctlContext{registry, profile, files, clock, services, ctlHost, pathSecurity, &ctlLock};
    // Each line of next: the start without its weekday (or "nie") by task, with the year in two digits.
    const auto nextStarts = [&] {
        ctlHost.out.clear();
        EXPECT_EQ(ctl::Run({"next"}, ctlContext), 0) << ctlHost.err;
        std::map<std::string, std::string> starts;
        for (const std::string& line : text::Split(ctlHost.out, '\n')) {
            if (line.starts_with("nie ")) {
                starts[text::Trim(line.substr(3))] = "nie";
            } else if (line.size() > 24 && line[2] == ' ' && line[5] == '.') {
                std::string name = line.substr(24);
                if (name.ends_with(" *")) name.resize(name.size() - 2);
                std::string start = line.substr(3, 19);  // "14.12.2026 18:00:00"
                start.erase(6, 2);                        // the overview's "14.12.26 18:00:00"
                starts[name] = start;
            }
        }
        return starts;
    };
    struct Case {
        const char* what;
        std::uint32_t state;
        std::vector<std::pair<const char*, std::int64_t>> published;
    };
    const Case cases[] = {
        {"stopped", platform::kServiceStopped, {{"Kurz", At(14, 8, 3, 0)}}},
        {"running", platform::kServiceRunning, {{"Kurz", At(14, 8, 3, 0)}, {"Lang", At(14, 9, 30, 0)}}},
        {"paused", platform::kServicePaused, {{"Kurz", At(14, 8, 4, 0)}}},
    };
    services.Add("ZBD", "Zamber", platform::kServiceStopped, 2);
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services.SetState("ZBD", c.state);
        for (const auto& [task, at] : c.published) Publish(task, at);
        clock.Advance(7);
        overview->updateTimer.Tick();
        const auto expected = nextStarts();
        ASSERT_EQ(expected.size(), 5u) << ctlHost.out;
        for (const auto& [task, start] : expected) EXPECT_EQ(CellOf(task, TaskOverviewForm::NextColumn), start) << task;
    }
    // The published timing is the one shown while the service runs.
    services.SetState("ZBD", platform::kServiceRunning);
    Publish("Lang", At(14, 11, 0, 0));
    overview->updateTimer.Tick();
    EXPECT_EQ(CellOf("Lang", TaskOverviewForm::NextColumn), "14.12.26 11:00:00");
}

// What the next starts assume, above the table.
TEST_F(TaskOverview, NoteOnTheSwitchAndTheService) {
    struct Case {
        const char* switchText;
        std::optional<std::uint32_t> state;  // nothing: not installed
        std::string note;
    };
    const std::string off = TaskOverviewForm::kSwitchOffNote;
    const Case cases[] = {
        {"True", platform::kServiceRunning, ""},
        {"True", platform::kServiceStopped, TaskOverviewForm::kServiceStoppedNote},
        {"True", std::nullopt, TaskOverviewForm::kServiceStoppedNote},
        {"True", platform::kServicePaused, TaskOverviewForm::kServicePausedNote},
        {"False", platform::kServiceRunning, off},
        {"vielleicht", platform::kServiceRunning, off},
        {"False", platform::kServiceStopped, off + "\n" + TaskOverviewForm::kServiceStoppedNote},
    };
    services.Add("ZBD", "Zamber", platform::kServiceStopped, 2);
    Open();
    bool installed = true;
    for (const Case& c : cases) {
        SetSwitch(c.switchText);
        if (installed) services.Remove("ZBD");
        installed = c.state.has_value();
        if (installed) services.Add("ZBD", "Zamber", *c.state, 2);
        overview->updateTimer.Tick();
        EXPECT_EQ(overview->noteLabel.Caption(), c.note) << c.switchText;
    }
}

// An update reads only what changed, and only the rows that changed are new.
TEST_F(TaskOverview, UpdatesReadAndRedrawOnlyWhatChanged) {
    SaveTask("Eins", Normal("5M"));
    SaveTask("Zwei", Normal("10M"));
    SaveTask("Drei", Normal("1H"));
    WriteLastRuns({Ended("Eins", At(14, 7, 0, 0), 10, 0, RunOutcome::Succeeded)});
    Open();
    const auto rows = Rows();

    // Nothing changed: no registry read, the same rows, no row redrawn.
    const long readsBefore = registry.reads;
    const std::uint64_t eins = RevisionOf("Eins");
    const std::uint64_t zwei = RevisionOf("Zwei");
    const std::uint64_t drei = RevisionOf("Drei");
    overview->updateTimer.Tick();
    EXPECT_EQ(registry.reads, readsBefore);
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(RevisionOf("Eins"), eins);

    // LastRuns.txt rewritten with the same stamp (same time, same size): not read.
    files.HoldWriteTime();
    WriteLastRuns({Ended("Eins", At(14, 7, 0, 0), 10, 0, RunOutcome::Succeeded)});
    overview->updateTimer.Tick();
    WriteLastRuns({Ended("Eins", At(14, 7, 0, 0), 10, 7, RunOutcome::Succeeded)});
    overview->updateTimer.Tick();
    files.ReleaseWriteTime();
    EXPECT_EQ(CellOf("Eins", TaskOverviewForm::ResultColumn), "Erfolg (Code 0)");
    EXPECT_EQ(RevisionOf("Eins"), eins);

    // A new stamp: read, and only its task's row is redrawn.
    WriteLastRuns({Ended("Eins", At(14, 7, 0, 0), 10, 0, RunOutcome::Succeeded),
                   Ended("Zwei", At(14, 7, 58, 0), 61, 2, RunOutcome::Failed)});
    overview->updateTimer.Tick();
    EXPECT_EQ(CellOf("Zwei", TaskOverviewForm::ResultColumn), "Fehler (Code 2)");
    EXPECT_EQ(CellOf("Zwei", TaskOverviewForm::DurationColumn), "00:01:01");
    EXPECT_EQ(RevisionOf("Eins"), eins);
    EXPECT_NE(RevisionOf("Zwei"), zwei);
    EXPECT_EQ(RevisionOf("Drei"), drei);

    // Another program changes, adds and removes tasks: the rows follow.
    TaskSettings changed = Normal("5M", false);
    SaveTask("Drei", changed);
    SaveTask("Vier", Normal("1D"));
    RemoveTask("Eins");
    overview->updateTimer.Tick();
    EXPECT_EQ(CellOf("Drei", TaskOverviewForm::EnabledColumn), "nein");
    EXPECT_EQ(CellOf("Drei", TaskOverviewForm::NextColumn), "");
    EXPECT_EQ(CellOf("Vier", TaskOverviewForm::KindColumn), "Normal");
    EXPECT_EQ(CellOf("Eins", TaskOverviewForm::NameColumn), "<none>");
    EXPECT_EQ(overview->taskTable.RowCount(), 3);
}

// Opened before any task was stored (no store key yet): the first task saved shows up.
TEST_F(TaskOverview, FollowsAStoreThatDidNotExistWhenOpened) {
    registry.DeleteKey(RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Settings");
    registry.DeleteKey(RootKey::LocalMachine, "Software\\Tavrel\\Orvik");
    ASSERT_FALSE(registry.KeyExists(RootKey::LocalMachine, "Software\\Tavrel\\Orvik"));
    Open();
    EXPECT_EQ(overview->taskTable.RowCount(), 0);
    overview->updateTimer.Tick();
    SaveTask("Erster", Normal("5M"));
    overview->updateTimer.Tick();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Erster|Normal|ja|14.12.26 08:00:00|||"}));
}

// A running run's duration grows with the clock; its row alone is redrawn.
TEST_F(TaskOverview, ARunningRunCountsOn) {
    SaveTask("Lauf", Normal("1H"));
    SaveTask("Ruhig", Normal("1D"));
    WriteLastRuns({Running("Lauf", At(14, 7, 59, 0))});
    services.Add("ZBD", "Zamber", platform::kServiceRunning, 2);
    Publish("Lauf", At(14, 8, 59, 0));
    Publish("Ruhig", At(15, 7, 0, 0));
    Open();
    EXPECT_EQ(CellOf("Lauf", TaskOverviewForm::DurationColumn), "00:01:00");
    const std::uint64_t quiet = RevisionOf("Ruhig");
    clock.Advance(65);
    overview->updateTimer.Tick();
    EXPECT_EQ(CellOf("Lauf", TaskOverviewForm::ResultColumn), "läuft");
    EXPECT_EQ(CellOf("Lauf", TaskOverviewForm::DurationColumn), "00:02:05");
    EXPECT_EQ(RevisionOf("Ruhig"), quiet);
}

// A stored value the service cannot read: it skips the task, and so does the outlook.
TEST_F(TaskOverview, ATaskWithAnUnreadableValueNeverStarts) {
    SaveTask("Kaputt", Normal("5M"));
    RegistryPath::WriteValue(registry, std::string(kBaseKeyPath) + "\\Kaputt", "Overlap", "Manchmal");
    Open();
    EXPECT_EQ(CellOf("Kaputt", TaskOverviewForm::NextColumn), TaskOverviewForm::kUnreadableText);
}

// The window's place is kept per user under its own key and taken again.
TEST_F(TaskOverview, RemembersItsPlace) {
    Open();
    EXPECT_FALSE(overview->Placed());  // the window layer's choice the first time
    overview->Move(450, 300);
    overview->Unload();
    const auto saved = [&](const char* value) {
        return FormPos::GetSetting(registry, "zamber", "frmTaskOverview", value).value_or("<none>");
    };
    EXPECT_EQ(saved("FormLeft"), "450");
    EXPECT_EQ(saved("FormTop"), "300");
    Open();
    EXPECT_EQ(overview->Left(), 450);
    EXPECT_EQ(overview->Top(), 300);
    for (const char* bad : {"-20", "links", ""}) {
        FormPos::SaveSetting(registry, "zamber", "frmTaskOverview", "FormLeft", bad);
        Open();
        EXPECT_FALSE(overview->Placed()) << bad;
    }
}

TEST_F(TaskOverview, OpenedFromTheMainWindowsMenu) {
    MainForm mdi(context);
    mdi.SetChildFactory(MainForm::Child::TaskOverview,
                        [this] { return std::make_unique<TaskOverviewForm>(context, environment); });
    mdi.MenuClick(MenuCommand::OpenTaskOverview);
    Form* opened = mdi.OpenChild(MainForm::Child::TaskOverview);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->Caption(), "Übersicht der Tasks");
    mdi.MenuClick(MenuCommand::OpenTaskOverview);
    EXPECT_EQ(mdi.OpenChild(MainForm::Child::TaskOverview), opened);
    const auto menu = MainForm::Menu();
    const bool listed = std::any_of(menu.begin(), menu.end(), [](const MenuEntry& e) {
        return e.command == MenuCommand::OpenTaskOverview && std::string(e.menu) == "mnuMain" &&
               std::string(e.caption) == "Übersicht der Tasks...";
    });
    EXPECT_TRUE(listed);
}

}  // namespace
}  // namespace zamber::manager

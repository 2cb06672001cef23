// The service status panel: the lookup by display name with its event-log
// lines, the panel's looks, the button's action, and the offers after a save
// (restart that waits until the service has stopped, start after the first
// task), on a fake service control manager and a fake clock.
#include <gtest/gtest.h>

#include "EditorFixture.h"
#include "manager/model/ServicePanel.h"
#include "manager/model/TaskChecks.h"
#include "store/RegistryPath.h"

namespace zamber::manager {
namespace {

using fakes::FakeEventLog;
using fakes::FakeServiceControl;
using fakes::ProgramEnded;
using platform::EventKind;
using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;
using testing::EditorTest;
using Op = FakeServiceControl::Op;

constexpr const char* kProgram = "C:\\Tools\\run.exe";

class Panel : public EditorTest {
protected:
    Panel() {
        files.AddFolder("C:\\Tools");
        files.Put(kProgram, "MZ");
    }
    void SetService(std::uint32_t state) { services.SetState("ZBD", state); }
    // The panel's look: caption, red light shown, label.
    std::tuple<std::string, bool, std::string> Look() const {
        return {editor->serviceButton.Caption(), editor->stoppedLight.Visible(), editor->serviceStateLabel.Caption()};
    }
    static std::tuple<std::string, bool, std::string> Stopped() {
        return {"Dienst starten", true, "Dienst gestoppt"};
    }
    static std::tuple<std::string, bool, std::string> Running() {
        return {"Dienst stoppen", false, "Dienst läuft..."};
    }
    std::vector<Op> ControlCalls() const {
        std::vector<Op> ops;
        for (const auto& call : services.calls) {
            if (call.op == Op::Start || call.op == Op::Stop) ops.push_back(call.op);
        }
        return ops;
    }
    void SaveNewTask(const std::string& name) {
        editor->newButton.Click();
        editor->nameField.SetText(name);
        editor->pathField.SetText(kProgram);
        editor->intervalField.SetText("10M");
        editor->saveButton.Click();
    }
    std::vector<std::string> Questions() const {
        std::vector<std::string> texts;
        for (const auto& box : ui.boxes) {
            if (box.buttons == MsgButtons::YesNo) texts.push_back(box.text);
        }
        return texts;
    }
};

TEST_F(Panel, StripTerminator) {
    EXPECT_EQ(StripTerminator(std::string("Zamber\0\0\0", 9)), "Zamber");
    EXPECT_EQ(StripTerminator(std::string("Zam\0ber", 7)), "Zam");
    EXPECT_EQ(StripTerminator("Zamber"), "Zamber");
    EXPECT_EQ(StripTerminator(std::string("\0x", 2)), "");
    EXPECT_EQ(StripTerminator(""), "");
}

TEST_F(Panel, LooksAtOpening) {
    struct Row {
        std::uint32_t state;
        std::tuple<std::string, bool, std::string> look;
    };
    const Row rows[] = {
        {platform::kServiceStopped, Stopped()},      {platform::kServiceRunning, Running()},
        {platform::kServiceStartPending, Stopped()}, {platform::kServiceStopPending, Stopped()},
        {platform::kServiceContinuePending, Stopped()}, {platform::kServicePausePending, Stopped()},
        {platform::kServicePaused, Stopped()},
    };
    for (const Row& r : rows) {
        SetService(r.state);
        Open();
        EXPECT_EQ(Look(), r.look) << "state " << r.state;
        EXPECT_TRUE(editor->runningLight.Visible()) << "the green light lies under the red one";
        EXPECT_FALSE(editor->restartProgress.Visible());
        EXPECT_EQ(editor->kindList.ListIndex(), 0) << "the opening went on";
        EXPECT_TRUE(ui.boxes.empty());
    }
    EXPECT_TRUE(eventLog.entries.empty());
    EXPECT_TRUE(ControlCalls().empty()) << "opening looks, it does not touch";
}

// Not installed (or installed under a display name in other letter case): the
// message, then the program ends before the editor is ready.
TEST_F(Panel, NotInstalledEndsTheProgram) {
    for (const char* displayName : {"", "zamber", "ZAMBER", "Zamber Dienst"}) {
        services.Remove("ZBD");
        if (*displayName != '\0') services.Add("ZBD", displayName, platform::kServiceRunning);
        services.Add("Other", "Anderer Dienst", platform::kServiceRunning);
        ui.boxes.clear();
        editor = std::make_unique<TaskEditorForm>(context, environment);
        EXPECT_THROW(editor->Show(), ProgramEnded) << displayName;
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text,
                  "Der Zamber Dienst wurde nicht gefunden.\rBitte installieren Sie Ostrana™ Zamber neu.");
        EXPECT_EQ(ui.boxes[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(ui.boxes[0].buttons, MsgButtons::Ok);
        EXPECT_EQ(ui.boxes[0].title, kTitle);
        EXPECT_EQ(editor->kindList.ListIndex(), -1) << "no further step of the opening ran";
        EXPECT_FALSE(editor->Visible());
    }
}

TEST_F(Panel, FoundByItsDisplayNameAmongOthers) {
    services.Remove("ZBD");
    services.Add("AAA", "Zamber2", platform::kServiceStopped);
    services.Add("Scheduler", std::string("Zamber\0", 7), platform::kServiceRunning);
    Open();
    EXPECT_EQ(Look(), Running());
}

// The three failures of the lookup each write their line to the event log and
// show nothing; the panel keeps its stopped look and the opening ends there:
// the further settings stay enabled and no kind is selected, so that a save
// is refused until the user picks one.
TEST_F(Panel, LookupFailuresAreLogged) {
    struct Row {
        std::uint32_t managerError;
        std::uint32_t enumerateError;
        platform::EnumerateStep step;
        const char* line;
    };
    const Row rows[] = {
        {5, 0, platform::EnumerateStep::ReadRecords, "OpenSCManager failed(Zamber). LastDllError = 5"},
        {0, 87, platform::EnumerateStep::MeasureBuffer, "LastDLLError(Zamber) = 87"},
        {0, 1115, platform::EnumerateStep::ReadRecords, "EnumServicesStatus failed(Zamber). LastDllError = 1115"},
    };
    for (const Row& r : rows) {
        eventLog.entries.clear();
        services.FailManager(r.managerError);
        services.FailEnumerate(r.enumerateError);
        services.enumerateFailureStep = r.step;
        SetService(platform::kServiceRunning);
        // The box shows the stored switch once the task list was read.
        RegistryPath::WriteValue(registry, kSettingsKeyPath, "SchedulerEnable", "True");
        Open();
        EXPECT_EQ(eventLog.entries, (std::vector<FakeEventLog::Entry>{{EventKind::Error, 109, r.line}}));
        EXPECT_TRUE(ui.boxes.empty());
        EXPECT_EQ(Look(), Stopped());
        EXPECT_EQ(editor->kindList.ListIndex(), -1);
        EXPECT_TRUE(editor->moreSettingsFrame.Enabled());
        EXPECT_TRUE(editor->globalSwitchBox.Checked()) << "the steps before ran";

        editor->nameField.SetText("Ohne Art");
        editor->pathField.SetText(kProgram);
        editor->intervalField.SetText("5M");
        editor->saveButton.Click();
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, TaskChecks::kNoKind);
        EXPECT_EQ(ui.boxes[0].icon, MsgIcon::Exclamation);
        EXPECT_TRUE(editor->taskList.Items().empty());
        ui.boxes.clear();

        // A click only writes the line again.
        editor->serviceButton.Click();
        EXPECT_EQ(eventLog.entries.size(), 2u);
        EXPECT_EQ(eventLog.entries.back().text, r.line);
        EXPECT_TRUE(ControlCalls().empty());
        EXPECT_EQ(Look(), Stopped());
    }
}

TEST_F(Panel, TheButtonStartsAndStops) {
    TaskEditorForm& e = Open();
    // While the waiting messages run, the request has gone out and the caption changed; the run state not yet.
    std::vector<std::string> duringEvents;
    ui.onDoEvents = [&] {
        duringEvents.push_back(e.serviceButton.Caption() + "|" + std::to_string(services.StateOf("ZBD")) + "|" +
                               Ini("Section1", "Service"));
    };
    e.serviceButton.Click();
    EXPECT_EQ(services.StateOf("ZBD"), platform::kServiceRunning);
    EXPECT_EQ(Look(), Running());
    EXPECT_EQ(Ini("Section1", "Service"), "running");
    e.serviceButton.Click();
    EXPECT_EQ(services.StateOf("ZBD"), platform::kServiceStopped);
    EXPECT_EQ(Look(), Stopped());
    EXPECT_EQ(Ini("Section1", "Service"), "haltet");
    EXPECT_EQ(duringEvents, (std::vector<std::string>{"Dienst stoppen|4|", "Dienst starten|1|running"}));
    EXPECT_EQ(ControlCalls(), (std::vector<Op>{Op::Start, Op::Stop}));

    // A click acts on the state found, not on the caption: stopped meanwhile, it starts.
    e.serviceButton.Click();
    SetService(platform::kServiceStopped);
    e.serviceButton.Click();
    EXPECT_EQ(services.StateOf("ZBD"), platform::kServiceRunning);
    EXPECT_EQ(Look(), Running());

    // Pending states and a service that went away: nothing happens.
    for (std::uint32_t pending : {platform::kServiceStartPending, platform::kServiceStopPending,
                                  platform::kServicePaused}) {
        SetService(pending);
        const auto calls = ControlCalls().size();
        e.serviceButton.Click();
        EXPECT_EQ(ControlCalls().size(), calls) << pending;
        EXPECT_EQ(Look(), Running());
    }
    services.Remove("ZBD");
    e.serviceButton.Click();
    EXPECT_EQ(Look(), Running());
    EXPECT_TRUE(ui.boxes.empty());
}

// A request that Windows refuses is shown with its error; the program goes
// on, and the panel shows the state the service really has.
TEST_F(Panel, ARefusedRequestIsShownAndTheProgramGoesOn) {
    struct Row {
        const char* what;
        std::uint32_t state;
        std::uint32_t startType;
        bool denied;
        const char* first;   // the message's first line
        const char* number;  // the raised number
        bool hint;           // the disabled service's hint
    };
    const Row rows[] = {
        {"disabled", platform::kServiceStopped, 4, false, ServicePanel::kStartFailedMessage, "-2147220446: ", true},
        {"start denied", platform::kServiceStopped, 3, true, ServicePanel::kStartFailedMessage, "-2147221499: ", false},
        {"stop denied", platform::kServiceRunning, 3, true, ServicePanel::kStopFailedMessage, "-2147221499: ", false},
    };
    for (const Row& r : rows) {
        services.Add("ZBD", "Zamber", r.state, r.startType);
        if (r.denied) services.DenyControl("ZBD");
        ui.boxes.clear();
        TaskEditorForm& e = Open();
        const auto look = Look();
        e.serviceButton.Click();
        ASSERT_EQ(ui.boxes.size(), 1u) << r.what;
        const auto& box = ui.boxes[0];
        EXPECT_EQ(box.text.rfind(std::string(r.first) + "\r\r" + r.number, 0), 0u) << box.text;
        EXPECT_EQ(box.text.find(ServicePanel::kDisabledHint) != std::string::npos, r.hint) << box.text;
        EXPECT_EQ(box.icon, MsgIcon::Critical);
        EXPECT_EQ(box.title, kTitle);
        EXPECT_FALSE(ui.Ended()) << r.what;
        EXPECT_EQ(Look(), look) << "the real state: " << r.what;
        EXPECT_TRUE(e.serviceButton.Enabled());
        EXPECT_TRUE(e.saveButton.Enabled());
        EXPECT_EQ(Ini("Section1", "Service"), "") << "nothing happened";
        EXPECT_EQ(services.StateOf("ZBD"), r.state);
    }
}

// "Ja" to the offer to start the service after the first task, while it is
// disabled: the task is stored, the error shown, and the program goes on.
TEST_F(Panel, ARefusedStartAfterTheFirstTaskKeepsTheTask) {
    services.Add("ZBD", "Zamber", platform::kServiceStopped, 4);
    profile.WriteKey(OptionsPath(), "Section1", "Service", "haltet");
    Open();
    ui.Answer(MsgAnswer::Yes);
    SaveNewTask("Erster");
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, ServicePanel::kStartQuestion);
    EXPECT_EQ(ui.boxes[1].text.rfind(ServicePanel::kStartFailedMessage, 0), 0u);
    EXPECT_FALSE(ui.Ended());
    EXPECT_EQ(Look(), Stopped());
    EXPECT_EQ(editor->taskList.Items(), std::vector<std::string>{"Erster"});
    EXPECT_TRUE(store.Get().Find("Erster") != nullptr);
}

// While an action runs (its waiting messages let clicks through), the button
// and the save button are disabled, and a second click or save starts nothing.
TEST_F(Panel, ASecondActionCannotStartInsideTheFirst) {
    TaskEditorForm& e = Open();
    std::vector<std::pair<bool, bool>> enabledDuring;
    ui.onDoEvents = [&] {
        enabledDuring.emplace_back(e.serviceButton.Enabled(), e.saveButton.Enabled());
        e.serviceButton.Click();  // a double click's second click
        e.saveButton.Click();
    };
    e.serviceButton.Click();
    EXPECT_EQ(ControlCalls(), std::vector<Op>{Op::Start});
    EXPECT_EQ(Look(), Running());
    EXPECT_EQ(enabledDuring, (std::vector<std::pair<bool, bool>>{{false, false}}));
    EXPECT_TRUE(e.serviceButton.Enabled());
    EXPECT_TRUE(e.saveButton.Enabled());
    EXPECT_TRUE(ui.boxes.empty()) << "the nested save asked nothing";

    // The restart's wait: clicks and saves meanwhile change nothing.
    services.stopLeavesPending = true;
    int calls = 0;
    ui.onDoEvents = [&] {
        clock.Advance(0, 500);
        e.serviceButton.Click();
        e.saveButton.Click();
        if (++calls == 6) SetService(platform::kServiceStopped);
    };
    ui.Answer(MsgAnswer::Yes);
    SaveNewTask("Neu");
    EXPECT_EQ(Questions(), std::vector<std::string>{ServicePanel::kRestartQuestion});
    EXPECT_EQ(ControlCalls(), (std::vector<Op>{Op::Start, Op::Stop, Op::Start}));
    EXPECT_EQ(Look(), Running());
    EXPECT_TRUE(e.serviceButton.Enabled());
    EXPECT_TRUE(e.saveButton.Enabled());
}

// The button waits until the service has left the pending state and shows
// what it then reports: running, stopped again (it failed while starting),
// or still pending after the time.
TEST_F(Panel, TheButtonShowsTheStateTheServiceReachedInTheEnd) {
    struct Row {
        const char* what;
        std::uint32_t reached;  // 0: stays pending
        double after;           // seconds
        std::tuple<std::string, bool, std::string> look;
    };
    const Row rows[] = {
        {"started", platform::kServiceRunning, 2.0, Running()},
        {"failed while starting", platform::kServiceStopped, 1.0, Stopped()},
        {"still starting", 0, 0.0, {"Dienst starten", true, "Dienst wird gestartet..."}},
    };
    for (const Row& r : rows) {
        SetService(platform::kServiceStopped);
        services.startLeavesPending = true;
        TaskEditorForm& e = Open();
        const dates::Date start = clock.Now();
        bool progressShown = false;
        ui.onDoEvents = [&] {
            clock.Advance(0, 250);
            progressShown = progressShown || e.restartProgress.Visible();
            if (r.reached != 0 && (clock.Now() - start) * 86400.0 >= r.after) SetService(r.reached);
        };
        e.serviceButton.Click();
        EXPECT_EQ(Look(), r.look) << r.what;
        EXPECT_TRUE(progressShown) << r.what;
        EXPECT_FALSE(e.restartProgress.Visible()) << r.what;
        EXPECT_TRUE(e.serviceButton.Enabled()) << r.what;
        const double waited = (clock.Now() - start) * 86400.0;
        EXPECT_LE(waited, ServicePanel::kStopWaitSeconds + 1.0) << r.what;
        if (r.reached == 0) {
            EXPECT_GE(waited, ServicePanel::kStopWaitSeconds) << r.what;
        }
        EXPECT_TRUE(ui.boxes.empty());
    }
}

// ---- the offers after a save ----

TEST_F(Panel, RestartAfterSavingWhileTheServiceRuns) {
    SetService(platform::kServiceRunning);
    TaskEditorForm& e = Open();
    ui.Answer(MsgAnswer::Yes);
    SaveNewTask("Neu");
    EXPECT_EQ(Questions(), std::vector<std::string>{ServicePanel::kRestartQuestion});
    EXPECT_EQ(ui.boxes.back().icon, MsgIcon::None);
    EXPECT_EQ(ui.boxes.back().title, kTitle);
    EXPECT_STREQ(ServicePanel::kRestartQuestion,
                 "Um einen Task zu aktualisieren muss der Zamber Dienst neu gestartet werden\r"
                 "Möchten Sie den Zamber Dienst neustarten ?");
    EXPECT_EQ(ControlCalls(), (std::vector<Op>{Op::Stop, Op::Start}));
    EXPECT_EQ(services.StateOf("ZBD"), platform::kServiceRunning);
    EXPECT_EQ(Look(), Running());
    EXPECT_FALSE(e.restartProgress.Visible());
    EXPECT_EQ(Ini("Section1", "Service"), "running");

    // "No" leaves the service alone.
    ui.Answer(MsgAnswer::No);
    SaveNewTask("Noch einer");
    EXPECT_EQ(Questions().size(), 2u);
    EXPECT_EQ(ControlCalls().size(), 2u);
    EXPECT_EQ(ui.unansweredQuestions, 0);
}

// A slow service: the restart waits, showing the wait, until it reports stopped.
TEST_F(Panel, TheRestartWaitsUntilTheServiceHasStopped) {
    SetService(platform::kServiceRunning);
    services.stopLeavesPending = true;
    TaskEditorForm& e = Open();
    const dates::Date start = clock.Now();
    std::vector<double> shown;
    bool waitShown = true;
    int calls = 0;
    ui.onDoEvents = [&] {
        clock.Advance(0, 250);
        // The first run follows the stop request; the wait comes after it.
        if (++calls > 1 && services.StateOf("ZBD") == platform::kServiceStopPending) {
            waitShown = waitShown && e.restartProgress.Visible() && e.serviceStateLabel.Caption() == "Aktualisiere...";
            shown.push_back(e.restartProgress.Value());
            if (clock.Now() - start > 4.0 / 86400.0) SetService(platform::kServiceStopped);  // stopped after 4 s
        }
    };
    ui.Answer(MsgAnswer::Yes);
    SaveNewTask("Langsam");
    EXPECT_EQ(ControlCalls(), (std::vector<Op>{Op::Stop, Op::Start}));
    EXPECT_EQ(services.StateOf("ZBD"), platform::kServiceRunning);
    EXPECT_TRUE(waitShown);
    ASSERT_GE(shown.size(), 10u);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_GT(shown.back(), 10.0);
    EXPECT_LT(shown.back(), 20.0) << "about 4 of 30 seconds";
    EXPECT_FALSE(e.restartProgress.Visible());
    EXPECT_EQ(Look(), Running());
    EXPECT_EQ(ui.boxes.size(), 1u) << "only the question";
}

// A service that does not stop: after 30 seconds the editor gives up with a
// message and does not start it.
TEST_F(Panel, TheRestartGivesUpAfterThirtySeconds) {
    SetService(platform::kServiceRunning);
    services.stopLeavesPending = true;
    TaskEditorForm& e = Open();
    const dates::Date start = clock.Now();
    ui.onDoEvents = [&] { clock.Advance(1); };
    ui.Answer(MsgAnswer::Yes);
    ui.Answer(MsgAnswer::No);  // the offer to start it, since it was stopped here and this is the only task
    SaveNewTask("Haengt");
    const double waited = (clock.Now() - start) * 86400.0;
    EXPECT_GE(waited, 30.0);
    EXPECT_LE(waited, 32.0);
    EXPECT_EQ(ControlCalls(), std::vector<Op>{Op::Stop});
    ASSERT_EQ(ui.boxes.size(), 3u);
    EXPECT_EQ(ui.boxes[1].text, ServicePanel::kStopTimedOutMessage);
    EXPECT_EQ(ui.boxes[2].text, ServicePanel::kStartQuestion);
    EXPECT_EQ(ui.boxes[1].icon, MsgIcon::Exclamation);
    EXPECT_EQ(ui.boxes[1].buttons, MsgButtons::Ok);
    EXPECT_FALSE(e.restartProgress.Visible());
    EXPECT_EQ(Look(), std::make_tuple(std::string("Dienst starten"), true, std::string("Dienst wird beendet...")))
        << "the state the service reports, not stopped by assumption";
    EXPECT_EQ(services.StateOf("ZBD"), platform::kServiceStopPending);

    // Once it has stopped, the button starts it.
    SetService(platform::kServiceStopped);
    e.serviceButton.Click();
    EXPECT_EQ(services.StateOf("ZBD"), platform::kServiceRunning);
}

// The panel said "running" but the service has stopped meanwhile: the restart
// starts it and does not stop it again.
TEST_F(Panel, RestartOfAServiceThatStoppedMeanwhile) {
    SetService(platform::kServiceRunning);
    Open();
    SetService(platform::kServiceStopped);
    ui.Answer(MsgAnswer::Yes);
    SaveNewTask("Neu");
    EXPECT_EQ(ControlCalls(), std::vector<Op>{Op::Start});
    EXPECT_EQ(services.StateOf("ZBD"), platform::kServiceRunning);
    EXPECT_EQ(Look(), Running());
}

// Pending when the user answers Yes: nothing happens.
TEST_F(Panel, RestartOfAPendingServiceDoesNothing) {
    SetService(platform::kServiceRunning);
    TaskEditorForm& e = Open();
    SetService(platform::kServiceStopPending);
    ui.Answer(MsgAnswer::Yes);
    SaveNewTask("Neu");
    EXPECT_EQ(Questions().size(), 1u);
    EXPECT_TRUE(ControlCalls().empty());
    EXPECT_FALSE(e.restartProgress.Visible());
    EXPECT_EQ(Look(), Running());
}

// The first task saved while the panel stopped the service: the offer to start it.
TEST_F(Panel, StartOfferAfterTheFirstTask) {
    TaskEditorForm& e = Open();
    e.serviceButton.Click();  // start ...
    e.serviceButton.Click();  // ... and stop: "haltet"
    ASSERT_EQ(Ini("Section1", "Service"), "haltet");
    ui.Answer(MsgAnswer::Yes);
    SaveNewTask("Erster");
    EXPECT_EQ(Questions(), std::vector<std::string>{ServicePanel::kStartQuestion});
    EXPECT_STREQ(ServicePanel::kStartQuestion,
                 "Sie haben einen Task hinzugefügt oder aktualisiert und der Zamber Dienst wurde noch nicht "
                 "gestartet\rMöchten Sie den Zamber Dienst starten ?");
    EXPECT_EQ(ui.boxes.back().icon, MsgIcon::None);
    EXPECT_EQ(services.StateOf("ZBD"), platform::kServiceRunning);
    EXPECT_EQ(Look(), Running());
    EXPECT_EQ(Ini("Section1", "Service"), "running");
}

TEST_F(Panel, NoStartOfferOtherwise) {
    struct Row {
        const char* what;
        int tasksBefore;
        const char* runState;  // nullptr: none stored
    };
    const Row rows[] = {
        {"two tasks listed", 1, "haltet"},
        {"never stopped here", 0, nullptr},
        {"stored running", 0, "running"},
        {"other letter case", 0, "Haltet"},
    };
    for (const Row& r : rows) {
        fakes::FakeFiles caseFiles{testing::kFolder};
        caseFiles.AddFolder("C:\\Tools");
        caseFiles.Put(kProgram, "MZ");
        fakes::FakeProfileFile caseProfile{caseFiles};
        fakes::FakeRegistry caseRegistry;
        platform::Platform casePlatform{caseRegistry, caseProfile, caseFiles, clock, starter, power, messages};
        ManagerContext caseContext{casePlatform, services, ui, events, "zamber", pathSecurity};
        SharedTaskStore caseStore{casePlatform};
        TaskEditorEnvironment caseEnvironment{caseStore, eventLog, {}};
        if (r.runState) caseProfile.WriteKey(OptionsPath(), "Section1", "Service", r.runState);
        if (r.tasksBefore > 0) {
            TaskStore earlier(caseRegistry, messages);
            earlier.SaveTask("Vorher", NormalTask(kProgram));
        }
        ui.boxes.clear();
        editor = std::make_unique<TaskEditorForm>(caseContext, caseEnvironment);
        editor->Show();
        SaveNewTask("Neu");
        EXPECT_TRUE(Questions().empty()) << r.what;
        EXPECT_EQ(services.StateOf("ZBD"), platform::kServiceStopped) << r.what;
        editor.reset();
    }
}

}  // namespace
}  // namespace zamber::manager

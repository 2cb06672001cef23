// next on fakes: the starts told from the stored tasks, the clock and the
// timing the service shows; the notes for a stopped or paused service, the
// switch off and tasks the service does not know yet.
#include <gtest/gtest.h>

#include "CtlFixture.h"
#include "engine/NextRuns.h"

namespace zamber::testing {
namespace {

using namespace platform;
// A short name for the root key that Show writes under.
constexpr auto LocalMachine = RootKey::LocalMachine;

// Sets the scheduler switch on and stores four tasks. Kurz runs every 5 minutes; Abends runs only
// at a fixed start on Mondays; Aus is disabled; Nie has more settings but no weekday checked. Aus
// never appears in the output of next, and Nie is listed as "nie".
class CtlNext : public CtlTest {
protected:
    void SetUp() override {
        CtlTest::SetUp();  // Monday 14.12.2026 08:00:00
        RegistryPath::WriteValue(registry, kSettingsKeyPath, "SchedulerEnable", "True");
        SaveTask("Kurz", NormalTask(kProgram, "5M"));
        TaskSettings evening = NormalTask(kProgram, "");
        // The chained assignment sets all three flags to true.
        evening.moreSettings = evening.monday = evening.startTimeOnly = true;
        // The fixed start is a fraction of a day: 18/24 is 18:00.
        evening.fixedStartTime = 18.0 / 24;
        SaveTask("Abends", evening);
        TaskSettings off = NormalTask();
        off.enabled = false;
        SaveTask("Aus", off);
        TaskSettings noDay = NormalTask();
        noDay.moreSettings = true;
        SaveTask("Nie", noDay);
    }
    // What a service that runs shows of a task.
    void Show(const std::string& task, std::int64_t nextRun) {
        // Writes the timer interval into the parent key, creates the volatile next-runs key and
        // stores the task's next run in the text form produced by NextRunText.
        registry.SetString(LocalMachine, kNextRunsParentPath, "TimerInterval", "1000");
        registry.CreateVolatileKey(LocalMachine, kNextRunsKeyPath);
        TaskTiming t;
        t.nextRun = nextRun;
        registry.SetString(LocalMachine, kNextRunsKeyPath, task, NextRunText(t));
    }
    static std::int64_t At(int h, int m, int s) {
        // Serial seconds on Monday 14.12.2026, the unit of TaskTiming::nextRun.
        return dates::ToSerialSeconds(dates::FromParts(2026, 12, 14, h, m, s));
    }
};

// When the service is stopped, next ignores the stored next runs: Kurz is given at the clock time
// 08:00:00, not at the 08:03:00 left in the registry. A service that is not installed at all gets
// the same note.
TEST_F(CtlNext, AStoppedServiceStartsEveryTaskAnew) {
    services.Add("ZBD", "Zamber", kServiceStopped, 2);
    Show("Kurz", At(8, 3, 0));  // left by a service that ran before: not in effect
    EXPECT_EQ(Run("next"), 0) << host.err;
    EXPECT_EQ(host.out,
              "Der Dienst läuft nicht: die Zeiten gelten, wenn er jetzt gestartet wird.\n"
              "Mo 14.12.2026 08:00:00  Kurz\n"
              "Mo 14.12.2026 18:00:00  Abends\n"
              "nie                     Nie\n");
    services.Remove("ZBD");
    EXPECT_EQ(Run("next"), 0);
    EXPECT_TRUE(host.out.starts_with("Der Dienst läuft nicht"));
}

// When the service is running, Kurz takes the next run it shows (08:03). Abends has no stored
// entry, so its time is worked out and marked with *, and the footnote explains the mark.
TEST_F(CtlNext, ARunningServiceGivesItsNextRunTimes) {
    services.Add("ZBD", "Zamber", kServiceRunning, 2);
    Show("Kurz", At(8, 3, 0));
    EXPECT_EQ(Run("next"), 0) << host.err;
    EXPECT_EQ(host.out,
              "Mo 14.12.2026 08:03:00  Kurz\n"
              "Mo 14.12.2026 18:00:00  Abends *\n"
              "nie                     Nie\n"
              "* Der Dienst hat diesen Task noch nicht aufgenommen: er tut es bei seinem nächsten Durchlauf;\n"
              "  die Zeit gilt für einen Task, der jetzt aufgenommen wird.\n");
    // --count: the first N starts of all tasks together.
    Show("Abends", At(8, 0, 0));
    // With --count 4, the first four starts over all tasks are Kurz's, 5 minutes apart from 08:03.
    // The never-starting Nie is still listed after them.
    EXPECT_EQ(Run("next --count 4"), 0) << host.err;
    EXPECT_EQ(host.out,
              "Mo 14.12.2026 08:03:00  Kurz\n"
              "Mo 14.12.2026 08:08:00  Kurz\n"
              "Mo 14.12.2026 08:13:00  Kurz\n"
              "Mo 14.12.2026 08:18:00  Kurz\n"
              "nie                     Nie\n");
}

// The switch note comes first and the pause note second. As with a stopped service, the times are
// worked out from now, so Kurz shows 08:00 and not the stored 07:00.
TEST_F(CtlNext, SaysFirstWhenTheSwitchIsOffOrTheServicePaused) {
    services.Add("ZBD", "Zamber", kServicePaused, 2);
    RegistryPath::WriteValue(registry, kSettingsKeyPath, "SchedulerEnable", "False");
    Show("Kurz", At(7, 0, 0));
    Show("Abends", At(8, 0, 0));
    EXPECT_EQ(Run("next"), 0) << host.err;
    EXPECT_EQ(host.out,
              "Der globale Schalter ist aus: der Dienst startet keine Tasks, bis er eingeschaltet wird\n"
              "(\"zamberctl switch on\"). Diese Starts kämen dann:\n"
              "Der Dienst ist angehalten: die Zeiten gelten, wenn er jetzt fortgesetzt wird.\n"
              "Mo 14.12.2026 08:00:00  Kurz\n"
              "Mo 14.12.2026 18:00:00  Abends\n"
              "nie                     Nie\n");
}

TEST_F(CtlNext, RefusesABadCount) {
    // Each of these lines is refused with exit code 1, an error text and no standard output: a
    // count of zero, a count that is not a number, --count without a value, a task name and
    // --json.
    for (const char* line : {"next --count 0", "next --count x", "next --count", "next Kurz", "next --json"}) {
        EXPECT_EQ(Run(line), 1) << line;
        EXPECT_TRUE(host.out.empty()) << line;
        EXPECT_FALSE(host.err.empty()) << line;
    }
}

}  // namespace
}  // namespace zamber::testing

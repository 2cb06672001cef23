// The run options on the command line (--overlap, --time-limit,
// --success-codes), how show and list tell them with the task's last run,
// and history: the runs from the run record files in the program folder.
#include <gtest/gtest.h>

#include "CtlFixture.h"
#include "store/RunRecords.h"

namespace zamber::testing {
namespace {

class CtlRunControl : public CtlTest {
protected:
    // The day defaults to the fixture's Monday, 14.12.2026; pass 13 for the day before.
    static std::int64_t At(int hour, int minute, int second, int day = 14) {
        return dates::ToSerialSeconds(dates::FromParts(2026, 12, day, hour, minute, second));
    }
    // end is start + seconds. An absent code stands for a run that ended without an exit code.
    static RunRecord Ended(std::string task, std::int64_t start, std::int64_t seconds,
                           std::optional<std::uint32_t> code, RunOutcome outcome) {
        RunRecord r;
        r.task = std::move(task);
        r.start = start;
        r.end = start + seconds;
        r.exitCode = code;
        r.outcome = outcome;
        return r;
    }
    static RunRecord Running(std::string task, std::int64_t start) {
        // No end and one process id: the run is shown as still running.
        RunRecord r;
        r.task = std::move(task);
        r.start = start;
        r.processIds = {4711};
        return r;
    }
    // The files as the service writes them.
    void PutLastRuns(const std::vector<RunRecord>& records) {
        std::string content;
        // Each record is one FormatRunLine line ending in CRLF.
        for (const RunRecord& r : records) content += FormatRunLine(r) + "\r\n";
        files.Put(RunRecordFiles(files).LastRunsPath(), content);
    }
    // With old set, the records go to the older history file. History lists its runs before those
    // of the current file.
    void PutHistory(const std::vector<RunRecord>& records, bool old = false) {
        std::string content;
        for (const RunRecord& r : records) content += FormatRunLine(r) + "\r\n";
        const RunRecordFiles paths(files);
        files.Put(old ? paths.OldHistoryPath() : paths.HistoryPath(), content);
    }
    // The text after "label:" in show's output, up to the line end.
    std::string ShownValue(const std::string& label) {
        // The leading newline makes the label match only at the start of a line, so a label on the
        // first line of the output gives "<missing>".
        const std::string key = "\n" + label + ":";
        const std::size_t at = host.out.find(key);
        if (at == std::string::npos) return "<missing>";
        std::size_t begin = at + key.size();
        while (begin < host.out.size() && host.out[begin] == ' ') ++begin;
        // Takes the text after the blanks up to the next newline. If there is no newline, find
        // returns npos and substr takes the rest of the output.
        return host.out.substr(begin, host.out.find('\n', begin) - begin);
    }
};

// Each command, its exit code and the three stored values afterwards
// ("<none>" for a value the task key does not hold).
TEST_F(CtlRunControl, OptionsAreStoredInTheirStoredForm) {
    // The cases run in order on one task and each builds on the state the previous one left: set
    // changes only the options it is given.
    struct Case {
        std::vector<std::string> words;
        int exitCode;
        const char* overlap;
        const char* timeLimit;
        const char* successCodes;
    };
    const std::string p = kProgram;
    // The expected values show the normalising. Overlap ignores case and surrounding blanks and is
    // stored capitalised; time-limit units are stored in capitals; "0", "off" and "" store an
    // empty limit; success codes lose their blanks, and an empty list goes back to "0". --value
    // writes the stored value names directly and is normalised the same way.
    const Case cases[] = {
        // A new task: no pile-up of runs, no limit, exit code 0 is success.
        {{"add", "Job", "--path", p, "--interval", "5M"}, ctl::kDone, "Skip", "<none>", "0"},
        {{"set", "Job", "--overlap", "RESTART"}, ctl::kDone, "Restart", "<none>", "0"},
        {{"set", "Job", "--overlap", " parallel "}, ctl::kDone, "Parallel", "<none>", "0"},
        {{"set", "Job", "--time-limit", "30m"}, ctl::kDone, "Parallel", "30M", "0"},
        {{"set", "Job", "--time-limit", "0"}, ctl::kDone, "Parallel", "", "0"},
        {{"set", "Job", "--time-limit", "99999s"}, ctl::kDone, "Parallel", "99999S", "0"},
        {{"set", "Job", "--time-limit", "off"}, ctl::kDone, "Parallel", "", "0"},
        {{"set", "Job", "--time-limit", "2h", "--success-codes", "0-7"}, ctl::kDone, "Parallel", "2H", "0-7"},
        {{"set", "Job", "--time-limit", ""}, ctl::kDone, "Parallel", "", "0-7"},
        {{"set", "Job", "--success-codes", " 0 , 3010,-1073741510 "}, ctl::kDone, "Parallel", "",
         "0,3010,-1073741510"},
        {{"set", "Job", "--success-codes", ""}, ctl::kDone, "Parallel", "", "0"},
        {{"set", "Job", "--value", "Overlap=skip", "--value", "MaxRunTime=1d"}, ctl::kDone, "Skip", "1D", "0"},
        {{"add", "Zwei", "--path", p, "--interval", "5M", "--overlap", "parallel", "--time-limit", "45S"}, ctl::kDone,
         "Parallel", "45S", "0"},
    };
    for (const Case& c : cases) {
        // The trace names the command, the task and the last word given.
        SCOPED_TRACE(c.words[0] + " " + c.words[1] + " " + c.words.back());
        ASSERT_EQ(RunWords(c.words), c.exitCode) << host.err;
        EXPECT_EQ(Stored(c.words[1], "Overlap"), c.overlap);
        EXPECT_EQ(Stored(c.words[1], "MaxRunTime"), c.timeLimit);
        EXPECT_EQ(Stored(c.words[1], "SuccessCodes"), c.successCodes);
    }
}

// Every refusal quotes the input, writes nothing to standard output and leaves the whole registry
// snapshot unchanged. 99999S is accepted in the previous test, while 100000S, 0M, and a number
// without a unit are refused. 4294967296 is 2^32, one past the largest 32-bit unsigned value, and
// "7-0" is a range whose bounds are in the wrong order.
TEST_F(CtlRunControl, BadValuesAreRefusedNamingWhatIsExpected) {
    SaveTask("Job", NormalTask());
    const RegistrySnapshot before = Snapshot(registry);
    const std::string overlap = " ist für --overlap ungültig; erwartet wird Parallel, Skip oder Restart.\n";
    const std::string limit =
        " ist für --time-limit ungültig; erwartet wird eine Dauer wie 30M (Einheit S, M, H oder D) oder 0.\n";
    const std::string codes = " ist für --success-codes ungültig; erwartet werden Exit-Codes wie 0 oder 0-7,3010.\n";
    const struct {
        std::vector<std::string> words;
        std::string message;
    } refusals[] = {
        {{"set", "Job", "--overlap", "manchmal"}, "\"manchmal\"" + overlap},
        {{"set", "Job", "--overlap", ""}, "\"\"" + overlap},
        {{"set", "Job", "--overlap", "skip,restart"}, "\"skip,restart\"" + overlap},
        {{"set", "Job", "--time-limit", "30X"}, "\"30X\"" + limit},
        {{"set", "Job", "--time-limit", "30"}, "\"30\"" + limit},
        {{"set", "Job", "--time-limit", "-5M"}, "\"-5M\"" + limit},
        {{"set", "Job", "--time-limit", "0M"}, "\"0M\"" + limit},
        {{"set", "Job", "--time-limit", "100000S"}, "\"100000S\"" + limit},
        {{"set", "Job", "--time-limit", "10000D"}, "\"10000D\"" + limit},  // above 9999 days
        {{"set", "Job", "--success-codes", "7-0"}, "\"7-0\"" + codes},
        {{"set", "Job", "--success-codes", "null"}, "\"null\"" + codes},
        {{"set", "Job", "--success-codes", "0,,1"}, "\"0,,1\"" + codes},
        {{"set", "Job", "--success-codes", "4294967296"}, "\"4294967296\"" + codes},
        {{"add", "Neu", "--path", kProgram, "--interval", "5M", "--overlap", "nie"}, "\"nie\"" + overlap},
        {{"set", "Job", "--value", "Overlap=nie"},
         "\"nie\" ist für Overlap ungültig; erwartet wird Parallel, Skip oder Restart.\n"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.words[2] + " " + r.words.back());
        EXPECT_EQ(RunWords(r.words), ctl::kRefused);
        EXPECT_EQ(host.err, r.message);
        EXPECT_EQ(host.out, "");
        EXPECT_EQ(Snapshot(registry), before);
    }
}

// A run option whose stored text cannot be read stops the task; a change
// that does not give it anew would write its default in its place.
TEST_F(CtlRunControl, AnUnreadableOptionIsChangedOnlyByGivingItAnew) {
    SaveTask("Job", NormalTask());
    // The value "bald" cannot be read as a time limit.
    RegistryPath::WriteValue(registry, std::string(kBaseKeyPath) + "\\Job", "MaxRunTime", "bald");
    // A change that leaves out --time-limit is refused and stores nothing: Interval keeps 5M.
    EXPECT_EQ(Run("set Job --interval 10M"), ctl::kRefused);
    EXPECT_NE(host.err.find("Der Wert MaxRunTime des Tasks \"Job\" enthält \"bald\""), std::string::npos) << host.err;
    EXPECT_NE(host.err.find("zamberctl set \"Job\" --time-limit oder zamberctl set \"Job\" --value MaxRunTime=..."),
              std::string::npos)
        << host.err;
    EXPECT_EQ(Stored("Job", "Interval"), "5M");
    // Giving the unreadable option anew in the same command lets the whole change through.
    ASSERT_EQ(Run("set Job --interval 10M --time-limit 1H"), ctl::kDone) << host.err;
    EXPECT_EQ(Stored("Job", "MaxRunTime"), "1H");
    EXPECT_EQ(Stored("Job", "Interval"), "10M");
}

// The options in words: show explains them, list gives the short form.
TEST_F(CtlRunControl, ShowAndListTellTheOptions) {
    struct Case {
        const char* overlap;
        const char* timeLimit;
        const char* successCodes;
        const char* shownOverlap;
        const char* shownLimit;
        const char* listed;  // the three columns of list
    };
    // An empty overlap is shown as parallel. An empty limit or 0 is shown as "keins", and the unit
    // text is singular or plural by the number (1 Stunde, 2 Tage). In list, the overlap column is
    // 13 characters wide and the limit column 11.
    const Case cases[] = {
        {"", "", "", "parallel (parallel starten)", "keins", "parallel     keins      0"},
        {"Skip", "0", "0", "skip (nicht starten, solange der letzte Lauf läuft)", "keins", "skip         keins      0"},
        {"Restart", "30M", "0-7", "restart (letzten Lauf beenden und neu starten)", "30M (30 Minuten)",
         "restart      30M        0-7"},
        {"Parallel", "1H", "0,3010", "parallel (parallel starten)", "1H (1 Stunde)", "parallel     1H         0,3010"},
        {"Skip", "2D", "-1", "skip (nicht starten, solange der letzte Lauf läuft)", "2D (2 Tage)",
         "skip         2D         -1"},
        {"Skip", "1S", "0", "skip (nicht starten, solange der letzte Lauf läuft)", "1S (1 Sekunde)",
         "skip         1S         0"},
        {"Skip", "90S", "0", "skip (nicht starten, solange der letzte Lauf läuft)", "90S (90 Sekunden)",
         "skip         90S        0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.overlap) + " " + c.timeLimit + " " + c.successCodes);
        TaskSettings s = NormalTask();
        s.overlap = c.overlap;
        s.timeLimit = c.timeLimit;
        s.successCodes = c.successCodes;
        // The exit code of remove is not checked, so the first round, before Job exists, does not
        // stop the test.
        RunWords({"remove", "Job"});
        SaveTask("Job", s);
        ASSERT_EQ(Run("show Job"), ctl::kDone) << host.err;
        EXPECT_EQ(ShownValue("Überlappung"), c.shownOverlap);
        EXPECT_EQ(ShownValue("Zeitlimit"), c.shownLimit);
        // Empty stored success codes are shown as "0".
        EXPECT_EQ(ShownValue("Erfolgscodes"), std::string(*c.successCodes ? c.successCodes : "0"));
        ASSERT_EQ(Run("list"), ctl::kDone) << host.err;
        // The three option columns follow "ja" and its padding in the task's list row.
        EXPECT_NE(host.out.find(std::string("ja         ") + c.listed), std::string::npos) << host.out;
    }
}

// The last run of each task from LastRuns.txt, matched without letter case.
TEST_F(CtlRunControl, ShowAndListTellTheLastRun) {
    // Bericht gets no run record, so every list must show "noch keiner" for it.
    SaveTask("Backup", NormalTask());
    SaveTask("Bericht", NormalTask());
    struct Case {
        RunRecord run;
        const char* shown;
    };
    // The task names in the records differ in letter case from the stored task. 3725 s is shown as
    // 01:02:05. 0xC000013A = 3221225786, shown as a signed 32-bit value: 3221225786 − 4294967296 =
    // −1073741510. A refused start has no code part. A running run shows its duration so far:
    // 08:00:00 − 07:55:00 = 00:05:00.
    const Case cases[] = {
        {Ended("backup", At(7, 35, 5), 12, 0u, RunOutcome::Succeeded),
         "14.12.2026 07:35:05, Dauer 00:00:12, Code 0, Erfolg"},
        {Ended("Backup", At(23, 0, 0, 13), 3725, 3u, RunOutcome::Failed),
         "13.12.2026 23:00:00, Dauer 01:02:05, Code 3, Fehler"},
        {Ended("Backup", At(6, 0, 0), 1800, 0xC000013Au, RunOutcome::TimeLimit),
         "14.12.2026 06:00:00, Dauer 00:30:00, Code -1073741510, Zeitlimit erreicht"},
        {Ended("Backup", At(6, 0, 0), 0, std::nullopt, RunOutcome::Refused),
         "14.12.2026 06:00:00, Dauer 00:00:00, Start verweigert"},
        // The clock stands at 08:00:00.
        {Running("BACKUP", At(7, 55, 0)), "14.12.2026 07:55:00, Dauer bisher 00:05:00, läuft"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Another task's record comes first, so the lookup has to go by name and not by position.
        PutLastRuns({Ended("Andere", At(7, 0, 0), 1, 1u, RunOutcome::Failed), c.run});
        ASSERT_EQ(Run("show Backup"), ctl::kDone) << host.err;
        EXPECT_EQ(ShownValue("Letzter Lauf"), c.shown);
        ASSERT_EQ(Run("list"), ctl::kDone) << host.err;
        // In list, the last run text ends the task's line.
        EXPECT_NE(host.out.find(std::string(c.shown) + "\n"), std::string::npos) << host.out;
        EXPECT_NE(host.out.find("  noch keiner\n"), std::string::npos) << "Bericht has not run\n" << host.out;
    }
    // A run whose end was not observed has no end and no process ids, and it is shown without a
    // duration.
    RunRecord unobserved = Running("Backup", At(1, 0, 0));
    unobserved.outcome = RunOutcome::Unobserved;
    unobserved.processIds.clear();
    PutLastRuns({unobserved});
    ASSERT_EQ(Run("show Backup"), ctl::kDone) << host.err;
    EXPECT_EQ(ShownValue("Letzter Lauf"), "14.12.2026 01:00:00, Ende nicht beobachtet");
}

TEST_F(CtlRunControl, JsonHoldsTheOptionsAndTheLastRun) {
    TaskSettings s = NormalTask();
    s.overlap = "Restart";
    s.timeLimit = "30M";
    s.successCodes = "0-7";
    SaveTask("Backup", s);
    SaveTask("Bericht", NormalTask());
    PutLastRuns({Ended("Backup", At(7, 35, 5), 12, 0xC000013Au, RunOutcome::Failed)});
    // The lower-case name still finds Backup. The options appear under their stored value names,
    // and LastRun is the last member: End is start + 12 s, and the exit code is signed.
    ASSERT_EQ(Run("show backup --json"), ctl::kDone) << host.err;
    const std::string options =
        "  \"Overlap\": \"Restart\",\n"
        "  \"MaxRunTime\": \"30M\",\n"
        "  \"SuccessCodes\": \"0-7\",\n";
    const std::string lastRun =
        "  \"LastRun\": {\n"
        "    \"Start\": \"2026-12-14 07:35:05\",\n"
        "    \"End\": \"2026-12-14 07:35:17\",\n"
        "    \"DurationSeconds\": 12,\n"
        "    \"ExitCode\": -1073741510,\n"
        "    \"Outcome\": \"failure\"\n"
        "  }\n"
        "}\n";
    EXPECT_NE(host.out.find(options + lastRun), std::string::npos) << host.out;

    // For a running run, End, DurationSeconds and ExitCode are null and Outcome is "running".
    PutLastRuns({Running("Backup", At(7, 55, 0))});
    ASSERT_EQ(Run("list --json"), ctl::kDone) << host.err;
    // The "}," after Backup's object shows that another element follows it in the array.
    EXPECT_NE(host.out.find("    \"LastRun\": {\n"
                            "      \"Start\": \"2026-12-14 07:55:00\",\n"
                            "      \"End\": null,\n"
                            "      \"DurationSeconds\": null,\n"
                            "      \"ExitCode\": null,\n"
                            "      \"Outcome\": \"running\"\n"
                            "    }\n"
                            "  },\n"),
              std::string::npos)
        << host.out;
    // Bericht has no record: its LastRun is null, and it is the last element of the array.
    EXPECT_NE(host.out.find("    \"LastRun\": null\n  }\n]\n"), std::string::npos) << "Bericht\n" << host.out;
}

// History merges the older file, the current file and a running last run, ignores letter case in
// the names and lists the oldest run first.
TEST_F(CtlRunControl, HistoryShowsTheRunsOldestFirst) {
    SaveTask("Backup", NormalTask());
    SaveTask("Bericht", NormalTask());
    PutHistory({Ended("Backup", At(5, 0, 0), 10, 0u, RunOutcome::Succeeded),
                Ended("Bericht", At(5, 30, 0), 1, 0u, RunOutcome::Succeeded)},
               true);
    PutHistory({Ended("backup", At(6, 0, 0), 3725, 3u, RunOutcome::Failed),
                Ended("Bericht", At(6, 30, 0), 1, 0u, RunOutcome::Succeeded),
                Ended("Backup", At(7, 0, 0), 1800, std::nullopt, RunOutcome::TimeLimit)});
    // Bericht's ended last run is also in the history file. Backup's last run is still running.
    PutLastRuns({Ended("Bericht", At(6, 30, 0), 1, 0u, RunOutcome::Succeeded), Running("Backup", At(7, 55, 0))});

    ASSERT_EQ(Run("history BACKUP"), ctl::kDone) << host.err;
    // "-" stands for a missing exit code or end. The running run shows its duration so far, 5
    // minutes.
    EXPECT_EQ(host.out,
              "Start                Ende                 Dauer     Code  Ergebnis\n"
              "14.12.2026 05:00:00  14.12.2026 05:00:10  00:00:10  0     Erfolg\n"
              "14.12.2026 06:00:00  14.12.2026 07:02:05  01:02:05  3     Fehler\n"
              "14.12.2026 07:00:00  14.12.2026 07:30:00  00:30:00  -     Zeitlimit erreicht\n"
              "14.12.2026 07:55:00  -                    00:05:00  -     läuft\n");

    // The running run is one of the last N.
    ASSERT_EQ(Run("history Backup --count 2"), ctl::kDone) << host.err;
    // --count takes the last N runs, and the running run counts as one of them.
    EXPECT_EQ(host.out,
              "Start                Ende                 Dauer     Code  Ergebnis\n"
              "14.12.2026 07:00:00  14.12.2026 07:30:00  00:30:00  -     Zeitlimit erreicht\n"
              "14.12.2026 07:55:00  -                    00:05:00  -     läuft\n");
    ASSERT_EQ(Run("history Backup --count 1"), ctl::kDone) << host.err;
    // Each column is as wide as its widest entry, header included: with only "-" below it, Ende
    // keeps its 4-character header width plus two blanks.
    EXPECT_EQ(host.out,
              "Start                Ende  Dauer     Code  Ergebnis\n"
              "14.12.2026 07:55:00  -     00:05:00  -     läuft\n");
    // An ended last run is in the history already and comes once.
    ASSERT_EQ(Run("history Bericht"), ctl::kDone) << host.err;
    // Bericht's 06:30 run appears once, although it is in both the history and LastRuns.
    EXPECT_EQ(host.out,
              "Start                Ende                 Dauer     Code  Ergebnis\n"
              "14.12.2026 05:30:00  14.12.2026 05:30:01  00:00:01  0     Erfolg\n"
              "14.12.2026 06:30:00  14.12.2026 06:30:01  00:00:01  0     Erfolg\n");

    ASSERT_EQ(Run("history Backup --count 2 --json"), ctl::kDone) << host.err;
    // A time-limit run without an exit code gives ExitCode null and Outcome "timelimit".
    EXPECT_EQ(host.out,
              "[\n"
              "  {\n"
              "    \"Start\": \"2026-12-14 07:00:00\",\n"
              "    \"End\": \"2026-12-14 07:30:00\",\n"
              "    \"DurationSeconds\": 1800,\n"
              "    \"ExitCode\": null,\n"
              "    \"Outcome\": \"timelimit\"\n"
              "  },\n"
              "  {\n"
              "    \"Start\": \"2026-12-14 07:55:00\",\n"
              "    \"End\": null,\n"
              "    \"DurationSeconds\": null,\n"
              "    \"ExitCode\": null,\n"
              "    \"Outcome\": \"running\"\n"
              "  }\n"
              "]\n");
}

TEST_F(CtlRunControl, HistoryOfATaskWithoutRunsAndRefusals) {
    SaveTask("Neu", NormalTask());
    PutHistory({Ended("Andere", At(5, 0, 0), 10, 0u, RunOutcome::Succeeded)});
    // Another task's runs are ignored, so the lower-case "neu" gets the not-yet-run message, and
    // --json gives an empty array.
    ASSERT_EQ(Run("history neu"), ctl::kDone) << host.err;
    EXPECT_EQ(host.out, "Der Task \"Neu\" ist noch nicht gelaufen.\n");
    ASSERT_EQ(Run("history Neu --json"), ctl::kDone) << host.err;
    EXPECT_EQ(host.out, "[]\n");

    // Only an unknown task gives kNoSuchTask. A missing name, an extra argument, a bad count and
    // an unknown option give kRefused, and none of them writes to standard output.
    const struct {
        const char* command;
        int code;
        const char* inError;
    } refusals[] = {
        {"history Fehlt", ctl::kNoSuchTask, "Der Task \"Fehlt\" wurde nicht gefunden.\n"},
        {"history", ctl::kRefused, "fehlen Angaben"},
        {"history Neu Andere", ctl::kRefused, "history"},
        {"history Neu --count 0", ctl::kRefused, "--count"},
        {"history Neu --count viele", ctl::kRefused, "--count"},
        {"history Neu --tail 3", ctl::kRefused, "Unbekannte Option \"--tail\""},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.command);
        EXPECT_EQ(Run(r.command), r.code);
        EXPECT_NE(host.err.find(r.inError), std::string::npos) << host.err;
        EXPECT_EQ(host.out, "");
    }
}

}  // namespace
}  // namespace zamber::testing

// export and import on fakes: a round trip gives the values SaveTask wrote,
// byte for byte; import merges into the list; a damaged, cut-off or
// refused file changes nothing.
#include <gtest/gtest.h>

#include <set>

#include "CtlFixture.h"
#include "ctl/RegFile.h"
#include "engine/TaskChecks.h"
#include "unit/store/TaskSettingsTesting.h"

namespace zamber::testing {
namespace {

class CtlTransfer : public CtlTest {
protected:
    // Tasks as the editor makes them, with every field away from its default somewhere.
    void SaveSampleTasks() {
        // Sicherung is a batch task every five minutes with parameters full of quotes and
        // backslashes, a window on three days, a user-session start and all three run options set.
        // The round trip must carry each of these unchanged.
        TaskSettings a = NormalTask(kBatch, "5M");
        // As C++ text this is /x "q" \\server\share; the quotes and the doubled leading backslash
        // test the .reg escaping in both directions.
        a.parameters = "/x \"q\" \\\\server\\share";
        a.delay = "1M";
        a.moreSettings = true;
        a.monday = a.wednesday = a.sunday = true;
        a.timeWindow = true;
        // windowStart and windowEnd carry a time of day on 1899-12-30; the 15 seconds of the end
        // check that seconds survive export and import.
        a.windowStart = dates::FromParts(1899, 12, 30, 8, 0, 0);
        a.windowEnd = dates::FromParts(1899, 12, 30, 17, 30, 15);
        a.runIn = platform::RunIn::UserSession;
        a.overlap = "Restart";
        a.timeLimit = "2H";
        a.successCodes = "0-7,-1073741510";
        SaveTask("Sicherung", a);
        // Abschalten starts from default settings and becomes a shutdown at 22:15 on Fridays with
        // catch-up. It keeps the default start place, which the export writes as "Service".
        TaskSettings b;
        b.kind = TaskKind::Shutdown;
        b.moreSettings = true;
        b.friday = true;
        b.startTimeOnly = true;
        b.fixedStartTime = dates::FromParts(1899, 12, 30, 22, 15, 0);
        b.catchUp = true;
        SaveTask("Abschalten", b);
        // Grüße is disabled and has a name with ü and ß, so the UTF-16 file must carry them both
        // in the key path and in the Programs list.
        TaskSettings c = NormalTask(kProgram, "99W");
        c.enabled = false;
        SaveTask("Grüße", c);
    }
    std::string ExportAll() {
        EXPECT_EQ(Run("export --file C:\\Work\\tasks.reg"), ctl::kDone) << host.err;
        // at() throws if the export wrote no file, so a failed export stops the test instead of
        // going on with empty text.
        return host.files.at("C:\\Work\\tasks.reg");
    }
};

TEST_F(CtlTransfer, RoundTripGivesTheSameValuesByteForByte) {
    SaveSampleTasks();
    const RegistrySnapshot original = Snapshot(registry);
    const std::string file = ExportAll();
    EXPECT_NE(host.out.find("3 Tasks wurden nach \"C:\\Work\\tasks.reg\" exportiert."), std::string::npos) << host.out;
    EXPECT_TRUE(file.starts_with("\xFF\xFE"));

    // A fresh machine.
    fakes::FakeRegistry fresh;
    // The fresh context shares every fake except the registry. It also shares host, so the file
    // just exported can be read there.
    ctl::CtlContext freshContext{fresh, profile, files, clock, services, host, pathSecurity};
    ASSERT_EQ(ctl::Run({"import", "C:\\Work\\tasks.reg"}, freshContext), ctl::kDone) << host.err;
    EXPECT_NE(host.out.find("3 Tasks wurden importiert (3 neu, 0 geändert)."), std::string::npos) << host.out;
    RegistrySnapshot imported = Snapshot(fresh);
    RegistrySnapshot expected = original;
    // The settings key is left out of the comparison on both sides. The list is checked on its own
    // below, and SchedulerEnable after that.
    expected.erase("Software\\Tavrel\\Orvik\\Settings");
    imported.erase("Software\\Tavrel\\Orvik\\Settings");
    EXPECT_EQ(imported, expected);
    // The list follows the order in which SaveSampleTasks saved the tasks.
    EXPECT_EQ(RegistryPath::ReadValue(fresh, kSettingsKeyPath, "Programs", ""), "Sicherung,Abschalten,Grüße");
    // The switch is the machine's own.
    EXPECT_EQ(RegistryPath::ReadValue(fresh, kSettingsKeyPath, "SchedulerEnable", "<none>"), "<none>");
}

// Where the program runs travels with the task; a task from an older file
// without it runs as the service.
TEST_F(CtlTransfer, WhereTheProgramRunsIsExportedAndImported) {
    SaveSampleTasks();
    const ctl::RegFile::ParseResult file = ctl::RegFile::Parse(ExportAll());
    ASSERT_FALSE(file.error.has_value());
    std::map<std::string, std::string> runIn;
    for (const ctl::RegFile::Key& key : file.keys) {
        for (const ctl::RegFile::Value& v : key.values) {
            // The task name is the last segment of the key path, after the final backslash.
            // UserSession is exported as "User" and the default as "Service".
            if (v.name == "RunIn") runIn[key.path.substr(key.path.rfind('\\') + 1)] = v.data;
        }
    }
    EXPECT_EQ(runIn, (std::map<std::string, std::string>{{"Sicherung", "User"}, {"Abschalten", "Service"}, {"Grüße", "Service"}}));

    // This file is written by hand with no RunIn value and no blank line between its two keys, and
    // both must still be accepted.
    const std::string old = "Windows Registry Editor Version 5.00\r\n\r\n"
                            "[HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\Alt]\r\n\"Enabled\"=\"True\"\r\n"
                            "\"Interval\"=\"5M\"\r\n\"Path\"=\"C:\\\\Tools\\\\run.exe\"\r\n"
                            "[HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\Settings]\r\n\"Programs\"=\"Alt\"\r\n";
    host.files["C:\\Work\\old.reg"] = ctl::RegFile::Encode(old);
    ASSERT_EQ(Run("import old.reg"), ctl::kDone) << host.err;
    TaskSettings alt;
    ASSERT_TRUE(Load("Alt", alt));
    EXPECT_EQ(alt.runIn, platform::RunIn::Service);
    ASSERT_EQ(Run("show Alt --json"), ctl::kDone);
    EXPECT_NE(host.out.find("\"RunIn\": \"Service\""), std::string::npos) << host.out;
}

TEST_F(CtlTransfer, ExportOfChosenTasksToStandardOutput) {
    SaveSampleTasks();
    // Names are matched regardless of case and duplicates are dropped, so both spellings of Grüße
    // give one key written with the stored name. The keys follow the order of first mention, and
    // the settings key comes last.
    ASSERT_EQ(Run("export grüße sicherung Grüße"), ctl::kDone) << host.err;
    const auto parsed = ctl::RegFile::Parse(host.outBytes);
    ASSERT_FALSE(parsed.error);
    ASSERT_EQ(parsed.keys.size(), 3u);
    EXPECT_EQ(parsed.keys[0].path, std::string(kBaseKeyPath) + "\\Grüße");
    // Every value but the catch-up choice and the run options, which Grüße
    // has not made: absent stays absent.
    const std::set<std::string> absent = {"CatchUpAfterGap", kOverlapValue, kTimeLimitValue, kSuccessCodesValue};
    // Grüße has exactly one value per entry of kTaskFields, less the four it never set.
    EXPECT_EQ(parsed.keys[0].values.size(), std::size(kTaskFields) - absent.size());
    for (const auto& v : parsed.keys[0].values) EXPECT_FALSE(absent.contains(v.name)) << v.name;
    EXPECT_EQ(parsed.keys[1].path, std::string(kBaseKeyPath) + "\\Sicherung");
    EXPECT_EQ(parsed.keys[2].path, kSettingsKeyPath);
    ASSERT_EQ(parsed.keys[2].values.size(), 1u);
    // The list in the file names only the exported tasks, in the file's order.
    EXPECT_EQ(parsed.keys[2].values[0].data, "Grüße,Sicherung");

    // One unknown name refuses the whole export, and not even Sicherung is written to standard
    // output.
    EXPECT_EQ(Run("export Sicherung Fehlt"), ctl::kNoSuchTask);
    EXPECT_EQ(host.err, "Der Task \"Fehlt\" wurde nicht gefunden.\n");
    EXPECT_EQ(host.outBytes, "");
    host.readOnlyFiles = true;
    EXPECT_EQ(Run("export --file C:\\Work\\x.reg"), ctl::kRefused);
}

TEST_F(CtlTransfer, ImportMergesIntoTheList) {
    SaveSampleTasks();
    const std::string file = ExportAll();
    // Another machine with tasks of its own, one of them under an imported name.
    fakes::FakeRegistry other;
    ctl::CtlContext otherContext{other, profile, files, clock, services, host, pathSecurity};
    {
        // The block ends the store and its sink before the import reads the registry.
        fakes::FakeMessageSink sink;
        TaskStore store(other, sink);
        store.SaveTask("Eigener", NormalTask());
        // SICHERUNG is the same task as the imported Sicherung when case is ignored. It is counted
        // as changed, its values are replaced (1H becomes 5M, checked below), and it keeps its
        // spelling and place in the list; the two new tasks are appended.
        store.SaveTask("SICHERUNG", NormalTask(kProgram, "1H"));
    }
    ASSERT_EQ(ctl::Run({"import", "tasks.reg"}, otherContext), ctl::kDone) << host.err;
    EXPECT_NE(host.out.find("(2 neu, 1 geändert)"), std::string::npos) << host.out;
    EXPECT_EQ(RegistryPath::ReadValue(other, kSettingsKeyPath, "Programs", ""), "Eigener,SICHERUNG,Abschalten,Grüße");
    EXPECT_EQ(RegistryPath::ReadValue(other, std::string(kBaseKeyPath) + "\\Sicherung", "Interval", ""), "5M");
    EXPECT_EQ(RegistryPath::ReadValue(other, std::string(kBaseKeyPath) + "\\Eigener", "Interval", ""), "5M");
}

// Every cut of the file before the end of its list of tasks is refused and
// changes nothing; the whole file is taken.
TEST_F(CtlTransfer, ACutOffFileChangesNothing) {
    SaveSampleTasks();
    const std::string file = ExportAll();
    // The tail is the closing quote of the list value followed by two CR LF, in UTF-16 without the
    // byte order mark. That makes 5 characters, or 10 bytes.
    const std::string tail = ctl::RegFile::Encode("\"\r\n\r\n").substr(2);  // without the byte order mark
    // From the tail's last occurrence, adding 10 bytes and taking off 4 ends right after the quote
    // and the first CR LF. Only the trailing blank line is left out.
    const std::size_t complete = file.rfind(tail) + tail.size() - 4;  // after the list's CR LF
    fakes::FakeRegistry target;
    {
        fakes::FakeMessageSink sink;
        TaskStore(target, sink).SaveTask("Eigener", NormalTask());
    }
    ctl::CtlContext targetContext{target, profile, files, clock, services, host, pathSecurity};
    const RegistrySnapshot before = Snapshot(target);
    // Every shorter prefix, from 0 bytes up, is tried. Odd lengths split a UTF-16 unit, and each
    // one must be refused without touching the target.
    for (std::size_t cut = 0; cut < complete; ++cut) {
        host.files["C:\\Work\\cut.reg"] = file.substr(0, cut);
        host.err.clear();
        ASSERT_EQ(ctl::Run({"import", "cut.reg"}, targetContext), ctl::kRefused) << cut;
        ASSERT_EQ(Snapshot(target), before) << cut;
        ASSERT_NE(host.err.find("Es wurde nichts geändert."), std::string::npos) << cut << host.err;
    }
    // The prefix that ends at the list's CR LF is accepted, so a file without its final blank line
    // is still whole.
    host.files["C:\\Work\\cut.reg"] = file.substr(0, complete);
    EXPECT_EQ(ctl::Run({"import", "cut.reg"}, targetContext), ctl::kDone) << host.err;
}

TEST_F(CtlTransfer, RefusedFilesChangeNothing) {
    SaveTask("Eigener", NormalTask());
    const RegistrySnapshot before = Snapshot(registry);
    const std::string head = "Windows Registry Editor Version 5.00\r\n\r\n";
    const std::string key = "[HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\";
    const std::string list = "[HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\Settings]\r\n\"Programs\"=";
    // good is a minimal task Neu that passes every check on its own; each case below adds one
    // fault to it or leaves something out.
    const std::string good = key + "Neu]\r\n\"Enabled\"=\"True\"\r\n\"Interval\"=\"5M\"\r\n\"Path\"=\"C:\\\\Tools\\\\run.exe\"\r\n";
    struct Case {
        const char* what;
        std::string text;
        const char* inError;
    };
    // Each case breaks a single rule and gives a piece of text the refusal message must contain.
    // In "value twice", interval and Interval collide, so value names are compared regardless of
    // case.
    const Case cases[] = {
        {"no list", head + good, "Liste der Tasks"},
        {"listed but missing", head + good + list + "\"Neu,Zwei\"\r\n", "seine Werte fehlen"},
        {"not listed", head + good + list + "\"\"\r\n", "fehlt in der Liste"},
        {"listed twice", head + good + list + "\"Neu,neu\"\r\n", "zweimal in der Liste"},
        {"task twice", head + good + good + list + "\"Neu\"\r\n", "zweimal in der Datei"},
        {"value twice", head + good + "\"interval\"=\"6M\"\r\n" + list + "\"Neu\"\r\n", "zweimal"},
        {"another key", head + "[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n\"A\"=\"b\"\r\n", "nicht zu den Tasks"},
        {"a subkey", head + good + key + "Neu\\Sub]\r\n" + list + "\"Neu\"\r\n", "Unterschlüssel"},
        {"bad name", head + key + "a,b]\r\n" + list + "\"\"\r\n", "Komma"},
        {"no truth value", head + good + "\"Monday\"=\"vielleicht\"\r\n" + list + "\"Neu\"\r\n", "Monday"},
        {"no time", head + good + "\"StartTime\"=\"25:61\"\r\n" + list + "\"Neu\"\r\n", "StartTime"},
        {"no number", head + good + "\"Taskoption\"=\"x\"\r\n" + list + "\"Neu\"\r\n", "Taskoption"},
        {"no place", head + good + "\"RunIn\"=\"Irgendwo\"\r\n" + list + "\"Neu\"\r\n", "RunIn"},
        {"editor refuses: missing file",
         head + key + "Neu]\r\n\"Interval\"=\"5M\"\r\n\"Path\"=\"C:\\\\fehlt.exe\"\r\n" + list + "\"Neu\"\r\n",
         "konnte nicht gefunden werden"},
        {"editor refuses: bad interval", head + key + "Neu]\r\n\"Interval\"=\"5X\"\r\n\"Path\"=\"C:\\\\Tools\\\\run.exe\"\r\n" +
                                             list + "\"Neu\"\r\n",
         "Intervaldauer"},
        {"editor refuses: kind 5", head + good + "\"Taskoption\"=\"5\"\r\n" + list + "\"Neu\"\r\n", "Taskoption"},
        {"dword", head + key + "Neu]\r\n\"Enabled\"=dword:1\r\n", "REG_SZ"},
    };
    // Each file must be refused, must name its reason, must say that nothing changed, and must
    // leave the registry equal to the snapshot.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.files["C:\\Work\\bad.reg"] = ctl::RegFile::Encode(c.text);
        EXPECT_EQ(Run("import bad.reg"), ctl::kRefused);
        EXPECT_NE(host.err.find(c.inError), std::string::npos) << host.err;
        EXPECT_NE(host.err.find("nichts geändert"), std::string::npos) << host.err;
        EXPECT_EQ(Snapshot(registry), before);
    }
    // One refused task keeps the good ones out too; all refusals are named.
    host.files["C:\\Work\\bad.reg"] = ctl::RegFile::Encode(
        head + good + key + "B]\r\n\"Path\"=\"C:\\\\Tools\\\\run.exe\"\r\n" + key + "C]\r\n\"Interval\"=\"1M\"\r\n" +
        list + "\"Neu,B,C\"\r\n");
    EXPECT_EQ(Run("import bad.reg"), ctl::kRefused);
    EXPECT_NE(host.err.find("Task \"B\":\nSie haben nicht alle"), std::string::npos) << host.err;
    EXPECT_NE(host.err.find("Task \"C\":\nSie haben nicht alle"), std::string::npos) << host.err;
    EXPECT_EQ(Snapshot(registry), before);
    // A file that is not there at all is refused as unreadable.
    EXPECT_EQ(Run("import fehlt.reg"), ctl::kRefused);
    EXPECT_NE(host.err.find("konnte nicht gelesen werden"), std::string::npos);
}

TEST_F(CtlTransfer, ImportWithNoCheckPathAndWithoutTheRightToWrite) {
    // The file writes Interval in lower case and Enabled as "1", has no weekday values, and
    // carries a SchedulerEnable that the import must not take over.
    const std::string file = ctl::RegFile::Encode(
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\Fern]\r\n"
        "\"Interval\"=\"5m\"\r\n\"Path\"=\"D:\\\\Nur\\\\dort.exe\"\r\n\"Enabled\"=\"1\"\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\Settings]\r\n\"Programs\"=\"Fern\"\r\n"
        "\"SchedulerEnable\"=\"True\"\r\n");
    host.files["C:\\Work\\fern.reg"] = file;
    // D:\Nur\dort.exe is not in the fake files, so without --no-check-path the import is refused.
    EXPECT_EQ(Run("import fern.reg"), ctl::kRefused);
    registry.readOnly = true;
    // When the registry cannot be written, the result is kAccessDenied, a code separate from a
    // refusal, and no list is created.
    EXPECT_EQ(Run("import fern.reg --no-check-path"), ctl::kAccessDenied);
    EXPECT_EQ(Programs(), "<none>");
    registry.readOnly = false;
    ASSERT_EQ(Run("import fern.reg --no-check-path"), ctl::kDone) << host.err;
    // Stored as the editor stores: the code in upper case, the flag as "True".
    EXPECT_EQ(Stored("Fern", "Interval"), "5M");
    EXPECT_EQ(Stored("Fern", "Enabled"), "True");
    // Weekdays missing from the file are stored as "False".
    EXPECT_EQ(Stored("Fern", "Monday"), "False");
    EXPECT_EQ(RegistryPath::ReadValue(registry, kSettingsKeyPath, "SchedulerEnable", "<none>"), "<none>");
}

// An imported task is judged as "add" judges it: a program users may change
// refuses the whole file without --force, with the task's name; a relative
// path refuses it whatever is given.
TEST_F(CtlTransfer, ImportJudgesWhoMayChangeThePrograms) {
    // fileWithPath builds a one-task file for Frei, with the path's backslashes doubled as
    // RegFileOf does.
    const auto fileWithPath = [](const std::string& path) {
        std::string escaped;
        for (const char c : path) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
        return ctl::RegFile::Encode(
            "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\Frei]\r\n"
            "\"Interval\"=\"5M\"\r\n\"Path\"=\"" + escaped + "\"\r\n\"Enabled\"=\"True\"\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\Settings]\r\n\"Programs\"=\"Frei\"\r\n");
    };
    // Users get rights on C:\Tools, the folder the expected message names above kProgram.
    pathSecurity.PutFolder("C:\\Tools", {{platform::Principal::Users, true, 0x6, false}});  // may create files
    host.files["C:\\Work\\frei.reg"] = fileWithPath(kProgram);
    EXPECT_EQ(Run("import frei.reg"), ctl::kRefused);
    EXPECT_NE(host.err.find("Task \"Frei\":\nDie Programmdatei oder ein Ordner darüber kann von Benutzern ohne "
                            "Administratorrechte geändert werden:\n\tC:\\Tools\n"),
              std::string::npos)
        << host.err;
    EXPECT_NE(host.err.find("Mit --force wird der Task trotzdem gespeichert."), std::string::npos) << host.err;
    EXPECT_EQ(Programs(), "<none>");
    // --force stores the task despite the warning, with its path as given.
    ASSERT_EQ(Run("import frei.reg --force"), ctl::kDone) << host.err;
    EXPECT_EQ(Stored("Frei", "Path"), kProgram);

    host.files["C:\\Work\\relativ.reg"] = fileWithPath("run.exe");
    // A relative path is refused even with --force and --no-check-path, and the Frei stored before
    // stays as it was.
    EXPECT_EQ(Run("import relativ.reg --force --no-check-path"), ctl::kRefused);
    EXPECT_NE(host.err.find(ctl::ConsoleText(TaskChecks::kRelativePath)), std::string::npos) << host.err;
    EXPECT_EQ(Stored("Frei", "Path"), kProgram);
}

}  // namespace
}  // namespace zamber::testing

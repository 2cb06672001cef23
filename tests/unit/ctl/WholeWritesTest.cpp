// zamberctl writes whole or not at all, and its readers write nothing: read
// commands leave a damaged store as it was, an import whose write fails half
// way puts back what it changed, a rename keeps the task's place and never
// lacks the task, an export holds exactly the stored values.
#include <gtest/gtest.h>

#include "CtlFixture.h"
#include "ctl/RegFile.h"

namespace zamber::testing {
namespace {

class CtlWholeWrites : public CtlTest {
protected:
    void Put(const std::string& task, const std::string& value, const std::string& text) {
        RegistryPath::WriteValue(registry, std::string(kBaseKeyPath) + "\\" + task, value, text);
    }
    void PutPrograms(const std::string& list) { RegistryPath::WriteValue(registry, kSettingsKeyPath, "Programs", list); }
    static std::string RegText(const std::string& body) { return "Windows Registry Editor Version 5.00\r\n\r\n" + body; }
    static std::string TaskKeyText(const std::string& name, const std::string& values) {
        return "[HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\" + name + "]\r\n" + values + "\r\n";
    }
};

// A damaged store: a name without a key, "Settings" in the list, flags as
// "1" or missing, a flag that is no truth value. No read command writes.
TEST_F(CtlWholeWrites, ReadCommandsWriteNothingOnADamagedStore) {
    Put("Eins", "Path", kProgram);
    Put("Eins", "Interval", "5M");
    Put("Eins", "Enabled", "1");
    Put("Kaputt", "Path", kProgram);
    Put("Kaputt", "Enabled", "ja");
    PutPrograms("Eins,Fehlt,Settings,Kaputt");
    RegistryPath::WriteValue(registry, kSettingsKeyPath, "SchedulerEnable", "True");
    services.Add("ZBD", "Zamber", platform::kServiceRunning, 2);
    const RegistrySnapshot before = Snapshot(registry);
    const long writes = registry.writes;
    for (const char* command : {"list", "list --json", "show Eins", "show Eins --json", "show Kaputt", "export", "next",
                                "next --count 3", "status", "status --json", "switch"}) {
        Run(command);
        EXPECT_EQ(registry.writes, writes) << command;
    }
    EXPECT_EQ(Snapshot(registry), before);
}

// The fifth of five tasks cannot be written: the registry is as before.
TEST_F(CtlWholeWrites, AnImportWhoseWriteFailsPutsBackWhatItChanged) {
    SaveTask("t1", NormalTask(kProgram, "1H"));
    SaveTask("Andere", NormalTask(kProgram, "2H"));
    const RegistrySnapshot before = Snapshot(registry);
    std::string body;
    std::string list;
    for (int i = 1; i <= 5; ++i) {
        const std::string name = "t" + std::to_string(i);
        body += TaskKeyText(name, "\"Path\"=\"C:\\\\Tools\\\\run.exe\"\r\n\"Interval\"=\"5M\"\r\n\"Enabled\"=\"True\"\r\n");
        list += (i > 1 ? "," : "") + name;
    }
    body += "[HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\Settings]\r\n\"Programs\"=\"" + list + "\"\r\n";
    host.files["C:\\Work\\fuenf.reg"] = ctl::RegFile::Encode(RegText(body));
    // Find how many writes the whole import takes, then let every count short of it fail.
    {
        fakes::FakeRegistry copy = registry;
        ctl::CtlContext copyContext{copy, profile, files, clock, services, host, pathSecurity};
        const long start = copy.writes;
        ASSERT_EQ(ctl::Run({"import", "fuenf.reg"}, copyContext), ctl::kDone) << host.err;
        const long needed = copy.writes - start;
        ASSERT_GT(needed, 5);
        for (long allowed : {0L, 1L, needed / 2, needed - 1}) {
            registry.writesLeft = allowed;
            EXPECT_NE(Run("import fuenf.reg"), ctl::kDone) << allowed;
            ASSERT_LT(registry.writesLeft, 0) << "the write failed";
            EXPECT_EQ(Snapshot(registry), before) << allowed << " of " << needed << " writes went through";
            EXPECT_NE(host.err.find("Es wurde nichts geändert."), std::string::npos) << host.err;
        }
    }
    ASSERT_EQ(Run("import fuenf.reg"), ctl::kDone) << host.err;
    EXPECT_EQ(Programs(), "t1,Andere,t2,t3,t4,t5");
}

// A rename writes the new task before the old one goes, and keeps its place.
TEST_F(CtlWholeWrites, ARenameKeepsThePlaceAndNeverLacksTheTask) {
    SaveTask("Erster", NormalTask());
    SaveTask("Mitte", NormalTask(kProgram, "7M"));
    SaveTask("Letzter", NormalTask());
    bool lacking = false;
    const int id = registry.Listen([&](platform::RootKey, std::string_view) {
        const bool oldKey = registry.KeyExists(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Mitte");
        const bool newKey = registry.KeyExists(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Neu");
        lacking = lacking || (!oldKey && !newKey);
    });
    ASSERT_EQ(Run("rename Mitte Neu"), ctl::kDone) << host.err;
    registry.StopListening(id);
    EXPECT_FALSE(lacking);
    EXPECT_EQ(Programs(), "Erster,Neu,Letzter");
    EXPECT_EQ(Stored("Neu", "Interval"), "7M");
    EXPECT_EQ(Stored("Mitte", "Interval"), "<none>");
}

// An export holds the values as stored: one that is absent stays absent,
// "1" stays "1"; importing it with reg.exe would change nothing.
TEST_F(CtlWholeWrites, AnExportHoldsExactlyTheStoredValues) {
    Put("Kurz", "Path", kProgram);
    Put("Kurz", "Interval", "5m");
    Put("Kurz", "Enabled", "1");
    PutPrograms("Kurz");
    ASSERT_EQ(Run("export --file C:\\Work\\kurz.reg"), ctl::kDone) << host.err;
    const ctl::RegFile::ParseResult parsed = ctl::RegFile::Parse(host.files.at("C:\\Work\\kurz.reg"));
    ASSERT_FALSE(parsed.error) << *parsed.error;
    ASSERT_EQ(parsed.keys.size(), 2u);
    std::vector<std::string> values;
    for (const auto& v : parsed.keys[0].values) values.push_back(v.name + "=" + v.data);
    EXPECT_EQ(values, (std::vector<std::string>{"Enabled=1", "Interval=5m", "Path=" + std::string(kProgram)}));
}

// A line break, a tab or another control character inside a value is
// refused with its line; nothing is written.
TEST_F(CtlWholeWrites, ControlCharactersInAnImportedValueAreRefused) {
    for (const char* bad : {"a\rb", "a\tb", "a\x01" "b", "a\x7f" "b"}) {
        const std::string body = TaskKeyText("X", "\"Path\"=\"C:\\\\Tools\\\\run.exe\"\r\n\"Parameters\"=\"" +
                                                      std::string(bad) + "\"\r\n") +
                                 "[HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\Settings]\r\n\"Programs\"=\"X\"\r\n";
        host.files["C:\\Work\\ctl.reg"] = ctl::RegFile::Encode(RegText(body));
        EXPECT_EQ(Run("import ctl.reg"), ctl::kRefused) << bad;
        EXPECT_NE(host.err.find("Zeile 5"), std::string::npos) << host.err;
        EXPECT_NE(host.err.find("Steuerzeichen"), std::string::npos) << host.err;
        EXPECT_EQ(Programs(), "<none>");
    }
}

}  // namespace
}  // namespace zamber::testing

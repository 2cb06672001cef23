#include <gtest/gtest.h>

#include "common/Errors.h"
#include "fakes/FakeRegistry.h"
#include "store/TaskRecord.h"
#include "store/RegistryPath.h"
#include "unit/store/TaskSettingsTesting.h"

namespace zamber {
namespace {

using platform::RootKey;

const std::vector<std::string> kLayout = {
    "Enabled",  "Interval",  "StartupDelay", "Parameters",     "Path",      "EnhancedOptions", "Monday",
    "Thuesday", "Wednesday", "Thursday",     "Friday",         "Saturday",  "Sunday",          "TimeLimitation",
    "StartTime", "StopTime", "StartTime2",   "StartTimeTrigger", "Taskoption", "RunIn",
};

class TaskRecordTest : public ::testing::Test {
protected:
    std::string Key(const std::string& name) { return std::string(kBaseKeyPath) + "\\" + name; }
    void Put(const std::string& name, const std::string& value, const std::string& task = "Backup") {
        RegistryPath::WriteValue(reg_, Key(task), name, value);
    }
    std::string Get(const std::string& name, const std::string& task = "Backup") {
        return RegistryPath::ReadValue(reg_, Key(task), name, "<missing>");
    }
    fakes::FakeRegistry reg_;
};

TEST_F(TaskRecordTest, NewRecordIsEmptyAndUnbound) {
    TaskRecord p(reg_);
    EXPECT_EQ(p.Name(), "");
    EXPECT_EQ(p.KeyPath(), "");
    EXPECT_EQ(p.KindText(), "0");
    EXPECT_EQ(p.WindowStart(), 0.0);
    EXPECT_FALSE(p.GetFlag(&TaskSettings::enabled));  // reads nowhere: the default
    p.SetFlag(&TaskSettings::enabled, true);          // writes nowhere
    EXPECT_EQ(reg_.SubKeyNames(RootKey::LocalMachine, "").size(), 0u);
}

TEST_F(TaskRecordTest, LoadOfAKeyWithOnlyAPathWritesNothing) {
    Put("Path", "  C:\\Tools\\run.exe  ");
    const long writes = reg_.writes;
    TaskRecord p(reg_);
    p.Load("  " + std::string(kBaseKeyPath) + " ", "  Backup ");
    EXPECT_EQ(p.Name(), "Backup");
    EXPECT_EQ(p.KeyPath(), Key("Backup"));
    EXPECT_EQ(p.Path(), "C:\\Tools\\run.exe");
    for (const StoredField& field : kTaskFields) {
        if (field.form == StoredForm::Flag) {
            EXPECT_EQ(Get(field.valueName), "<missing>") << field.valueName;
            EXPECT_FALSE(p.GetFlag(std::get<FlagMember>(field.member))) << "a missing flag reads as False";
        }
    }
    EXPECT_EQ(p.WindowStart(), 0.0);
    EXPECT_EQ(p.WindowEnd(), 0.0);
    EXPECT_EQ(p.FixedStartTime(), 0.0);
    EXPECT_EQ(p.KindText(), "0");
    EXPECT_EQ(reg_.writes, writes);
    EXPECT_FALSE(p.Unreadable());
}

// Flags stay as stored, whatever their form; one that is no truth value
// fails its get and is named, with what it holds, by Unreadable; so are a
// time and a kind that cannot be read (empty ones read as their default).
TEST_F(TaskRecordTest, LoadLeavesFlagsAsStoredAndNamesUnreadableValues) {
    struct Case {
        const char* value;
        const char* stored;
        bool readable;
    };
    const Case cases[] = {{"Monday", "1", true},          {"Monday", "0", true},        {"Monday", "tRUE", true},
                          {"Monday", "-1", true},         {"Monday", "yes", false},     {"Monday", "", false},
                          {"StartTime2", "Mittag", false}, {"StartTime2", "", true},     {"StartTime", "25:99", false},
                          {"Taskoption", "Neustart", false}, {"Taskoption", "", true},  {"Taskoption", "99999", false},
                          {"RunIn", "user", true},        {"RunIn", " SERVICE ", true}, {"RunIn", "", true},
                          {"RunIn", "Benutzer", false},   {"RunIn", "1", false},        {"RunIn", "Users", false},
                          {"CatchUpAfterGap", "1", true}, {"CatchUpAfterGap", "", true}, {"CatchUpAfterGap", "ja", false}};
    for (const auto& c : cases) {
        reg_ = fakes::FakeRegistry();
        Put("Path", "x");
        Put(c.value, c.stored);
        const long writes = reg_.writes;
        TaskRecord p(reg_);
        p.Load(kBaseKeyPath, "Backup");
        EXPECT_EQ(reg_.writes, writes) << c.value << "=" << c.stored;
        EXPECT_EQ(Get(c.value), c.stored);
        const auto bad = p.Unreadable();
        EXPECT_EQ(bad.has_value(), !c.readable) << c.value << "=" << c.stored;
        if (bad) {
            EXPECT_EQ(bad->valueName, c.value);
            EXPECT_EQ(bad->stored, c.stored);
        }
        // Held flags tell the same.
        p.HoldFlags();
        EXPECT_EQ(p.Unreadable().has_value(), !c.readable) << c.value << "=" << c.stored << " held";
    }
    // A flag that is no truth value fails its getter with the conversion error.
    Put("Monday", "yes");
    TaskRecord p(reg_);
    p.Load(kBaseKeyPath, "Backup");
    try {
        (void)p.GetFlag(&TaskSettings::monday);
        ADD_FAILURE() << "no error";
    } catch (const ZamberError& e) {
        EXPECT_EQ(e.Number(), kErrTypeMismatch);
    }
}

TEST_F(TaskRecordTest, TextsAreTrimmedAndLongPathsKept) {
    const std::string longPath = "C:\\" + std::string(197, 'p');
    Put("Path", longPath);
    Put("Interval", " 5M ");
    Put("StartupDelay", "  ");
    Put("Parameters", " -a -b ");
    TaskRecord p(reg_);
    p.Load(kBaseKeyPath, "Backup");
    EXPECT_EQ(p.Path(), longPath);
    EXPECT_EQ(p.Interval(), "5M");
    EXPECT_EQ(p.Delay(), "");
    EXPECT_EQ(p.Parameters(), "-a -b");
    TaskSettings s;
    s.path = "  x  ";
    s.interval = " 1H";
    p.Set(s);
    EXPECT_EQ(p.Path(), "x");
    EXPECT_EQ(p.Interval(), "1H");
}

TEST_F(TaskRecordTest, TimesReadInAnyLocaleFormAndKeepTheirValueWhenUnreadable) {
    Put("StartTime", "3:00:00 PM");
    Put("StopTime", "17:30");
    Put("StartTime2", "Mittag");
    TaskRecord p(reg_);
    TaskSettings s;
    s.fixedStartTime = dates::FromParts(1899, 12, 30, 6, 0, 0);
    p.Set(s);
    p.Load(kBaseKeyPath, "Backup");
    EXPECT_EQ(dates::FormatTime(p.WindowStart()), "15:00:00");
    EXPECT_EQ(dates::FormatTime(p.WindowEnd()), "17:30:00");
    EXPECT_EQ(dates::FormatTime(p.FixedStartTime()), "06:00:00");  // kept
}

TEST_F(TaskRecordTest, TaskoptionConversion) {
    struct Case {
        const char* text;
        const char* result;  // after the set
        std::int32_t error;  // 0: none
    };
    const Case cases[] = {{"1", "1", 0},    {"2", "2", 0},      {" 2 ", "2", 0},          {"1.5", "2", 0},
                          {"2.5", "2", 0},  {"", "2", kErrTypeMismatch}, {"Reboot", "2", kErrTypeMismatch},
                          {"40000", "2", kErrOverflow}, {"-3", "-3", 0}};
    TaskRecord p(reg_);
    p.SetKindText("2");
    for (const auto& c : cases) {
        const std::string before = p.KindText();
        try {
            p.SetKindText(c.text);
            EXPECT_EQ(c.error, 0) << c.text;
            EXPECT_EQ(p.KindText(), c.result) << c.text;
        } catch (const ZamberError& e) {
            EXPECT_EQ(e.Number(), c.error) << c.text;
            EXPECT_EQ(p.KindText(), before) << c.text;
        }
    }
}

TEST_F(TaskRecordTest, SaveWritesTheTwentyValuesOfTheLayout) {
    TaskRecord p(reg_);
    p.Load(kBaseKeyPath, "Backup");
    TaskSettings s;
    s.interval = "10S";
    s.delay = "1M";
    s.parameters = "/quiet";
    s.path = "C:\\run.bat";
    s.friday = true;
    s.windowStart = dates::FromParts(1899, 12, 30, 8, 0, 0);
    s.windowEnd = dates::FromParts(1899, 12, 30, 17, 5, 9);
    s.kind = TaskKind::Reboot;
    p.Set(s);
    p.Save();

    auto names = reg_.ValueNames(RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Backup");
    std::sort(names.begin(), names.end());
    auto expected = kLayout;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);

    EXPECT_EQ(Get("Interval"), "10S");
    EXPECT_EQ(Get("StartupDelay"), "1M");
    EXPECT_EQ(Get("Parameters"), "/quiet");
    EXPECT_EQ(Get("Path"), "C:\\run.bat");
    EXPECT_EQ(Get("Friday"), "True");
    EXPECT_EQ(Get("Monday"), "False");
    EXPECT_EQ(Get("StartTime"), "08:00:00");
    EXPECT_EQ(Get("StopTime"), "17:05:09");
    EXPECT_EQ(Get("StartTime2"), "00:00:00");
    EXPECT_EQ(Get("Taskoption"), "1");
    EXPECT_EQ(Get("RunIn"), "Service");
}

// Where the program runs: a task stored before the choice existed runs as
// the service, as it always did; a text no version writes is no place (the
// task is not read, see above), and the record keeps what it held.
TEST_F(TaskRecordTest, RunInAsStoredAndWrittenBack) {
    const struct {
        const char* stored;  // nullptr: no value
        platform::RunIn read;
        const char* saved;
    } cases[] = {
        {nullptr, platform::RunIn::Service, "Service"}, {"Service", platform::RunIn::Service, "Service"},
        {"User", platform::RunIn::UserSession, "User"}, {"user", platform::RunIn::UserSession, "User"},
        {" USER ", platform::RunIn::UserSession, "User"}, {"service", platform::RunIn::Service, "Service"},
        {"", platform::RunIn::Service, "Service"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        const std::string task = "Task" + std::to_string(++n);
        Put("Path", "C:\\a.exe", task);
        if (c.stored) Put("RunIn", c.stored, task);
        TaskRecord p(reg_);
        p.Load(kBaseKeyPath, task);
        EXPECT_EQ(p.RunsIn(), c.read);
        TaskSettings s;
        p.Get(s);
        EXPECT_EQ(s.runIn, c.read);
        p.Save();
        EXPECT_EQ(Get("RunIn", task), c.saved);
    }
    EXPECT_STREQ(RunInText(platform::RunIn::UserSession), "User");
    EXPECT_STREQ(RunInText(platform::RunIn::Service), "Service");
    EXPECT_EQ(ParseRunIn("uSeR"), platform::RunIn::UserSession);
    EXPECT_EQ(ParseRunIn("x"), std::nullopt);
}

// "CatchUpAfterGap" is a choice: "True" or "False" when the task has one,
// absent when it has none; an empty text is no choice either.
TEST_F(TaskRecordTest, TheCatchUpChoiceIsStoredOnlyWhenMade) {
    struct Case {
        const char* stored;  // nullptr: absent
        std::optional<bool> read;
        const char* savedAgain;
    };
    const Case cases[] = {
        {nullptr, std::nullopt, "<missing>"}, {"True", true, "True"},   {"False", false, "False"},
        {"false", false, "False"},           {"", std::nullopt, ""},     {" ", std::nullopt, " "},
    };
    for (const Case& c : cases) {
        const std::string shown = c.stored ? c.stored : "(absent)";
        reg_.DeleteKey(RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Backup");
        Put("Path", "C:\\run.exe");
        if (c.stored != nullptr) Put("CatchUpAfterGap", c.stored);
        TaskRecord p(reg_);
        p.Load(kBaseKeyPath, "Backup");
        TaskSettings s;
        p.Get(s);
        EXPECT_EQ(s.catchUp, c.read) << shown;
        p.Save();  // no choice writes nothing: what was there stays
        EXPECT_EQ(Get("CatchUpAfterGap"), c.savedAgain) << shown;
        s.catchUp = true;
        p.Set(s);
        p.Save();
        EXPECT_EQ(Get("CatchUpAfterGap"), "True") << shown;
    }
}

TEST(CatchesUpAfterGap, DefaultsByKindAndStartTime) {
    struct Case {
        TaskKind kind;
        bool fixedStartTime;
        std::optional<bool> choice;
        bool catchesUp;
    };
    const Case cases[] = {
        {TaskKind::Normal, false, std::nullopt, true},   {TaskKind::Reboot, false, std::nullopt, false},
        {TaskKind::Shutdown, false, std::nullopt, false}, {TaskKind::Normal, true, std::nullopt, false},
        {TaskKind::Reboot, true, std::nullopt, false},   {static_cast<TaskKind>(5), false, std::nullopt, true},
        {TaskKind::Normal, false, false, false},         {TaskKind::Reboot, false, true, true},
        {TaskKind::Normal, true, true, true},            {TaskKind::Shutdown, true, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CatchesUpAfterGap(c.choice, c.kind, c.fixedStartTime), c.catchesUp)
            << static_cast<int>(c.kind) << " " << c.fixedStartTime;
    }
    // The start time counts only where the pass uses it: days on, no window.
    TaskSettings s;
    s.startTimeOnly = true;
    EXPECT_TRUE(CatchesUpAfterGap(s));  // without the further settings it runs by interval
    s.moreSettings = true;
    EXPECT_FALSE(CatchesUpAfterGap(s));
    s.timeWindow = true;  // the window wins over the start time
    EXPECT_TRUE(CatchesUpAfterGap(s));
}

TEST_F(TaskRecordTest, SaveStopsAtTheFirstFlagThatIsNoTruthValue) {
    TaskRecord p(reg_);
    p.Load(kBaseKeyPath, "Backup");
    TaskSettings s;
    s.path = "C:\\new.exe";
    s.windowStart = dates::FromParts(1899, 12, 30, 9, 0, 0);
    p.Set(s);
    Put("Wednesday", "kaputt");
    EXPECT_THROW(p.Save(), ZamberError);
    EXPECT_EQ(Get("Path"), "C:\\new.exe");   // before the bad flag
    EXPECT_EQ(Get("StartTime"), "<missing>");  // after it
}

TEST_F(TaskRecordTest, RemoveDeletesTheKeyAndFlagsReadFalseAfterwards) {
    Put("Enabled", "True");
    TaskRecord p(reg_);
    p.Load(kBaseKeyPath, "Backup");
    ASSERT_TRUE(p.GetFlag(&TaskSettings::enabled));
    p.Remove();
    EXPECT_FALSE(reg_.KeyExists(RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Backup"));
    EXPECT_TRUE(reg_.KeyExists(RootKey::LocalMachine, "Software\\Tavrel\\Orvik"));
    EXPECT_FALSE(p.GetFlag(&TaskSettings::enabled));
}

// A record bound to the settings key (an old list may name "Settings") never
// deletes it: the global switch and the list of tasks live there.
TEST_F(TaskRecordTest, RemoveNeverDeletesTheSettingsKey) {
    for (const char* name : {"Settings", "SETTINGS", " settings "}) {
        RegistryPath::WriteValue(reg_, kSettingsKeyPath, "SchedulerEnable", "True");
        RegistryPath::WriteValue(reg_, kSettingsKeyPath, "Programs", "A,Settings");
        TaskRecord p(reg_);
        p.Load(kBaseKeyPath, name);
        p.Remove();
        EXPECT_EQ(RegistryPath::ReadValue(reg_, kSettingsKeyPath, "SchedulerEnable", "<missing>"), "True") << name;
        EXPECT_EQ(RegistryPath::ReadValue(reg_, kSettingsKeyPath, "Programs", "<missing>"), "A,Settings") << name;
    }
}

TEST_F(TaskRecordTest, FlagsAreSharedThroughTheRegistry) {
    TaskRecord editor(reg_);
    TaskRecord service(reg_);
    editor.Load(kBaseKeyPath, "Backup");
    service.Load(kBaseKeyPath, "BACKUP");
    editor.SetFlag(&TaskSettings::enabled, true);
    EXPECT_TRUE(service.GetFlag(&TaskSettings::enabled));
    TaskSettings s;
    s.enabled = true;
    s.path = "C:\\changed.exe";
    editor.Set(s);
    EXPECT_TRUE(service.GetFlag(&TaskSettings::enabled));
    EXPECT_EQ(service.Path(), "");  // memory properties are a snapshot
}

// Every stored field goes out through Set and Save and comes back through
// Load and Get, one field at a time (the others keep their defaults), and a
// second Save writes the same texts again.
TEST_F(TaskRecordTest, EveryStoredFieldRoundTripsThroughSaveAndLoad) {
    for (const StoredField& field : kTaskFields) {
        reg_.DeleteKey(RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Backup");
        TaskSettings in;
        testing::SetAwayFromDefault(field, in);
        TaskRecord writer(reg_);
        writer.Load(kBaseKeyPath, "Backup");
        writer.Set(in);
        writer.Save();
        std::vector<std::string> stored;
        for (const StoredField& f : kTaskFields) stored.push_back(Get(f.valueName));

        TaskRecord reader(reg_);
        reader.Load(kBaseKeyPath, "Backup");
        TaskSettings out;
        reader.Get(out);
        testing::ExpectSameSettings(in, out, field.valueName);
        reader.Save();
        for (std::size_t i = 0; i < std::size(kTaskFields); ++i) {
            EXPECT_EQ(Get(kTaskFields[i].valueName), stored[i]) << field.valueName << " then " << kTaskFields[i].valueName;
        }
    }
}

// Get copies the memory and reads the flags now; a flag that is no truth
// value leaves its member as it was, the others are read all the same.
TEST_F(TaskRecordTest, GetReadsTheFlagsNowAndSkipsUnreadableOnes) {
    TaskRecord p(reg_);
    p.Load(kBaseKeyPath, "Backup");
    Put("Sunday", "True");
    Put("Monday", "vielleicht");
    TaskSettings out;
    out.monday = true;
    p.Get(out);
    EXPECT_TRUE(out.sunday);
    EXPECT_TRUE(out.monday) << "kept";
    EXPECT_FALSE(out.enabled);
    out.monday = false;
    p.Get(out);
    EXPECT_FALSE(out.monday) << "kept";
}

// Load reads the task key once and writes nothing.
TEST_F(TaskRecordTest, LoadReadsTheKeyAtOnceAndWritesNothing) {
    for (const StoredField& field : kTaskFields) {
        if (field.form == StoredForm::Flag) Put(field.valueName, "False");
    }
    Put("Monday", "1");
    Put("Friday", "TRUE");
    const long reads = reg_.reads;
    const long writes = reg_.writes;
    TaskRecord p(reg_);
    p.Load(kBaseKeyPath, "Backup");
    EXPECT_EQ(reg_.reads - reads, static_cast<long>(std::size(kTaskFields)));
    EXPECT_EQ(reg_.writes, writes);
    EXPECT_EQ(Get("Monday"), "1");
    EXPECT_TRUE(p.GetFlag(&TaskSettings::monday));
    EXPECT_TRUE(p.GetFlag(&TaskSettings::friday));
}

// Store writes only what differs from the key, "Enabled" off first and on last.
TEST_F(TaskRecordTest, StoreWritesWhatDiffersWithEnabledFirstOffAndLast) {
    TaskSettings s;
    s.enabled = true;
    s.path = "C:\\a.exe";
    s.interval = "5M";
    TaskRecord p(reg_);
    p.Load(kBaseKeyPath, "Backup");
    p.Store(s);
    EXPECT_EQ(Get("Enabled"), "True");
    EXPECT_EQ(Get("StartTime2"), "00:00:00");
    std::vector<std::string> order;
    const int id = reg_.Listen([&](platform::RootKey, std::string_view) {
        order.push_back(Get("Enabled") + "/" + Get("Interval"));
    });
    s.interval = "1H";
    p.Store(s);
    EXPECT_EQ(order, (std::vector<std::string>{"False/5M", "False/1H", "True/1H"}));
    order.clear();
    p.Store(s);
    EXPECT_TRUE(order.empty()) << "nothing differs";
    s.enabled = false;
    p.Store(s);
    EXPECT_EQ(order, std::vector<std::string>{"False/1H"});
    reg_.StopListening(id);
}

// Held flags answer from memory, as the registry read when they were held,
// a flag stored as no truth value included; a set writes through.
TEST_F(TaskRecordTest, HeldFlagsAnswerFromMemoryUntilTheyAreHeldAgain) {
    Put("Enabled", "True");
    TaskRecord p(reg_);
    p.Load(kBaseKeyPath, "Backup");
    Put("Monday", "vielleicht");
    p.HoldFlags();
    ASSERT_TRUE(p.HoldsFlags());
    const long reads = reg_.reads;
    Put("Enabled", "False");  // another program
    Put("Sunday", "True");
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(p.GetFlag(&TaskSettings::enabled));
        EXPECT_FALSE(p.GetFlag(&TaskSettings::sunday));
        EXPECT_THROW((void)p.GetFlag(&TaskSettings::monday), ZamberError);
    }
    TaskSettings out;
    p.Get(out);
    EXPECT_TRUE(out.enabled);
    EXPECT_EQ(reg_.reads, reads) << "nothing read while held";

    p.HoldFlags();  // after a change
    EXPECT_FALSE(p.GetFlag(&TaskSettings::enabled));
    EXPECT_TRUE(p.GetFlag(&TaskSettings::sunday));
    EXPECT_EQ(reg_.reads - reads, 11) << "the eleven flags";

    // A set writes the registry and what is held follows it, also when the write fails.
    p.SetFlag(&TaskSettings::monday, true);
    EXPECT_EQ(Get("Monday"), "True");
    EXPECT_TRUE(p.GetFlag(&TaskSettings::monday));
    reg_.readOnly = true;
    p.SetFlag(&TaskSettings::monday, false);
    EXPECT_TRUE(p.GetFlag(&TaskSettings::monday));
    reg_.readOnly = false;

    // A removed key holds the defaults at the next HoldFlags.
    p.Remove();
    EXPECT_TRUE(p.GetFlag(&TaskSettings::sunday));
    p.HoldFlags();
    EXPECT_FALSE(p.GetFlag(&TaskSettings::sunday));
    EXPECT_FALSE(p.GetFlag(&TaskSettings::enabled));

    p.ReleaseFlags();
    Put("Enabled", "True");
    EXPECT_TRUE(p.GetFlag(&TaskSettings::enabled)) << "read again at every get";
}

}  // namespace
}  // namespace zamber

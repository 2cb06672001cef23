// The task store as the editor uses it: loading the stored list,
// LoadTask, SaveTask, RemoveTask, the global switch.
#include "EngineFixture.h"

#include "common/Errors.h"
#include "store/TaskName.h"
#include "unit/store/TaskSettingsTesting.h"

namespace zamber::testing {
namespace {

using platform::RootKey;

// Every refused save and every unknown name in LoadTask or RemoveTask reports this text after
// "Error: 5, ". The tests build the expected message from it with the operation's own prefix.
const char* const kNoKey = "Invalid procedure call or argument";

// Sets every field away from its default, so a round trip that drops or mixes up any field fails.
// The three times use only their time of day, which is what the store writes (09:00:00, 17:30:15,
// 12:00:00).
TaskSettings SampleFields() {
    TaskSettings f;
    f.enabled = true;
    f.interval = "10M";
    // The doubled blank must survive storing and loading, so the parameters are kept as they are,
    // not normalised.
    f.parameters = "-q  /x";
    f.path = "C:\\Tools\\run.exe";
    f.delay = "30S";
    f.moreSettings = true;
    f.monday = f.wednesday = f.friday = f.sunday = true;
    f.timeWindow = true;
    f.windowStart = dates::FromParts(1899, 12, 30, 9, 0, 0);
    f.windowEnd = dates::FromParts(1899, 12, 30, 17, 30, 15);
    f.fixedStartTime = dates::FromParts(1899, 12, 30, 12, 0, 0);
    f.startTimeOnly = true;
    // Stored as Taskoption "2", as the table in the save test expects.
    f.kind = TaskKind::Shutdown;
    return f;
}

// Adds nothing to EngineFixture. The tests use its registry, clock and message log, and its
// helpers that write task keys, the list and the switch before a store is created.
class TaskList : public EngineFixture {};

// For each case the list is set and a fresh store reads it. The first spelling of a name wins, and
// later repeats are compared trimmed and without letter case. Example: "A, A,A ,B" trims to A, A,
// A, B, which keeps A and B and gives the text "A,B".
TEST_F(TaskList, StoredListLoadsInOrderAndSkipsRepeatsAndBlanks) {
    struct Case {
        const char* programs;
        std::vector<std::string> names;
        const char* apps;
    };
    const Case cases[] = {
        {"", {}, ""},
        {"A,B", {"A", "B"}, "A,B"},
        {"B,A", {"B", "A"}, "B,A"},
        // A name twice, in other letter case or with blanks around it, is one task.
        {"A,B,A", {"A", "B"}, "A,B"},
        {"Backup,BACKUP,backup", {"Backup"}, "Backup"},
        {"A, A,A ,B", {"A", "B"}, "A,B"},
        {" Spaced ,X", {"Spaced", "X"}, "Spaced,X"},
        {",A,,B,", {"A", "B"}, "A,B"},
        {" , ", {}, ""},
    };
    // Each listed name gets a task key once, up front, so the cases differ only in the list text.
    for (const char* name : {"A", "B", "Backup", "Spaced", "X"}) StoreTask(name, {{"Path", "C:\\x.exe"}});
    for (const auto& c : cases) {
        SetPrograms(c.programs);
        // A new store for each case, because the list is read when the store is created.
        TaskStore& s = CreateStore();
        EXPECT_EQ(s.Names(), c.names) << c.programs;
        EXPECT_EQ(s.Count(), c.names.size()) << c.programs;
        EXPECT_EQ(s.TaskListText(), c.apps) << c.programs;
        // Repeats and blank entries are dropped without any message.
        EXPECT_TRUE(messages.messages.empty());
    }
}

// With no list stored, the store is empty, and Find gives nullptr rather than raising.
TEST_F(TaskList, AbsentListGivesNoTasks) {
    TaskStore& s = CreateStore();
    EXPECT_EQ(s.Count(), 0u);
    EXPECT_EQ(s.TaskListText(), "");
    EXPECT_EQ(s.Find("A"), nullptr);
}

// The expected offset is the delay, plus the interval for kinds 1 and 2. For example, "5M" with
// "1H" and kind 2 gives 300 + 3600 = 3900. An unreadable delay counts as 0, an empty interval adds
// nothing, and kind 7 adds no interval.
TEST_F(TaskList, FirstRunTimeIsCreationPlusDelayAndForEndingTasksPlusInterval) {
    struct Case {
        const char* delay;
        const char* interval;
        const char* kind;
        int expectedOffset;
    };
    const Case cases[] = {
        {"", "10S", "0", 0},      {"30S", "10S", "0", 30},  {"2M", "", "0", 120},   {"bad", "1H", "0", 0},
        {"", "1D", "1", 86400},   {"5M", "1H", "2", 3900},  {"", "", "1", 0},       {"", "1H", "7", 0},
    };
    std::string list;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        StoreTask("T" + std::to_string(i),
                  {{"StartupDelay", cases[i].delay}, {"Interval", cases[i].interval}, {"Taskoption", cases[i].kind}});
        // Builds "T0,T1,...,T7" in case order, with no leading comma.
        list += (i ? "," : "") + ("T" + std::to_string(i));
    }
    SetPrograms(list);
    Scheduler& s = Create();
    // Offsets are measured from the clock reading taken right after the scheduler is created.
    const auto created = dates::ToSerialSeconds(clock.Now());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The lowercase "t" shows that NextRunTime finds tasks regardless of letter case.
        const std::optional<dates::Date> next = s.NextRunTime("t" + std::to_string(i));
        ASSERT_TRUE(next.has_value());
        EXPECT_EQ(dates::ToSerialSeconds(*next) - created, cases[i].expectedOffset) << i;
    }
}

// One SaveTask writes each field as its own named value under the task key, and it writes the
// list.
TEST_F(TaskList, SaveAppStoresEveryFieldAndTheListAndLoadAppGivesThemBack) {
    TaskStore& s = CreateStore();
    const TaskSettings in = SampleFields();
    s.SaveTask("Backup", in);
    EXPECT_EQ(Programs(), "Backup");
    // Value names must match exactly as written here, since they are read back by name. Flags are
    // "True"/"False", times are hh:mm:ss and the kind is its number.
    const std::vector<std::pair<std::string, std::string>> stored = {
        {"Enabled", "True"},          {"Interval", "10M"},       {"StartupDelay", "30S"},
        {"Parameters", "-q  /x"},     {"Path", "C:\\Tools\\run.exe"}, {"EnhancedOptions", "True"},
        {"Monday", "True"},           {"Thuesday", "False"},     {"Wednesday", "True"},
        {"Thursday", "False"},        {"Friday", "True"},        {"Saturday", "False"},
        {"Sunday", "True"},           {"TimeLimitation", "True"}, {"StartTime", "09:00:00"},
        {"StopTime", "17:30:15"},     {"StartTime2", "12:00:00"}, {"StartTimeTrigger", "True"},
        {"Taskoption", "2"},
    };
    for (const auto& [name, value] : stored) {
        EXPECT_EQ(RegistryPath::ReadValue(registry, TaskKey("Backup"), name, "<missing>"), value) << name;
    }
    TaskSettings out;
    // The name is given in other letter case, and it still finds the task saved as "Backup".
    s.LoadTask("BACKUP", out);
    ExpectSameSettings(out, in);

    // A new task store (the service after a restart) reads the same task.
    TaskStore& again = CreateStore();
    TaskSettings reloaded;
    again.LoadTask("Backup", reloaded);
    ExpectSameSettings(reloaded, in);
    EXPECT_TRUE(messages.messages.empty());
}

// A new name is appended at the end of the list. Saving under an existing name in another case
// updates that task in place: its key and its list spelling stay "A", and no extra key is made.
TEST_F(TaskList, SaveAppAddsAtTheEndAndUpdatesWithoutRenaming) {
    for (const char* name : {"A", "B"}) StoreTask(name, {{"Path", "C:\\x.exe"}});
    SetPrograms("A,B");
    TaskStore& s = CreateStore();
    TaskSettings f = SampleFields();
    s.SaveTask("C", f);
    EXPECT_EQ(s.TaskListText(), "A,B,C");
    f.interval = "5S";
    s.SaveTask("a", f);  // other letter case: the existing task, still called "A"
    EXPECT_EQ(s.TaskListText(), "A,B,C");
    EXPECT_EQ(Programs(), "A,B,C");
    EXPECT_EQ(s.Find("A")->Name(), "A");
    EXPECT_EQ(s.Find("A")->Interval(), "5S");
    EXPECT_EQ(registry.SubKeyNames(RootKey::LocalMachine, "Software\\Tavrel\\Orvik").size(), 4u);  // A, B, C, Settings
}

// Names are trimmed before they are compared and before they are stored. Find trims as well, so "
// a " finds "A".
TEST_F(TaskList, NamesWithBlanksAroundThemAreTheSameTask) {
    TaskStore& s = CreateStore();
    TaskSettings f = SampleFields();
    s.SaveTask("A", f);
    f.path = "C:\\Other.exe";
    s.SaveTask(" A", f);
    s.SaveTask("a  ", f);
    EXPECT_EQ(s.Names(), std::vector<std::string>{"A"});
    EXPECT_EQ(Programs(), "A");
    EXPECT_EQ(s.Find(" a ")->Path(), "C:\\Other.exe");
    // A new name with blanks is stored without them.
    s.SaveTask("  B  ", f);
    EXPECT_EQ(Programs(), "A,B");
    EXPECT_TRUE(registry.KeyExists(RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\B"));
    EXPECT_TRUE(messages.messages.empty());
}

// Each bad name is refused with one message and changes nothing. The bad names are: empty or blank
// only, the list separator ",", the key separator "\", control characters, the reserved "Settings"
// in any case or spacing, and names over 255 UTF-16 units.
TEST_F(TaskList, SaveAppRefusesNamesThatCannotBeStored) {
    StoreTask("A", {{"Path", "C:\\x.exe"}});
    SetPrograms("A");
    TaskStore& s = CreateStore();
    const auto keysBefore = registry.SubKeyNames(RootKey::LocalMachine, "Software\\Tavrel\\Orvik");
    // 256 UTF-16 units: ASCII letters, and letters outside the BMP (two units each, four UTF-8 bytes).
    const std::string tooLong(256, 'x');
    std::string tooLongWide;
    // 128 four-byte sequences give 512 bytes, which is 256 UTF-16 units: one unit over the limit.
    for (int i = 0; i < 128; ++i) tooLongWide += "\xF0\x9F\x98\x80";  // U+1F600
    for (const std::string& bad : {std::string(""), std::string("   "), std::string("X,Y"), std::string("X\\Y"),
                                   std::string(","), std::string("X\tY"), std::string("X\r\nY"), std::string("X\nY"),
                                   std::string("Settings"), std::string(" sETTINGS "), tooLong, tooLongWide}) {
        messages.messages.clear();
        s.SaveTask(bad, SampleFields());
        EXPECT_EQ(messages.messages, std::vector<std::string>{std::string("SaveApp - Error: 5, ") + kNoKey})
            << bad.substr(0, 20);
    }
    // Shows the refused "Settings" names did not write task fields into the settings key.
    EXPECT_EQ(RegistryPath::ReadValue(registry, kSettingsKeyPath, "Path", "<missing>"), "<missing>")
        << "nothing stored in the settings key";
    EXPECT_EQ(s.TaskListText(), "A");
    EXPECT_EQ(Programs(), "A");
    EXPECT_EQ(registry.SubKeyNames(RootKey::LocalMachine, "Software\\Tavrel\\Orvik"), keysBefore);
    // Nothing was written as a value directly on the root key.
    EXPECT_EQ(registry.ValueNames(RootKey::LocalMachine, "Software\\Tavrel\\Orvik").size(), 0u);
    // Check gives nullopt for an acceptable name. Inner blanks and a non-ASCII letter are allowed.
    EXPECT_EQ(TaskName::Check(" Backup täglich "), std::nullopt);
}

// The longest names a registry key can have are stored: 255 UTF-16 units,
// whatever their length in UTF-8, after the blanks at both ends are gone.
TEST_F(TaskList, SaveAppStoresNamesUpToTheLongestKeyName) {
    // The limit counts UTF-16 units after trimming. So 255 "x", 255 "y" inside blanks, and 255 "ä"
    // (510 bytes) are all accepted. Only the exact name Settings is reserved, so "Settings2" is
    // stored too.
    TaskStore& s = CreateStore();
    std::string umlauts;
    for (int i = 0; i < 255; ++i) umlauts += "ä";  // 510 UTF-8 bytes
    const std::string names[] = {std::string(255, 'x'), "  " + std::string(255, 'y') + "  ", umlauts, "Settings2"};
    for (const std::string& name : names) s.SaveTask(name, SampleFields());
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(s.Count(), std::size(names));
    EXPECT_EQ(RegistryPath::ReadValue(registry, TaskKey(umlauts), "Path", ""), "C:\\Tools\\run.exe");
}

// An old list may name "Settings": the store holds no task of that name
// (its flags would be the global switch's), and removing it takes it off the
// list and leaves the settings key (the global switch and the list) alone.
TEST_F(TaskList, RemoveAppNeverDeletesTheSettingsKey) {
    // The settings key is deleted at the start of each loop, so each spelling starts fresh.
    // SetSwitch then writes the key again.
    for (const char* listed : {"Settings", "settings", " SETTINGS "}) {
        registry.DeleteKey(RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Settings");
        StoreTask("A", {{"Interval", "5S"}});
        SetPrograms(std::string("A,") + listed);
        SetSwitch("True");
        TaskStore& s = CreateStore();
        // The listed Settings entry becomes no task. It is reported in Skipped under its trimmed
        // spelling, with the reason SettingsKey.
        ASSERT_EQ(s.Count(), 1u) << listed;
        EXPECT_EQ(s.Skipped(), (std::vector<TaskStore::SkippedName>{
                                   {text::Trim(listed), TaskStore::SkippedName::Why::SettingsKey}}))
            << listed;
        // Removing it takes it off both the list and Skipped, but leaves the settings key with its
        // switch value.
        s.RemoveTask("settings");
        EXPECT_EQ(s.Names(), std::vector<std::string>{"A"}) << listed;
        EXPECT_EQ(s.Skipped(), std::vector<TaskStore::SkippedName>{}) << listed;
        EXPECT_EQ(Programs(), "A") << listed;
        EXPECT_EQ(RegistryPath::ReadValue(registry, kSettingsKeyPath, "SchedulerEnable", "<missing>"), "True") << listed;
        EXPECT_TRUE(s.GlobalSwitch());
        EXPECT_TRUE(messages.messages.empty());
        // Once off the list, it is a name like any unknown one.
        s.RemoveTask("settings");
        EXPECT_EQ(messages.messages, std::vector<std::string>{std::string("RemoveApp - Error: 5, ") + kNoKey}) << listed;
        messages.messages.clear();
    }
}

// LoadTask leaves the output untouched for an unknown name. Neither call touches the list.
TEST_F(TaskList, UnknownNamesShowTheOperationsMessageAndChangeNothing) {
    SetPrograms("A");
    TaskStore& s = CreateStore();
    TaskSettings out = SampleFields();
    s.LoadTask("Missing", out);
    ExpectSameSettings(out, SampleFields());  // outputs untouched
    s.RemoveTask("Missing");
    EXPECT_EQ(messages.messages, (std::vector<std::string>{std::string("LoadApp - Error: 5, ") + kNoKey,
                                                           std::string("RemoveApp - Error: 5, ") + kNoKey}));
    EXPECT_EQ(Programs(), "A");
}

// The path starts as a non-empty text, so the expected empty string shows that LoadTask wrote the
// stored (absent) path over it, while the flag kept its old value.
TEST_F(TaskList, LoadAppSkipsAFlagThatIsNoTruthValue) {
    StoreTask("A", {{"Interval", "5S"}, {"Monday", "True"}});
    SetPrograms("A");
    TaskStore& s = CreateStore();
    SetValue("A", "Monday", "vielleicht");
    SetValue("A", "Path", "C:\\New.exe");  // memory only: not seen until a new store
    TaskSettings out;
    out.monday = true;
    out.path = "unchanged?";
    s.LoadTask("A", out);
    EXPECT_TRUE(out.monday) << "left as it was";
    EXPECT_TRUE(out.enabled);
    EXPECT_EQ(out.interval, "5S");
    EXPECT_EQ(out.path, "");
    EXPECT_TRUE(messages.messages.empty());
}

// RemoveTask trims the name and ignores letter case. It deletes the task key, and it rewrites the
// list down to an empty text once no task is left.
TEST_F(TaskList, RemoveAppDeletesTheKeyAndRewritesTheList) {
    SetPrograms("A,B");
    TaskStore& s = CreateStore();
    s.SaveTask("A", SampleFields());
    s.SaveTask("B", SampleFields());
    s.RemoveTask(" a");
    EXPECT_EQ(s.Names(), std::vector<std::string>{"B"});
    EXPECT_EQ(Programs(), "B");
    EXPECT_FALSE(registry.KeyExists(RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\A"));
    EXPECT_EQ(s.Find("A"), nullptr);
    s.RemoveTask("B");
    EXPECT_EQ(Programs(), "");
    EXPECT_EQ(s.Count(), 0u);
    // Renaming is remove and save.
    s.SaveTask("A", SampleFields());
    EXPECT_EQ(Programs(), "A");
    EXPECT_TRUE(messages.messages.empty());
}

// SchedulerEnable is read again at each call. "True", "true" and "1" read as on, "False" and "0"
// as off, and a missing key as off. SetGlobalSwitch writes "True"/"False". Any other text raises
// kErrTypeMismatch.
TEST_F(TaskList, GlobalSwitchIsReadAndWrittenAtEveryAccess) {
    TaskStore& s = CreateStore();
    struct Case {
        const char* stored;
        bool on;
    } cases[] = {{"True", true}, {"False", false}, {"true", true}, {"1", true}, {"0", false}};
    for (const auto& c : cases) {
        SetSwitch(c.stored);
        EXPECT_EQ(s.GlobalSwitch(), c.on) << c.stored;
    }
    registry.DeleteKey(RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Settings");
    EXPECT_FALSE(s.GlobalSwitch());
    s.SetGlobalSwitch(true);
    EXPECT_EQ(RegistryPath::ReadValue(registry, kSettingsKeyPath, "SchedulerEnable", ""), "True");
    s.SetGlobalSwitch(false);
    EXPECT_EQ(RegistryPath::ReadValue(registry, kSettingsKeyPath, "SchedulerEnable", ""), "False");
    SetSwitch("an");
    try {
        (void)s.GlobalSwitch();
        ADD_FAILURE() << "a switch that is no truth value must raise";
    } catch (const ZamberError& e) {
        EXPECT_EQ(e.Number(), kErrTypeMismatch);
    }
}

}  // namespace
}  // namespace zamber::testing

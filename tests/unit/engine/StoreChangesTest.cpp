// What is stored is what runs: readers write nothing, names that are no task
// are skipped and said once, a value that cannot be read stops its own task
// only, changes of other programs are taken up whole at the next pass, and
// no pass between the writes of a save starts what neither version would.
#include <functional>
#include <map>

#include "EngineFixture.h"
#include "fakes/FakeRegistryWatch.h"

namespace zamber::testing {
namespace {

using platform::RootKey;

class StoreChanges : public EngineFixture {
protected:
    Scheduler& CreateWatched() { return Create(&watch); }
    std::size_t StartsOf(const std::string& name) {
        std::size_t n = 0;
        for (const auto& s : starter.starts) n += s.commandLine.find("\\" + name + ".exe") != std::string::npos;
        return n;
    }
    bool KeyExists(const std::string& name) {
        return registry.KeyExists(RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\" + name);
    }
    std::size_t MessagesWith(const std::string& part) {
        std::size_t n = 0;
        for (const auto& m : messages.messages) n += m.find(part) != std::string::npos;
        return n;
    }
    // The stored registry, value by value, to compare before and after.
    std::vector<std::string> Snapshot() {
        std::vector<std::string> all;
        const std::string base = "Software\\Tavrel\\Orvik";
        for (const std::string& key : registry.SubKeyNames(RootKey::LocalMachine, base)) {
            for (const std::string& value : registry.ValueNames(RootKey::LocalMachine, base + "\\" + key)) {
                all.push_back(key + "/" + value + "=" +
                              registry.QueryString(RootKey::LocalMachine, base + "\\" + key, value).value_or("?"));
            }
        }
        return all;
    }

    fakes::FakeRegistryWatch watch{registry};
};

// Loading writes nothing: names without a key, "Settings" and names no task
// can have are skipped, flags stored as "1" or missing stay as they are.
TEST_F(StoreChanges, LoadingWritesNothingAndSkipsNamesThatAreNoTask) {
    StoreTask("Job", {{"Path", "C:\\Job.exe"}, {"Interval", "1S"}, {"Monday", "1"}});
    SetValue("Bare", "Path", "C:\\Bare.exe");  // no flag at all
    SetPrograms("Job,Fehlt,Settings,Bare, job ,Ein\tTab");
    const std::vector<std::string> before = Snapshot();
    const long writes = registry.writes;
    for (bool service : {false, true}) {
        if (service) {
            CreateWatched();
        } else {
            CreateStore();
        }
        EXPECT_EQ(store->Names(), (std::vector<std::string>{"Job", "Bare"})) << service;
        using Why = TaskStore::SkippedName::Why;
        EXPECT_EQ(store->Skipped(), (std::vector<TaskStore::SkippedName>{
                                        {"Fehlt", Why::NoKey}, {"Settings", Why::SettingsKey}, {"Ein\tTab", Why::BadName}}));
        TaskSettings job;
        store->LoadTask("Job", job);
        EXPECT_TRUE(job.monday);
        TaskSettings bare;
        bare.enabled = true;
        store->LoadTask("Bare", bare);
        EXPECT_FALSE(bare.enabled) << "a missing flag reads as False";
    }
    EXPECT_EQ(registry.writes, writes);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(KeyExists("Fehlt"));
}

// The service says once which names it skips, and again only for a name
// that comes back after it was gone.
TEST_F(StoreChanges, SkippedNamesAreSaidOnce) {
    StoreTask("Job", {{"Path", "C:\\Job.exe"}, {"Interval", "1H"}});
    SetPrograms("Job,Fehlt,Settings");
    CreateWatched();
    for (int i = 0; i < 5; ++i) {
        Pass();
        clock.Advance(1);
    }
    EXPECT_EQ(MessagesWith("<Fehlt>"), 1u);
    EXPECT_EQ(MessagesWith("<Settings>"), 1u);
    EXPECT_EQ(messages.messages.size(), 2u);
    SetPrograms("Job");
    Pass();
    SetPrograms("Job,Fehlt");
    Pass();
    Pass();
    EXPECT_EQ(MessagesWith("<Fehlt>"), 2u);
    EXPECT_FALSE(KeyExists("Fehlt"));
}

// A value that cannot be read stops its own task, said once with the task,
// the value and what it holds; the tasks after it run, and the entry comes
// again only after the value changed.
TEST_F(StoreChanges, OneBadValueStopsOneTask) {
    struct Case {
        const char* value;
        const char* text;
    };
    // Where the program runs and the choice to catch up are read as strictly:
    // "Benutzer" is no place, and running it as SYSTEM could be the wrong one.
    const Case cases[] = {{"Enabled", "ja"},        {"EnhancedOptions", "vielleicht"}, {"StartTime2", "Mittag"},
                          {"Taskoption", "Neustart"}, {"RunIn", "Benutzer"},           {"CatchUpAfterGap", "ja"}};
    for (bool withWatch : {true, false}) {
        for (const Case& c : cases) {
            registry = fakes::FakeRegistry();
            fakes::FakeRegistryWatch storeWatch(registry);
            messages.messages.clear();
            starter.starts.clear();
            SetSwitch("True");
            StoreTask("Bad", {{"Path", "C:\\Bad.exe"}, {"Interval", "1S"}, {c.value, c.text}});
            StoreTask("After", {{"Path", "C:\\After.exe"}, {"Interval", "1S"}});
            SetPrograms("Bad,After");
            Create(withWatch ? &storeWatch : nullptr);
            for (int i = 0; i < 4; ++i) {
                clock.Advance(1);
                Pass();
            }
            const std::string where = std::string(c.value) + (withWatch ? " watched" : " read at every pass");
            EXPECT_EQ(StartsOf("Bad"), 0u) << where;
            EXPECT_EQ(StartsOf("After"), 4u) << where;
            ASSERT_EQ(messages.messages.size(), 1u) << where;
            const std::string& m = messages.messages[0];
            EXPECT_NE(m.find("<Bad>"), std::string::npos) << m;
            EXPECT_NE(m.find(std::string("\"") + c.value + "\""), std::string::npos) << m;
            EXPECT_NE(m.find(std::string("\"") + c.text + "\""), std::string::npos) << m;
            // Without a watch, texts, times and the kind are read at the start only.
            if (!withWatch && std::string(c.value) != "Enabled" && std::string(c.value) != "EnhancedOptions") continue;
            // Another bad text: said again; healed: the task runs.
            SetValue("Bad", c.value, "kaputt");
            clock.Advance(1);
            Pass();
            EXPECT_EQ(messages.messages.size(), 2u) << where;
            EXPECT_NE(messages.messages.back().find("\"kaputt\""), std::string::npos);
            const std::map<std::string, std::string> healed = {
                {"Taskoption", "0"}, {"StartTime2", "08:00:00"}, {"Enabled", "True"}, {"RunIn", "Service"}};
            SetValue("Bad", c.value, healed.contains(c.value) ? healed.at(c.value) : "False");
            for (int i = 0; i < 3; ++i) {
                clock.Advance(1);
                Pass();
            }
            EXPECT_GE(StartsOf("Bad"), 1u) << where;
            EXPECT_EQ(messages.messages.size(), 2u) << where;
        }
    }
}

// Another program changes a task's times, path, interval or kind, or adds or
// removes a task: the running scheduler acts on it at the next pass, whole.
TEST_F(StoreChanges, ChangesOfOtherProgramsAreTakenUpWholeWithoutARestart) {
    StoreTask("Hourly", {{"Path", "C:\\Hourly.exe"}, {"Interval", "1H"}, {"StartupDelay", "1H"}});
    SetPrograms("Hourly");
    CreateWatched();
    Pass();
    // Every hour becomes daily at 08:00:10 (ten seconds from now).
    SetValue("Hourly", "EnhancedOptions", "True");
    for (const char* day : {"Monday", "Thuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}) {
        SetValue("Hourly", day, "True");
    }
    SetValue("Hourly", "StartTime2", "08:00:10");
    SetValue("Hourly", "StartTimeTrigger", "True");
    for (int i = 0; i < 9; ++i) {
        clock.Advance(1);
        Pass();
    }
    EXPECT_EQ(StartsOf("Hourly"), 0u) << "not at 00:00 or at once, a time nobody set";
    clock.Advance(1);
    Pass();
    EXPECT_EQ(StartTimes("Hourly"), std::vector<std::string>{"08:00:10"});
    // The path changes: the next start uses the new one.
    SetValue("Hourly", "Path", "C:\\Renamed.exe");
    clock.Advance(86399);
    Pass();
    clock.Advance(1);
    Pass();
    EXPECT_EQ(StartsOf("Renamed"), 1u);

    // A task added to the list is taken up, a task taken off is dropped
    // (its key stays).
    StoreTask("Second", {{"Path", "C:\\Second.exe"}, {"Interval", "1S"}});
    SetPrograms("Hourly,Second");
    for (int i = 0; i < 3; ++i) {
        clock.Advance(1);
        Pass();
    }
    EXPECT_GE(StartsOf("Second"), 2u);
    SetPrograms("Hourly");
    const std::size_t second = StartsOf("Second");
    for (int i = 0; i < 3; ++i) {
        clock.Advance(1);
        Pass();
    }
    EXPECT_EQ(StartsOf("Second"), second);
    EXPECT_TRUE(KeyExists("Second"));
    EXPECT_EQ(store->Names(), std::vector<std::string>{"Hourly"});
}

// An interval changed while the task waits counts from the change: a
// shorter one brings the next start nearer, a longer one keeps it.
TEST_F(StoreChanges, AChangedIntervalCountsFromTheChange) {
    StoreTask("Job", {{"Path", "C:\\Job.exe"}, {"Interval", "1H"}, {"StartupDelay", "1H"}});
    SetPrograms("Job");
    CreateWatched();
    Pass();
    SetValue("Job", "Interval", "5M");
    clock.Advance(1);
    Pass();
    clock.Advance(299);
    Pass();
    EXPECT_EQ(StartsOf("Job"), 0u);
    clock.Advance(1);
    Pass();
    EXPECT_EQ(StartsOf("Job"), 1u);
}

// A pass after every single registry write of a save, a rename and an
// update, for tasks of each kind: no start that neither the stored version
// nor the new one gives (here neither is due), and an update under the same
// name keeps its key.
TEST_F(StoreChanges, NoPassBetweenTheWritesOfASaveStartsWhatNeitherVersionWould) {
    auto interval = [](const char* kind) {
        return Values{{"Path", "C:\\Job.exe"}, {"Interval", "1H"}, {"StartupDelay", "1H"}, {"Taskoption", kind}};
    };
    auto fixed = [](const char* at) {
        Values v{{"Path", "C:\\Job.exe"}, {"EnhancedOptions", "True"}, {"StartTimeTrigger", "True"}, {"StartTime2", at}};
        for (const char* day : {"Monday", "Thuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}) v[day] = "True";
        return v;
    };
    auto window = [](const char* from, const char* to) {
        Values v{{"Path", "C:\\Job.exe"}, {"Interval", "1S"}, {"EnhancedOptions", "True"}, {"TimeLimitation", "True"},
                 {"StartTime", from}, {"StopTime", to}, {"Monday", "True"}};
        return v;
    };
    auto disabled = [](Values v) {
        v["Enabled"] = "False";
        return v;
    };
    struct Case {
        const char* what;
        Values before;
        Values after;
    };
    const Case cases[] = {
        {"interval to fixed time", interval("0"), fixed("18:00:00")},
        {"fixed time to another", fixed("18:00:00"), fixed("20:00:00")},
        {"fixed time to interval", fixed("18:00:00"), interval("0")},
        {"reboot every hour to a window later today", interval("1"), window("17:00:00", "18:00:00")},
        {"window to shutdown every hour", window("17:00:00", "18:00:00"), interval("2")},
        {"disabled every second to fixed time", disabled(window("07:00:00", "09:00:00")), fixed("18:00:00")},
        {"fixed time to disabled every second", fixed("18:00:00"), disabled(window("07:00:00", "09:00:00"))},
    };
    enum class Writer { EditorSave, Rename };
    for (Writer writer : {Writer::EditorSave, Writer::Rename}) {
        for (const Case& c : cases) {
            const std::string where = std::string(c.what) + (writer == Writer::Rename ? " (rename)" : " (update)");
            registry = fakes::FakeRegistry();
            fakes::FakeRegistryWatch storeWatch(registry);
            starter.starts.clear();
            power.requests.clear();
            SetSwitch("True");
            StoreTask("Job", c.before);
            SetPrograms("Job");
            Create(&storeWatch);
            Pass();
            // The writer: a store of its own, as the editor or zamberctl has it.
            fakes::FakeMessageSink writerMessages;
            TaskStore writerStore(registry, writerMessages);
            TaskSettings settings;
            {
                fakes::FakeRegistry scratch;
                for (const auto& [k, v] : c.after) RegistryPath::WriteValue(scratch, TaskKey("X"), k, v);
                if (!c.after.contains("Enabled")) RegistryPath::WriteValue(scratch, TaskKey("X"), "Enabled", "True");
                RegistryPath::WriteValue(scratch, kSettingsKeyPath, "Programs", "X");
                fakes::FakeMessageSink none;
                TaskStore scratchStore(scratch, none);
                scratchStore.LoadTask("X", settings);
            }
            int writes = 0;
            bool deleted = false;
            const int id = registry.Listen([&](RootKey, std::string_view key) {
                ++writes;
                if (!registry.KeyExists(RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Job")) deleted = true;
                (void)key;
                Pass();
            });
            if (writer == Writer::Rename) {
                writerStore.RenameTask("Job", "Neu", settings);
            } else {
                writerStore.SaveTask("Job", settings);
            }
            registry.StopListening(id);
            EXPECT_GT(writes, 1) << where;
            EXPECT_TRUE(starter.starts.empty()) << where << ": " << starter.starts.size();
            EXPECT_TRUE(power.requests.empty()) << where;
            if (writer == Writer::EditorSave) {
                EXPECT_FALSE(deleted) << where << ": the key was deleted";
            }
            // The new version holds afterwards.
            Pass();
            EXPECT_EQ(store->Names(), std::vector<std::string>{writer == Writer::Rename ? "Neu" : "Job"}) << where;
            Destroy();
        }
    }
}

}  // namespace
}  // namespace zamber::testing

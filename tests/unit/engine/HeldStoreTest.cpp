// The service's task store with a watch, and the scheduler over it: an idle
// pass reads no registry value and no option, whatever the number of tasks,
// and every change another program makes is still acted on at the next pass,
// exactly as when everything is read at every pass.
#include <functional>

#include "EngineFixture.h"
#include "common/Errors.h"
#include "fakes/FakeRegistryWatch.h"

namespace zamber::testing {
namespace {

using platform::RootKey;

class HeldStore : public EngineFixture {
protected:
    Scheduler& CreateWatched() { return Create(&watch); }
    // A task due at every pass (an interval of one second).
    void StoreEverySecond(const std::string& name, Values values = {}) {
        values.try_emplace("Interval", "1S");
        values.try_emplace("Path", "C:\\" + name + ".exe");
        StoreTask(name, std::move(values));
    }
    std::size_t StartsOf(const std::string& name) {
        std::size_t n = 0;
        for (const auto& s : starter.starts) n += s.commandLine.find("\\" + name + ".exe") != std::string::npos;
        return n;
    }
    // Registry values and options read by the next `passes` passes, one second apart.
    std::pair<long, long> ReadsOver(int passes) {
        const long r = registry.reads;
        const long p = profile.reads;
        for (int i = 0; i < passes; ++i) {
            clock.Advance(1);
            Pass();
        }
        return {registry.reads - r, profile.reads - p};
    }
    // Lets the options settle after the scheduler's start.
    void Settle() {
        for (int i = 0; i <= OptionsFile::HeldOption::kSettleSeconds; ++i) {
            clock.Advance(1);
            Pass();
        }
    }

    fakes::FakeRegistryWatch watch{registry};
};

TEST_F(HeldStore, IdlePassesReadNothingWhateverTheNumberOfTasks) {
    SetShowTask("False");
    for (int count : {1, 100, 1000}) {
        std::string list;
        for (int i = 0; i < count; ++i) {
            const std::string name = "T" + std::to_string(i);
            // Not due for an hour; every second one limited to days and a window.
            Values v = {{"Interval", "1H"}, {"StartupDelay", "1H"}, {"Path", "C:\\t.exe"}};
            if (i % 2 == 1) {
                v.insert({{"EnhancedOptions", "True"}, {"Monday", "True"}, {"TimeLimitation", "True"},
                          {"StartTime", "00:00:00"}, {"StopTime", "23:59:59"}});
            }
            StoreTask(name, v);
            list += (i ? "," : "") + name;
        }
        SetPrograms(list);
        CreateWatched();
        Settle();
        EXPECT_EQ(ReadsOver(20), std::make_pair(0L, 0L)) << count << " tasks";
        const long polls = watch.polls;
        const long stamps = files.stamps;
        const long clockReads = clock.localReads;
        ReadsOver(10);
        EXPECT_LE(watch.polls - polls, 20) << "a cheap look per pass";
        EXPECT_EQ(files.stamps - stamps, 10);
        // The clock too is read a few times per pass, not once per task.
        EXPECT_LE(clock.localReads - clockReads, 10 * 3) << count << " tasks";
        EXPECT_TRUE(starter.starts.empty());
    }
}

// One script of changes, as other programs make them, run once with the
// watch and once reading everything at every pass: the same starts, window
// styles and log lines in both, and the expected ones.
TEST_F(HeldStore, ChangesOfOtherProgramsAreActedOnAtTheNextPassAsWithoutAWatch) {
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"nothing changes", [] {}},
        {"Off switched on by reg.exe", [&] { SetValue("Off", "Enabled", "True"); }},
        {"Job switched off", [&] { SetValue("Job", "Enabled", "False"); }},
        {"Days: EnhancedOptions on, today's flag off", [&] { SetValue("Days", "EnhancedOptions", "True"); }},
        {"Days: today's flag on", [&] { SetValue("Days", "Monday", "1"); }},
        {"ShowTask True", [&] { SetShowTask("True"); }},
        {"ShowTask true", [&] { SetShowTask("true"); }},
        {"a flag no truth value stops its task only", [&] { SetValue("Off", "EnhancedOptions", "Vielleicht"); }},
        {"and healed", [&] { SetValue("Off", "EnhancedOptions", "False"); }},
        {"the switch no truth value", [&] { SetSwitch("Vielleicht"); }},
        {"the switch off", [&] { SetSwitch("False"); }},
        {"the switch on", [&] { SetSwitch("True"); }},
        {"Days removed by the editor", [&] { registry.DeleteKey(RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Days"); }},
        {"Job switched on again", [&] { SetValue("Job", "Enabled", "True"); }},
    };
    // The program started, without folder and extension, and its window style.
    auto started = [](const fakes::FakeProgramStarter::StartCall& call) {
        const std::string& c = call.commandLine;
        const std::size_t from = c.rfind('\\') + 1;
        return c.substr(from, c.find(".exe") - from) + "/" + std::to_string(call.windowStyle);
    };
    auto run = [&](bool withWatch) {
        registry = fakes::FakeRegistry();
        fakes::FakeRegistryWatch storeWatch(registry);
        files = fakes::FakeFiles();
        starter.starts.clear();
        clock.Set(2026, 12, 14, 8, 0, 0);  // a Monday
        SetSwitch("True");
        SetShowTask("False");
        StoreEverySecond("Job");
        StoreEverySecond("Off", {{"Enabled", "False"}});
        StoreEverySecond("Days");
        StoreEverySecond("Last");
        SetPrograms("Job,Off,Days,Last");
        Create(withWatch ? &storeWatch : nullptr);
        std::vector<std::string> transcript;
        for (const Step& step : steps) {
            step.change();
            const std::size_t before = starter.starts.size();
            clock.Advance(1);
            Pass();
            std::string line = step.what + std::string(":");
            for (std::size_t i = before; i < starter.starts.size(); ++i) line += " " + started(starter.starts[i]);
            transcript.push_back(line);
        }
        transcript.push_back(LogText());
        Destroy();
        return transcript;
    };
    const std::vector<std::string> watched = run(true);
    const std::vector<std::string> everyPass = run(false);
    EXPECT_EQ(watched, everyPass);
    const std::vector<std::string> expected = {
        "nothing changes: Job/0 Days/0 Last/0",
        "Off switched on by reg.exe: Job/0 Off/0 Days/0 Last/0",
        "Job switched off: Off/0 Days/0 Last/0",
        "Days: EnhancedOptions on, today's flag off: Off/0 Last/0",
        "Days: today's flag on: Off/0 Days/0 Last/0",
        "ShowTask True: Off/1 Days/1 Last/1",
        "ShowTask true: Off/0 Days/0 Last/0",
        "a flag no truth value stops its task only: Days/0 Last/0",
        "and healed: Off/0 Days/0 Last/0",
        "the switch no truth value:",
        "the switch off:",
        "the switch on: Off/0 Days/0 Last/0",
        "Days removed by the editor: Off/0 Last/0",
        "Job switched on again: Job/0 Off/0 Last/0",
    };
    ASSERT_EQ(watched.size(), expected.size() + 1);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(watched[i], expected[i]);
}

// Another program changes the store while Windows starts a task (which can
// take seconds for a pass with many starts): the tasks after that start see
// the change in the same pass, with the watch as when everything is read.
TEST_F(HeldStore, AChangeMadeDuringAStartHoldsForTheTasksAfterIt) {
    struct Case {
        const char* what;
        std::function<void()> change;  // made while "First" is started
        const char* expected;          // the programs the pass started
    };
    const Case cases[] = {
        {"nothing", [] {}, "First Second Third"},
        {"Third switched off", [&] { SetValue("Third", "Enabled", "False"); }, "First Second"},
        {"Third deleted", [&] { registry.DeleteKey(RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Third"); },
         "First Second"},
        {"the global switch off", [&] { SetSwitch("False"); }, "First"},
        {"the switch no truth value", [&] { SetSwitch("Vielleicht"); }, "First"},
    };
    for (const bool withWatch : {true, false}) {
        for (const Case& c : cases) {
            registry = fakes::FakeRegistry();
            fakes::FakeRegistryWatch storeWatch(registry);
            starter.starts.clear();
            SetSwitch("True");
            for (const char* name : {"First", "Second", "Third"}) StoreEverySecond(name);
            SetPrograms("First,Second,Third");
            Create(withWatch ? &storeWatch : nullptr);
            clock.Advance(1);
            Pass();  // the watch is armed, the flags held
            starter.starts.clear();
            starter.whileStarting = [&](std::string_view line) {
                if (line.find("First") != std::string_view::npos) c.change();
            };
            clock.Advance(1);
            Pass();
            starter.whileStarting = nullptr;
            std::string started;
            for (const auto& call : starter.starts) {
                const std::string& l = call.commandLine;
                const std::size_t from = l.rfind('\\') + 1;
                started += (started.empty() ? "" : " ") + l.substr(from, l.find(".exe") - from);
            }
            EXPECT_EQ(started, c.expected) << c.what << (withWatch ? ", with the watch" : ", reading everything");
            Destroy();
        }
    }
}

// A registry that lets another program write while the flags are read: the
// write comes after the value was read, so only a watch armed before the
// reading reports it.
class WriteWhileReading : public platform::Registry {
public:
    explicit WriteWhileReading(fakes::FakeRegistry& inner) : inner_(inner) {}
    std::optional<std::string> QueryString(RootKey root, std::string_view subKey, std::string_view name) override {
        return inner_.QueryString(root, subKey, name);
    }
    std::vector<std::optional<std::string>> QueryStrings(RootKey root, std::string_view subKey,
                                                         std::span<const std::string_view> names) override {
        auto values = inner_.QueryStrings(root, subKey, names);
        if (interfere && text::EqualsNoCase(subKey, "Software\\Tavrel\\Orvik\\Job")) {
            interfere = false;
            inner_.SetString(root, subKey, "Enabled", "True");
        }
        return values;
    }
    bool SetString(RootKey root, std::string_view subKey, std::string_view name, std::string_view value) override {
        return inner_.SetString(root, subKey, name, value);
    }
    bool DeleteKey(RootKey root, std::string_view subKey) override { return inner_.DeleteKey(root, subKey); }
    bool KeyExists(RootKey root, std::string_view subKey) override { return inner_.KeyExists(root, subKey); }
    std::optional<std::vector<platform::SubKeyStamp>> SubKeyStamps(RootKey root, std::string_view subKey) override {
        return inner_.SubKeyStamps(root, subKey);
    }
    std::uint64_t StampTime() override { return inner_.StampTime(); }

    bool interfere = false;

private:
    fakes::FakeRegistry& inner_;
};

TEST_F(HeldStore, AChangeMadeWhileTheFlagsAreReadIsActedOnAtTheNextPass) {
    StoreEverySecond("Job", {{"Enabled", "False"}});
    SetPrograms("Job");
    WriteWhileReading interfering(registry);
    TaskStore interferedStore(interfering, messages, &watch);
    Scheduler s(interferedStore, Scheduler::Seams::Of(platform));
    s.Schedule();
    clock.Advance(1);
    SetValue("Job", "Monday", "True");  // a change that makes the pass read again
    interfering.interfere = true;
    s.Schedule();
    EXPECT_EQ(StartsOf("Job"), 0u) << "read before the write";
    ASSERT_FALSE(interfering.interfere);
    clock.Advance(1);
    s.Schedule();
    EXPECT_EQ(StartsOf("Job"), 1u);
}

// After a change, only the task keys written since their flags were held are
// read again: their last-write times tell which.
TEST_F(HeldStore, AChangeReadsOnlyTheKeysWrittenSinceTheyWereHeld) {
    std::string list;
    for (int i = 0; i < 100; ++i) {
        Values all;
        for (const StoredField& f : kTaskFields) {
            if (f.form == StoredForm::Flag) all[f.valueName] = "False";
        }
        StoreEverySecond("T" + std::to_string(i), all);
        list += (i ? "," : "") + std::string("T") + std::to_string(i);
    }
    SetPrograms(list);
    registry.stampClock += 60 * fakes::FakeRegistry::kSecond;  // the tasks were stored a minute before the start
    CreateWatched();
    Settle();
    ASSERT_EQ(ReadsOver(3).first, 0);
    SetValue("T5", "Enabled", "True");
    const long enumerations = registry.enumerations;
    EXPECT_EQ(ReadsOver(1).first, static_cast<long>(std::size(kTaskFields))) << "every value of T5: it is read again whole";
    EXPECT_EQ(registry.enumerations - enumerations, 1);
    EXPECT_EQ(StartsOf("T5"), 1u);
    SetSwitch("False");
    EXPECT_EQ(ReadsOver(1).first, 1 + 1 + static_cast<long>(std::size(kTaskFields)))
        << "the switch, the list, and T5 once more: written less than two seconds before it was read";
    EXPECT_EQ(StartsOf("T5"), 1u);
}

// Two writes to a key within the resolution of the registry's clock leave
// the same last-write time: a key read less than two seconds after its
// stamp is read again at the next change, whatever its stamp says.
TEST_F(HeldStore, AWriteThatLeavesTheKeysStampAsItWasIsStillSeen) {
    StoreEverySecond("Job");
    SetPrograms("Job");
    CreateWatched();
    registry.stampClock += 60 * fakes::FakeRegistry::kSecond;
    Settle();
    const std::size_t starts = StartsOf("Job");
    registry.holdStampClock = true;
    SetValue("Job", "Monday", "True");  // read at the next pass, stamped as...
    ReadsOver(1);
    EXPECT_EQ(StartsOf("Job"), starts + 1);
    SetValue("Job", "Enabled", "False");  // ... this write, in the same tick
    ReadsOver(1);
    EXPECT_EQ(StartsOf("Job"), starts + 1) << "switched off";
    registry.holdStampClock = false;
}

// Where the store cannot be watched, every pass reads as it did before;
// when the store goes and comes back, the scheduler holds it again.
TEST_F(HeldStore, WithoutAWorkingWatchEveryPassReadsTheStore) {
    StoreEverySecond("Job");
    SetPrograms("Job");
    SetShowTask("False");
    watch.broken = true;
    CreateWatched();
    Settle();
    const auto [reads, options] = ReadsOver(5);
    EXPECT_GE(reads, 5 * 2) << "the switch and Enabled at least";
    EXPECT_EQ(options, 0);
    SetValue("Job", "Enabled", "False");
    const std::size_t starts = StartsOf("Job");
    ReadsOver(1);
    EXPECT_EQ(StartsOf("Job"), starts);

    watch.broken = false;
    ReadsOver(1);
    EXPECT_EQ(ReadsOver(5).first, 0) << "held once the watch works";
    SetValue("Job", "Enabled", "True");
    ReadsOver(1);
    EXPECT_EQ(StartsOf("Job"), starts + 1);

    // The whole store deleted: unwatched, read at every pass (nothing is enabled then).
    for (const char* key : {"Job", "Settings", ""}) {
        ASSERT_TRUE(registry.DeleteKey(RootKey::LocalMachine, std::string("Software\\Tavrel\\Orvik\\") + key)) << key;
    }
    EXPECT_GE(ReadsOver(3).first, 3);
    EXPECT_EQ(StartsOf("Job"), starts + 1);
    // Stored again, as the editor stores it (the key, then the list): held again, and acted on.
    StoreEverySecond("Job");
    SetPrograms("Job");
    SetSwitch("True");
    ReadsOver(1);
    EXPECT_EQ(StartsOf("Job"), starts + 2);
    EXPECT_EQ(ReadsOver(3).first, 0);
    EXPECT_EQ(StartsOf("Job"), starts + 5);
}

// A service started before anything was stored (no key to watch yet) takes
// up the first task the editor stores at its next pass, not only after a
// later change of the list.
TEST_F(HeldStore, TheFirstTaskStoredAfterAStartWithoutAStoreRuns) {
    registry.DeleteKey(RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Settings");
    registry.DeleteKey(RootKey::LocalMachine, "Software\\Tavrel\\Orvik");
    CreateWatched();
    ReadsOver(2);
    StoreEverySecond("First");
    SetPrograms("First");
    SetSwitch("True");
    ReadsOver(2);
    EXPECT_GE(StartsOf("First"), 1u);
    const std::size_t starts = StartsOf("First");
    EXPECT_EQ(ReadsOver(3).first, 0) << "held from then on";
    EXPECT_EQ(StartsOf("First"), starts + 3);
}

// The editor's task store has no watch: LoadTask reads the flags now.
TEST_F(HeldStore, WithoutAWatchLoadAppReadsTheFlagsNow) {
    StoreEverySecond("Job");
    SetPrograms("Job");
    TaskStore& editor = CreateStore();
    SetValue("Job", "Sunday", "True");
    TaskSettings out;
    editor.LoadTask("Job", out);
    EXPECT_TRUE(out.sunday);
    SetSwitch("False");
    EXPECT_FALSE(editor.GlobalSwitch());

    // With a watch it holds them, and still sees a change at the next look.
    CreateWatched();
    TaskStore& service = *store;
    EXPECT_FALSE(service.GlobalSwitch());
    const long reads = registry.reads;
    EXPECT_FALSE(service.GlobalSwitch());
    EXPECT_EQ(registry.reads, reads);
    SetValue("Job", "Sunday", "False");
    service.LoadTask("Job", out);
    EXPECT_FALSE(out.sunday);
}

// The service's load reads each task once, flags and all, and holds what
// it read: loaded in steps or at once, the same tasks, and no pass reads
// anything until another program writes.
TEST_F(HeldStore, TheLoadReadsEachTaskOnceInStepsOrAtOnce) {
    std::string list;
    for (int i = 0; i < 250; ++i) {
        StoreEverySecond("T" + std::to_string(i), {{"Enabled", i % 5 == 0 ? "False" : "True"}});
        list += (i ? "," : "") + std::string("T") + std::to_string(i);
    }
    SetPrograms(list + ",Settings,Gone,T3");
    registry.stampClock += 60 * fakes::FakeRegistry::kSecond;
    for (const TaskStore::LoadMode mode : {TaskStore::LoadMode::Now, TaskStore::LoadMode::InSteps}) {
        SCOPED_TRACE(mode == TaskStore::LoadMode::Now ? "at once" : "in steps");
        fakes::FakeRegistryWatch ownWatch{registry};
        const long before = registry.reads;
        TaskStore loaded(registry, messages, &ownWatch, mode);
        if (mode == TaskStore::LoadMode::InSteps) {
            EXPECT_EQ(registry.reads, before) << "nothing is read before the first step";
            int steps = 1;
            while (!loaded.LoadStep(100)) ++steps;
            EXPECT_EQ(steps, 3);
            EXPECT_TRUE(loaded.LoadStep(100));
        }
        // The switch, the list and every value of each task once.
        EXPECT_EQ(registry.reads - before, 2 + 250 * static_cast<long>(std::size(kTaskFields)));
        EXPECT_EQ(loaded.Count(), 250u);
        EXPECT_EQ(loaded.Names().front(), "T0");
        EXPECT_EQ(loaded.Names().back(), "T249");
        EXPECT_EQ(loaded.Skipped(), (std::vector<TaskStore::SkippedName>{
                                        {"Settings", TaskStore::SkippedName::Why::SettingsKey},
                                        {"Gone", TaskStore::SkippedName::Why::NoKey}}));
        Scheduler s(loaded, Scheduler::Seams::Of(platform));
        const std::size_t startsBefore = starter.starts.size();
        const long reads = registry.reads;
        for (int i = 0; i < 3; ++i) {
            clock.Advance(1);
            s.Schedule();
        }
        EXPECT_EQ(registry.reads, reads);
        EXPECT_EQ(starter.starts.size() - startsBefore, 3u * 200u) << "the 200 enabled tasks, every second";
    }
}

// What other programs write while the service loads in steps is taken up
// by the first pass after the load: a task of a part already read is read
// again whole, a task added to the list joins, one taken off goes.
TEST_F(HeldStore, WritesDuringALoadInStepsAreTakenUpByTheFirstPass) {
    std::string list;
    for (int i = 0; i < 150; ++i) {
        StoreEverySecond("T" + std::to_string(i), {{"Enabled", "False"}});
        list += (i ? "," : "") + std::string("T") + std::to_string(i);
    }
    SetPrograms(list);
    registry.stampClock += 60 * fakes::FakeRegistry::kSecond;
    TaskStore loading(registry, messages, &watch, TaskStore::LoadMode::InSteps);
    ASSERT_FALSE(loading.LoadStep(100));
    // Between the steps: T7 (read already) is switched on and gets another
    // program, T140 (not read yet) is switched on, New joins, T1 leaves.
    SetValue("T7", "Enabled", "True");
    SetValue("T7", "Path", "C:\\Other.exe");
    SetValue("T140", "Enabled", "True");
    StoreEverySecond("New");
    SetPrograms(list + ",New");
    std::string withoutT1 = list;
    withoutT1.replace(withoutT1.find(",T1,"), 4, ",");
    SetPrograms(withoutT1 + ",New");
    ASSERT_TRUE(loading.LoadStep(100));
    Scheduler s(loading, Scheduler::Seams::Of(platform));
    for (int i = 0; i < 2; ++i) {
        clock.Advance(1);
        s.Schedule();
    }
    EXPECT_EQ(StartsOf("Other"), 2u);
    EXPECT_EQ(StartsOf("T7"), 0u);
    EXPECT_EQ(StartsOf("T140"), 2u);
    EXPECT_EQ(StartsOf("New"), 2u);
    EXPECT_EQ(loading.Find("T1"), nullptr);
    EXPECT_EQ(loading.Count(), 150u);
}

}  // namespace
}  // namespace zamber::testing

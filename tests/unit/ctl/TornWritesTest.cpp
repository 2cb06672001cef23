// zamberctl's writes are never torn: a scheduling pass after every single
// registry write of "zamberctl set", "rename" and "import", for tasks of
// each kind, starts nothing that neither the stored version nor the new one
// would. Here neither version is due at that moment, so every start or
// reboot would be one that no version gives.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "CtlFixture.h"
#include "ctl/RegFile.h"
#include "engine/Scheduler.h"
#include "fakes/FakeRegistryWatch.h"

namespace zamber::testing {
namespace {

using Values = std::map<std::string, std::string>;

constexpr const char* kDays[] = {"Monday", "Thuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// Interval builds a task that runs every hour after an hour's startup delay; the kind string goes
// into Taskoption as given, and the case names read "1" as reboot and "2" as shutdown.
Values Interval(const char* kind) {
    return {{"Path", "C:\\Job.exe"}, {"Interval", "1H"}, {"StartupDelay", "1H"}, {"Taskoption", kind}};
}
// Fixed starts the program at the given time of day on each name in kDays. EnhancedOptions and
// StartTimeTrigger are both set so that StartTime2 takes effect, and the kind defaults to "0",
// which the case names treat as a normal start.
Values Fixed(const char* at, const char* kind = "0") {
    Values v{{"Path", "C:\\Job.exe"}, {"EnhancedOptions", "True"}, {"StartTimeTrigger", "True"}, {"StartTime2", at},
             {"Taskoption", kind}};
    for (const char* day : kDays) v[day] = "True";
    return v;
}
// Window runs the program every second, but only between from and to and only on Mondays, through
// TimeLimitation with StartTime and StopTime.
Values Window(const char* from, const char* to) {
    return {{"Path", "C:\\Job.exe"}, {"Interval", "1S"},    {"EnhancedOptions", "True"}, {"TimeLimitation", "True"},
            {"StartTime", from},     {"StopTime", to},     {"Monday", "True"}};
}
// Disabled takes the map by value and returns the changed copy, so the helpers above can be
// nested. Store and RegFileOf use try_emplace, which keeps this "False" instead of their default
// "True".
Values Disabled(Values v) {
    v["Enabled"] = "False";
    return v;
}

// Case describes one change of a task that the test makes three ways: written by "set", imported
// from a file, or kept as it is while "rename" moves it.
struct Case {
    const char* what;
    Values before;  // stored, enabled unless it says otherwise; the task renamed
    Values after;   // imported
    const char* set;  // the options of "zamberctl set" that make the same change
};

// Every pair is built so that a pass at 08:00 on a Monday starts nothing from either version. The
// 18:00 and 20:00 start times lie later in the day, the 17:00–18:00 window has not opened, and the
// 07:00–09:00 window belongs only to a disabled version.
const Case kCases[] = {
    {"interval to fixed time", Interval("0"), Fixed("18:00:00"), "--at 18:00 --days taeglich"},
    {"fixed time to another", Fixed("18:00:00"), Fixed("20:00:00"), "--at 20:00"},
    {"fixed time to interval", Fixed("18:00:00"), Interval("0"), "--at off --days off --interval 1H --delay 1H"},
    {"reboot every hour to a window later today", Interval("1"), Window("17:00:00", "18:00:00"),
     "--kind normal --window 17:00-18:00 --days Mo --interval 1S"},
    {"window to shutdown every hour", Window("17:00:00", "18:00:00"), Interval("2"),
     "--window off --days off --kind shutdown --interval 1H --delay 1H"},
    {"shutdown at a fixed time to reboot every hour", Fixed("18:00:00", "2"), Interval("1"),
     "--kind reboot --at off --days off --interval 1H --delay 1H"},
    {"disabled every second to fixed time", Disabled(Window("07:00:00", "09:00:00")), Fixed("18:00:00"),
     "--enabled --window off --at 18:00 --days taeglich"},
    {"fixed time to disabled every second", Fixed("18:00:00"), Disabled(Window("07:00:00", "09:00:00")),
     "--disabled --window 07:00-09:00 --days Mo --interval 1S"},
};

class TornWrites : public CtlTest {
protected:
    // TaskKey gives a task's key below kBaseKeyPath; for example, "Job" gives kBaseKeyPath
    // followed by "\Job".
    static std::string TaskKey(const std::string& name) { return std::string(kBaseKeyPath) + "\\" + name; }
    // Store writes the raw values straight into the fake registry, without TaskStore, and then
    // makes this name the whole Programs list. The stored version is therefore exactly what the
    // case gives.
    void Store(const std::string& name, Values values) {
        values.try_emplace("Enabled", "True");
        for (const auto& [k, v] : values) RegistryPath::WriteValue(registry, TaskKey(name), k, v);
        RegistryPath::WriteValue(registry, kSettingsKeyPath, "Programs", name);
    }
    // The .reg file of one task with these values.
    static std::string RegFileOf(const std::string& name, Values values) {
        // RegFileOf applies the same Enabled default as Store, so the file and the stored task
        // differ only where the case makes them differ.
        values.try_emplace("Enabled", "True");
        std::string body = "Windows Registry Editor Version 5.00\r\n\r\n[" + TaskKey(name) + "]\r\n";
        for (const auto& [k, v] : values) {
            std::string escaped;
            // Only backslashes are doubled, as .reg string syntax needs; for example, C:\Job.exe
            // is written as C:\\Job.exe.
            for (const char ch : v) escaped += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
            body += "\"" + k + "\"=\"" + escaped + "\"\r\n";
        }
        // After the task comes the settings key, whose Programs value lists only this task; an
        // import needs that list, as RefusedFilesChangeNothing shows.
        body += "\r\n[" + std::string(kSettingsKeyPath) + "]\r\n\"Programs\"=\"" + name + "\"\r\n";
        // Encode turns the text into the file's bytes; TransferTest shows that they start with the
        // UTF-16 byte order mark FF FE.
        return ctl::RegFile::Encode(body);
    }
};

TEST_F(TornWrites, NoPassBetweenTheWritesOfSetRenameOrImportStartsWhatNeitherVersionWould) {
    enum class Command { Set, Rename, Import };
    for (Command command : {Command::Set, Command::Rename, Command::Import}) {
        for (const Case& c : kCases) {
            const std::string where = std::string(c.what) + (command == Command::Set      ? " (set)"
                                                             : command == Command::Rename ? " (rename)"
                                                                                          : " (import)");
            // Each round starts from an empty fake registry, so no earlier case or command leaves
            // anything behind. SchedulerEnable is written by hand because Store writes only the
            // task and its list.
            registry = fakes::FakeRegistry();
            RegistryPath::WriteValue(registry, kSettingsKeyPath, "SchedulerEnable", "True");
            Store("Job", c.before);
            // The service: its store watches the registry, a pass runs at 08:00 on a Monday.
            fakes::FakeRegistryWatch watch(registry);
            fakes::FakeMessageSink serviceMessages;
            platform::Platform service{registry, profile, files, clock, starter, power, serviceMessages};
            // The service's store gets the watch, so it picks up the registry writes made by the
            // command as the running service would.
            TaskStore serviceStore(registry, serviceMessages, &watch);
            Scheduler scheduler(serviceStore, Scheduler::Seams::Of(service));
            // Earlier records are cleared so that only passes from this round count. This first
            // pass must start nothing; otherwise the case itself would already be due and would
            // prove nothing about the command.
            starter.starts.clear();
            power.requests.clear();
            scheduler.Schedule();
            ASSERT_TRUE(starter.starts.empty() && power.requests.empty()) << where << ": due before the change";

            std::string line;
            switch (command) {
                // Every command line carries --no-check-path. Without it, an import of a task
                // whose program file is missing is refused, as
                // ImportWithNoCheckPathAndWithoutTheRightToWrite shows.
                case Command::Set: line = std::string("set Job ") + c.set + " --no-check-path"; break;
                // Rename changes only the name, so the stored values are the only version; c.after
                // is not used here.
                case Command::Rename: line = "rename Job Neu --no-check-path"; break;
                case Command::Import:
                    host.files["C:\\Work\\job.reg"] = RegFileOf("Job", c.after);
                    line = "import job.reg --no-check-path";
                    break;
            }
            int writes = 0;
            // The listener runs a full scheduling pass after each single registry write, so every
            // state between the command's writes is seen by the service. The writes counter
            // records how many such states there were.
            const int id = registry.Listen([&](platform::RootKey, std::string_view) {
                ++writes;
                scheduler.Schedule();
            });
            const int code = Run(line);
            // The listener is removed right after the command, so the final pass below is not
            // hooked.
            registry.StopListening(id);
            ASSERT_EQ(code, ctl::kDone) << where << ": " << host.err;
            // More than one write, or more than three for rename, must have happened. If the
            // command wrote only once, no state in between would exist, and the empty start lists
            // would show nothing.
            EXPECT_GT(writes, command == Command::Rename ? 3 : 1) << where;
            EXPECT_TRUE(starter.starts.empty()) << where << ": " << starter.starts.size() << " starts";
            EXPECT_TRUE(power.requests.empty()) << where << ": " << power.requests.size() << " reboots or shutdowns";
            // The new version is what the service holds afterwards.
            scheduler.Schedule();
            // The final pass lets the store catch up with the last write; the service must then
            // hold exactly one task, under the new name after a rename.
            EXPECT_EQ(serviceStore.Names(), std::vector<std::string>{command == Command::Rename ? "Neu" : "Job"})
                << where;
            if (command == Command::Import) {
                // For an import, every value in the file must be stored exactly as given. That
                // includes Enabled "False" in the disabled cases; the "True" default is added to
                // the file but is not listed in c.after.
                for (const auto& [k, v] : c.after) EXPECT_EQ(Stored("Job", k), v) << where << " " << k;
            }
        }
    }
}

}  // namespace
}  // namespace zamber::testing

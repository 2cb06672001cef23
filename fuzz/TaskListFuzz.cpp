// The stored task list: any text as "Programs", split and loaded when the
// task store is created, stored back, and emptied task by task.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "common/Text.h"
#include "engine/Scheduler.h"
#include "store/TaskStore.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeFiles.h"
#include "fakes/FakeMessageSink.h"
#include "fakes/FakePower.h"
#include "fakes/FakeProfileFile.h"
#include "fakes/FakeProgramStarter.h"
#include "fakes/FakeRegistry.h"
#include "store/RegistryPath.h"
#include "store/TaskName.h"

using zamber::fuzz::Show;
namespace text = zamber::text;

namespace {

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ",") + n;
    return out;
}

std::string Programs(zamber::platform::Registry& registry) {
    return zamber::RegistryPath::ReadValue(registry, zamber::kSettingsKeyPath, "Programs", "<missing>");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string list(zamber::fuzz::AsText(data, size));

    zamber::fakes::FakeRegistry registry;
    zamber::fakes::FakeFiles files;
    zamber::fakes::FakeProfileFile profile(files);
    zamber::fakes::FakeClock clock;
    zamber::fakes::FakeProgramStarter starter;
    zamber::fakes::FakePower power;
    zamber::fakes::FakeMessageSink messages;
    zamber::platform::Platform platform{registry, profile, files, clock, starter, power, messages};
    zamber::RegistryPath::WriteValue(registry, zamber::kSettingsKeyPath, "Programs", list);

    // The names of the list: split at every ",", without surrounding blanks,
    // blank ones dropped, and a name that comes again (ignoring letter case)
    // once. Every other name a task can have gets a key; the rest of the names
    // ("Settings", names no task can have, names without a key) are skipped.
    std::vector<std::string> expected;
    std::vector<zamber::TaskStore::SkippedName> expectedSkipped;
    std::set<std::string> seen;
    using Why = zamber::TaskStore::SkippedName::Why;
    if (!list.empty()) {
        bool withKey = true;
        for (const std::string& element : text::Split(list, ',')) {
            const std::string name = text::Trim(element);
            if (name.empty() || !seen.insert(text::FoldCase(name)).second) continue;
            if (zamber::TaskName::IsSettingsKey(name)) {
                expectedSkipped.push_back({name, Why::SettingsKey});
            } else if (zamber::TaskName::Check(name)) {
                expectedSkipped.push_back({name, Why::BadName});
            } else if (withKey) {
                zamber::RegistryPath::WriteValue(registry, std::string(zamber::kBaseKeyPath) + "\\" + name, "Path",
                                                 "C:\\x.exe");
                expected.push_back(name);
                withKey = false;
            } else {
                expectedSkipped.push_back({name, Why::NoKey});
                withKey = true;
            }
        }
    }
    // The scheduler says each skipped name once: ten by name, one entry for the rest.
    const std::size_t skippedEntries = std::min<std::size_t>(expectedSkipped.size(), 10) +
                                       (expectedSkipped.size() > 10 ? 1 : 0);

    const long writesBefore = registry.writes;
    auto store = std::make_unique<zamber::TaskStore>(registry, messages);
    auto scheduler = std::make_unique<zamber::Scheduler>(*store, zamber::Scheduler::Seams::Of(platform));
    const std::vector<std::string> names = store->Names();
    FUZZ_CHECK(names == expected, Show(list) + " loaded " + Show(Join(names)) + ", expected " + Show(Join(expected)));
    FUZZ_CHECK(store->Skipped() == expectedSkipped,
               Show(list) + ": " + std::to_string(store->Skipped().size()) + " names skipped");
    FUZZ_CHECK(store->Count() == names.size(), Show(list));
    FUZZ_CHECK(store->TaskListText() == Join(names), Show(list) + " lists " + Show(store->TaskListText()));
    FUZZ_CHECK(messages.messages.size() == skippedEntries,
               Show(list) + " showed " + std::to_string(messages.messages.size()) + " messages");
    for (const std::string& name : names) {
        const zamber::TaskRecord* p = store->Find(name);
        FUZZ_CHECK(p != nullptr, Show(name));
        FUZZ_CHECK(store->Find(text::FoldCase(name)) == p, Show(name) + " in other letter case");
        FUZZ_CHECK(store->Find(" " + name + " ") == p, Show(name) + " with blanks");
    }
    // Creation writes nothing.
    FUZZ_CHECK(registry.writes == writesBefore, Show(list) + " was written while loading");
    FUZZ_CHECK(Programs(registry) == list, Show(list) + " became " + Show(Programs(registry)));

    // With the switch off a pass starts nothing and writes no log line.
    scheduler->Schedule();
    clock.Advance(5);
    scheduler->Schedule();
    FUZZ_CHECK(starter.starts.empty() && power.requests.empty() && files.appends == 0, Show(list));

    // The list as stored again loads the same names.
    zamber::RegistryPath::WriteValue(registry, zamber::kSettingsKeyPath, "Programs", store->TaskListText());
    const std::vector<std::string> reloaded = zamber::TaskStore(registry, messages).Names();
    FUZZ_CHECK(reloaded == names, Show(list) + " reloaded as " + Show(Join(reloaded)));

    // Removing the tasks one by one (the last 40 at most: each removal stores
    // the whole list) keeps the stored list equal to the rest.
    std::vector<std::string> rest = names;
    for (int removals = 0; !rest.empty() && removals < 40; ++removals) {
        const std::string victim = rest.back();
        rest.pop_back();
        store->RemoveTask(victim);
        FUZZ_CHECK(store->Names() == rest, "after removing " + Show(victim) + " from " + Show(list));
        FUZZ_CHECK(Programs(registry) == Join(rest), "after removing " + Show(victim) + " from " + Show(list) +
                                                         ": " + Show(Programs(registry)));
    }
    FUZZ_CHECK(messages.messages.size() == skippedEntries,
               Show(list) + " showed " + std::to_string(messages.messages.size()) + " messages");
    // A name that is not there shows the lookup error and changes nothing.
    store->RemoveTask(",");
    FUZZ_CHECK(messages.messages.size() == skippedEntries + 1 &&
                   messages.messages.back().starts_with("RemoveApp - Error: 5, "),
               Show(list) + ": " + std::to_string(messages.messages.size()) + " messages");
    FUZZ_CHECK(store->Names() == rest, Show(list));
    return 0;
}

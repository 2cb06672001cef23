/*
 * Turns each task's timing into a short text value and back, and keeps these values in the
 * volatile registry key. NextRunPublisher writes only what differs from its last successful write.
 * It remembers per task the text it wrote and the scheduler's timings version at which everything
 * went out. ReadNextRuns parses whatever values exist for the names asked and drops any that do
 * not parse.
 */
#include "engine/NextRuns.h"

#include <charconv>
#include <utility>
#include <vector>

namespace zamber {

namespace {

constexpr platform::RootKey kRoot = platform::RootKey::LocalMachine;
// The smallest int64 marks "no fired day". ParseNextRunText refuses it as a written number, so it
// can only come from "-".
constexpr std::int64_t kNoDay = std::numeric_limits<std::int64_t>::min();

bool ParseWhole(std::string_view text, std::int64_t& out) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // from_chars takes a leading minus but no plus or blank, and the end check refuses trailing
    // text: "-3" parses, "12x" does not.
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string NextRunText(const TaskTiming& timing) {
    return std::to_string(timing.nextRun) + " " + (timing.firedDay == kNoDay ? "-" : std::to_string(timing.firedDay));
}

std::optional<TaskTiming> ParseNextRunText(std::string_view text) {
    const auto blank = text.find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    TaskTiming timing;
    if (!ParseWhole(text.substr(0, blank), timing.nextRun)) return std::nullopt;
    const std::string_view day = text.substr(blank + 1);
    if (day != "-" && (!ParseWhole(day, timing.firedDay) || timing.firedDay == kNoDay)) return std::nullopt;
    return timing;
}

void NextRunPublisher::Publish(const Scheduler& scheduler) {
    const std::uint64_t version = scheduler.TimingsVersion();
    if (writtenVersion_ == version) return;
    // The version is kept only when every value went out. After a partly failed write the next
    // call tries again, even if the scheduler changed nothing.
    if (Publish(scheduler.Timings())) writtenVersion_ = version;
}

bool NextRunPublisher::Publish(const std::vector<Scheduler::TimedTask>& tasks) {
    // True while broken, so the version is recorded and later passes do not try a key that could
    // not be made.
    if (broken_) return true;
    if (!ready_) {
        registry_.DeleteKey(kRoot, kNextRunsKeyPath);  // what a service before this one left
        if (!registry_.CreateVolatileKey(kRoot, kNextRunsKeyPath)) {
            broken_ = true;
            return true;
        }
        ready_ = true;
    }
    // What differs from what was written, written with the key opened once.
    std::vector<std::pair<const std::string*, std::string>> changed;
    for (const auto& task : tasks) {
        std::string text = NextRunText(task.timing);
        const auto it = written_.find(task.name);
        // A task not written before always counts as changed. Example: "100 -" written and now
        // "160 -" gives one entry.
        if (it == written_.end() || it->second != text) changed.emplace_back(&task.name, std::move(text));
    }
    if (changed.empty()) return true;
    std::vector<platform::Registry::NamedText> values;
    values.reserve(changed.size());
    // The pointers into tasks are used only within this call, while tasks is still alive.
    for (const auto& [name, text] : changed) values.push_back({*name, text});
    const std::vector<bool> done = registry_.SetStrings(kRoot, kNextRunsKeyPath, values);
    bool all = true;
    for (std::size_t i = 0; i < changed.size(); ++i) {
        // A value that cannot be written is tried again after the next pass.
        if (i >= done.size() || !done[i]) {
            all = false;
            continue;
        }
        ++writes;
        written_.insert_or_assign(*changed[i].first, std::move(changed[i].second));
    }
    return all;
}

std::map<std::string, TaskTiming> ReadNextRuns(platform::Registry& registry, const std::vector<std::string>& names) {
    std::map<std::string, TaskTiming> found;
    if (!registry.KeyExists(kRoot, kNextRunsKeyPath)) return found;
    // A name with no value, or with a value that does not parse, is simply absent from the result.
    for (const std::string& name : names) {
        const auto text = registry.QueryString(kRoot, kNextRunsKeyPath, name);
        if (!text) continue;
        if (const auto timing = ParseNextRunText(*text)) found.emplace(name, *timing);
    }
    return found;
}

}  // namespace zamber

#include "store/TaskStore.h"

#include <algorithm>
#include <unordered_map>

#include "common/Errors.h"
#include "common/Text.h"
#include "store/RegistryPath.h"
#include "store/TaskName.h"

namespace zamber {

namespace {

// The key the store lives under, as the registry seam names it.
struct BaseKey {
    platform::RootKey root;
    std::string subKey;
};
const BaseKey& TheBaseKey() {
    static const BaseKey base = [] {
        std::string path = kBaseKeyPath;
        std::string hive;
        std::string subKey;
        RegistryPath::SplitPath(path, hive, subKey);
        return BaseKey{RegistryPath::RootKeyOf(hive), subKey};
    }();
    return base;
}

std::string StoredSwitch(platform::Registry& registry) {
    return RegistryPath::ReadValue(registry, kSettingsKeyPath, kSwitchValue, text::kFalseText);
}

// A truth value, or nothing for a text that is none.
std::optional<bool> JudgeTruth(std::string_view stored) {
    try {
        return text::ToBool(stored);
    } catch (const ZamberError&) {
        return std::nullopt;
    }
}

// Whether what was held of a key is still what it holds: its last-write time
// is the one it had then, and was older than that read by a margin, so that
// a write within the resolution of the registry's clock after the read could
// not have left the same time. A key that is missing is read every time.
bool StampStillTells(const std::optional<std::uint64_t>& stamp, const std::optional<std::uint64_t>& heldStamp,
                     std::uint64_t heldAt) {
    constexpr std::uint64_t kMargin = 2 * 10'000'000;  // two seconds in 100-ns units
    return stamp && heldStamp && *stamp == *heldStamp && *heldStamp + kMargin <= heldAt;
}

// The stored form of the task list: the names in collection order, joined by ",".
std::string JoinNames(const std::vector<std::shared_ptr<StoredTask>>& tasks) {
    std::string list;
    for (const auto& t : tasks) {
        if (!list.empty()) list += ',';
        list += t->Record().Name();
    }
    return list;
}

}  // namespace

struct TaskStore::Impl {
    Impl(platform::Registry& r, platform::MessageSink& m, platform::RegistryWatch* w)
        : registry(r), messages(m), watch(w) {}

    platform::Registry& registry;
    platform::MessageSink& messages;
    platform::RegistryWatch* watch;
    Listener* listener = nullptr;
    // The flags of every task and the switch are held (the watch works).
    bool holding = false;
    std::optional<bool> heldSwitch;            // nothing: the stored text is no truth value
    std::optional<std::uint64_t> switchStamp;  // the settings key's, as for a task
    std::uint64_t switchAt = 0;

    // Collection order.
    std::vector<std::shared_ptr<StoredTask>> tasks;
    std::unordered_map<std::string, std::size_t> index;  // folded key -> position
    std::uint64_t generation = 0;                         // bumped by every change of the collection

    StoredTask* FindTask(std::string_view name) const {
        const auto it = index.find(text::FoldCase(text::Trim(name)));
        return it == index.end() ? nullptr : tasks[it->second].get();
    }
    void RebuildIndex() {
        index.clear();
        for (std::size_t i = 0; i < tasks.size(); ++i) index.emplace(text::FoldCase(tasks[i]->key_), i);
    }
    // Appends a task that Load has bound.
    StoredTask& Append(std::string key, std::unique_ptr<TaskRecord> record) {
        index.emplace(text::FoldCase(key), tasks.size());
        tasks.push_back(std::make_shared<StoredTask>(std::move(key), std::move(record)));
        return *tasks.back();
    }
    void StorePrograms() { RegistryPath::WriteValue(registry, kSettingsKeyPath, kProgramsValue, JoinNames(tasks)); }
    void ShowLookupError(const char* operation, std::int32_t number) {
        messages.ShowMessage(std::string(operation) + " - Error: " + std::to_string(number) + ", " +
                             StandardErrorDescription(number));
    }

    void Refresh();
    bool Switch();
};

void TaskStore::Impl::Refresh() {
    if (watch == nullptr) return;
    const BaseKey& base = TheBaseKey();
    const platform::KeyChange change = watch->Poll(base.root, base.subKey);
    if (change == platform::KeyChange::Unchanged && holding) return;
    if (change == platform::KeyChange::Unwatched) {
        if (!holding) return;
        for (auto& t : tasks) {
            t->record_->ReleaseFlags();
            t->heldStamp_.reset();
        }
        holding = false;
        heldSwitch.reset();
        switchStamp.reset();
        return;
    }
    // Something below the base key changed: the keys written since they were
    // held are read again, as their last-write times tell.
    const std::uint64_t now = registry.StampTime();
    std::unordered_map<std::string, std::uint64_t> stamps;
    if (const auto keys = registry.SubKeyStamps(base.root, base.subKey)) {
        for (const platform::SubKeyStamp& k : *keys) stamps.emplace(text::FoldCase(k.name), k.lastWrite);
    }
    auto stampOf = [&](std::string_view name) -> std::optional<std::uint64_t> {
        const auto it = stamps.find(text::FoldCase(name));
        return it == stamps.end() ? std::nullopt : std::optional<std::uint64_t>(it->second);
    };
    for (auto& t : tasks) {
        const std::optional<std::uint64_t> stamp = stampOf(t->record_->Name());
        if (holding && t->record_->HoldsFlags() && StampStillTells(stamp, t->heldStamp_, t->heldAt_)) continue;
        t->record_->HoldFlags();
        t->heldStamp_ = stamp;
        t->heldAt_ = now;
    }
    const std::optional<std::uint64_t> settings = stampOf(kSettingsKeyName);
    if (!holding || !StampStillTells(settings, switchStamp, switchAt)) {
        heldSwitch = JudgeTruth(StoredSwitch(registry));
        switchStamp = settings;
        switchAt = now;
    }
    holding = true;
}

bool TaskStore::Impl::Switch() {
    Refresh();
    if (!holding) return text::ToBool(StoredSwitch(registry));
    if (!heldSwitch) RaiseError(kErrTypeMismatch);
    return *heldSwitch;
}

TaskStore::TaskStore(platform::Registry& registry, platform::MessageSink& messages, platform::RegistryWatch* watch,
                     const std::function<void()>& progress)
    : impl_(std::make_unique<Impl>(registry, messages, watch)) {
    Impl& s = *impl_;
    const std::string list = RegistryPath::ReadValue(s.registry, kSettingsKeyPath, kProgramsValue, "");
    if (list.empty()) return;
    for (const std::string& element : text::Split(list, ',')) {
        std::string key = text::Trim(element);
        // A blank element is no task; a repeated name is the same task key.
        if (key.empty() || s.FindTask(key) != nullptr) continue;
        auto record = std::make_unique<TaskRecord>(s.registry);
        record->Load(kBaseKeyPath, element);
        s.Append(std::move(key), std::move(record));
        if (progress && s.tasks.size() % kTasksPerProgress == 0) progress();
    }
}

TaskStore::~TaskStore() = default;

void TaskStore::SetListener(Listener* listener) { impl_->listener = listener; }

void TaskStore::LoadTask(std::string_view name, TaskSettings& out) {
    StoredTask* t = impl_->FindTask(name);
    if (t == nullptr) {
        impl_->ShowLookupError("LoadApp", kErrInvalidArgument);
        return;
    }
    impl_->Refresh();
    t->record_->Get(out);
}

void TaskStore::SaveTask(std::string_view name, const TaskSettings& settings) {
    Impl& s = *impl_;
    if (TaskName::Check(name)) {
        s.ShowLookupError("SaveApp", kErrInvalidArgument);
        return;
    }
    StoredTask* t = s.FindTask(name);
    const bool added = t == nullptr;
    if (added) {
        auto record = std::make_unique<TaskRecord>(s.registry);
        record->Load(kBaseKeyPath, name);
        if (s.holding) record->HoldFlags();
        std::string key = record->Name();
        t = &s.Append(std::move(key), std::move(record));
        ++s.generation;
    }
    TaskRecord& record = *t->record_;
    record.Set(settings);
    SkipOnError([&] { record.Save(); });
    if (s.listener != nullptr) {
        // A new task starts like one loaded now; an existing one keeps its run time.
        if (added) {
            s.listener->TaskAdded(*t);
        } else {
            s.listener->TaskChanged(*t);
        }
    }
    SkipOnError([&] { s.StorePrograms(); });
}

void TaskStore::RemoveTask(std::string_view name) {
    Impl& s = *impl_;
    StoredTask* t = s.FindTask(name);
    if (t == nullptr) {
        s.ShowLookupError("RemoveApp", kErrInvalidArgument);
        return;
    }
    SkipOnError([&] { t->record_->Remove(); });
    if (s.listener != nullptr) s.listener->TaskRemoved(*t);
    std::erase_if(s.tasks, [t](const auto& p) { return p.get() == t; });
    s.RebuildIndex();
    ++s.generation;
    SkipOnError([&] { s.StorePrograms(); });
}

bool TaskStore::GlobalSwitch() const { return impl_->Switch(); }

void TaskStore::SetGlobalSwitch(bool on) {
    RegistryPath::WriteValue(impl_->registry, kSettingsKeyPath, kSwitchValue, text::BoolText(on));
    // A held switch stays true to the registry, also when the write failed.
    if (impl_->holding) impl_->heldSwitch = JudgeTruth(StoredSwitch(impl_->registry));
}

std::string TaskStore::TaskListText() const { return JoinNames(impl_->tasks); }

std::size_t TaskStore::Count() const { return impl_->tasks.size(); }

const TaskRecord* TaskStore::Find(std::string_view name) const {
    const StoredTask* t = impl_->FindTask(name);
    return t == nullptr ? nullptr : t->record_.get();
}

std::vector<std::string> TaskStore::Names() const {
    std::vector<std::string> names;
    names.reserve(impl_->tasks.size());
    for (const auto& t : impl_->tasks) names.push_back(t->key_);
    return names;
}

const std::vector<std::shared_ptr<StoredTask>>& TaskStore::Tasks() const { return impl_->tasks; }

std::uint64_t TaskStore::Generation() const { return impl_->generation; }

void TaskStore::Refresh() { impl_->Refresh(); }

}  // namespace zamber

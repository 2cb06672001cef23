#include "store/TaskStore.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "common/Errors.h"
#include "common/Text.h"
#include "store/RegistryPath.h"
#include "store/StoreLock.h"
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
constexpr std::uint64_t kStampMargin = 2 * 10'000'000;  // two seconds in 100-ns units

bool StampStillTells(const std::optional<std::uint64_t>& stamp, const std::optional<std::uint64_t>& heldStamp,
                     std::uint64_t heldAt) {
    return stamp && heldStamp && *stamp == *heldStamp && *heldStamp + kStampMargin <= heldAt;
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
    platform::WriterLock* lock = nullptr;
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
    std::vector<SkippedName> skipped;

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
    // Writes "Programs" with one name added or taken off, as the list is
    // stored at this moment: a name that another program added meanwhile, or
    // that the store skipped, stays.
    void StorePrograms(std::string_view added, std::string_view removed);
    // True when the writers' lock is held by hold; else says why.
    bool Holds(const StoreLock& hold) {
        if (hold.Held()) return true;
        messages.ShowMessage(StoreLockRefusal(hold.Outcome()));
        return false;
    }
    void ShowLookupError(const char* operation, std::int32_t number) {
        messages.ShowMessage(std::string(operation) + " - Error: " + std::to_string(number) + ", " +
                             StandardErrorDescription(number));
    }

    void Refresh();
    bool Switch();

    // A reading of "Programs" that makes the collection what it names, in
    // its order: a known task stays, a new name with a key is loaded, the
    // rest is skipped (Skipped). It may go in steps (the service's start),
    // and tells the listener of what was added and removed at its end.
    struct ListReading {
        bool listRead = false;              // "Programs" is read at the first step
        std::vector<std::string> elements;  // as stored, in order
        std::size_t next = 0;
        std::unordered_set<std::string> seen;  // folded names of the list so far
        // The task keys with their last-write times (folded names), from one
        // look at the base key; nothing: the registry is asked for each name.
        std::optional<std::unordered_map<std::string, std::uint64_t>> keys;
        bool stamped = false;  // a new task keeps its key's time as held (with a watch)
        std::uint64_t readAt = 0;
        bool hold = false;  // a new task holds its flags from its reading
        std::vector<std::shared_ptr<StoredTask>> kept;
        std::vector<SkippedName> skipped;
        std::vector<StoredTask*> added;

        std::optional<std::uint64_t> StampOf(std::string_view name) const {
            if (!stamped || !keys) return std::nullopt;
            const auto it = keys->find(text::FoldCase(name));
            return it == keys->end() ? std::nullopt : std::optional<std::uint64_t>(it->second);
        }
    };
    // The keys below the base key by folded name; nothing when it cannot be listed.
    std::optional<std::unordered_map<std::string, std::uint64_t>> ReadKeys() const;
    ListReading BeginList(std::optional<std::unordered_map<std::string, std::uint64_t>> keys, bool stamped,
                          std::uint64_t readAt, bool hold) const;
    // Takes the list on by up to maxLoads tasks loaded; true at its end.
    bool StepList(ListReading& r, std::size_t maxLoads);
    void FinishList(ListReading& r);
    void ReadList(ListReading& r) {
        StepList(r, SIZE_MAX);
        FinishList(r);
    }
    // ReadList with the task keys as the registry holds them now.
    void ReadListNow();

    // The first load, in steps: the watch (if any) is asked first, so that
    // whatever is written while the tasks are read is reported by its next
    // answer, and the tasks then hold their flags from their one reading.
    std::optional<ListReading> loading;
    bool loadStarted = false;
    bool loadHolds = false;  // the watch works: the store holds once loaded
    bool LoadStep(std::size_t maxLoads);
};

void TaskStore::Impl::Refresh() {
    if (watch == nullptr || loading) return;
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
    ListReading reading = BeginList(ReadKeys(), true, now, true);
    // The list first: tasks added to "Programs" are taken up, those taken off
    // are dropped (their keys stay). Coming from a store that could not be
    // watched (its key did not exist yet), the list is read whole: the
    // first task stored then is taken up at once.
    const std::optional<std::uint64_t> settings = reading.StampOf(kSettingsKeyName);
    const bool settingsMoved = !StampStillTells(settings, switchStamp, switchAt);
    if (!holding || settingsMoved) ReadList(reading);
    auto stampOf = [&](std::string_view name) { return reading.StampOf(name); };
    // A task whose key was written since it was held is read again whole
    // (times, path, interval, kind), not only its flags. A key that is gone
    // keeps what was read of it; its flags read as "False".
    for (auto& t : tasks) {
        const std::optional<std::uint64_t> stamp = stampOf(t->record_->Name());
        if (holding && t->record_->HoldsFlags() && StampStillTells(stamp, t->heldStamp_, t->heldAt_)) continue;
        const bool changed = holding && t->heldStamp_ && stamp;
        if (changed) {
            t->record_->Load(kBaseKeyPath, t->record_->Name());  // holds the flags it read
            if (listener != nullptr) listener->TaskChanged(*t);
        } else {
            t->record_->HoldFlags();
        }
        t->heldStamp_ = stamp;
        t->heldAt_ = now;
    }
    if (!holding || settingsMoved) {
        heldSwitch = JudgeTruth(StoredSwitch(registry));
        switchStamp = settings;
        switchAt = now;
    }
    holding = true;
}

std::optional<std::unordered_map<std::string, std::uint64_t>> TaskStore::Impl::ReadKeys() const {
    const BaseKey& base = TheBaseKey();
    const auto stamps = registry.SubKeyStamps(base.root, base.subKey);
    if (!stamps) return std::nullopt;
    std::unordered_map<std::string, std::uint64_t> keys;
    keys.reserve(stamps->size());
    for (const platform::SubKeyStamp& k : *stamps) keys.emplace(text::FoldCase(k.name), k.lastWrite);
    return keys;
}

TaskStore::Impl::ListReading TaskStore::Impl::BeginList(std::optional<std::unordered_map<std::string, std::uint64_t>> keys,
                                                        bool stamped, std::uint64_t readAt, bool hold) const {
    ListReading r;
    r.keys = std::move(keys);
    r.stamped = stamped;
    r.readAt = readAt;
    r.hold = hold;
    return r;
}

bool TaskStore::Impl::StepList(ListReading& r, std::size_t maxLoads) {
    const BaseKey& base = TheBaseKey();
    if (!r.listRead) {
        r.listRead = true;
        const std::string list = RegistryPath::ReadValue(registry, kSettingsKeyPath, kProgramsValue, "");
        if (!list.empty()) r.elements = text::Split(list, ',');
    }
    std::size_t loads = 0;
    while (r.next < r.elements.size() && loads < maxLoads) {
        const std::string& element = r.elements[r.next++];
        std::string key = text::Trim(element);
        // A blank element is no task; a repeated name is the same task key.
        if (key.empty() || !r.seen.insert(text::FoldCase(key)).second) continue;
        if (TaskName::IsSettingsKey(key)) {
            r.skipped.push_back({key, SkippedName::Why::SettingsKey});
        } else if (TaskName::Check(key)) {
            r.skipped.push_back({key, SkippedName::Why::BadName});
        } else if (StoredTask* known = FindTask(key)) {
            r.kept.push_back(known->shared_from_this());
        } else if (r.keys ? !r.keys->contains(text::FoldCase(key))
                          : !registry.KeyExists(base.root, base.subKey + "\\" + key)) {
            r.skipped.push_back({key, SkippedName::Why::NoKey});
        } else {
            auto record = std::make_unique<TaskRecord>(registry);
            record->Load(kBaseKeyPath, element, r.hold);
            r.kept.push_back(std::make_shared<StoredTask>(std::move(key), std::move(record)));
            StoredTask& t = *r.kept.back();
            t.heldStamp_ = r.StampOf(t.record_->Name());
            t.heldAt_ = r.readAt;
            r.added.push_back(&t);
            ++loads;
        }
    }
    return r.next >= r.elements.size();
}

void TaskStore::Impl::FinishList(ListReading& r) {
    skipped = std::move(r.skipped);
    std::unordered_set<const StoredTask*> keptTasks;
    for (const auto& t : r.kept) keptTasks.insert(t.get());
    std::vector<std::shared_ptr<StoredTask>> dropped;
    for (const auto& t : tasks) {
        if (!keptTasks.contains(t.get())) dropped.push_back(t);
    }
    if (dropped.empty() && r.added.empty()) {
        tasks = std::move(r.kept);  // the same tasks, maybe in another order
        RebuildIndex();
        return;
    }
    for (const auto& t : dropped) {
        if (listener != nullptr) listener->TaskRemoved(*t);
    }
    tasks = std::move(r.kept);
    RebuildIndex();
    ++generation;
    for (StoredTask* t : r.added) {
        if (listener != nullptr) listener->TaskAdded(*t);
    }
}

void TaskStore::Impl::StorePrograms(std::string_view added, std::string_view removed) {
    const std::string stored = RegistryPath::ReadValue(registry, kSettingsKeyPath, kProgramsValue, "");
    std::vector<std::string> names;
    bool present = false;
    std::optional<std::size_t> place;  // where the removed name stood
    if (!stored.empty()) {
        for (std::string& element : text::Split(stored, ',')) {
            const std::string name = text::Trim(element);
            if (name.empty()) continue;
            if (!removed.empty() && text::EqualsNoCase(name, text::Trim(removed))) {
                if (!place) place = names.size();
                continue;
            }
            if (!added.empty() && text::EqualsNoCase(name, text::Trim(added))) present = true;
            names.push_back(std::move(element));
        }
    }
    if (!added.empty() && !present) {
        names.insert(place ? names.begin() + static_cast<std::ptrdiff_t>(*place) : names.end(), text::Trim(added));
    }
    std::string list;
    for (const std::string& name : names) {
        if (!list.empty()) list += ',';
        list += name;
    }
    if (list != stored) RegistryPath::WriteValue(registry, kSettingsKeyPath, kProgramsValue, list);
}

bool TaskStore::Impl::Switch() {
    Refresh();
    if (!holding) return text::ToBool(StoredSwitch(registry));
    if (!heldSwitch) RaiseError(kErrTypeMismatch);
    return *heldSwitch;
}

TaskStore::TaskStore(platform::Registry& registry, platform::MessageSink& messages, platform::RegistryWatch* watch,
                     LoadMode mode)
    : impl_(std::make_unique<Impl>(registry, messages, watch)) {
    if (mode == LoadMode::Now) impl_->LoadStep(SIZE_MAX);
}

bool TaskStore::Impl::LoadStep(std::size_t maxLoads) {
    if (!loadStarted) {
        loadStarted = true;
        if (watch != nullptr) {
            const BaseKey& base = TheBaseKey();
            loadHolds = watch->Poll(base.root, base.subKey) != platform::KeyChange::Unwatched;
        }
        const std::uint64_t now = loadHolds ? registry.StampTime() : 0;
        loading = BeginList(ReadKeys(), loadHolds, now, loadHolds);
        if (loadHolds) {
            heldSwitch = JudgeTruth(StoredSwitch(registry));
            switchStamp = loading->StampOf(kSettingsKeyName);
            switchAt = now;
        }
    }
    if (!loading) return true;
    if (!StepList(*loading, maxLoads)) return false;
    FinishList(*loading);
    loading.reset();
    holding = loadHolds;
    return true;
}

void TaskStore::Impl::ReadListNow() {
    ListReading reading = BeginList(ReadKeys(), false, 0, holding);
    ReadList(reading);
}

bool TaskStore::LoadStep(std::size_t tasks) { return impl_->LoadStep(tasks); }

TaskStore::~TaskStore() = default;

void TaskStore::SetListener(Listener* listener) { impl_->listener = listener; }

void TaskStore::SetWriterLock(platform::WriterLock* lock) { impl_->lock = lock; }

platform::WriterLock* TaskStore::WriterLock() const { return impl_->lock; }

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
    const StoreLock hold(s.lock);
    if (!s.Holds(hold)) return;
    StoredTask* t = s.FindTask(name);
    const bool added = t == nullptr;
    if (added) {
        auto record = std::make_unique<TaskRecord>(s.registry);
        record->Load(kBaseKeyPath, name, s.holding);
        std::string key = record->Name();
        t = &s.Append(std::move(key), std::move(record));
        ++s.generation;
    }
    TaskRecord& record = *t->record_;
    SkipOnError([&] { record.Store(settings); });
    if (s.listener != nullptr) {
        // A new task starts like one loaded now; an existing one keeps its run time.
        if (added) {
            s.listener->TaskAdded(*t);
        } else {
            s.listener->TaskChanged(*t);
        }
    }
    SkipOnError([&] { s.StorePrograms(t->Record().Name(), {}); });
}

void TaskStore::RenameTask(std::string_view oldName, std::string_view newName, const TaskSettings& settings) {
    Impl& s = *impl_;
    const StoreLock hold(s.lock);
    if (!s.Holds(hold)) return;
    StoredTask* old = s.FindTask(oldName);
    if (old == nullptr || old->Record().Name() == text::Trim(newName)) {
        SaveTask(old == nullptr ? newName : std::string_view(old->Key()), settings);
        return;
    }
    if (TaskName::Check(newName)) {
        s.ShowLookupError("SaveApp", kErrInvalidArgument);
        return;
    }
    // Onto another stored task: that one takes the settings, then the old one goes.
    const bool sameKey = text::EqualsNoCase(old->Record().Name(), text::Trim(newName));
    if (!sameKey && s.FindTask(newName) != nullptr) {
        SaveTask(newName, settings);
        RemoveTask(old->Key());
        return;
    }
    // A new spelling of the same key can only be had by deleting it first.
    if (sameKey) SkipOnError([&] { old->record_->Remove(); });
    auto record = std::make_unique<TaskRecord>(s.registry);
    record->Load(kBaseKeyPath, newName, s.holding);
    SkipOnError([&] { record->Store(settings); });
    const std::string oldStored = old->Record().Name();
    const std::string newStored = record->Name();
    // In the old one's place.
    const auto at = std::find_if(s.tasks.begin(), s.tasks.end(), [old](const auto& p) { return p.get() == old; });
    const auto renamed = std::make_shared<StoredTask>(newStored, std::move(record));
    const std::shared_ptr<StoredTask> gone = *at;
    *at = renamed;
    s.RebuildIndex();
    ++s.generation;
    if (s.listener != nullptr) {
        s.listener->TaskRemoved(*gone);
        s.listener->TaskAdded(*renamed);
    }
    SkipOnError([&] { s.StorePrograms(newStored, oldStored); });
    if (!sameKey) SkipOnError([&] { gone->record_->Remove(); });
}

void TaskStore::RemoveTask(std::string_view name) {
    Impl& s = *impl_;
    const StoreLock hold(s.lock);
    if (!s.Holds(hold)) return;
    StoredTask* t = s.FindTask(name);
    if (t == nullptr) {
        // A name the list holds but the store skipped (no key, "Settings", a
        // name no task can have) is taken off the list; no key is touched.
        const auto skipped = std::find_if(s.skipped.begin(), s.skipped.end(), [&](const SkippedName& n) {
            return text::EqualsNoCase(n.name, text::Trim(name));
        });
        if (skipped == s.skipped.end()) {
            s.ShowLookupError("RemoveApp", kErrInvalidArgument);
            return;
        }
        const std::string listed = skipped->name;
        s.skipped.erase(skipped);
        SkipOnError([&] { s.StorePrograms({}, listed); });
        return;
    }
    const std::string stored = t->record_->Name();
    SkipOnError([&] { t->record_->Remove(); });
    if (s.listener != nullptr) s.listener->TaskRemoved(*t);
    std::erase_if(s.tasks, [t](const auto& p) { return p.get() == t; });
    s.RebuildIndex();
    ++s.generation;
    SkipOnError([&] { s.StorePrograms({}, stored); });
}

bool TaskStore::GlobalSwitch() const { return impl_->Switch(); }

void TaskStore::SetGlobalSwitch(bool on) {
    const StoreLock hold(impl_->lock);
    if (!impl_->Holds(hold)) return;
    RegistryPath::WriteValue(impl_->registry, kSettingsKeyPath, kSwitchValue, text::BoolText(on));
    // A held switch stays true to the registry, also when the write failed.
    if (impl_->holding) impl_->heldSwitch = JudgeTruth(StoredSwitch(impl_->registry));
}

std::string TaskStore::TaskListText() const { return JoinNames(impl_->tasks); }

const std::vector<TaskStore::SkippedName>& TaskStore::Skipped() const { return impl_->skipped; }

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

void TaskStore::Reload() {
    Impl& s = *impl_;
    s.ReadListNow();
    for (auto& t : s.tasks) t->record_->Load(kBaseKeyPath, t->record_->Name());
}

TaskStore::KeyStamps TaskStore::ReadKeyStamps() const {
    const BaseKey& base = TheBaseKey();
    KeyStamps stamps;
    stamps.readAt = impl_->registry.StampTime();
    stamps.keys = impl_->registry.SubKeyStamps(base.root, base.subKey);
    if (stamps.keys) {
        std::sort(stamps.keys->begin(), stamps.keys->end(), [](const auto& a, const auto& b) {
            return text::FoldCase(a.name) < text::FoldCase(b.name);
        });
    }
    return stamps;
}

bool TaskStore::SameStamps(const KeyStamps& before, const KeyStamps& now) {
    if (!before.keys || !now.keys || *before.keys != *now.keys) return false;
    return std::all_of(before.keys->begin(), before.keys->end(),
                       [&](const platform::SubKeyStamp& k) { return k.lastWrite + kStampMargin <= before.readAt; });
}

platform::KeyChange TaskStore::PollWatch(platform::RegistryWatch& watch) const {
    const BaseKey& base = TheBaseKey();
    return watch.Poll(base.root, base.subKey);
}

void TaskStore::ReloadTask(std::string_view name) {
    if (StoredTask* t = impl_->FindTask(name)) t->record_->Load(kBaseKeyPath, t->record_->Name());
}

}  // namespace zamber

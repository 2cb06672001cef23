// The store of tasks: every task named in "Programs" as a TaskRecord, loaded
// once at creation, and the global switch. The editor and zamberctl list,
// read, add, change and remove tasks through it; the service's scheduler
// (engine/Scheduler.h) reads them through it and is told when the list or a
// task's settings change. It starts nothing and needs no clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MessageSink.h"
#include "platform/Registry.h"
#include "platform/RegistryWatch.h"
#include "platform/WriterLock.h"
#include "store/TaskRecord.h"

namespace zamber {

// One task of the store: the name it is listed under and its record.
class StoredTask : public std::enable_shared_from_this<StoredTask> {
public:
    StoredTask(std::string key, std::unique_ptr<TaskRecord> record)
        : key_(std::move(key)), record_(std::move(record)) {}

    // The task name without surrounding blanks, as first added.
    const std::string& Key() const { return key_; }
    const TaskRecord& Record() const { return *record_; }

private:
    friend class TaskStore;
    std::string key_;
    std::unique_ptr<TaskRecord> record_;
    // With a watch: the task key's last-write time when its flags were held,
    // and when that was (both on the registry's clock); nothing: read them
    // again at the next change.
    std::optional<std::uint64_t> heldStamp_;
    std::uint64_t heldAt_ = 0;
};

class TaskStore {
public:
    // Told of every change of the tasks the store holds, as it happens.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void TaskAdded(const StoredTask& task) = 0;
        // Its settings in memory (texts, times, kind) were set anew.
        virtual void TaskChanged(const StoredTask& task) = 0;
        // Called before the task goes; it is still readable.
        virtual void TaskRemoved(const StoredTask& task) = 0;
    };

    // Now: the constructor loads every task. InSteps: it reads nothing, and
    // LoadStep loads the tasks a part at a time (the service, which answers
    // its controls between the parts); the store holds no task until the
    // last step, and nothing else may be asked of it before.
    enum class LoadMode { Now, InSteps };

    // Loads every task named in "Programs", writing nothing. A bad list never
    // stops it: a name that comes again (ignoring letter case and surrounding
    // blanks) is loaded once, blank names are skipped, and a name without a
    // task key, "Settings" or a name no task can have is skipped and listed
    // by Skipped. The messages sink shows the lookup errors of LoadTask,
    // SaveTask and RemoveTask.
    //
    // With a watch on the store (the service's), the stored flags of every
    // task and the global switch are held in memory, taken from the load's
    // own reading (the watch is asked before it), and read again only after
    // the watch reports a change below the base key; while the key cannot be
    // watched they are read at every use. Without one (the editor's,
    // zamberctl's) they are read at every use.
    TaskStore(platform::Registry& registry, platform::MessageSink& messages, platform::RegistryWatch* watch = nullptr,
              LoadMode mode = LoadMode::Now);
    ~TaskStore();
    TaskStore(const TaskStore&) = delete;
    TaskStore& operator=(const TaskStore&) = delete;

    // InSteps: loads up to `tasks` more tasks; true once every task is
    // loaded (and at every call after). The list is the one stored at the
    // first step; what other programs change meanwhile is taken up by the
    // first Refresh after the load, as any change.
    bool LoadStep(std::size_t tasks);

    // One listener at most; nullptr stops the telling.
    void SetListener(Listener* listener);
    // The lock every writer of the store shares (store/StoreLock.h); nullptr:
    // none (a store that only reads, or one on a registry of its own). Each
    // write below takes it around its reading and writing of "Programs" and
    // the task's values; when it is not got within kStoreLockWaitMs the
    // messages sink says why and nothing is written. A writer that reads
    // before it writes (the editor's comparison, zamberctl set) holds it
    // around both itself; the store's own take then only counts up.
    void SetWriterLock(platform::WriterLock* lock);
    platform::WriterLock* WriterLock() const;

    // Names are looked up without letter case and without surrounding blanks.
    // The stored flags are read at this moment; one that is not a truth
    // value leaves its member of out as it was.
    void LoadTask(std::string_view name, TaskSettings& out);
    // Refuses (with the "SaveApp - Error: 5, ..." box) a name that
    // TaskName::Check refuses; the editor checks it first and says why.
    void SaveTask(std::string_view name, const TaskSettings& settings);
    // Takes the task off the list; deletes its key unless that is the settings key.
    // A name of the list that the store skipped (Skipped) is taken off the
    // list alone.
    void RemoveTask(std::string_view name);
    // Stores the task under a new name and then takes the old one off: the
    // new key is written whole first, the list names the new name in the old
    // one's place, and the old key goes last. A new spelling of the same key
    // (letter case) deletes it first; a name of another stored task saves
    // into that task and removes the old one. Refuses names as SaveTask does.
    void RenameTask(std::string_view oldName, std::string_view newName, const TaskSettings& settings);

    // The global switch, read and written at every access (held with a
    // watch). Get raises 13 when the stored text is not a truth value.
    bool GlobalSwitch() const;
    void SetGlobalSwitch(bool on);

    // Task names in collection order, joined by ",".
    std::string TaskListText() const;

    // A name of "Programs" that is no task the store can hold.
    struct SkippedName {
        enum class Why { NoKey, SettingsKey, BadName };
        std::string name;
        Why why;
        bool operator==(const SkippedName&) const = default;
    };
    // In the order of the list, as last read.
    const std::vector<SkippedName>& Skipped() const;

    std::size_t Count() const;
    const TaskRecord* Find(std::string_view name) const;  // without letter case; nullptr when absent
    std::vector<std::string> Names() const;              // collection keys in order

    // The tasks in collection order. A task held by a shared pointer stays
    // readable after it was removed (a pass may be in the middle of it).
    const std::vector<std::shared_ptr<StoredTask>>& Tasks() const;
    // Moves on with every task added or removed.
    std::uint64_t Generation() const;
    // With a watch: asks it whether the store changed, and reads again what
    // did (see the constructor). Every read of the switch and LoadTask does it.
    void Refresh();
    // For a store without a watch that lives long (the editor's): reads
    // "Programs" and every task again as they are stored now, writing
    // nothing; ReloadTask reads one task again. A task that another program
    // added is taken up, one it took off the list is dropped.
    void Reload();
    void ReloadTask(std::string_view name);

    // The keys below the base key (the tasks' and the settings key) with
    // their last-write times, as read at readAt on the registry's clock. A
    // reader that keeps what it showed compares them with SameStamps to
    // learn, in one sweep and without reading a task, whether any program
    // wrote to the store since.
    struct KeyStamps {
        std::optional<std::vector<platform::SubKeyStamp>> keys;  // nothing: the base key cannot be read
        std::uint64_t readAt = 0;
    };
    KeyStamps ReadKeyStamps() const;
    // True when nothing was written since `before` was read: the same keys
    // with the same times, each older than that reading by a margin (a write
    // within the clock's resolution after a reading may leave its time as it
    // was).
    static bool SameStamps(const KeyStamps& before, const KeyStamps& now);
    // Asks a watch of the caller's own whether anything below the base key changed.
    platform::KeyChange PollWatch(platform::RegistryWatch& watch) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zamber

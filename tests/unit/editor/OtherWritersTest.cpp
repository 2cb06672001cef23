// The editor among other writers of the tasks (zamberctl, another editor):
// it holds the writers' lock around what it compares and writes, writes
// nothing when another holds it, and lists the tasks again when another
// program changed the store, keeping the selection and unsaved edits.
#include <gtest/gtest.h>

#include <functional>

#include "EditorFixture.h"
#include "fakes/FakeRegistryWatch.h"
#include "store/StoreLock.h"

namespace zamber::manager::testing {
namespace {

constexpr const char* kProgram = "C:\\Tools\\backup.exe";

class OtherWriters : public EditorTest {
protected:
    OtherWriters() {
        files.AddFolder("C:\\Tools");
        files.Put(kProgram, "MZ");
        files.Put("C:\\Tools\\other.exe", "MZ");
    }
    void Select(const std::string& name) {
        const int index = TaskEditorForm::FindTaskIndex(name, editor->taskList);
        ASSERT_GE(index, 0) << name;
        editor->taskList.UserSelect(index);
    }
    std::string Stored(const std::string& task, const char* value) {
        return registry.QueryString(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\" + task, value)
            .value_or("<none>");
    }
    std::string StoredList() { return Stored("Settings", "Programs"); }
    std::vector<std::string> Listed() const { return editor->taskList.Items(); }
    // Another program's write, and the time that passes before the next tick.
    void Later() { registry.stampClock += 5 * fakes::FakeRegistry::kSecond; }
};

// Every write of a save, a removal and the switch happens under the lock,
// and the question about another program's change waits without it.
TEST_F(OtherWriters, SavesHoldTheLockAndTheQuestionWaitsWithoutIt) {
    StoreTask("A", NormalTask(kProgram, "1M"));
    StoreTask("B", NormalTask(kProgram, "2M"));
    registry.SetString(platform::RootKey::LocalMachine, "Software\\Tavrel\\Orvik\\Settings", "SchedulerEnable", "False");
    TaskEditorForm& e = Open();
    long unheld = 0;
    long held = 0;
    const int id = registry.Listen([&](platform::RootKey, std::string_view) {
        (writerLock.Depth() > 0 ? held : unheld) += 1;
    });
    bool lockedWhileAsked = false;
    ui.onMsgBox = [&](const auto&) { lockedWhileAsked = lockedWhileAsked || writerLock.Depth() > 0; };

    Select("A");
    e.intervalField.SetText("5M");
    e.saveButton.Click();  // the task and the switch
    Select("A");
    e.intervalField.SetText("6M");
    StoreTask("A", NormalTask("C:\\Tools\\other.exe", "1M"));  // another program, not under the editor's lock
    const long othersWrites = held + unheld;
    held = unheld = 0;
    ui.Answer(platform::MsgAnswer::Yes);
    e.saveButton.Click();
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{TaskEditorForm::kChangedQuestion});
    e.nameField.SetText("A2");  // a rename
    e.saveButton.Click();
    Select("B");
    ui.Answer(platform::MsgAnswer::Yes);
    e.removeButton.Click();
    registry.StopListening(id);
    EXPECT_GT(othersWrites, 0);
    EXPECT_GT(held, 5);
    EXPECT_EQ(unheld, 0);
    EXPECT_FALSE(lockedWhileAsked);
    EXPECT_EQ(writerLock.Depth(), 0);
    EXPECT_EQ(StoredList(), "A2");
    EXPECT_EQ(Stored("A2", "Interval"), "6M");
}

// zamberctl holds the lock for the whole wait: the editor says so and
// writes nothing; the list and the fields stay as they were.
TEST_F(OtherWriters, ALockHeldElsewhereWritesNothing) {
    StoreTask("A", NormalTask(kProgram, "1M"));
    TaskEditorForm& e = Open();
    Select("A");
    e.intervalField.SetText("5M");
    auto zamberctl = writerLock.Other();
    ASSERT_EQ(zamberctl->Take(0).result, platform::LockResult::Taken);
    const long writes = registry.writes;
    const std::string busy = StoreLockRefusal({platform::LockResult::Busy});

    e.saveButton.Click();
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{busy});
    EXPECT_EQ(ui.LastBox().icon, platform::MsgIcon::Exclamation);
    EXPECT_EQ(e.intervalField.Text(), "5M") << "the edit stays";
    EXPECT_EQ(Listed(), std::vector<std::string>{"A"});
    ui.Answer(platform::MsgAnswer::Yes);
    e.removeButton.Click();
    EXPECT_EQ(BoxTexts(1), (std::vector<std::string>{TaskEditorForm::kRemoveQuestion, busy}));
    EXPECT_EQ(Listed(), std::vector<std::string>{"A"});
    EXPECT_EQ(registry.writes, writes);
    EXPECT_EQ(StoredList(), "A");
    EXPECT_EQ(writerLock.waits.front(), kStoreLockWaitMs);

    zamberctl.reset();  // ended without giving it back: the lock is free
    e.saveButton.Click();
    EXPECT_EQ(Stored("A", "Interval"), "5M");
}

// Another program adds, removes or changes tasks while the editor is open:
// the next tick lists the tasks as stored, keeps the selection and the
// fields with any unsaved edit (a save then asks, see SaveTest).
TEST_F(OtherWriters, TheListFollowsTheStoreAndKeepsSelectionAndEdits) {
    struct Case {
        const char* what;
        bool edit;                             // an unsaved edit of A's interval to 9M
        std::function<void()> other;
        std::vector<std::string> listed;
        const char* selected;                  // "" none
        const char* interval;                  // what the field shows afterwards
        bool updating;
    };
    const Case cases[] = {
        {"C added", true, [this] { StoreTask("C", NormalTask(kProgram, "3M")); }, {"A", "B", "C"}, "A", "9M", true},
        {"B removed", true,
         [this] {
             TaskStore other(platform.registry, platform.messages);
             other.RemoveTask("B");
         },
         {"A"}, "A", "9M", true},
        {"A changed, edited", true, [this] { StoreTask("A", NormalTask(kProgram, "4M")); }, {"A", "B"}, "A", "9M", true},
        {"A changed, not edited", false, [this] { StoreTask("A", NormalTask(kProgram, "4M")); }, {"A", "B"}, "A", "1M", true},
        {"A removed", true,
         [this] {
             TaskStore other(platform.registry, platform.messages);
             other.RemoveTask("A");
         },
         {"B"}, "", "9M", false},
        {"A renamed", false,
         [this] {
             TaskStore other(platform.registry, platform.messages);
             other.RenameTask("A", "Z", NormalTask(kProgram, "1M"));
         },
         {"B", "Z"}, "", "1M", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        registry = fakes::FakeRegistry();
        ui.boxes.clear();
        StoreTask("A", NormalTask(kProgram, "1M"));
        StoreTask("B", NormalTask(kProgram, "2M"));
        TaskEditorForm& e = Open();
        Select("A");
        if (c.edit) e.intervalField.SetText("9M");
        Later();
        e.storeTimer.Tick();  // nothing changed
        EXPECT_EQ(Listed(), (std::vector<std::string>{"A", "B"}));
        c.other();
        Later();
        const long writes = registry.writes;
        e.storeTimer.Tick();
        EXPECT_EQ(registry.writes, writes) << "the editor wrote nothing";
        EXPECT_EQ(Listed(), c.listed);
        EXPECT_EQ(e.taskList.Text(), c.selected);
        EXPECT_EQ(e.intervalField.Text(), c.interval);
        EXPECT_EQ(e.UpdatingMode(), c.updating);
        EXPECT_TRUE(ui.boxes.empty());
    }
}

// Nothing written: a tick reads no task, only the keys' times (with a
// watch, not even those).
TEST_F(OtherWriters, ATickWithoutChangesIsCheap) {
    for (int i = 0; i < 50; ++i) StoreTask("T" + std::to_string(i), NormalTask(kProgram, "1M"));
    fakes::FakeRegistryWatch watch(registry);
    for (platform::RegistryWatch* w : {static_cast<platform::RegistryWatch*>(nullptr), static_cast<platform::RegistryWatch*>(&watch)}) {
        SCOPED_TRACE(w ? "watched" : "times");
        environment.storeWatch = w;
        TaskEditorForm& e = Open();
        Select("T7");
        Later();
        e.storeTimer.Tick();  // what Open listed is now old enough to tell
        const long reads = registry.reads;
        const long sweeps = registry.enumerations;
        for (int tick = 0; tick < 10; ++tick) e.storeTimer.Tick();
        EXPECT_EQ(registry.reads, reads);
        EXPECT_EQ(registry.enumerations - sweeps, w ? 0 : 10);
        StoreTask("Neu", NormalTask(kProgram, "1M"));
        Later();
        e.storeTimer.Tick();
        EXPECT_GE(TaskEditorForm::FindTaskIndex("Neu", e.taskList), 0);
        EXPECT_EQ(e.taskList.Text(), "T7");
        TaskStore other(platform.registry, platform.messages);
        other.RemoveTask("Neu");
    }
}

// While the editor shows a box (whose message loop runs the timer), the
// list is not rebuilt under it; the save lists what another program added.
TEST_F(OtherWriters, NoRebuildWhileABoxIsShown) {
    StoreTask("A", NormalTask(kProgram, "1M"));
    TaskEditorForm& e = Open();
    Select("A");
    e.intervalField.SetText("5M");
    StoreTask("A", NormalTask(kProgram, "2M"));
    std::vector<std::vector<std::string>> listedDuringBox;
    ui.onMsgBox = [&](const auto&) {
        StoreTask("C", NormalTask(kProgram, "3M"));
        Later();
        e.storeTimer.Tick();
        listedDuringBox.push_back(Listed());
    };
    ui.Answer(platform::MsgAnswer::Yes);
    e.saveButton.Click();
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{TaskEditorForm::kChangedQuestion});
    EXPECT_EQ(listedDuringBox, std::vector<std::vector<std::string>>{std::vector<std::string>{"A"}});
    EXPECT_EQ(e.intervalField.Text(), "5M");
    EXPECT_EQ(Stored("A", "Interval"), "5M");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(StoredList(), "A,C");
}

}  // namespace
}  // namespace zamber::manager::testing

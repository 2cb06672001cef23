// The task editor on fakes: the manager's fakes, the program's one task
// store, tasks stored beforehand, and typing into the editor's fields.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/Text.h"
#include "store/TaskStore.h"
#include "fakes/FakeEventLog.h"
#include "fakes/FakeWriterLock.h"
#include "manager/model/Messages.h"
#include "manager/model/TaskEditorForm.h"
#include "unit/manager/ManagerFixture.h"

namespace zamber::manager::testing {

class EditorTest : public ManagerTest {
protected:
    EditorTest() { services.Add("ZBD", "Zamber", platform::kServiceStopped, 2); }

    // Stores a task as an earlier run of the program would have, through a
    // task store of its own (the editor's is created when it opens).
    void StoreTask(const std::string& name, const TaskSettings& fields) {
        TaskStore earlier(platform.registry, platform.messages);
        earlier.SaveTask(name, fields);
    }
    static TaskSettings NormalTask(const std::string& path = "C:\\Tools\\backup.exe", const std::string& interval = "10M") {
        TaskSettings f;
        f.enabled = true;
        f.path = path;
        f.interval = interval;
        return f;
    }

    TaskEditorForm& Open() {
        editor = std::make_unique<TaskEditorForm>(context, environment);
        editor->Show();
        return *editor;
    }

    // Keystrokes: the field gets one more character at a time (a character
    // being one UTF-8 sequence), and its check runs after each.
    static void Type(TextBox& field, std::string_view keys) {
        for (std::size_t i = 0; i < keys.size();) {
            std::size_t len = 1;
            const auto lead = static_cast<unsigned char>(keys[i]);
            if (lead >= 0xF0) len = 4;
            else if (lead >= 0xE0) len = 3;
            else if (lead >= 0xC0) len = 2;
            field.SetText(field.Text() + std::string(keys.substr(i, len)));
            i += len;
        }
    }
    // A paste: the whole text arrives at once.
    static void Paste(TextBox& field, std::string_view text) { field.SetText(field.Text() + std::string(text)); }

    std::vector<std::string> BoxTexts(std::size_t from = 0) const {
        std::vector<std::string> texts;
        for (std::size_t i = from; i < ui.boxes.size(); ++i) texts.push_back(ui.boxes[i].text);
        return texts;
    }

    // A field switched on is enabled and white, one switched off disabled in the form colour.
    static bool IsOn(const TextBox& field) { return field.Enabled() && field.BackColor() == kWhite; }
    bool IsOff(const TextBox& field) const {
        return !field.Enabled() && field.BackColor() == editor->BackColor();
    }

    fakes::FakeWriterLock writerLock;  // the editor's; writerLock.Other() is zamberctl's
    SharedTaskStore store{platform, &writerLock};
    fakes::FakeEventLog eventLog;
    TaskEditorEnvironment environment{store, eventLog, {}};
    std::unique_ptr<TaskEditorForm> editor;
};

}  // namespace zamber::manager::testing

// list, show, add, set, rename, remove.
#include <algorithm>

#include "common/Text.h"
#include "ctl/Session.h"
#include "ctl/TaskEdit.h"
#include "ctl/TaskView.h"

namespace zamber::ctl {

namespace {

constexpr OptionSpec kJsonOnly[] = {{"json", false}};
constexpr OptionSpec kRenameOptions[] = {{"no-check-path", false}, {"force", false}};
constexpr const char* kLastRunLabel = "Letzter Lauf";

std::string Pad(std::string s, std::size_t width) {
    const std::size_t w = TextWidth(s);
    if (w < width) s.append(width - w, ' ');
    return s;
}

TaskSettings Settings(Session& s, const std::string& name) {
    TaskSettings settings;
    s.Store().LoadTask(name, settings);
    return settings;
}

std::string ServiceHint() {
    return "Der laufende Dienst übernimmt die Änderung bei seinem nächsten Durchlauf, ohne Neustart.\n";
}

}  // namespace

int CmdList(Session& s, std::span<const std::string> words) {
    const Args args = ParseArgs(words, kJsonOnly, "list");
    ExpectPositionals(args, 0, 0, "list");
    const std::vector<std::string> names = s.Store().Names();
    const std::vector<RunRecord> lastRuns = RunRecordFiles(s.context.files).ReadLastRuns();
    if (args.Has("json")) {
        JsonWriter json;
        json.BeginArray();
        for (const std::string& name : names) {
            const std::string stored = s.ExistingTask(name);
            WriteTaskJson(json, stored, Settings(s, name), FindRun(lastRuns, stored));
        }
        json.EndArray();
        s.Out(json.Text());
        return kDone;
    }
    if (names.empty()) {
        s.Out("Es sind keine Tasks gespeichert.\n");
        return kDone;
    }
    // One row per task.
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> header = {"Name"};
    for (const ReadableItem& item : ReadableItems(TaskSettings{}, false)) header.push_back(item.column);
    header.push_back(kLastRunLabel);
    rows.push_back(header);
    const std::int64_t now = s.Now();
    for (const std::string& name : names) {
        std::vector<std::string> row = {s.ExistingTask(name)};
        for (ReadableItem& item : ReadableItems(Settings(s, name), false)) row.push_back(std::move(item.text));
        row.push_back(LastRunText(FindRun(lastRuns, row.front()), now));
        rows.push_back(std::move(row));
    }
    s.Out(TableText(rows));
    return kDone;
}

int CmdShow(Session& s, std::span<const std::string> words) {
    const Args args = ParseArgs(words, kJsonOnly, "show");
    ExpectPositionals(args, 1, 1, "show");
    const std::string name = s.ExistingTask(args.positionals[0]);
    const TaskSettings settings = Settings(s, name);
    const std::vector<RunRecord> lastRuns = RunRecordFiles(s.context.files).ReadLastRuns();
    const RunRecord* lastRun = FindRun(lastRuns, name);
    if (args.Has("json")) {
        JsonWriter json;
        WriteTaskJson(json, name, settings, lastRun);
        s.Out(json.Text());
        return kDone;
    }
    std::vector<ReadableItem> items = ReadableItems(settings, true);
    items.insert(items.begin(), {"Name", "Name", name});
    items.push_back({kLastRunLabel, kLastRunLabel, LastRunText(lastRun, s.Now())});
    std::size_t width = 0;
    for (const ReadableItem& item : items) width = std::max(width, TextWidth(item.label));
    std::string out;
    for (const ReadableItem& item : items) out += Pad(item.label + ":", width + 2) + item.text + "\n";
    s.Out(out);
    return kDone;
}

int CmdAdd(Session& s, std::span<const std::string> words) {
    const Args args = ParseArgs(words, kEditOptions, "add");
    ExpectPositionals(args, 1, 1, "add");
    s.LockStore();  // what it reads and writes, no other writer in between
    const std::string& name = args.positionals[0];
    if (const TaskRecord* existing = s.Store().Find(name)) {
        throw Failure(kRefused, "Ein Task mit dem Namen " + Quoted(existing->Name()) +
                                    " existiert bereits. Ändern Sie ihn mit \"zamberctl set\".");
    }
    // A new task as the editor starts it (its program runs in the user's
    // session; no second run while the last one runs, no time limit, exit
    // code 0 is success), but switched on: a task added from the command
    // line is meant to run (--disabled adds it switched off).
    TaskChecks::TaskInput input;
    input.name = name;
    input.settings.enabled = true;
    input.settings.runIn = platform::RunIn::UserSession;
    SetNewTaskRunOptions(input.settings);
    ApplyEdits(args, input);
    CheckTask(input, s.context, args);
    s.BeginWrites();
    s.Store().SaveTask(input.name, TaskChecks::SettingsToStore(input));
    s.EndWrites();
    s.Out("Der Task " + Quoted(text::Trim(name)) + " wurde angelegt.\n" + ServiceHint());
    return kDone;
}

int CmdSet(Session& s, std::span<const std::string> words) {
    const Args args = ParseArgs(words, kEditOptions, "set");
    ExpectPositionals(args, 1, 1, "set");
    s.LockStore();  // what it reads and writes, no other writer in between
    const std::string name = s.ExistingTask(args.positionals[0]);
    if (!ChangesTask(args)) {
        throw Failure(kRefused, "Für \"set\" ist keine Änderung angegeben.\n"
                                "Mit \"zamberctl help set\" erhalten Sie die Liste der Optionen.");
    }
    RefuseUnreadable(*s.Store().Find(name), args);
    TaskChecks::TaskInput input = TaskChecks::InputOfStoredTask(name, Settings(s, name));
    ApplyEdits(args, input);
    CheckTask(input, s.context, args);
    s.BeginWrites();
    s.Store().SaveTask(name, TaskChecks::SettingsToStore(input));
    s.EndWrites();
    s.Out("Der Task " + Quoted(name) + " wurde geändert.\n" + ServiceHint());
    return kDone;
}

int CmdRename(Session& s, std::span<const std::string> words) {
    const Args args = ParseArgs(words, kRenameOptions, "rename");
    ExpectPositionals(args, 2, 2, "rename");
    s.LockStore();  // what it reads and writes, no other writer in between
    const std::string oldName = s.ExistingTask(args.positionals[0]);
    const std::string& newName = args.positionals[1];
    if (text::Trim(newName) == oldName) {
        s.Out("Der Task heißt bereits " + Quoted(oldName) + ".\n");
        return kDone;
    }
    const TaskRecord* other = s.Store().Find(newName);
    if (other != nullptr && !text::EqualsNoCase(other->Name(), oldName)) {
        throw Failure(kRefused, "Ein Task mit dem Namen " + Quoted(other->Name()) + " existiert bereits.");
    }
    RefuseUnreadable(*s.Store().Find(oldName), args);
    // The task under its new name must pass the same checks as a save.
    TaskChecks::TaskInput input = TaskChecks::InputOfStoredTask(newName, Settings(s, oldName));
    CheckTask(input, s.context, args);
    // The new key is written whole first and takes the old name's place in
    // the list; the old key goes last.
    s.BeginWrites();
    s.Store().RenameTask(oldName, newName, TaskChecks::SettingsToStore(input));
    s.EndWrites();
    s.Out("Der Task " + Quoted(oldName) + " heißt jetzt " + Quoted(text::Trim(newName)) + ".\n" + ServiceHint());
    return kDone;
}

int CmdRemove(Session& s, std::span<const std::string> words) {
    const Args args = ParseArgs(words, {}, "remove");
    ExpectPositionals(args, 1, 1, "remove");
    s.LockStore();  // what it reads and writes, no other writer in between
    // Also a name of the list without a task key, which only leaves the list.
    const std::string name = s.ListedName(args.positionals[0]);
    const bool task = s.Store().Find(name) != nullptr;
    s.BeginWrites();
    s.Store().RemoveTask(name);
    s.EndWrites();
    s.Out((task ? "Der Task " + Quoted(name) + " wurde gelöscht.\n"
                : "Der Name " + Quoted(name) + " wurde aus der Liste der Tasks (Programs) genommen.\n") +
          ServiceHint());
    return kDone;
}

}  // namespace zamber::ctl

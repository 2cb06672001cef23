// export and import: tasks in a .reg file.
//
// export writes exactly the values the chosen task keys hold. import loads
// the file's tasks into a task store on a staging registry, so that they are
// read by the store's own code, checks every one as the editor's save would,
// and only then saves them all into the real store, which merges them into
// its list; when a write fails, what it changed is put back as it was.
#include <algorithm>
#include <map>

#include "common/Errors.h"
#include "common/Text.h"
#include "ctl/RegFile.h"
#include "ctl/Session.h"
#include "ctl/TaskEdit.h"
#include "store/RegistryPath.h"
#include "store/TaskName.h"

namespace zamber::ctl {

namespace {

constexpr OptionSpec kExportOptions[] = {{"file", true}};
constexpr OptionSpec kImportOptions[] = {{"no-check-path", false}, {"force", false}};
// Far above any list of tasks: a task takes 1 to 2 KB of a .reg file
// (UTF-16), so even 10,000 tasks with long paths stay below 32 MB.
constexpr std::uint64_t kMaxImportBytes = 64 * 1024 * 1024;

std::string TaskKeyPath(std::string_view name) { return std::string(kBaseKeyPath) + "\\" + std::string(name); }

// The registry path of a full key path, for the staging registry's seam calls.
std::string SubKeyOf(const std::string& fullKeyPath) {
    std::string path = fullKeyPath;
    std::string hive;
    std::string subKey;
    RegistryPath::SplitPath(path, hive, subKey);
    return subKey;
}

// What follows the base key and a backslash in a key path; nothing for a
// key elsewhere.
std::optional<std::string> NameBelowBase(const std::string& path) {
    const std::string_view base = kBaseKeyPath;
    if (path.size() <= base.size() + 1 || path[base.size()] != '\\' ||
        !text::EqualsNoCase(std::string_view(path).substr(0, base.size()), base)) {
        return std::nullopt;
    }
    return path.substr(base.size() + 1);
}

[[noreturn]] void Damaged(std::string_view file, std::string_view why) {
    throw Failure(kRefused, "Die Datei " + Quoted(file) + " ist beschädigt oder unvollständig und wird nicht "
                                                           "importiert:\n" +
                                std::string(why) + "\nEs wurde nichts geändert.");
}

}  // namespace

int CmdExport(Session& s, std::span<const std::string> words) {
    const Args args = ParseArgs(words, kExportOptions, "export");
    TaskStore& real = s.Store();
    std::vector<std::string> chosen;
    for (const std::string& given : args.positionals) {
        const std::string name = s.ExistingTask(given);
        if (std::find(chosen.begin(), chosen.end(), name) == chosen.end()) chosen.push_back(name);
    }
    if (args.positionals.empty()) chosen = real.Names();

    // Exactly the values the task keys hold: one that is absent stays
    // absent, so that importing the file with reg.exe changes nothing.
    std::vector<RegFile::Key> keys;
    for (const std::string& name : chosen) {
        RegFile::Key key{TaskKeyPath(name), {}};
        std::vector<std::string_view> valueNames;
        for (const StoredField& field : kTaskFields) valueNames.emplace_back(field.valueName);
        auto stored = RegistryPath::ReadValues(s.context.registry, TaskKeyPath(name), valueNames);
        for (std::size_t i = 0; i < valueNames.size(); ++i) {
            const StoredField& field = kTaskFields[i];
            auto& data = stored[i];
            if (!data) continue;
            if (auto what = RegFile::Unrepresentable(*data)) {
                throw Failure(kRefused, "Der Wert " + std::string(field.valueName) + " des Tasks " + Quoted(name) +
                                            " enthält " + *what + " und kann nicht in eine .reg-Datei geschrieben "
                                                                  "werden.");
            }
            key.values.push_back({field.valueName, std::move(*data)});
        }
        keys.push_back(std::move(key));
    }
    // The list comes last: a file cut off before its end lacks it, and import refuses it.
    std::string list;
    for (const std::string& name : chosen) list += (list.empty() ? "" : ",") + name;
    keys.push_back({kSettingsKeyPath, {{std::string(kProgramsValue), list}}});
    const std::string fileText = RegFile::Text(keys);
    const std::string bytes = RegFile::Encode(fileText);

    const auto file = args.Value("file");
    if (!file) {
        s.context.host.OutBytes(bytes, ConsoleText(fileText));
        return kDone;
    }
    if (!s.context.host.WriteFile(*file, bytes)) {
        throw Failure(kRefused, "Die Datei " + Quoted(*file) + " konnte nicht geschrieben werden.");
    }
    s.Out(std::to_string(chosen.size()) + (chosen.size() == 1 ? " Task wurde" : " Tasks wurden") + " nach " +
          Quoted(s.context.host.FullPath(*file)) + " exportiert.\n");
    return kDone;
}

int CmdImport(Session& s, std::span<const std::string> words) {
    const Args args = ParseArgs(words, kImportOptions, "import");
    ExpectPositionals(args, 1, 1, "import");
    const std::string& file = args.positionals[0];
    // A .reg file of tasks is small; a huge one is no such file and is not read.
    if (const auto size = s.context.host.FileSize(file); size && *size > kMaxImportBytes) {
        throw Failure(kRefused, "Die Datei " + Quoted(file) + " ist mit " + std::to_string(*size) +
                                    " Bytes zu groß für eine Datei mit Tasks (höchstens " +
                                    std::to_string(kMaxImportBytes / (1024 * 1024)) +
                                    " MB) und wird nicht importiert.\nEs wurde nichts geändert.");
    }
    const auto bytes = s.context.host.ReadFile(file);
    if (!bytes) throw Failure(kRefused, "Die Datei " + Quoted(file) + " konnte nicht gelesen werden.");
    if (bytes->size() > kMaxImportBytes) {  // grown since its size was asked
        throw Failure(kRefused, "Die Datei " + Quoted(file) + " ist zu groß für eine Datei mit Tasks (höchstens " +
                                    std::to_string(kMaxImportBytes / (1024 * 1024)) +
                                    " MB) und wird nicht importiert.\nEs wurde nichts geändert.");
    }
    const RegFile::ParseResult parsed = RegFile::Parse(*bytes);
    if (parsed.error) Damaged(file, *parsed.error);

    // Which keys are tasks, and the list of tasks.
    std::map<std::string, const RegFile::Key*> tasks;  // by folded name
    std::optional<std::string> programs;
    for (const RegFile::Key& key : parsed.keys) {
        if (text::EqualsNoCase(key.path, kBaseKeyPath)) {
            if (!key.values.empty()) Damaged(file, "Der Schlüssel " + key.path + " selbst enthält Werte.");
            continue;
        }
        if (!NameBelowBase(key.path)) {
            throw Failure(kRefused, "Die Datei " + Quoted(file) + " enthält den Schlüssel " + key.path +
                                        ", der nicht zu den Tasks von Ostrana Zamber gehört (" + kBaseKeyPath +
                                        ").\nEs wurde nichts geändert.");
        }
        const std::string name = *NameBelowBase(key.path);
        if (TaskName::IsSettingsKey(name) && name.find('\\') == std::string::npos) {
            for (const RegFile::Value& v : key.values) {
                if (text::EqualsNoCase(v.name, kProgramsValue)) programs = v.data;
            }
            continue;
        }
        if (name.find('\\') != std::string::npos) {
            Damaged(file, "Der Schlüssel " + key.path + " liegt unter einem Task; Tasks haben keine Unterschlüssel.");
        }
        if (auto refusal = TaskName::Check(name)) {
            throw Failure(kRefused, "Task " + Quoted(name) + ":\n" + ConsoleText(*refusal) + "\nEs wurde nichts geändert.");
        }
        if (!tasks.emplace(text::FoldCase(name), &key).second) {
            Damaged(file, "Der Task " + Quoted(name) + " steht zweimal in der Datei.");
        }
        std::map<std::string, int> seen;
        for (const RegFile::Value& v : key.values) {
            if (++seen[text::FoldCase(v.name)] > 1) {
                Damaged(file, "Der Wert " + v.name + " steht im Task " + Quoted(name) + " zweimal.");
            }
        }
    }
    // The list names exactly the tasks of the file: one that is cut off
    // before its end lacks the list or some of the tasks.
    if (!programs) {
        Damaged(file, std::string("Die Liste der Tasks (") + kSettingsKeyPath + ", \"Programs\") fehlt.");
    }
    std::vector<std::string> order;
    std::map<std::string, int> listed;
    if (!programs->empty()) {
        for (const std::string& element : text::Split(*programs, ',')) {
            const std::string name = text::Trim(element);
            if (name.empty()) continue;  // as the store reads the list
            if (!tasks.contains(text::FoldCase(name))) {
                Damaged(file, "Der Task " + Quoted(name) + " steht in der Liste, aber seine Werte fehlen.");
            }
            if (++listed[text::FoldCase(name)] > 1) Damaged(file, "Der Task " + Quoted(name) + " steht zweimal in der Liste.");
            order.push_back(*NameBelowBase(tasks.at(text::FoldCase(name))->path));
        }
    }
    for (const auto& [folded, key] : tasks) {
        if (!listed.contains(folded)) {
            Damaged(file, "Der Task " + Quoted(*NameBelowBase(key->path)) + " fehlt in der Liste der Tasks.");
        }
    }

    // Every value the store reads must be readable as its form.
    for (const auto& [folded, key] : tasks) {
        const std::string name = *NameBelowBase(key->path);
        for (const RegFile::Value& v : key->values) {
            const StoredField* field = nullptr;
            for (const StoredField& f : kTaskFields) {
                if (text::EqualsNoCase(v.name, f.valueName)) field = &f;
            }
            if (field == nullptr) continue;  // a value this version does not know: left out
            bool readable = true;
            switch (field->form) {
                case StoredForm::Text:
                case StoredForm::IntervalCode: break;
                case StoredForm::Choice:
                    if (text::Trim(v.data).empty()) break;  // no choice
                    [[fallthrough]];
                case StoredForm::Flag:
                    try {
                        text::ToBool(v.data);
                    } catch (const ZamberError&) {
                        readable = false;
                    }
                    break;
                case StoredForm::TimeOfDay: readable = dates::ParseTime(v.data).has_value(); break;
                case StoredForm::Checked: readable = field->canonical(v.data).has_value(); break;
                case StoredForm::Place:
                    readable = text::Trim(v.data).empty() || ParseRunIn(text::Trim(v.data)).has_value();
                    break;
                case StoredForm::Kind: {
                    StagingRegistry none;
                    TaskRecord record(none);
                    try {
                        record.SetKindText(v.data);
                    } catch (const ZamberError&) {
                        readable = false;
                    }
                    break;
                }
            }
            if (!readable) {
                throw Failure(kRefused, "Task " + Quoted(name) + ": der Wert " + field->valueName + " = " +
                                            Quoted(v.data) + " ist ungültig.\nEs wurde nichts geändert.");
            }
        }
    }

    // The file's tasks as the store reads them, each checked as a save.
    StagingStore staging;
    for (const std::string& name : order) {
        const std::string subKey = SubKeyOf(TaskKeyPath(name));
        for (const RegFile::Value& v : tasks.at(text::FoldCase(name))->values) {
            staging.registry.SetString(platform::RootKey::LocalMachine, subKey, v.name, v.data);
        }
    }
    staging.registry.SetString(platform::RootKey::LocalMachine, SubKeyOf(kSettingsKeyPath), kProgramsValue,
                               *programs);
    TaskStore& staged = staging.Create();
    std::vector<TaskChecks::TaskInput> inputs;
    std::string refusals;
    for (const std::string& name : order) {
        TaskSettings settings;
        staged.LoadTask(name, settings);
        inputs.push_back(TaskChecks::InputOfStoredTask(name, settings));
        try {
            CheckTask(inputs.back(), s.context, args);
        } catch (const Failure& refused) {
            refusals += "Task " + Quoted(name) + ":\n" + refused.what() + "\n\n";
        }
    }
    if (!refusals.empty()) {
        throw Failure(kRefused, refusals + "Die Datei wird nicht importiert; es wurde nichts geändert.");
    }

    // All of them, merged into the stored list as it is under the writers' lock.
    s.LockStore();
    TaskStore& real = s.Store();
    std::size_t added = 0;
    for (const TaskChecks::TaskInput& input : inputs) added += real.Find(input.name) == nullptr ? 1 : 0;
    // What the import may change, to put back when a write fails.
    std::vector<std::string_view> valueNames;
    for (const StoredField& field : kTaskFields) valueNames.emplace_back(field.valueName);
    struct Before {
        std::string keyPath;
        bool existed;
        std::vector<std::optional<std::string>> values;
    };
    std::vector<Before> before;
    platform::Registry& registry = s.context.registry;
    for (const TaskChecks::TaskInput& input : inputs) {
        const TaskRecord* known = real.Find(input.name);
        const std::string keyPath = TaskKeyPath(known != nullptr ? known->Name() : text::Trim(input.name));
        before.push_back({keyPath, registry.KeyExists(platform::RootKey::LocalMachine, SubKeyOf(keyPath)),
                          RegistryPath::ReadValues(registry, keyPath, valueNames)});
    }
    const std::optional<std::string> programsBefore =
        registry.QueryString(platform::RootKey::LocalMachine, SubKeyOf(kSettingsKeyPath), kProgramsValue);

    s.BeginWrites();
    for (const TaskChecks::TaskInput& input : inputs) {
        if (s.WritesFailed()) break;
        real.SaveTask(input.name, TaskChecks::SettingsToStore(input));
    }
    if (s.WritesFailed()) {
        s.Restore([&](platform::Registry& raw) {
            if (raw.QueryString(platform::RootKey::LocalMachine, SubKeyOf(kSettingsKeyPath), kProgramsValue) !=
                programsBefore) {
                raw.SetString(platform::RootKey::LocalMachine, SubKeyOf(kSettingsKeyPath), kProgramsValue,
                              programsBefore.value_or(""));
            }
            for (const Before& b : before) {
                const std::string key = SubKeyOf(b.keyPath);
                if (!b.existed) {
                    raw.DeleteKey(platform::RootKey::LocalMachine, key);
                    continue;
                }
                const auto now = RegistryPath::ReadValues(raw, b.keyPath, valueNames);
                if (now == b.values) continue;
                // A value that the key lacked before cannot be taken out alone.
                bool grew = false;
                for (std::size_t i = 0; i < valueNames.size(); ++i) grew = grew || (!b.values[i] && now[i]);
                if (grew) raw.DeleteKey(platform::RootKey::LocalMachine, key);
                for (std::size_t i = 0; i < valueNames.size(); ++i) {
                    if (b.values[i] && (grew || now[i] != b.values[i])) {
                        raw.SetString(platform::RootKey::LocalMachine, key, valueNames[i], *b.values[i]);
                    }
                }
            }
        });
    }
    s.EndWrites();
    s.Out(std::to_string(inputs.size()) + (inputs.size() == 1 ? " Task wurde" : " Tasks wurden") + " importiert (" +
          std::to_string(added) + " neu, " + std::to_string(inputs.size() - added) + " geändert).\n" +
          "Der laufende Dienst übernimmt die Änderung bei seinem nächsten Durchlauf, ohne Neustart.\n");
    return kDone;
}

}  // namespace zamber::ctl

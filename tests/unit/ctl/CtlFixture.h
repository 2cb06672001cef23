// zamberctl on fakes: a registry, files, a service control manager and a
// console host in memory. Run() takes a command line as one would type it
// (split at blanks, or given as words) and keeps the exit code, standard
// output and standard error.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/Text.h"
#include "ctl/Ctl.h"
#include "ctl/Session.h"
#include "store/TaskStore.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeFiles.h"
#include "fakes/FakeMessageSink.h"
#include "fakes/FakePathSecurity.h"
#include "fakes/FakePower.h"
#include "fakes/FakeProfileFile.h"
#include "fakes/FakeProgramStarter.h"
#include "fakes/FakeRegistry.h"
#include "fakes/FakeServiceControl.h"
#include "fakes/FakeWriterLock.h"
#include "store/TaskRecord.h"
#include "store/RegistryPath.h"

namespace zamber::testing {

class FakeCtlHost : public ctl::CtlHost {
public:
    void Out(std::string_view text) override { out += text; }
    void Err(std::string_view text) override { err += text; }
    void OutBytes(std::string_view bytes, std::string_view) override { outBytes += bytes; }
    std::optional<std::string> ReadFile(std::string_view path) override {
        const auto it = files.find(FullPath(path));
        if (it == files.end()) return std::nullopt;
        return it->second;
    }
    bool WriteFile(std::string_view path, std::string_view bytes) override {
        if (readOnlyFiles) return false;
        files[FullPath(path)] = std::string(bytes);
        return true;
    }
    std::optional<std::uint64_t> FileSize(std::string_view path) override {
        if (!sizes) return std::nullopt;
        const auto it = sizes->find(text::FoldCase(path));
        if (it == sizes->end()) return std::nullopt;
        return it->second;
    }
    std::string FullPath(std::string_view path) override {
        if (path.size() > 2 && path[1] == ':') return std::string(path);
        return currentFolder + "\\" + std::string(path);
    }
    void Sleep(std::uint32_t ms) override { slept += ms; }

    std::string out;
    std::string err;
    std::string outBytes;
    std::map<std::string, std::string> files;  // by full path
    bool readOnlyFiles = false;
    std::string currentFolder = "C:\\Work";
    const std::map<std::string, std::uint64_t>* sizes = nullptr;
    std::uint64_t slept = 0;
};

// The values of every key below a key, with the keys' names: what
// "reg export" of that key would show.
using RegistrySnapshot = std::map<std::string, std::map<std::string, std::string>>;

inline void SnapshotInto(fakes::FakeRegistry& reg, const std::string& subKey, RegistrySnapshot& out) {
    auto& values = out[subKey];
    for (const std::string& name : reg.ValueNames(platform::RootKey::LocalMachine, subKey)) {
        values[name] = reg.QueryString(platform::RootKey::LocalMachine, subKey, name).value_or("<none>");
    }
    for (const std::string& child : reg.SubKeyNames(platform::RootKey::LocalMachine, subKey)) {
        SnapshotInto(reg, subKey + "\\" + child, out);
    }
}

inline RegistrySnapshot Snapshot(fakes::FakeRegistry& reg) {
    RegistrySnapshot snapshot;
    SnapshotInto(reg, "Software\\Tavrel\\Orvik", snapshot);
    return snapshot;
}

class CtlTest : public ::testing::Test {
protected:
    static constexpr const char* kProgram = "C:\\Tools\\run.exe";
    static constexpr const char* kBatch = "C:\\Tools\\Sicherung mit Blank.bat";

    void SetUp() override {
        files.Put(kProgram, "");
        files.Put(kBatch, "");
        clock.Set(2026, 12, 14, 8, 0, 0);  // a Monday
    }

    // Runs words as the command line.
    int RunWords(std::vector<std::string> words) {
        host.out.clear();
        host.err.clear();
        host.outBytes.clear();
        exitCode = ctl::Run(words, context);
        return exitCode;
    }
    // Runs a command line split at blanks ("add X --interval 5M").
    int Run(std::string_view line) {
        std::vector<std::string> words;
        for (const std::string& w : text::Split(line, ' ')) {
            if (!w.empty()) words.push_back(w);
        }
        return RunWords(std::move(words));
    }

    // A task as the editor stores it: through the task store's SaveTask.
    void SaveTask(const std::string& name, const TaskSettings& settings) {
        fakes::FakeMessageSink sink;
        TaskStore store(registry, sink);
        store.SaveTask(name, settings);
        ASSERT_TRUE(sink.messages.empty());
    }
    static TaskSettings NormalTask(std::string path = kProgram, std::string interval = "5M") {
        TaskSettings s;
        s.enabled = true;
        s.path = std::move(path);
        s.interval = std::move(interval);
        return s;
    }
    // The task as a fresh task store loads it; false when it is not listed.
    bool Load(const std::string& name, TaskSettings& out) {
        fakes::FakeMessageSink sink;
        TaskStore store(registry, sink);
        if (store.Find(name) == nullptr) return false;
        store.LoadTask(name, out);
        return true;
    }
    std::string Stored(const std::string& task, const std::string& value) {
        return RegistryPath::ReadValue(registry, std::string(kBaseKeyPath) + "\\" + task, value, "<none>");
    }
    std::string Programs() { return RegistryPath::ReadValue(registry, kSettingsKeyPath, "Programs", "<none>"); }

    fakes::FakeRegistry registry;
    fakes::FakeFiles files;
    fakes::FakeProfileFile profile{files};
    fakes::FakeClock clock;
    fakes::FakeProgramStarter starter;
    fakes::FakePower power;
    fakes::FakeServiceControl services;
    FakeCtlHost host;
    fakes::FakePathSecurity pathSecurity;  // knows no file: every program counts as the administrators'
    fakes::FakeWriterLock writerLock;      // zamberctl's; writerLock.Other() is another program's
    ctl::CtlContext context{registry, profile, files, clock, services, host, pathSecurity, &writerLock};
    int exitCode = -1;
};

}  // namespace zamber::testing

// A task store and a scheduler on fakes: tasks are stored straight into the
// fake registry (as reg.exe would), the clock is moved by the test, and the log is read back
// as (time, name, started) entries.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/Text.h"
#include "engine/LogFile.h"
#include "engine/Scheduler.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeFiles.h"
#include "fakes/FakeMessageSink.h"
#include "fakes/FakePower.h"
#include "fakes/FakeProfileFile.h"
#include "fakes/FakeProgramStarter.h"
#include "fakes/FakeRegistry.h"
#include "store/OptionsFile.h"
#include "store/RegistryPath.h"
#include "store/TaskStore.h"

namespace zamber::testing {

using Values = std::map<std::string, std::string>;

struct LogEntry {
    std::string stamp;  // "DD.MM.YYYY HH:MM:SS" (date alone at midnight)
    std::string name;
    bool started = false;
};

class EngineFixture : public ::testing::Test {
protected:
    // A task key with the given values; Enabled is "True" unless given.
    void StoreTask(const std::string& name, Values values) {
        values.try_emplace("Enabled", "True");
        for (const auto& [k, v] : values) RegistryPath::WriteValue(registry, TaskKey(name), k, v);
    }
    static std::string TaskKey(const std::string& name) { return std::string(kBaseKeyPath) + "\\" + name; }
    void SetValue(const std::string& task, const std::string& value, const std::string& text) {
        RegistryPath::WriteValue(registry, TaskKey(task), value, text);
    }
    void SetPrograms(const std::string& list) { RegistryPath::WriteValue(registry, kSettingsKeyPath, "Programs", list); }
    std::string Programs() { return RegistryPath::ReadValue(registry, kSettingsKeyPath, "Programs", "<missing>"); }
    void SetSwitch(const std::string& text) {
        RegistryPath::WriteValue(registry, kSettingsKeyPath, "SchedulerEnable", text);
    }
    void SetShowTask(const std::string& text) {
        OptionsFile::WriteOption(files, profile, OptionsFile::Option::ShowTask, text);
    }

    // The store alone, as the editor and zamberctl have it.
    TaskStore& CreateStore(platform::RegistryWatch* watch = nullptr) {
        scheduler.reset();
        store = std::make_unique<TaskStore>(registry, messages, watch);
        return *store;
    }
    // The store and the scheduler over it, as the service has them.
    Scheduler& Create(platform::RegistryWatch* watch = nullptr) {
        CreateStore(watch);
        scheduler = std::make_unique<Scheduler>(*store, Scheduler::Seams::Of(platform));
        return *scheduler;
    }
    // The scheduler, then the store it uses.
    void Destroy() {
        scheduler.reset();
        store.reset();
    }

    // One pass at the current clock time.
    void Pass(const std::function<void()>& events = {}) { scheduler->Schedule(events); }
    // Passes once a second (at the given millisecond) for the given seconds.
    void RunSeconds(long long seconds, long long step = 1) {
        for (long long t = 0; t < seconds; t += step) {
            Pass();
            clock.Advance(step);
        }
    }

    std::string LogText() { return files.ReadAllText(LogFile::FilePath(files)).value_or(""); }
    std::vector<LogEntry> Log() {
        std::vector<LogEntry> out;
        const std::string all = LogText();
        std::size_t pos = 0;
        while (pos < all.size()) {
            const auto end = all.find("\r\n", pos);
            const std::string line = all.substr(pos, end - pos);
            pos = end == std::string::npos ? all.size() : end + 2;
            LogEntry e;
            const auto close = line.find(']');
            e.stamp = line.substr(1, close - 1);
            const auto lt = line.find('<');
            const auto gt = line.rfind('>');
            e.name = line.substr(lt + 1, gt - lt - 1);
            e.started = line.ends_with("> wurde ausgeführt.");
            out.push_back(e);
        }
        return out;
    }
    // Times of day ("HH:MM:SS") at which the task was logged as started.
    std::vector<std::string> StartTimes(const std::string& name) {
        std::vector<std::string> times;
        for (const auto& e : Log()) {
            if (e.name == name && e.started) times.push_back(e.stamp.size() > 11 ? e.stamp.substr(11) : "00:00:00");
        }
        return times;
    }
    std::vector<std::string> StartStamps(const std::string& name) {
        std::vector<std::string> stamps;
        for (const auto& e : Log()) {
            if (e.name == name && e.started) stamps.push_back(e.stamp);
        }
        return stamps;
    }
    std::size_t LogCount(const std::string& name) {
        std::size_t n = 0;
        for (const auto& e : Log()) n += e.name == name ? 1 : 0;
        return n;
    }

    void SetUp() override {
        SetSwitch("True");
        clock.Set(2026, 12, 14, 8, 0, 0);  // a Monday
    }

    fakes::FakeRegistry registry;
    fakes::FakeFiles files;
    fakes::FakeProfileFile profile{files};
    fakes::FakeClock clock;
    fakes::FakeProgramStarter starter;
    fakes::FakePower power;
    fakes::FakeMessageSink messages;
    platform::Platform platform{registry, profile, files, clock, starter, power, messages};
    std::unique_ptr<TaskStore> store;
    std::unique_ptr<Scheduler> scheduler;
};

}  // namespace zamber::testing

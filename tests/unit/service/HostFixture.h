// Fakes of the hosting control, the host window and the scheduler object,
// and a fixture that wires them to a ServiceHost.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/Errors.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeEventLog.h"
#include "fakes/FakeFiles.h"
#include "fakes/FakeProfileFile.h"
#include "service/ServiceHost.h"
#include "store/OptionsFile.h"

namespace zamber::service::testing {

// Records every call in order; the event log entries go to a FakeEventLog.
class FakeHostingControl : public HostingControl {
public:
    explicit FakeHostingControl(fakes::FakeEventLog& log) : log_(log) {}

    bool Install() override {
        calls.push_back("Install");
        return installSucceeds;
    }
    bool SaveSetting(std::string_view section, std::string_view key, std::string_view value) override {
        calls.push_back("SaveSetting " + std::string(section) + " " + std::string(key) + "=" + std::string(value));
        return true;
    }
    bool Uninstall() override {
        calls.push_back("Uninstall");
        return false;  // the host ignores the result
    }
    void SetDebug(bool on) override { calls.push_back(std::string("SetDebug ") + (on ? "on" : "off")); }
    void SetControlsAccepted(int controls) override { calls.push_back("SetControlsAccepted " + std::to_string(controls)); }
    void Start() override {
        calls.push_back("Start");
        if (startFailure) throw *startFailure;
    }
    bool HaltWaiting() override {
        ++haltQuestions;
        return haltWaiting || (haltFromQuestion > 0 && haltQuestions >= haltFromQuestion);
    }
    void ReportStartFailure(std::uint32_t exitCode) override {
        calls.push_back("ReportStartFailure " + std::to_string(exitCode));
    }
    void LogEvent(platform::EventKind kind, std::uint32_t messageNumber, std::string_view text) override {
        log_.Write(kind, messageNumber, text);
    }

    std::vector<std::string> calls;
    bool installSucceeds = true;
    bool haltWaiting = false;  // a pause or stop reported to the manager, not yet handled
    int haltFromQuestion = 0;  // > 0: so from the n-th question on
    int haltQuestions = 0;
    std::optional<ZamberError> startFailure;

private:
    fakes::FakeEventLog& log_;
};

// The window's timer is one armed delay; processing events runs whatever the
// test has queued for that moment.
class FakeHostWindow : public HostWindow {
public:
    void ArmTimer(std::uint32_t delayMs) override {
        ++armAttempts;
        if (failNextArms > 0) {
            --failNextArms;
            throw ZamberError(ServiceErrorNumber(1400), "Zamber", "The timer could not be set (Windows error 1400)");
        }
        if (armFailure) throw *armFailure;
        armed = delayMs;
        arms.push_back(delayMs);
    }
    void DisarmTimer() override { armed.reset(); }
    void ProcessPendingEvents() override {
        ++eventRounds;
        std::vector<std::function<void()>> now;
        now.swap(pending);
        for (auto& f : now) f();
    }
    void Unload() override { ++unloads; }

    std::optional<std::uint32_t> armed;
    std::vector<std::uint32_t> arms;
    std::vector<std::function<void()>> pending;  // run at the next ProcessPendingEvents
    std::optional<ZamberError> armFailure;  // every arming fails while set
    int failNextArms = 0;                   // so many armings fail, then they work again
    int armAttempts = 0;
    int eventRounds = 0;
    int unloads = 0;
};

// Counts passes. Each pass asks before `startsPerPass` starts, by interval
// (events run) unless byFixedTime, as a pass with so many due tasks does,
// and ends at the first refusal.
class FakeScheduler : public Scheduler {
public:
    // Whole after loadSteps calls; raises loadFailure at the call loadFailureAt.
    bool LoadStep() override {
        ++loadCalls;
        if (loadFailure && loadCalls == loadFailureAt) throw *loadFailure;
        return loadCalls >= loadSteps;
    }
    bool GlobalSwitch() override {
        ++switchReads;
        if (switchFailure) throw *switchFailure;
        return enabled;
    }
    void Schedule(const std::function<bool(bool byInterval)>& beforeStart) override {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        ++schedules;
        for (int i = 0; i < startsPerPass && beforeStart; ++i) {
            if (!beforeStart(!byFixedTime)) {
                ++refusals;
                break;
            }
            ++starts;
        }
        --depth;
    }
    void ForgetMissed() override { ++forgets; }
    void ShowTimings() override { ++shows; }

    int loadSteps = 1;
    int loadCalls = 0;
    std::optional<ZamberError> loadFailure;
    int loadFailureAt = 0;
    bool enabled = true;
    int startsPerPass = 1;
    bool byFixedTime = false;
    int starts = 0;
    int refusals = 0;
    int shows = 0;
    std::optional<ZamberError> switchFailure;
    int switchReads = 0;
    int schedules = 0;
    int forgets = 0;
    int depth = 0;
    int maxDepth = 0;
};

class HostTest : public ::testing::Test {
protected:
    HostTest() { clock.Set(2026, 12, 14, 8, 0, 0, 250); }

    ServiceHost& Host() {
        if (!host_) {
            host_.emplace(HostSeams{control, window, clock, files, profile},
                          [this]() -> std::unique_ptr<Scheduler> {
                ++creations;
                if (creationFailure) throw *creationFailure;
                auto s = std::make_unique<FakeScheduler>();
                s->loadSteps = loadSteps;
                scheduler = s.get();
                return s;
            });
        }
        return *host_;
    }

    // Start-up with an empty argument and a start request, as the service control manager does it.
    void StartService() {
        ASSERT_EQ(Host().Load(""), StartupResult::Serving);
        ASSERT_TRUE(Host().OnStart());
    }

    // Moves the clock to the moment the armed tick falls due and delivers it.
    void NextTick() {
        ASSERT_TRUE(window.armed.has_value()) << "no tick armed";
        clock.Advance(0, static_cast<int>(*window.armed));
        window.armed.reset();
        Host().OnTick();
    }

    std::string ServiceOption() { return OptionsFile::ReadOption(files, profile, OptionsFile::Option::Service); }

    fakes::FakeEventLog events;
    FakeHostingControl control{events};
    FakeHostWindow window;
    fakes::FakeClock clock;
    fakes::FakeFiles files{"C:\\Programme\\Zamber"};
    fakes::FakeProfileFile profile{files};
    FakeScheduler* scheduler = nullptr;
    std::optional<ZamberError> creationFailure;
    int creations = 0;
    int loadSteps = 1;  // LoadStep calls until the scheduler object holds every task

private:
    std::optional<ServiceHost> host_;
};

}  // namespace zamber::service::testing

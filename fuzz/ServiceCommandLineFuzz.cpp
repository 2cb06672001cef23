// The service program's command line (ArgumentText and the host's table of
// "-install", "-uninstall", "-debug", empty, anything else), then a run of
// requests and timer ticks on fakes.
//
// Input: the command line, a line break, then one letter per request:
// s start, x stop, p pause, c continue, t tick (the clock moves to the armed
// tick), n tick now, r a tick delivered while a pass lets events run,
// o switch the scheduler on or off, f the timer fails to arm (toggles),
// l the options file is locked (toggles), + the clock moves a second.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "common/Errors.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeFiles.h"
#include "fakes/FakeProfileFile.h"
#include "service/ServiceHost.h"
#include "store/OptionsFile.h"

using zamber::fuzz::Show;
namespace svc = zamber::service;

namespace {

class Control : public svc::HostingControl {
public:
    bool Install() override {
        calls += "N";
        return true;
    }
    bool SaveSetting(std::string_view, std::string_view, std::string_view) override {
        calls += "V";
        return true;
    }
    bool Uninstall() override {
        calls += "U";
        return true;
    }
    void SetDebug(bool) override { calls += "D"; }
    void SetControlsAccepted(int) override { calls += "A"; }
    void Start() override { calls += "S"; }
    bool HaltWaiting() override { return false; }
    void ReportStartFailure(std::uint32_t) override { calls += "F"; }
    void LogEvent(zamber::platform::EventKind, std::uint32_t, std::string_view) override { ++events; }

    std::string calls;
    int events = 0;
};

class Window : public svc::HostWindow {
public:
    void ArmTimer(std::uint32_t delayMs) override {
        if (armFails) zamber::RaiseError(zamber::kErrOverflow);
        armed = delayMs;
    }
    void DisarmTimer() override { armed.reset(); }
    void ProcessPendingEvents() override {
        if (whilePass) whilePass();
    }
    void Unload() override { ++unloads; }

    std::optional<std::uint32_t> armed;
    std::function<void()> whilePass;
    bool armFails = false;
    int unloads = 0;
};

class Scheduler : public svc::Scheduler {
public:
    bool LoadStep() override { return true; }  // no tasks to load
    bool GlobalSwitch() override { return enabled; }
    void Schedule(const std::function<bool(bool)>& beforeStart) override {
        ++depth;
        FUZZ_CHECK(depth == 1, "passes overlap");
        ++passes;
        if (beforeStart) beforeStart(true);
        --depth;
    }
    void ForgetMissed() override {}  // keeps no times to forget
    void ShowTimings() override {}
    bool enabled = true;
    int depth = 0;
    int passes = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = zamber::fuzz::AsText(data, size);
    const auto newline = input.find('\n');
    const std::string commandLine(input.substr(0, newline));
    const std::string_view requests = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

    // The argument is the end of the command line, after the program name.
    const std::string argument = svc::ArgumentText(commandLine);
    FUZZ_CHECK(commandLine.ends_with(argument), Show(commandLine) + " gave " + Show(argument));
    if (argument.empty() || (argument[0] != ' ' && argument[0] != '\t')) {
        for (const char* program : {"zambersvc.exe ", "\"C:\\Program Files\\Zamber\\zambersvc.exe\" ",
                                    "\"C:\\Program Files\\Zamber\\zambersvc.exe\"\t "}) {
            FUZZ_CHECK(svc::ArgumentText(program + commandLine) == commandLine || commandLine.empty() ||
                           commandLine[0] == ' ' || commandLine[0] == '\t',
                       Show(program + commandLine));
        }
    }

    Control control;
    Window window;
    zamber::fakes::FakeClock clock;
    zamber::fakes::FakeFiles files("C:\\Programme\\Zamber");
    zamber::fakes::FakeProfileFile profile(files);
    Scheduler* scheduler = nullptr;
    svc::ServiceHost host(svc::HostSeams{control, window, clock, files, profile}, [&] {
        auto s = std::make_unique<Scheduler>();
        scheduler = s.get();
        return std::unique_ptr<svc::Scheduler>(std::move(s));
    });

    const svc::StartupResult result = host.Load(argument);
    const bool serves = argument.empty() || argument == "-debug";
    FUZZ_CHECK((result == svc::StartupResult::Serving) == serves, Show(argument));
    const char* expectedCalls = argument == "-install"     ? "NV"
                                : argument == "-uninstall" ? "U"
                                : argument == "-debug"     ? "DAS"
                                : argument.empty()         ? "AS"
                                                           : "";
    FUZZ_CHECK(control.calls == expectedCalls, Show(argument) + " made the calls " + control.calls);
    FUZZ_CHECK(!host.TimerOn() && !window.armed, Show(argument));
    FUZZ_CHECK(!files.FileExists(zamber::OptionsFile::OptionsFilePath(files)), "start-up wrote Options.ini");
    if (!serves) return 0;

    const std::string optionsPath = zamber::OptionsFile::OptionsFilePath(files);
    bool locked = false;
    int ticks = 0;
    for (const char r : requests) {
        const svc::HostState stateBefore = host.State();
        const int passesBefore = scheduler ? scheduler->passes : 0;
        switch (r) {
            case 's': host.OnStart(); break;
            case 'x': host.OnStop(); break;
            case 'p': host.OnPause(); break;
            case 'c': host.OnContinue(); break;
            case 't':
                if (window.armed) clock.Advance(0, static_cast<int>(*window.armed));
                [[fallthrough]];
            case 'n':
                window.armed.reset();
                host.OnTick();
                ++ticks;
                break;
            case 'r':
                window.whilePass = [&] {
                    window.whilePass = nullptr;
                    host.OnTick();
                };
                clock.Advance(1);
                host.OnTick();
                window.whilePass = nullptr;
                break;
            case 'o':
                if (scheduler) scheduler->enabled = !scheduler->enabled;
                break;
            case 'f': window.armFails = !window.armFails; break;
            case 'l':
                locked = !locked;
                if (locked) {
                    files.Lock(optionsPath);
                } else {
                    files.Unlock(optionsPath);
                }
                break;
            case '+': clock.Advance(1); break;
            default: break;
        }
        // The timer runs exactly while the service runs; passes only then.
        const svc::HostState state = host.State();
        FUZZ_CHECK(host.TimerOn() == (state == svc::HostState::Running),
                   "after '" + std::string(1, r) + "' in " + Show(std::string(requests)));
        if (stateBefore != svc::HostState::Running && scheduler) {
            FUZZ_CHECK(scheduler->passes == passesBefore, "a pass while not running, at '" + std::string(1, r) + "'");
        }
        // An ended service stays ended and its window is gone.
        if (stateBefore == svc::HostState::Ended) FUZZ_CHECK(state == svc::HostState::Ended, "came back after its end");
        if (state == svc::HostState::Ended && stateBefore != svc::HostState::Ended) {
            FUZZ_CHECK(window.unloads > 0 || stateBefore == svc::HostState::Starting, "ended without unloading");
        }
        // The options file tells the run state, when it could be written.
        if (!locked && r != 'l' && state != stateBefore) {
            const std::string recorded = zamber::OptionsFile::ReadOption(files, profile, zamber::OptionsFile::Option::Service);
            if (state == svc::HostState::Running) FUZZ_CHECK(recorded == "running", "recorded " + Show(recorded));
            if (state == svc::HostState::Paused) FUZZ_CHECK(recorded == "haltet", "recorded " + Show(recorded));
        }
        if (ticks > 10000) break;
    }
    return 0;
}

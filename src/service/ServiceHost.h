// The service host: the whole behaviour of zambersvc without Windows. It
// reads the command line, creates the one scheduler object, answers the
// start, stop, pause and continue requests, records the run state in
// Options.ini and runs one scheduling pass per wall-clock second while the
// service runs. The hosting control (NTService) and the host window are
// seams, so that all of it runs on fakes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Clock.h"
#include "platform/EventLog.h"
#include "platform/Files.h"
#include "platform/ProfileFile.h"

namespace zamber::service {

// The command line's arguments, compared exactly.
inline constexpr std::string_view kInstallArgument = "-install";
inline constexpr std::string_view kUninstallArgument = "-uninstall";
inline constexpr std::string_view kDebugArgument = "-debug";
// The service's own setting that -install writes (below its service key).
inline constexpr const char* kParametersSection = "Parameters";
inline constexpr const char* kTimerIntervalValue = "TimerInterval";

// Message numbers of the service's message table.
inline constexpr std::uint32_t kMessageError = 109;        // pause notice and error entries
inline constexpr std::uint32_t kMessageInformation = 110;  // continue notice
inline constexpr const char* kPausedText = "Service paused";
inline constexpr const char* kContinuedText = "Service continued";

// Controls accepted besides stop: 2 adds pause and continue.
inline constexpr int kAcceptPauseContinue = 2;

// The ticks aim this far past each second boundary, so that a timer that
// fires a little early still lands in the new second.
inline constexpr std::uint32_t kTickMarginMs = 20;

// What the host uses of the hosting control.
class HostingControl {
public:
    virtual ~HostingControl() = default;

    // Registers the running program file as the service (it may not use the
    // desktop); false when that fails. An older registration of the service
    // loses the desktop as well.
    virtual bool Install() = 0;
    // Keeps a value with the service's own settings.
    virtual bool SaveSetting(std::string_view section, std::string_view key, std::string_view value) = 0;
    virtual bool Uninstall() = 0;
    virtual void SetDebug(bool on) = 0;
    virtual void SetControlsAccepted(int controls) = 0;
    // Connects the program to the service control manager, which hears that
    // the service is starting (in debug mode it delivers the start request
    // itself). Requests arrive later. Raises a ZamberError when the
    // connection cannot be made.
    virtual void Start() = 0;
    // True from the moment the service control manager was told that the
    // service is pausing or stopping until the host has handled that
    // request: nothing may start any more.
    virtual bool HaltWaiting() = 0;
    // Start-up failed: lets the service control manager see the service
    // stopped with this service-specific exit code.
    virtual void ReportStartFailure(std::uint32_t exitCode) = 0;
    virtual void LogEvent(platform::EventKind kind, std::uint32_t messageNumber, std::string_view text) = 0;
    // An entry with several inserted texts; by default they go joined by blanks as one.
    virtual void LogEventStrings(platform::EventKind kind, std::uint32_t messageNumber,
                                 std::span<const std::string> texts) {
        std::string joined;
        for (const std::string& t : texts) joined += (joined.empty() ? "" : " ") + t;
        LogEvent(kind, messageNumber, joined);
    }
};

// The host window: its one timer, its event loop and its end.
class HostWindow {
public:
    virtual ~HostWindow() = default;

    // One tick after delayMs; replaces a tick already armed. May raise.
    virtual void ArmTimer(std::uint32_t delayMs) = 0;
    virtual void DisarmTimer() = 0;
    // Lets the window handle its waiting messages once.
    virtual void ProcessPendingEvents() = 0;
    // Unloads the window: the program ends once the running handler has returned.
    virtual void Unload() = 0;
};

// A timer that cannot be set again is tried this many times more before the
// service gives up and stops with an error.
inline constexpr int kTimerRetries = 1;

// How many tasks one step of the service's start loads (about a tenth of a
// second under wine): the controls are answered between the steps.
inline constexpr std::size_t kTasksPerLoadStep = 100;

// What the host uses of the scheduler object.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    // Loads the next part of the tasks; true once every task is loaded (and
    // at every call after). Nothing else is asked before. May raise.
    virtual bool LoadStep() = 0;
    virtual bool GlobalSwitch() = 0;
    // One pass. beforeStart is called before each task the pass would start;
    // for a start by interval the host lets its waiting events run in it
    // first. It returns false when the service no longer runs (a pause or a
    // stop handled there or waiting): the pass then ends without the start.
    virtual void Schedule(const std::function<bool(bool byInterval)>& beforeStart) = 0;
    // No pass ran up to now on purpose (not started yet, paused, switch
    // off): what fell due meanwhile is a gap's, which each task's choice
    // decides (catch up once, or not).
    virtual void ForgetMissed() = 0;
    // After each tick: what changed of the tasks' timing is shown to other
    // programs (zamberctl next). Not at the start: the first tick does it.
    virtual void ShowTimings() = 0;
    // While no pass runs (the global switch off): the ends of the runs it
    // follows are taken and their time limits kept all the same.
    virtual void FollowRuns() {}
    // Whether runs are followed now: while paused the host ticks for them alone.
    virtual bool FollowsRuns() { return false; }
};
// Creates the scheduler object; it reads no task yet (LoadStep does).
using SchedulerFactory = std::function<std::unique_ptr<Scheduler>()>;

struct HostSeams {
    HostingControl& control;
    HostWindow& window;
    platform::Clock& clock;
    platform::Files& files;
    platform::ProfileFile& profile;
};

enum class HostState { Starting, Running, Paused, Ended };

enum class StartupResult {
    Ended,    // -install, -uninstall or an unknown argument: the program ends
    Serving,  // connected; requests and ticks follow
    Failed,   // start-up failed: error entry written, the program ends with ExitCode()
};

// The argument text of a command line: everything after the program name,
// without the blanks that separate it. Kept exactly otherwise.
std::string ArgumentText(std::string_view commandLine);

// "[" + number + "] " + description of a caught failure, and its number.
struct FailureEntry {
    std::int32_t number;
    std::string text;
};
FailureEntry DescribeFailure(std::exception_ptr failure);

class ServiceHost {
public:
    ServiceHost(HostSeams seams, SchedulerFactory makeScheduler);

    // The start-up, when the host window loads. To serve, it connects to
    // the service control manager first and then creates the scheduler
    // object; the start request that the manager sent meanwhile is handled
    // once Load has returned.
    StartupResult Load(std::string_view argumentText);

    // The four requests. The three with a success flag return it. The start
    // loads the first kTasksPerLoadStep tasks and reports the service
    // running; the rest load in ticks one after the other, between which
    // requests are answered (a pause holds the load, a stop ends it), and
    // the first pass runs at the second boundary after the last step.
    bool OnStart();
    void OnStop();
    bool OnPause();
    bool OnContinue();

    // A tick of the timer. When the timer cannot be set again (after
    // kTimerRetries more tries) the service writes the error entry and stops
    // with the error number as its exit code: never a service that runs
    // without its tick.
    void OnTick();

    HostState State() const { return state_; }
    bool TimerOn() const { return timerOn_; }
    bool Debug() const { return debug_; }
    // Every task is loaded (the passes may run).
    bool Loaded() const { return loaded_; }
    // Service-specific exit code after a failure (the error number), 0 otherwise.
    std::uint32_t ExitCode() const { return exitCode_; }
    // After the event loop ended, before the stop is reported: the scheduler
    // goes, and with it what it keeps of the runs still running.
    void ReleaseScheduler();

    long passes = 0;        // passes started
    long skippedTicks = 0;  // ticks that fell due during a pass

private:
    void WriteServiceOption(std::string_view value);
    void TimerOnNow();
    void TimerOff();
    void ArmNextTick();
    void ArmNextTick(const dates::DateParts& now);
    // ArmNextTick with its retries; false when the service has stopped for it.
    bool KeepTicking();
    bool KeepTicking(const dates::DateParts& now);
    void RunScheduler();
    // One step of the load; at its end the passes begin.
    void LoadStep();
    // A tick while paused: only the runs are followed; the tick stops with the last of them.
    void FollowRunsWhilePaused();
    // The pass's question before each start.
    bool MayStart(bool byInterval);
    // Writes the error entry for the exception being handled; returns its number.
    std::int32_t LogFailure();
    void Fail(std::int32_t number);

    HostSeams s_;
    SchedulerFactory makeScheduler_;
    std::unique_ptr<Scheduler> scheduler_;
    HostState state_ = HostState::Starting;
    bool timerOn_ = false;
    bool debug_ = false;
    bool inPass_ = false;
    bool loaded_ = false;
    std::optional<std::int64_t> lastPassSecond_;
    std::optional<std::string> lastPassFailure_;  // entry text of the failing passes in a row
    std::uint32_t exitCode_ = 0;
};

}  // namespace zamber::service

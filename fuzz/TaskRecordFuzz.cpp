// Whole task records as the service loads them: a fake registry filled from
// the input, the task store and the scheduler created on it, then passes on a fake clock
// with changes between them. Nothing may crash or hang, and the pass must
// never start a task (program, reboot or shutdown) whose Enabled flag is not
// true or whose place to run or choice to catch up cannot be read, nor
// anything while the global switch is off; every start has its log line.
//
// Input, one item a line (see fuzz/README.md; the byte 0x01 is a line feed
// inside a name or value):
//   Name=text         before the first section: a value of the settings key
//                     (Programs, SchedulerEnable, ...); ShowTask=, Clock=YYYY-MM-DD HH:MM:SS[.mmm]
//                     and Interpreter= set the options file, the clock and ComSpec
//   [task]            starts the values of a task key
//   Name=text         a value of that task key
//   ---               ends the set-up; then one step a line:
//   +N[.mmm] / -N     move the clock by N seconds (and milliseconds), then one pass
//   pass              one pass at the same moment
//   set task|Name=text  write a value (the task "Settings" is the settings key)
//   del task          delete a task key
//   remove task       remove the task through the task store
//   show text         write ShowTask
//   lock / unlock     the log file cannot / can be written
//   fail text         starts of command lines holding text fail
//   events remove task / events nested / events clock
//                     while the next pass lets events run: remove a task,
//                     run a pass inside the pass, or set the clock back an hour
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "common/Dates.h"
#include "common/Errors.h"
#include "common/Text.h"
#include "engine/LogFile.h"
#include "engine/TaskCommandLine.h"
#include "engine/Scheduler.h"
#include "engine/ShutdownNotice.h"
#include "store/TaskStore.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeFiles.h"
#include "fakes/FakeMessageSink.h"
#include "fakes/FakePower.h"
#include "fakes/FakeProfileFile.h"
#include "fakes/FakeProgramStarter.h"
#include "fakes/FakeRegistry.h"
#include "store/OptionsFile.h"
#include "store/RegistryPath.h"
#include "store/RunRecords.h"

using zamber::fuzz::Show;
namespace dates = zamber::dates;
namespace text = zamber::text;
namespace RegistryPath = zamber::RegistryPath;

namespace {

constexpr long kMaxLooks = 5000;  // tasks looked at over all passes of one input
constexpr int kMaxSteps = 400;

std::string TaskKey(std::string_view name) { return std::string(zamber::kBaseKeyPath) + "\\" + std::string(name); }

// The text as a truth value, or nothing when it is none.
std::optional<bool> Truth(const std::string& s) {
    try {
        return text::ToBool(s);
    } catch (const zamber::ZamberError&) {
        return std::nullopt;
    }
}

// What the oracle knows of a loaded task.
struct TaskView {
    std::string commandLine;  // what starting it would hand to Windows
    bool mayEndWindows = false;  // its kind reads as 1 or 2
    bool enabled = false;        // Enabled is true at the start of the pass
    // Where it runs or its choice to catch up was stored as no value of its
    // form when it was loaded: the task is skipped and never starts.
    bool unreadableChoice = false;
};

struct Oracle {
    int passDepth = 0;
    bool switchOn = false;
    int windowStyle = 0;
    std::map<std::string, TaskView> tasks;
    zamber::fakes::FakeClock* clock = nullptr;
    long okStarts = 0;
    long failedStarts = 0;
    long exits = 0;
    long startedLines = 0;
    long failedLines = 0;
    long dispatchesInPass = 0;
    long endingsInPass = 0;  // reboots and shutdowns asked for in this pass
    long noticesInPass = 0;  // notices started beside them

    // Every line begins with the moment of writing, to the second.
    std::string StampPrefix() const {
        dates::DateParts now = clock->LocalNow();
        now.millisecond = 0;
        return "[" + clock->FormatGeneralDate(dates::FromParts(now)) + "] ... ";
    }

    void ExpectInPass(const char* what) const {
        FUZZ_CHECK(passDepth == 1, std::string(what) + " outside a pass (depth " + std::to_string(passDepth) + ")");
    }
};

Oracle* gOracle = nullptr;

// The service's notice before a reboot or shutdown: its own program by the
// fixed file name, a quoted full path first on the line.
bool IsNotice(std::string_view commandLine) {
    const std::string quotedEnd = std::string("\\") + zamber::ShutdownNotice::kProgramFileName + "\" ";
    return commandLine.starts_with("\"") && commandLine.find(quotedEnd) != std::string_view::npos;
}

class CheckingStarter : public zamber::fakes::FakeProgramStarter {
public:
    zamber::platform::StartResult Start(const zamber::platform::StartRequest& request) override {
        const std::string_view commandLine = request.commandLine;
        const int windowStyle = request.windowStyle;
        Oracle& o = *gOracle;
        o.ExpectInPass("a program start");
        FUZZ_CHECK(o.switchOn, "started " + Show(commandLine) + " while the switch is off");
        if (IsNotice(commandLine)) {
            // The notice beside a reboot or shutdown Windows took in this pass,
            // named for an enabled task that may end Windows; not a task's start.
            FUZZ_CHECK(o.endingsInPass > o.noticesInPass, "notice " + Show(commandLine) + " without a reboot or shutdown");
            ++o.noticesInPass;
            bool byEndingTask = false;
            for (const auto& [name, t] : o.tasks) {
                byEndingTask = byEndingTask ||
                               (t.enabled && t.mayEndWindows &&
                                commandLine.ends_with(" " + zamber::ShutdownNotice::QuoteArgument(name)));
            }
            FUZZ_CHECK(byEndingTask, "notice " + Show(commandLine) + " names no enabled reboot or shutdown task");
            return FakeProgramStarter::Start(request);
        }
        bool byEnabledTask = false;
        for (const auto& [name, t] : o.tasks) byEnabledTask = byEnabledTask || (t.enabled && t.commandLine == commandLine);
        FUZZ_CHECK(byEnabledTask, "started " + Show(commandLine) + ", which no enabled task names");
        FUZZ_CHECK(windowStyle == o.windowStyle, "window style " + std::to_string(windowStyle));
        ++o.dispatchesInPass;
        const zamber::platform::StartResult result = FakeProgramStarter::Start(request);
        ++(result.processId != 0 ? o.okStarts : o.failedStarts);
        return result;
    }
};

class CheckingPower : public zamber::fakes::FakePower {
public:
    std::uint32_t RequestShutdown(const zamber::platform::ShutdownRequest& request) override {
        Oracle& o = *gOracle;
        o.ExpectInPass("a reboot or shutdown");
        FUZZ_CHECK(o.switchOn, "ended Windows while the switch is off");
        bool byEnabledTask = false;
        for (const auto& [name, t] : o.tasks) byEnabledTask = byEnabledTask || (t.enabled && t.mayEndWindows);
        FUZZ_CHECK(byEnabledTask, "ended Windows, but no enabled task is a reboot or shutdown task");
        ++o.dispatchesInPass;
        ++o.exits;
        ++o.endingsInPass;
        return FakePower::RequestShutdown(request);
    }
};

class CheckingFiles : public zamber::fakes::FakeFiles {
public:
    bool AppendLine(std::string_view path, std::string_view line) override {
        Oracle& o = *gOracle;
        if (!zamber::text::EqualsNoCase(path, zamber::LogFile::FilePath(*this))) {
            // The run history: a record of a start Windows refused (the runs
            // started here never end), written in a pass like the log's lines.
            o.ExpectInPass("a run record");
            const auto record = zamber::ParseRunLine(line);
            FUZZ_CHECK(record.has_value(), "run record " + Show(line) + " that reads as none");
            FUZZ_CHECK(record->outcome == zamber::RunOutcome::Refused, "run record " + Show(line));
            return FakeFiles::AppendLine(path, line);
        }
        o.ExpectInPass("a log line");
        FUZZ_CHECK(o.switchOn, "log line " + Show(line) + " while the switch is off");
        FUZZ_CHECK(line.starts_with(o.StampPrefix()), "log line " + Show(line) + ", expected " + Show(o.StampPrefix()));
        if (line.ends_with("> wurde ausgeführt.")) {
            ++o.startedLines;
        } else if (line.ends_with(">: Neustart abgebrochen.") || line.ends_with(">: Herunterfahren abgebrochen.")) {
            // A reboot or shutdown asked for with a warning that Windows did
            // not carry out: only after one was asked for.
            FUZZ_CHECK(o.exits > 0, "log line " + Show(line) + " before any reboot or shutdown was asked for");
        } else if (line.ends_with("> wurde übersprungen: der letzte Lauf läuft noch.")) {
            // A task that skips while its last run runs (the runs here never end).
        } else {
            FUZZ_CHECK(line.ends_with("> nicht starten."), "log line " + Show(line));
            ++o.failedLines;
        }
        return FakeFiles::AppendLine(path, line);
    }
};

// The input's lines; inside a line the byte 0x01 stands for a line feed, so
// that names and values can hold one.
std::vector<std::string> Lines(std::string_view input) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos <= input.size()) {
        const auto nl = input.find('\n', pos);
        std::string line(input.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos));
        std::replace(line.begin(), line.end(), '\x01', '\n');
        lines.push_back(std::move(line));
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    return lines;
}

// "YYYY-MM-DD HH:MM:SS[.mmm]" within the range of the Windows clock.
std::optional<dates::DateParts> ParseClock(const std::string& s) {
    dates::DateParts p;
    const int n = std::sscanf(s.c_str(), "%d-%d-%d %d:%d:%d.%d", &p.year, &p.month, &p.day, &p.hour, &p.minute,
                              &p.second, &p.millisecond);
    if (n < 6) return std::nullopt;
    if (n == 6) p.millisecond = 0;
    if (p.year < 1601 || p.year > 30827 || p.month < 1 || p.month > 12 || p.day < 1 || p.day > 31 || p.hour < 0 ||
        p.hour > 23 || p.minute < 0 || p.minute > 59 || p.second < 0 || p.second > 59 || p.millisecond < 0 ||
        p.millisecond > 999) {
        return std::nullopt;
    }
    return dates::ToParts(dates::FromParts(p.year, p.month, p.day, p.hour, p.minute, p.second)).year == p.year
               ? std::optional(p)
               : std::nullopt;
}

// "task|Name=text" split into its three parts.
bool SplitAssignment(const std::string& s, std::string& task, std::string& name, std::string& value) {
    const auto bar = s.find('|');
    if (bar == std::string::npos) return false;
    const auto eq = s.find('=', bar + 1);
    if (eq == std::string::npos) return false;
    task = s.substr(0, bar);
    name = s.substr(bar + 1, eq - bar - 1);
    value = s.substr(eq + 1);
    return true;
}

struct World {
    zamber::fakes::FakeRegistry registry;
    CheckingFiles files;
    zamber::fakes::FakeProfileFile profile{files};
    zamber::fakes::FakeClock clock;
    CheckingStarter starter;
    CheckingPower power;
    zamber::fakes::FakeMessageSink messages;
    zamber::platform::Platform platform{registry, profile, files, clock, starter, power, messages};
    Oracle oracle;
    std::map<std::string, TaskView> loaded;  // what each task was created with
    std::unique_ptr<zamber::TaskStore> store;
    std::unique_ptr<zamber::Scheduler> scheduler;
    std::vector<std::function<void()>> duringNextPass;
    long looks = 0;

    void Snapshot() {
        Oracle& o = oracle;
        o.switchOn = Truth(RegistryPath::ReadValue(registry, zamber::kSettingsKeyPath, "SchedulerEnable", "False"))
                         .value_or(false);
        o.windowStyle = zamber::OptionsFile::GetOptions(files, profile)[zamber::OptionsFile::Option::ShowTask] == "True" ? 1 : 0;
        o.tasks.clear();
        for (const std::string& name : store->Names()) {
            TaskView t = loaded.at(name);
            t.enabled = !t.unreadableChoice &&
                        Truth(RegistryPath::ReadValue(registry, TaskKey(name), "Enabled", "False")).value_or(false);
            o.tasks.emplace(name, t);
        }
    }

    void Pass() {
        if (looks > kMaxLooks) return;
        looks += static_cast<long>(store->Count()) + 1;
        Snapshot();
        Oracle& o = oracle;
        o.dispatchesInPass = 0;
        o.endingsInPass = o.noticesInPass = 0;
        const long linesBefore = o.startedLines + o.failedLines;
        std::vector<std::function<void()>> actions;
        actions.swap(duringNextPass);
        const std::size_t tasksAtStart = o.tasks.size();
        ++o.passDepth;
        scheduler->Schedule([&] {
            FUZZ_CHECK(o.passDepth == 1, "events let run outside a pass");
            std::vector<std::function<void()>> now;
            now.swap(actions);
            for (auto& a : now) a();
        });
        --o.passDepth;
        FUZZ_CHECK(o.startedLines == o.okStarts + o.exits,
                   std::to_string(o.startedLines) + " lines of started tasks for " + std::to_string(o.okStarts) +
                       " starts and " + std::to_string(o.exits) + " reboots or shutdowns");
        FUZZ_CHECK(static_cast<std::size_t>(o.dispatchesInPass) <= tasksAtStart,
                   std::to_string(o.dispatchesInPass) + " starts in one pass over " + std::to_string(tasksAtStart) +
                       " tasks");
        FUZZ_CHECK(o.startedLines + o.failedLines - linesBefore <= static_cast<long>(tasksAtStart), "too many log lines");
    }

    // A pass started while a pass lets events run does nothing.
    void NestedPass() {
        const long lines = oracle.startedLines + oracle.failedLines;
        const long dispatches = oracle.dispatchesInPass;
        ++oracle.passDepth;
        scheduler->Schedule();
        --oracle.passDepth;
        FUZZ_CHECK(oracle.startedLines + oracle.failedLines == lines && oracle.dispatchesInPass == dispatches,
                   "a pass inside a pass did something");
    }

    void Advance(long long seconds, int ms) {
        const dates::Date target = dates::AddSeconds(clock.Now(), seconds);
        const int year = dates::ToParts(target).year;
        if (year < 1601 || year > 30827) return;
        clock.Advance(seconds, ms);
    }
};

void SetUp(World& w, const std::vector<std::string>& lines, std::size_t& i) {
    std::optional<std::string> task;
    for (; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line == "---") {
            ++i;
            return;
        }
        if (line.empty() || line[0] == '#') continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            task = line.substr(1, line.size() - 2);
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (task) {
            RegistryPath::WriteValue(w.registry, TaskKey(*task), name, value);
        } else if (name == "ShowTask") {
            zamber::OptionsFile::WriteOption(w.files, w.profile, zamber::OptionsFile::Option::ShowTask, value);
        } else if (name == "Clock") {
            if (const auto p = ParseClock(value)) w.clock.Set(*p);
        } else if (name == "Interpreter") {
            w.starter.commandInterpreter = value;
        } else {
            RegistryPath::WriteValue(w.registry, zamber::kSettingsKeyPath, name, value);
        }
    }
}

// What the oracle knows of each loaded task, from the registry as it was loaded.
void LearnTasks(World& w) {
    for (const std::string& name : w.store->Names()) {
        const std::string key = TaskKey(name);
        const std::string path = text::Trim(RegistryPath::ReadValue(w.registry, key, "Path", ""));
        const std::string parameters = text::Trim(RegistryPath::ReadValue(w.registry, key, "Parameters", ""));
        TaskView t;
        t.commandLine = zamber::BuildTaskCommandLine(path, parameters, w.starter.commandInterpreter);
        const auto kind = text::ParseNumber(RegistryPath::ReadValue(w.registry, key, "Taskoption", ""));
        t.mayEndWindows = kind && (text::RoundHalfEven(*kind) == 1.0 || text::RoundHalfEven(*kind) == 2.0);
        // "Service" or "User" in any letter case, or nothing; a truth value or nothing.
        const std::string place = text::Trim(RegistryPath::ReadValue(w.registry, key, "RunIn", ""));
        const std::string choice = text::Trim(RegistryPath::ReadValue(w.registry, key, "CatchUpAfterGap", ""));
        t.unreadableChoice = (!place.empty() && !text::EqualsNoCase(place, "Service") && !text::EqualsNoCase(place, "User")) ||
                             (!choice.empty() && !Truth(choice));
        w.loaded[name] = t;
    }
}

void RunSteps(World& w, const std::vector<std::string>& lines, std::size_t i) {
    int steps = 0;
    for (; i < lines.size() && steps < kMaxSteps; ++i, ++steps) {
        const std::string& line = lines[i];
        std::string a, b, c;
        if (line == "pass") {
            w.Pass();
        } else if (!line.empty() && (line[0] == '+' || line[0] == '-')) {
            char* end = nullptr;
            long long seconds = std::strtoll(line.c_str(), &end, 10);
            seconds = std::clamp<long long>(seconds, -400LL * 86400, 400LL * 86400);
            int ms = 0;
            if (end && *end == '.') ms = static_cast<int>(std::clamp<long>(std::strtol(end + 1, nullptr, 10), 0, 999));
            w.Advance(seconds, ms);
            w.Pass();
        } else if (line.starts_with("set ") && SplitAssignment(line.substr(4), a, b, c)) {
            RegistryPath::WriteValue(w.registry, TaskKey(a), b, c);
        } else if (line.starts_with("del ")) {
            RegistryPath::DeleteKey(w.registry, TaskKey(line.substr(4)), line.substr(4));
        } else if (line.starts_with("remove ")) {
            w.store->RemoveTask(line.substr(7));
        } else if (line.starts_with("show ")) {
            zamber::OptionsFile::WriteOption(w.files, w.profile, zamber::OptionsFile::Option::ShowTask, line.substr(5));
        } else if (line == "lock") {
            w.files.Lock(zamber::LogFile::FilePath(w.files));
        } else if (line == "unlock") {
            w.files.Unlock(zamber::LogFile::FilePath(w.files));
        } else if (line.starts_with("fail ")) {
            w.starter.FailWhenContains(line.substr(5));
        } else if (line.starts_with("events remove ")) {
            const std::string name = line.substr(14);
            w.duringNextPass.push_back([&w, name] { w.store->RemoveTask(name); });
        } else if (line == "events nested") {
            w.duringNextPass.push_back([&w] { w.NestedPass(); });
        } else if (line == "events clock") {
            w.duringNextPass.push_back([&w] { w.Advance(-3600, 0); });
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> lines = Lines(zamber::fuzz::AsText(data, size));
    World w;
    gOracle = &w.oracle;
    w.oracle.clock = &w.clock;
    w.clock.Set(2026, 12, 14, 8, 0, 0);  // a Monday

    std::size_t i = 0;
    SetUp(w, lines, i);
    const long writesBefore = w.registry.writes;
    w.store = std::make_unique<zamber::TaskStore>(w.registry, w.messages);
    w.scheduler = std::make_unique<zamber::Scheduler>(*w.store, zamber::Scheduler::Seams::Of(w.platform));
    FUZZ_CHECK(w.files.appends == 0 && w.starter.starts.empty() && w.power.requests.empty(),
               "creating the store and the scheduler started something");
    // Loading writes nothing: flags stay as stored, names without a key get none.
    FUZZ_CHECK(w.registry.writes == writesBefore, "creating the store and the scheduler wrote to the registry");
    LearnTasks(w);
    RunSteps(w, lines, i);
    gOracle = nullptr;
    return 0;
}

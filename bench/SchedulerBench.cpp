// Time of one scheduling pass over 10, 100, 1,000 and 10,000 tasks, and the
// registry reads it makes: without a watch on the store (every pass reads the
// flags, as the editor's task store would) and with one (as the
// service runs: an idle pass reads nothing, the pass after a change reads the
// flags of every task once). Natively on the fake registry; the windows
// build (run under wine) also on the real registry with its change
// notification, on a scratch key it removes.
//
//   zamber_bench [--sizes 10,100,1000,10000] [--backend fake|real|both]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/Text.h"
#include "engine/Scheduler.h"
#include "store/TaskStore.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeFiles.h"
#include "fakes/FakeMessageSink.h"
#include "fakes/FakePower.h"
#include "fakes/FakeProfileFile.h"
#include "fakes/FakeProgramStarter.h"
#include "fakes/FakeRegistry.h"
#include "fakes/FakeRegistryWatch.h"
#include "fakes/RedirectedRegistry.h"
#include "store/OptionsFile.h"
#include "store/RegistryPath.h"

#ifdef ZAMBER_BENCH_WIN32
#include "platform/Files_win32.h"
#include "platform/ProfileFile_win32.h"
#include "platform/RegistryWatch_win32.h"
#include "platform/Registry_win32.h"
#endif

namespace zamber::bench {
namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Four kinds of task, in turn: a plain interval task, one limited to week
// days and a time window, one with a fixed start time, and a disabled one.
void StoreTasks(platform::Registry& reg, int count, bool allDue) {
    const std::string interval = allDue ? "1S" : "1H";
    const std::string delay = allDue ? "" : "1H";
    std::string list;
    for (int i = 0; i < count; ++i) {
        const std::string name = "Task " + std::to_string(i);
        const std::string key = std::string(kBaseKeyPath) + "\\" + name;
        auto put = [&](const char* value, const std::string& text) { RegistryPath::WriteValue(reg, key, value, text); };
        const int kind = i % 4;
        put("Enabled", kind == 3 ? "False" : "True");
        put("Interval", interval);
        put("StartupDelay", delay);
        put("Path", "C:\\Program Files\\Tool\\run " + std::to_string(i) + ".exe");
        put("Parameters", "-n " + std::to_string(i));
        put("EnhancedOptions", kind == 1 || kind == 2 ? "True" : "False");
        for (const char* day : {"Monday", "Thuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}) {
            put(day, kind == 1 || kind == 2 ? "True" : "False");
        }
        put("TimeLimitation", kind == 1 ? "True" : "False");
        put("StartTime", "00:00:00");
        put("StopTime", "23:59:59");
        put("StartTime2", "03:00:00");
        put("StartTimeTrigger", kind == 2 ? "True" : "False");
        put("Taskoption", "0");
        list += (i ? "," : "") + name;
    }
    RegistryPath::WriteValue(reg, kSettingsKeyPath, "Programs", list);
    RegistryPath::WriteValue(reg, kSettingsKeyPath, "SchedulerEnable", "True");
}

void RemoveTasks(platform::Registry& reg, int count) {
    for (int i = 0; i < count; ++i) {
        RegistryPath::DeleteKey(reg, std::string(kBaseKeyPath) + "\\Task " + std::to_string(i), "x");
    }
    RegistryPath::DeleteKey(reg, kSettingsKeyPath, "Settings");
}

struct Result {
    double loadMs = 0;
    double passMs = 0;  // median
    double bestMs = 0;  // fastest pass: the cost without waits for a busy machine
    double readsPerPass = 0;
    double optionReadsPerPass = 0;
    double changedPassMs = 0;  // with a watch: the pass after another program changed a flag
    long changedReads = 0;
};

// One backend: the registry to count on, files for options and log, and the
// store's change notification.
struct Backend {
    const char* name;
    platform::Registry* registry;
    std::function<long()> reads;
    platform::Files* files;
    platform::ProfileFile* profile;
    std::function<long()> optionReads;
    platform::RegistryWatch* watch;
    // Lets the registry's clock pass the two seconds after which a stored
    // key counts as unchanged when its stamp is (as for tasks stored before
    // the service started).
    std::function<void()> letStampsSettle;
};

Result Measure(Backend& b, int count, bool allDue, bool watched) {
    fakes::FakeClock clock;  // a fixed Monday morning, one second per pass
    fakes::FakeProgramStarter starter;
    fakes::FakePower power;
    fakes::FakeMessageSink messages;
    platform::Platform platform{*b.registry, *b.profile, *b.files, clock, starter, power, messages};
    StoreTasks(*b.registry, count, allDue);
    OptionsFile::WriteOption(*b.files, *b.profile, OptionsFile::Option::ShowTask, "False");
    if (watched) b.letStampsSettle();

    Result r;
    const auto t0 = Clock::now();
    TaskStore store(*b.registry, messages, watched ? b.watch : nullptr);
    Scheduler scheduler(store, Scheduler::Seams::Of(platform));
    r.loadMs = MsSince(t0);
    // The first passes read what a watch holds, and the options until they settle.
    for (int i = 0; i <= OptionsFile::HeldOption::kSettleSeconds; ++i) {
        clock.Advance(1);
        scheduler.Schedule([] {});
    }

    const int passes = std::clamp(20000 / count, 3, 50);
    std::vector<double> times;
    long reads = 0;
    long optionReads = 0;
    for (int i = 0; i < passes; ++i) {
        clock.Advance(1);
        const long before = b.reads();
        const long optionsBefore = b.optionReads();
        const auto p0 = Clock::now();
        scheduler.Schedule([] {});
        times.push_back(MsSince(p0));
        reads += b.reads() - before;
        optionReads += b.optionReads() - optionsBefore;
    }
    std::sort(times.begin(), times.end());
    r.passMs = times[times.size() / 2];
    r.bestMs = times.front();
    r.readsPerPass = static_cast<double>(reads) / passes;
    r.optionReadsPerPass = static_cast<double>(optionReads) / passes;
    if (allDue && starter.starts.size() < static_cast<std::size_t>(count / 4)) {
        std::printf("  (warning: only %zu starts)\n", starter.starts.size());
    }
    // Another program switches one task off.
    RegistryPath::WriteValue(*b.registry, std::string(kBaseKeyPath) + "\\Task 0", "Enabled", "False");
    clock.Advance(1);
    const long before = b.reads();
    const auto c0 = Clock::now();
    scheduler.Schedule([] {});
    r.changedPassMs = MsSince(c0);
    r.changedReads = b.reads() - before;

    RemoveTasks(*b.registry, count);
    b.files->RemoveFile(b.files->ProgramFolder() + "\\LogFile.txt");
    return r;
}

void Run(Backend& b, const std::vector<int>& sizes) {
    std::printf("\nbackend: %s\n", b.name);
    std::printf("without a watch (every pass reads the flags, as before):\n");
    std::printf("%8s | %10s | %21s | %10s | %21s | %10s\n", "tasks", "load ms", "idle pass ms (best)",
                "reads/pass", "due pass ms (best)", "reads/pass");
    for (int n : sizes) {
        const Result idle = Measure(b, n, false, false);
        const Result due = Measure(b, n, true, false);
        std::printf("%8d | %10.2f | %10.3f (%8.3f) | %10.1f | %10.3f (%8.3f) | %10.1f\n", n, idle.loadMs,
                    idle.passMs, idle.bestMs, idle.readsPerPass, due.passMs, due.bestMs, due.readsPerPass);
        std::fflush(stdout);
    }
    std::printf("with a watch on the store (as the service runs):\n");
    std::printf("%8s | %10s | %21s | %10s | %12s | %21s | %10s | %19s\n", "tasks", "load ms", "idle pass ms (best)",
                "reads/pass", "options/pass", "due pass ms (best)", "reads/pass", "changed: ms, reads");
    for (int n : sizes) {
        const Result idle = Measure(b, n, false, true);
        const Result due = Measure(b, n, true, true);
        std::printf("%8d | %10.2f | %10.3f (%8.3f) | %10.1f | %12.1f | %10.3f (%8.3f) | %10.1f | %9.2f, %7ld\n", n,
                    idle.loadMs, idle.passMs, idle.bestMs, idle.readsPerPass, idle.optionReadsPerPass, due.passMs,
                    due.bestMs, due.readsPerPass, idle.changedPassMs, idle.changedReads);
        std::fflush(stdout);
    }
}

#ifdef ZAMBER_BENCH_WIN32
// The real INI functions, counted.
class CountingProfile : public platform::Win32ProfileFile {
public:
    std::string ReadKey(std::string_view file, std::string_view section, std::string_view key,
                        std::size_t maxChars) override {
        ++reads;
        return platform::Win32ProfileFile::ReadKey(file, section, key, maxChars);
    }
    long reads = 0;
};
#endif

std::vector<int> ParseSizes(const char* s) {
    std::vector<int> sizes;
    for (const auto& part : text::Split(s, ',')) {
        if (const auto v = text::ParseNumber(part); v && *v >= 1) sizes.push_back(static_cast<int>(*v));
    }
    return sizes;
}

}  // namespace
}  // namespace zamber::bench

int main(int argc, char** argv) {
    using namespace zamber;
    std::vector<int> sizes = {10, 100, 1000, 10000};
    std::string backend = "both";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--sizes") == 0) sizes = bench::ParseSizes(argv[i + 1]);
        if (std::strcmp(argv[i], "--backend") == 0) backend = argv[i + 1];
    }
    std::printf("One scheduling pass: median and fastest time, registry reads. Idle: no task\n"
                "due; due: every enabled task due (program starts faked, log lines written).\n");

    if (backend == "fake" || backend == "both") {
        fakes::FakeRegistry registry;
        fakes::FakeRegistryWatch watch(registry);
        fakes::FakeFiles files;
        fakes::FakeProfileFile profile(files);
        bench::Backend b{"fake registry, fake files", &registry, [&] { return registry.reads; }, &files, &profile,
                         [&] { return profile.reads; }, &watch,
                         [&] { registry.stampClock += 3 * fakes::FakeRegistry::kSecond; }};
        bench::Run(b, sizes);
    }
#ifdef ZAMBER_BENCH_WIN32
    if (backend == "real" || backend == "both") {
        // The store moves to a scratch key below HKEY_CURRENT_USER.
        platform::Win32Registry real;
        const std::string scratch = "Software\\ZamberBench-" + std::to_string(std::chrono::steady_clock::now()
                                                                                   .time_since_epoch()
                                                                                   .count() %
                                                                               1000000007);
        fakes::RedirectedRegistry registry(real, platform::RootKey::CurrentUser, scratch);
        platform::Win32RegistryWatch realWatch;
        fakes::RedirectedRegistryWatch watch(realWatch, registry);
        platform::Win32Files files;  // log lines go to LogFile.txt beside the bench, removed after each size
        bench::CountingProfile profile;
        bench::Backend b{"real registry and files (wine)", &registry, [&] { return registry.reads; }, &files,
                         &profile, [&] { return profile.reads; }, &watch,
                         [] { std::this_thread::sleep_for(std::chrono::milliseconds(2100)); }};
        bench::Run(b, sizes);
        real.DeleteKey(platform::RootKey::CurrentUser, scratch + "\\Orvik");
        real.DeleteKey(platform::RootKey::CurrentUser, scratch);
        std::printf("\nscratch key HKCU\\%s removed: %s\n", scratch.c_str(),
                    real.KeyExists(platform::RootKey::CurrentUser, scratch) ? "no" : "yes");
    }
#endif
    return 0;
}

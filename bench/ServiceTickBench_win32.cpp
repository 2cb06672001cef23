// How the service's ticks land on the real timer of the host window (run it
// under wine or on Windows): passes per wall-clock second, how far past the
// second boundary each pass starts, and, with passes that take longer than a
// second while letting events run, how many ticks are skipped.
//
//   zamber_service_bench [seconds]   (default 10 per phase)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "fakes/FakeEventLog.h"
#include "fakes/FakeFiles.h"
#include "fakes/FakeProfileFile.h"
#include "platform/Clock_win32.h"
#include "service/HostWindow_win32.h"
#include "service/ServiceHost.h"

namespace zamber::bench {
namespace {

// Starts at once; nothing to connect to.
class BenchControl : public service::HostingControl {
public:
    // Every hosting request is declined or ignored, so the host runs with nothing installed or
    // connected; only event-log writes are passed on, into the fake log.
    explicit BenchControl(fakes::FakeEventLog& log) : log_(log) {}
    bool Install() override { return false; }
    bool SaveSetting(std::string_view, std::string_view, std::string_view) override { return false; }
    bool Uninstall() override { return false; }
    void SetDebug(bool) override {}
    void SetControlsAccepted(int) override {}
    void Start() override {}
    bool HaltWaiting() override { return false; }
    void ReportStartFailure(std::uint32_t) override {}
    void LogEvent(platform::EventKind kind, std::uint32_t n, std::string_view text) override { log_.Write(kind, n, text); }

private:
    fakes::FakeEventLog& log_;
};

// Records when each pass starts; a pass may last a while, letting events run.
class BenchScheduler : public service::Scheduler {
public:
    BenchScheduler(platform::Clock& clock, DWORD passMs, ULONGLONG endTick, std::function<void()> stop)
        : clock_(clock), passMs_(passMs), endTick_(endTick), stop_(std::move(stop)) {}
    bool LoadStep() override { return true; }
    bool GlobalSwitch() override { return true; }
    // The start is stamped from the clock before waiting, so each entry in starts is when its tick
    // began the pass. The pass then waits passMs by the system tick count, calling beforeStart
    // about every 5 ms; a false answer ends the pass early.
    void Schedule(const std::function<bool(bool)>& beforeStart) override {
        const dates::DateParts now = clock_.LocalNow();
        starts.push_back(now);
        const ULONGLONG until = ::GetTickCount64() + passMs_;
        while (::GetTickCount64() < until) {
            if (beforeStart && !beforeStart(true)) break;
            ::Sleep(5);
        }
        // Checked only after the pass, so the last pass can end up to passMs past endTick; stop_
        // reaches the host's OnStop through hostPtr.
        if (::GetTickCount64() >= endTick_) stop_();
    }
    void ForgetMissed() override {}
    void ShowTimings() override {}
    // One entry per pass, in call order; read by Phase after the window's loop returns.
    std::vector<dates::DateParts> starts;

private:
    platform::Clock& clock_;
    DWORD passMs_;
    ULONGLONG endTick_;
    std::function<void()> stop_;
};

void Phase(const char* title, DWORD passMs, int seconds) {
    platform::Win32Clock clock;
    fakes::FakeFiles files;
    fakes::FakeProfileFile profile(files);
    fakes::FakeEventLog log;
    BenchControl control(log);
    service::Win32HostWindow window;
    BenchScheduler* scheduler = nullptr;
    service::ServiceHost* hostPtr = nullptr;
    const ULONGLONG endTick = ::GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
    // The factory is the only place the scheduler is made; the host owns it, and the raw pointer
    // kept in scheduler is how the results are read afterwards.
    service::ServiceHost host(service::HostSeams{control, window, clock, files, profile}, [&] {
        auto s = std::make_unique<BenchScheduler>(clock, passMs, endTick, [&] { hostPtr->OnStop(); });
        scheduler = s.get();
        return s;
    });
    // Must be set before Load and OnStart, because the stop lambda reads hostPtr by reference when
    // a pass ends.
    hostPtr = &host;
    // Timer ticks reach the host's OnTick; window.Run pumps the window's messages, and the figures
    // below are read once it returns.
    window.SetHandlers({.wake = {}, .tick = [&] { host.OnTick(); }, .close = {}});
    host.Load("");
    host.OnStart();
    window.Run();

    std::map<std::int64_t, int> perSecond;
    std::vector<int> offsets;
    for (const auto& p : scheduler->starts) {
        // Each start is folded into one count of seconds so passes group by wall-clock second,
        // e.g. day 3 at 10:00:05 gives ((3*24+10)*60+0)*60+5 = 295205; the milliseconds are the
        // offset past that second's boundary.
        ++perSecond[((static_cast<std::int64_t>(p.day) * 24 + p.hour) * 60 + p.minute) * 60 + p.second];
        offsets.push_back(p.millisecond);
    }
    // The largest group, or 0 with no passes; above 1 means two passes began in the same second.
    const int most = perSecond.empty() ? 0 : std::max_element(perSecond.begin(), perSecond.end(), [](auto& a, auto& b) {
                                                   return a.second < b.second;
                                               })->second;
    // Sorted so front, middle and back give min, median and max; the mean uses integer division.
    std::sort(offsets.begin(), offsets.end());
    long sum = 0;
    for (int o : offsets) sum += o;
    std::printf("%s\n", title);
    std::printf("  %d s, %zu passes in %zu distinct seconds, at most %d pass(es) in one second, %ld tick(s) skipped\n",
                seconds, scheduler->starts.size(), perSecond.size(), most, host.skippedTicks);
    if (!offsets.empty()) {
        std::printf("  pass start after the second boundary: min %d ms, median %d ms, mean %ld ms, max %d ms\n",
                    offsets.front(), offsets[offsets.size() / 2], sum / static_cast<long>(offsets.size()),
                    offsets.back());
    }
}

}  // namespace
}  // namespace zamber::bench

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, and that is raised to the 2-second minimum like
    // any smaller value.
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10;
    zamber::bench::Phase("short passes (10 ms):", 10, seconds);
    // Each pass outlasts a second, so ticks arrive while a pass is still running; the skipped-tick
    // count printed for this phase covers that case.
    zamber::bench::Phase("long passes (1300 ms, letting events run):", 1300, seconds);
    return 0;
}

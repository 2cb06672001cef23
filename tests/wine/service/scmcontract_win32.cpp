// scmcontract: runs the same service control steps against wine's real
// service control manager and against the fake set up like it, and reports
// every answer in which the two differ, so that the fake cannot drift.
//
//   scmcontract SVC   (SVC installed, stopped and not disabled)
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "fakes/FakeServiceControl.h"
#include "platform/ServiceControl_win32.h"

using namespace zamber;

namespace {

// Runs the same steps against the real manager and against the fake set up
// like it, and reports every answer in which the two differ. The service
// must be installed, stopped and not disabled.
int Contract(const std::string& name) {
    // The real manager is asked first; only when the service is there and stopped is the fake
    // given the same service: display name "Zamber", stopped, start type 3 (the value the "on
    // demand" step sets).
    platform::Win32ServiceControl real;
    fakes::FakeServiceControl fake;
    std::uint32_t state = 0;
    // An error or any state but stopped ends the run with 1 before any step, since the steps below
    // expect to start from a stopped service.
    if (const auto e = real.QueryState(name, state); e != 0 || state != platform::kServiceStopped) {
        std::printf("contract needs %s installed and stopped (error %u, state %u)\n", name.c_str(), e, state);
        return 1;
    }
    fake.Add(name, "Zamber", platform::kServiceStopped, 3);
    // Appending "-missing" gives a name expected not to be installed, for example "ZBD" becomes
    // "ZBD-missing".
    const std::string missing = name + "-missing";
    int mismatches = 0;
    // Each operation runs on the real manager first, then on the fake; both answers are printed
    // side by side and counted as one mismatch when they differ.
    const auto step = [&](const char* what, const std::function<std::uint32_t(platform::ServiceControl&)>& op) {
        const std::uint32_t r = op(real);
        const std::uint32_t f = op(fake);
        std::printf("%-34s real %-5u fake %-5u%s\n", what, r, f, r == f ? "" : "  MISMATCH");
        if (r != f) ++mismatches;
    };
    // Only the real manager is polled, up to 100 times at 100 ms (about ten seconds); on timeout
    // it returns quietly and the next step runs anyway.
    const auto waitState = [&](std::uint32_t want) {
        for (int i = 0; i < 100; ++i) {
            std::uint32_t s = 0;
            if (real.QueryState(name, s) == 0 && s == want) return;
            ::Sleep(100);
        }
    };
    step("start missing", [&](auto& s) { return s.Start(missing); });
    step("stop missing", [&](auto& s) { return s.Stop(missing); });
    step("start type missing", [&](auto& s) { return s.SetStartType(missing, 3); });
    step("query missing", [&](auto& s) {
        std::uint32_t st = 0;
        return s.QueryState(missing, st);
    });
    // Only whether a message exists is compared (1 or 0), not its text, which the two need not
    // share.
    step("system message 5 exists", [&](auto& s) { return s.SystemMessage(5) ? 1u : 0u; });
    step("system message 1056 exists", [&](auto& s) { return s.SystemMessage(1056) ? 1u : 0u; });
    step("no system message for 12345", [&](auto& s) { return s.SystemMessage(12345) ? 1u : 0u; });
    step("stop stopped", [&](auto& s) { return s.Stop(name); });
    step("disable", [&](auto& s) { return s.SetStartType(name, 4); });
    // The service was just disabled, so both sides should refuse this start with the same error.
    step("start disabled", [&](auto& s) { return s.Start(name); });
    step("on demand", [&](auto& s) { return s.SetStartType(name, 3); });
    step("start", [&](auto& s) { return s.Start(name); });
    waitState(platform::kServiceRunning);
    step("start running", [&](auto& s) { return s.Start(name); });
    step("disable running", [&](auto& s) { return s.SetStartType(name, 4); });
    step("query running", [&](auto& s) {
        std::uint32_t st = 0;
        const auto e = s.QueryState(name, st);
        // Returns the error when there is one and the state otherwise, so a difference in either
        // shows as a mismatch.
        return e != 0 ? e : st;
    });
    step("enumerate lists it", [&](auto& s) {
        std::vector<platform::ServiceEntry> all;
        if (const auto e = s.Enumerate(all)) return e;
        for (const auto& x : all) {
            // 0 means listed with name "Zamber" and state 4 (running), 2 means listed with other
            // values, 1 means not listed; an enumeration error is returned as it is.
            if (x.serviceName == name) return x.displayName == "Zamber" && x.currentState == 4 ? 0u : 2u;
        }
        return 1u;
    });
    step("query start type", [&](auto& s) {
        std::uint32_t type = 0;
        const auto e = s.QueryStartType(name, type);
        return e != 0 ? e : type;
    });
    step("query start type missing", [&](auto& s) {
        std::uint32_t type = 0;
        return s.QueryStartType(missing, type);
    });
    step("pause", [&](auto& s) { return s.Pause(name); });
    waitState(platform::kServicePaused);
    step("continue", [&](auto& s) { return s.Continue(name); });
    waitState(platform::kServiceRunning);
    step("pause missing", [&](auto& s) { return s.Pause(missing); });
    step("stop", [&](auto& s) { return s.Stop(name); });
    waitState(platform::kServiceStopped);
    step("stop again", [&](auto& s) { return s.Stop(name); });
    step("pause stopped", [&](auto& s) { return s.Pause(name); });
    step("continue stopped", [&](auto& s) { return s.Continue(name); });
    // Start type 2 is set on both sides last, so the service is left not disabled.
    step("start type back", [&](auto& s) { return s.SetStartType(name, 2); });
    std::printf("%d mismatches\n", mismatches);
    // Exit code 1 covers both a failed precondition and any mismatch.
    return mismatches == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Unbuffered output lets each step's line appear at once, even while a later wait runs.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // Exactly one argument, the service name, is expected; anything else prints the usage and
    // returns 2.
    if (argc != 2) {
        std::fprintf(stderr, "scmcontract SVC\n");
        return 2;
    }
    return Contract(argv[1]);
}

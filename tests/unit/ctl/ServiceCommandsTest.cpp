// status, switch, service and log on fakes.
#include <gtest/gtest.h>

#include "CtlFixture.h"
#include "engine/LogFile.h"

namespace zamber::testing {
namespace {

using fakes::FakeServiceControl;
using namespace platform;

class CtlService : public CtlTest {
protected:
    // Install registers the service "ZBD" in the fake in the given state. The start type defaults
    // to 2; the status test passes 3, which status prints as "manuell", and the "disabled" case in
    // the failure table uses 4 through zbd.
    void Install(std::uint32_t state, std::uint32_t startType = 2) { services.Add("ZBD", "Zamber", state, startType); }
    // Keeps only the recorded calls that act on the service and drops both query kinds. An
    // expected list such as {Op::Stop, Op::Start} for restart then holds however often the command
    // polls the state while it waits.
    std::vector<FakeServiceControl::Op> Controls() const {
        std::vector<FakeServiceControl::Op> ops;
        for (const auto& c : services.calls) {
            if (c.op != FakeServiceControl::Op::QueryState && c.op != FakeServiceControl::Op::QueryStartType) {
                ops.push_back(c.op);
            }
        }
        return ops;
    }
    // The path comes from LogFile over the fake file system, so a test writes the log exactly
    // where the log and status commands look for it.
    std::string LogPath() { return LogFile::FilePath(files); }
};

// Table-driven over action and starting state. The cases with an empty controls list show that a
// command sends no control when the service is already where the action would take it. A restart
// from stopped sends only Start, not Stop then Start.
TEST_F(CtlService, EachActionReachesItsStateThroughModMain) {
    using Op = FakeServiceControl::Op;
    struct Case {
        const char* action;
        std::uint32_t from;
        std::uint32_t to;
        std::vector<Op> controls;
        const char* said;
    };
    const Case cases[] = {
        {"start", kServiceStopped, kServiceRunning, {Op::Start}, "Der Dienst ZBD läuft.\n"},
        {"start", kServiceRunning, kServiceRunning, {}, "Der Dienst ZBD läuft.\n"},
        {"stop", kServiceRunning, kServiceStopped, {Op::Stop}, "Der Dienst ZBD ist gestoppt.\n"},
        {"stop", kServicePaused, kServiceStopped, {Op::Stop}, "Der Dienst ZBD ist gestoppt.\n"},
        {"stop", kServiceStopped, kServiceStopped, {}, "Der Dienst ZBD ist gestoppt.\n"},
        {"restart", kServiceRunning, kServiceRunning, {Op::Stop, Op::Start}, "Der Dienst ZBD läuft.\n"},
        {"restart", kServiceStopped, kServiceRunning, {Op::Start}, "Der Dienst ZBD läuft.\n"},
        {"pause", kServiceRunning, kServicePaused, {Op::Pause}, "Der Dienst ZBD ist angehalten (pausiert).\n"},
        {"continue", kServicePaused, kServiceRunning, {Op::Continue}, "Der Dienst ZBD läuft.\n"},
        {"continue", kServiceRunning, kServiceRunning, {}, "Der Dienst ZBD läuft.\n"},
    };
    for (const Case& c : cases) {
        // The trace names the action and the numeric starting state, so a failing row can be told
        // apart from the other row with the same action.
        SCOPED_TRACE(std::string(c.action) + " from " + std::to_string(c.from));
        // Each case starts with a fresh fake, so neither the state nor the recorded calls of the
        // case before reach StateOf or Controls().
        services = FakeServiceControl();
        Install(c.from);
        // Even a no-op action counts as done. Standard error is printed only to explain a failure.
        EXPECT_EQ(RunWords({"service", c.action}), ctl::kDone) << host.err;
        EXPECT_EQ(services.StateOf("ZBD"), c.to);
        EXPECT_EQ(Controls(), c.controls);
        // The message names the state reached, not the action taken. A "continue" from running
        // prints the same sentence as a "start".
        EXPECT_EQ(host.out, c.said);
    }
}

// Each case builds its own fake through setUp. A refused control and a failing manager both end in
// kAccessDenied. Bad arguments are kRefused and are caught before any service state matters. Only
// a fragment of standard error is checked.
TEST_F(CtlService, FailuresAreServiceErrorsOrAccessDenied) {
    struct Case {
        const char* what;
        std::vector<std::string> words;
        std::function<void(FakeServiceControl&)> setUp;
        int code;
        const char* inError;
    };
    // zbd returns a setUp that captures state and type by value, so each row installs its own copy
    // of ZBD. The type defaults to 2, as in Install.
    const auto zbd = [](std::uint32_t state, std::uint32_t type = 2) {
        return [=](FakeServiceControl& s) { s.Add("ZBD", "Zamber", state, type); };
    };
    const Case cases[] = {
        {"not installed", {"service", "start"}, [](FakeServiceControl&) {}, ctl::kServiceError,
         "Der Dienst ZBD (Ostrana Zamber) ist nicht installiert."},
        {"disabled", {"service", "start"}, zbd(kServiceStopped, 4), ctl::kServiceError,
         "konnte nicht gestartet werden.\nFehler 1058\t&H422\tThe service cannot be started"},
        {"no right", {"service", "stop"},
         [](FakeServiceControl& s) {
             s.Add("ZBD", "Zamber", kServiceRunning, 2);
             // The service exists and runs, but the fake refuses controls on it, so stop must fail
             // with access denied rather than a service error.
             s.DenyControl("ZBD");
         },
         ctl::kAccessDenied, "Zugriff verweigert"},
        {"manager refused", {"service", "stop"},
         [](FakeServiceControl& s) {
             s.Add("ZBD", "Zamber", kServiceRunning, 2);
             // Here the manager itself fails with the code 5. The row expects this to surface as
             // kAccessDenied too.
             s.FailManager(5);
         },
         ctl::kAccessDenied, "Zugriff verweigert"},
        {"pause a stopped service", {"service", "pause"}, zbd(kServiceStopped), ctl::kServiceError, "läuft nicht"},
        {"start a paused service", {"service", "start"}, zbd(kServicePaused), ctl::kServiceError, "continue"},
        {"no such action", {"service", "reload"}, zbd(kServiceRunning), ctl::kRefused, "kein Dienstbefehl"},
        {"bad timeout", {"service", "stop", "--timeout", "0"}, zbd(kServiceRunning), ctl::kRefused, "--timeout"},
        {"a timeout longer than an hour", {"service", "stop", "--timeout", "3601"}, zbd(kServiceRunning),
         ctl::kRefused, "\"3601\" ist für \"--timeout\" zu groß: höchstens 3600 Sekunden (eine Stunde)."},
        {"a timeout whose milliseconds would not fit", {"service", "start", "--timeout", "2147484"},
         zbd(kServiceStopped), ctl::kRefused, "zu groß"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services = FakeServiceControl();
        // setUp runs after the reset, so a row whose setUp adds nothing leaves ZBD uninstalled.
        c.setUp(services);
        EXPECT_EQ(RunWords(c.words), c.code);
        EXPECT_NE(host.err.find(c.inError), std::string::npos) << host.err;
    }
}

// The fake host does not sleep; it adds the requested time to host.slept. With stopLeavesPending
// the service stays pending, so a 3-second timeout adds exactly 3000 ms.
TEST_F(CtlService, WaitsUpToTheTimeLimit) {
    Install(kServiceRunning);
    services.stopLeavesPending = true;  // a service that does not finish stopping
    EXPECT_EQ(Run("service stop --timeout 3"), ctl::kServiceError);
    EXPECT_NE(host.err.find("nach 3 Sekunden nicht gestoppt, sondern wird gestoppt"), std::string::npos) << host.err;
    EXPECT_EQ(host.slept, 3000u);
    // The longest wait allowed is waited out in full.
    EXPECT_EQ(Run("service stop --timeout 3600"), ctl::kServiceError);
    EXPECT_NE(host.err.find("nach 3600 Sekunden"), std::string::npos) << host.err;
    EXPECT_EQ(host.slept, 3000u + 3600u * 1000u);
    // A service that ends right after its start.
    struct EndsAtOnce : FakeServiceControl {
        std::uint32_t QueryState(std::string_view name, std::uint32_t& state) override {
            const std::uint32_t r = FakeServiceControl::QueryState(name, state);
            if (state == kServiceStartPending) SetState(name, kServiceStopped);
            return r;
        }
    } ending;
    ending.Add("ZBD", "Zamber", kServiceStopped, 2);
    ending.startLeavesPending = true;
    // A separate context with the fixture's other fakes but ending as the service control, so
    // ctl::Run talks to the derived fake instead of the fixture's services.
    ctl::CtlContext endingContext{registry, profile, files, clock, ending, host, pathSecurity};
    // Cleared so the check below can only match a message from this run.
    host.err.clear();
    EXPECT_EQ(ctl::Run({"service", "start"}, endingContext), ctl::kServiceError);
    EXPECT_NE(host.err.find("gleich nach dem Start wieder beendet"), std::string::npos) << host.err;
}

TEST_F(CtlService, StatusInWordsAndAsJson) {
    Install(kServiceRunning, 3);
    SaveTask("A", NormalTask());
    SaveTask("B", NormalTask());
    RegistryPath::WriteValue(registry, kSettingsKeyPath, "SchedulerEnable", "True");
    files.Put(LogPath(), "[14.12.2026 08:00:01] ... Task: <A> wurde ausgeführt.\r\n"
                         "[14.12.2026 08:00:02] ... konnte Task: <B> nicht starten.\r\n");
    // Sizes are looked up by the case-folded path. host keeps only a pointer, so the map must
    // outlive the two status runs.
    const std::map<std::string, std::uint64_t> sizes = {{text::FoldCase(LogPath()), 117}};
    host.sizes = &sizes;
    ASSERT_EQ(Run("status"), ctl::kDone) << host.err;
    // The start type 3 prints as "manuell". The log size is the 117 from the map, not the length
    // of the text put into the file. The last line comes without its "\r\n".
    EXPECT_EQ(host.out,
              "Dienst ZBD:        läuft\n"
              "Starttyp:          manuell\n"
              "Globaler Schalter: ein\n"
              "Tasks:             2\n"
              "Protokoll:         C:\\Zamber\\LogFile.txt (117 Bytes)\n"
              "Letzte Zeile:      [14.12.2026 08:00:02] ... konnte Task: <B> nicht starten.\n");
    ASSERT_EQ(Run("status --json"), ctl::kDone) << host.err;
    EXPECT_EQ(host.out,
              "{\n"
              "  \"ServiceName\": \"ZBD\",\n"
              "  \"Installed\": true,\n"
              "  \"State\": \"running\",\n"
              "  \"StartType\": \"Manuell\",\n"
              "  \"SchedulerEnable\": true,\n"
              "  \"Tasks\": 2,\n"
              "  \"Programs\": \"A,B\",\n"
              "  \"LogFile\": \"C:\\\\Zamber\\\\LogFile.txt\",\n"
              "  \"LogSize\": 117,\n"
              "  \"LastLogLine\": \"[14.12.2026 08:00:02] ... konnte Task: <B> nicht starten.\"\n"
              "}\n");
    // Without the service, and with a switch that is no truth value.
    services = FakeServiceControl();
    RegistryPath::WriteValue(registry, kSettingsKeyPath, "SchedulerEnable", "ja");
    host.sizes = nullptr;
    // A missing service makes status end with kServiceError, even though it prints the rest. The
    // start-type and last-line rows are left out.
    EXPECT_EQ(Run("status"), ctl::kServiceError);
    EXPECT_EQ(host.out,
              "Dienst ZBD:        nicht installiert\n"
              "Globaler Schalter: ungültig gespeichert (weder True noch False)\n"
              "Tasks:             2\n"
              "Protokoll:         C:\\Zamber\\LogFile.txt (noch nicht angelegt)\n");
    EXPECT_EQ(Run("status --json"), ctl::kServiceError);
    // In JSON, the unknown state and the invalid switch are null rather than missing keys.
    EXPECT_NE(host.out.find("\"Installed\": false,\n  \"State\": null,"), std::string::npos) << host.out;
    EXPECT_NE(host.out.find("\"SchedulerEnable\": null,"), std::string::npos) << host.out;
}

TEST_F(CtlService, SwitchWritesTheGlobalSwitch) {
    // With nothing stored, the switch reads as off.
    ASSERT_EQ(Run("switch"), ctl::kDone);
    EXPECT_EQ(host.out, "Der globale Schalter ist aus.\n");
    ASSERT_EQ(Run("switch on"), ctl::kDone) << host.err;
    EXPECT_EQ(RegistryPath::ReadValue(registry, kSettingsKeyPath, "SchedulerEnable", ""), "True");
    ASSERT_EQ(Run("switch"), ctl::kDone);
    EXPECT_EQ(host.out, "Der globale Schalter ist ein.\n");
    // The word is matched without regard to case, and the stored form is always "True" or "False".
    ASSERT_EQ(Run("switch OFF"), ctl::kDone) << host.err;
    EXPECT_EQ(RegistryPath::ReadValue(registry, kSettingsKeyPath, "SchedulerEnable", ""), "False");
    // Only on and off are accepted; the German "an" is refused and the stored value stays "False".
    EXPECT_EQ(Run("switch an"), ctl::kRefused);
    EXPECT_EQ(RegistryPath::ReadValue(registry, kSettingsKeyPath, "SchedulerEnable", ""), "False");
}

TEST_F(CtlService, LogShowsItsLastLines) {
    // Without a log file this is still a success, with a notice in place of lines.
    EXPECT_EQ(Run("log"), ctl::kDone);
    EXPECT_NE(host.out.find("noch kein Protokoll"), std::string::npos);
    std::string all;
    for (int i = 1; i <= 12; ++i) all += "[..] ... Task: <T" + std::to_string(i) + "> wurde ausgeführt.\r\n";
    files.Put(LogPath(), all);
    // The "\r\n" endings come out as "\n". --tail takes both the separate-word form here and the
    // "=" form below.
    ASSERT_EQ(Run("log --tail 2"), ctl::kDone);
    EXPECT_EQ(host.out, "[..] ... Task: <T11> wurde ausgeführt.\n[..] ... Task: <T12> wurde ausgeführt.\n");
    ASSERT_EQ(Run("log"), ctl::kDone);
    // Without --tail, ten lines are shown: of T1..T12 that is T3 to T12, hence the start.
    EXPECT_EQ(std::count(host.out.begin(), host.out.end(), '\n'), 10);
    EXPECT_TRUE(host.out.starts_with("[..] ... Task: <T3>"));
    ASSERT_EQ(Run("log --tail=0"), ctl::kDone);
    EXPECT_EQ(host.out, "");
    // Negative and non-numeric counts are refused, while 0 is allowed and prints nothing.
    EXPECT_EQ(Run("log --tail -1"), ctl::kRefused);
    EXPECT_EQ(Run("log --tail x"), ctl::kRefused);
}

}  // namespace
}  // namespace zamber::testing

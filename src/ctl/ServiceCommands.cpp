// status, switch, service, log.
#include <algorithm>
#include <iterator>

#include "common/Errors.h"
#include "common/Text.h"
#include "ctl/Json.h"
#include "ctl/Session.h"
#include "engine/LogFile.h"
#include "store/OptionsFile.h"
#include "svcctl/ServiceByName.h"

namespace zamber::ctl {

namespace {

// Option tables for ParseArgs: the bool says whether the option takes a value.
constexpr OptionSpec kJsonOnly[] = {{"json", false}};
constexpr OptionSpec kServiceOptions[] = {{"timeout", true}};
constexpr OptionSpec kLogOptions[] = {{"tail", true}};

// The system error codes for access denied and for a service that does not exist; ServiceFailure
// turns them into German messages.
constexpr std::uint32_t kErrorAccessDenied = 5;
constexpr std::uint32_t kErrorServiceDoesNotExist = 1060;
// How often the state is asked while waiting for it.
constexpr std::uint32_t kPollMs = 250;
// As long as the editor waits for the service to stop before it restarts it.
constexpr long kDefaultTimeoutSeconds = 30;
// Longer than any start or stop takes, and far from where the wait's
// milliseconds would overflow.
constexpr long kMaxTimeoutSeconds = 3600;

const std::string kServiceName = ServiceByName::kServiceName;

std::string AdminHint() {
    return "Zugriff verweigert: Den Dienst " + kServiceName +
           " dürfen nur Administratoren steuern.\nBitte führen Sie zamberctl in einer Eingabeaufforderung aus, die "
           "mit \"Als Administrator ausführen\" gestartet wurde.";
}

// Always throws. Access denied gives the administrator hint, a missing service gives a
// not-installed message, and any other code gets the caller's text followed by the system's text
// for that code.
[[noreturn]] void ServiceFailure(Session& s, std::uint32_t code, std::string_view what) {
    if (code == kErrorAccessDenied) throw Failure(kAccessDenied, AdminHint());
    if (code == kErrorServiceDoesNotExist) {
        throw Failure(kServiceError, "Der Dienst " + kServiceName + " (Ostrana Zamber) ist nicht installiert.");
    }
    throw Failure(kServiceError, std::string(what) + "\nFehler " +
                                     ServiceByName::ErrorText(s.context.services, static_cast<std::int32_t>(code)));
}

std::uint32_t CurrentState(Session& s) {
    std::uint32_t state = 0;
    // A nonzero return is an error code, and state is valid only when the call returns zero.
    if (const std::uint32_t code = s.context.services.QueryState(kServiceName, state)) {
        ServiceFailure(s, code, "Der Zustand des Dienstes " + kServiceName + " konnte nicht abgefragt werden.");
    }
    return state;
}

// Runs a request of ServiceByName, which raises the service error of the system.
template <typename Request>
void Send(Session& s, Request request, std::string_view what) {
    // With FailureMode::Raise a failed request throws ZamberError; subtracting kErrObjectBase from
    // its number yields the code that ServiceFailure maps.
    ServiceByName::ServiceAccess ctl{s.context.services, ServiceByName::FailureMode::Raise, "zamberctl"};
    try {
        request(ctl, kServiceName);
    } catch (const ZamberError& e) {
        ServiceFailure(s, static_cast<std::uint32_t>(e.Number() - kErrObjectBase), what);
    }
}

// Waits until the service reports the state; refuses (exit 4) when the
// time is up or the service ends up stopped while it should run.
void WaitFor(Session& s, std::uint32_t wanted, long timeoutSeconds) {
    // The timeout becomes a number of polls: 30 seconds at 250 ms each is 120 polls.
    const long rounds = timeoutSeconds * 1000 / static_cast<long>(kPollMs);
    std::uint32_t state = CurrentState(s);
    for (long i = 0; state != wanted && i < rounds; ++i) {
        // When a start or continue is awaited and the service is already stopped, waiting longer
        // is pointless, so the loop ends early and the stopped case below reports it.
        if (state == platform::kServiceStopped && wanted != platform::kServiceStopped) break;
        s.context.host.Sleep(kPollMs);
        state = CurrentState(s);
    }
    if (state == wanted) return;
    if (state == platform::kServiceStopped) {
        throw Failure(kServiceError, "Der Dienst " + kServiceName + " hat sich gleich nach dem Start wieder beendet.\n"
                                     "Die Ereignisanzeige (Anwendung) nennt den Grund.");
    }
    throw Failure(kServiceError, "Der Dienst " + kServiceName + " ist nach " + std::to_string(timeoutSeconds) +
                                     " Sekunden nicht " + StateText(wanted) + ", sondern " + StateText(state) + ".");
}

bool IsPending(std::uint32_t state) {
    return state == platform::kServiceStartPending || state == platform::kServiceStopPending ||
           state == platform::kServiceContinuePending || state == platform::kServicePausePending;
}

// The state once the service is no longer on its way to another one.
std::uint32_t Settle(Session& s, long timeoutSeconds) {
    // Polls only while the state is one of the four pending states; any settled state returns at
    // once without sleeping.
    const long rounds = timeoutSeconds * 1000 / static_cast<long>(kPollMs);
    std::uint32_t state = CurrentState(s);
    for (long i = 0; IsPending(state) && i < rounds; ++i) {
        s.context.host.Sleep(kPollMs);
        state = CurrentState(s);
    }
    if (IsPending(state)) {
        throw Failure(kServiceError, "Der Dienst " + kServiceName + " ist nach " + std::to_string(timeoutSeconds) +
                                         " Sekunden noch immer im Zustand "" + StateText(state) + "".");
    }
    return state;
}

// Prints the state that was asked for or reached, not a fresh query.
void Announce(Session& s, std::uint32_t state) {
    s.Out("Der Dienst " + kServiceName + " " + (state == platform::kServiceRunning ? "läuft" : std::string("ist ") + StateText(state)) + ".\n");
}

void StartAndWait(Session& s, long timeout) {
    Send(s, ServiceByName::Start, "Der Dienst " + kServiceName + " konnte nicht gestartet werden.");
    WaitFor(s, platform::kServiceRunning, timeout);
}

void StopAndWait(Session& s, long timeout) {
    Send(s, ServiceByName::Stop, "Der Dienst " + kServiceName + " konnte nicht gestoppt werden.");
    WaitFor(s, platform::kServiceStopped, timeout);
}

// The lines of a text, without their line ends; no empty last line.
std::vector<std::string> Lines(const std::string& all) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < all.size()) {
        std::size_t end = all.find('\n', pos);
        // A last line without '\n' is still taken; a final '\n' adds no empty line, because pos
        // then equals the size.
        if (end == std::string::npos) end = all.size();
        std::string line = all.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        pos = end + 1;
    }
    return lines;
}

}  // namespace

int CmdStatus(Session& s, std::span<const std::string> words) {
    const Args args = ParseArgs(words, kJsonOnly, "status");
    ExpectPositionals(args, 0, 0, "status");

    std::uint32_t state = 0;
    const std::uint32_t stateError = s.context.services.QueryState(kServiceName, state);
    std::uint32_t startType = 0;
    // When the state query already failed, its code is reused for the start type, so a missing
    // service is not queried a second time.
    const std::uint32_t typeError = stateError != 0 ? stateError : s.context.services.QueryStartType(kServiceName, startType);
    // Only the "does not exist" code counts as not installed; access denied or other errors still
    // count as installed.
    const bool installed = stateError != kErrorServiceDoesNotExist;

    std::optional<bool> enabled;
    std::string switchText;
    // A stored switch that is neither true nor false throws; enabled then stays empty and shows as
    // null in the JSON output.
    try {
        enabled = s.Store().GlobalSwitch();
        switchText = *enabled ? "ein" : "aus";
    } catch (const ZamberError&) {
        switchText = "ungültig gespeichert (weder True noch False)";
    }
    const std::size_t tasks = s.Store().Count();
    const std::string logPath = LogFile::FilePath(s.context.files);
    const auto logSize = s.context.host.FileSize(logPath);
    std::string lastLine;
    if (logSize) {
        // The whole log is read and the last line that is not empty is kept, so blank lines at the
        // end are skipped.
        const std::vector<std::string> lines = Lines(s.context.files.ReadAllText(logPath).value_or(""));
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            if (!it->empty()) {
                lastLine = *it;
                break;
            }
        }
    }

    if (args.Has("json")) {
        JsonWriter json;
        json.BeginObject();
        json.Key("ServiceName").String(kServiceName);
        json.Key("Installed").Bool(installed);
        json.Key("State");
        // Each field whose query failed is written as null instead of being left out, so the JSON
        // always has the same keys.
        if (stateError == 0) json.String(StateWord(state)); else json.Null();
        json.Key(OptionsFile::KeyOf(OptionsFile::Option::StartType).key);
        if (typeError == 0) json.String(StartTypeWord(startType)); else json.Null();
        json.Key(kSwitchValue);
        if (enabled) json.Bool(*enabled); else json.Null();
        json.Key("Tasks").Int(static_cast<std::int64_t>(tasks));
        json.Key(kProgramsValue).String(s.Store().TaskListText());
        json.Key("LogFile").String(logPath);
        json.Key("LogSize");
        if (logSize) json.Int(static_cast<std::int64_t>(*logSize)); else json.Null();
        json.Key("LastLogLine");
        if (logSize) json.String(lastLine); else json.Null();
        json.EndObject();
        s.Out(json.Text());
    } else {
        std::string serviceText;
        if (!installed) {
            serviceText = "nicht installiert";
        } else if (stateError != 0) {
            serviceText = "unbekannt (Fehler " + std::to_string(stateError) + ")";
        } else {
            serviceText = StateText(state);
        }
        std::string out = "Dienst " + kServiceName + ":        " + serviceText + "\n";
        // The start type is shown only when the state query succeeded, because it was never asked
        // otherwise.
        if (installed && stateError == 0) {
            out += "Starttyp:          " + (typeError == 0 ? StartTypeText(startType)
                                                          : "unbekannt (Fehler " + std::to_string(typeError) + ")") + "\n";
        }
        out += "Globaler Schalter: " + switchText + "\n";
        out += "Tasks:             " + std::to_string(tasks) + "\n";
        out += "Protokoll:         " + logPath +
               (logSize ? " (" + std::to_string(*logSize) + " Bytes)" : std::string(" (noch nicht angelegt)")) + "\n";
        if (logSize) out += "Letzte Zeile:      " + lastLine + "\n";
        s.Out(out);
    }
    // The report is printed first, and the exit code then tells apart not installed
    // (kServiceError), access denied (kAccessDenied) and other query errors (kServiceError).
    if (!installed) return kServiceError;
    if (stateError == kErrorAccessDenied) return kAccessDenied;
    return stateError == 0 ? kDone : kServiceError;
}

int CmdSwitch(Session& s, std::span<const std::string> words) {
    const Args args = ParseArgs(words, {}, "switch");
    ExpectPositionals(args, 0, 1, "switch");
    // With no word, the switch is only read and shown, and nothing is written.
    if (args.positionals.empty()) {
        bool on = false;
        try {
            on = s.Store().GlobalSwitch();
        } catch (const ZamberError&) {
            s.Out("Der globale Schalter ist ungültig gespeichert (weder True noch False): es wird nichts gestartet.\n");
            return kDone;
        }
        s.Out(std::string("Der globale Schalter ist ") + (on ? "ein" : "aus") + ".\n");
        return kDone;
    }
    const std::string& word = args.positionals[0];
    bool on = false;
    if (text::EqualsNoCase(word, "on")) {
        on = true;
    } else if (!text::EqualsNoCase(word, "off")) {
        throw Failure(kRefused, Quoted(word) + " ist kein Zustand des globalen Schalters: on oder off.");
    }
    // The value is set between BeginWrites and EndWrites, after the store is locked.
    s.LockStore();
    s.BeginWrites();
    s.Store().SetGlobalSwitch(on);
    s.EndWrites();
    s.Out(std::string("Der globale Schalter ist ") + (on ? "ein: der Dienst startet die Tasks." :
                                                           "aus: der Dienst startet keine Tasks.") + "\n");
    return kDone;
}

int CmdService(Session& s, std::span<const std::string> words) {
    using namespace platform;
    const Args args = ParseArgs(words, kServiceOptions, "service");
    ExpectPositionals(args, 1, 1, "service");
    const long timeout =
        args.Value("timeout") ? ParseCount(*args.Value("timeout"), "--timeout", 1) : kDefaultTimeoutSeconds;
    // The cap keeps timeoutSeconds * 1000 in WaitFor and Settle far from overflow.
    if (timeout > kMaxTimeoutSeconds) {
        throw Failure(kRefused, Quoted(*args.Value("timeout")) + " ist für \"--timeout\" zu groß: höchstens " +
                                    std::to_string(kMaxTimeoutSeconds) + " Sekunden (eine Stunde).");
    }
    const std::string& action = args.positionals[0];
    static constexpr const char* kActions[] = {"start", "stop", "restart", "pause", "continue"};
    if (std::find(std::begin(kActions), std::end(kActions), action) == std::end(kActions)) {
        throw Failure(kRefused, Quoted(action) + " ist kein Dienstbefehl: start, stop, restart, pause oder continue.");
    }
    // A service on its way to a state gets there first.
    const std::uint32_t state = Settle(s, timeout);
    // A service that is already running only gets the announcement. A paused one is refused,
    // because starting it would not resume it.
    if (action == "start") {
        if (state == kServicePaused) {
            throw Failure(kServiceError, "Der Dienst " + kServiceName +
                                             " ist angehalten (pausiert); \"zamberctl service continue\" setzt ihn fort.");
        }
        if (state == kServiceStopped) StartAndWait(s, timeout);
        Announce(s, kServiceRunning);
    } else if (action == "stop") {
        if (state != kServiceStopped) StopAndWait(s, timeout);
        Announce(s, kServiceStopped);
    } else if (action == "restart") {
        // A restart always starts the service, also when it was stopped to begin with.
        if (state != kServiceStopped) StopAndWait(s, timeout);
        StartAndWait(s, timeout);
        Announce(s, kServiceRunning);
    } else if (action == "pause") {
        if (state == kServiceStopped) {
            throw Failure(kServiceError, "Der Dienst " + kServiceName + " läuft nicht und kann nicht angehalten werden.");
        }
        // A service that is already paused is only announced.
        if (state == kServiceRunning) {
            Send(s, ServiceByName::Pause, "Der Dienst " + kServiceName + " konnte nicht angehalten werden.");
            WaitFor(s, kServicePaused, timeout);
        }
        Announce(s, kServicePaused);
    } else {
        if (state == kServiceStopped) {
            throw Failure(kServiceError,
                          "Der Dienst " + kServiceName + " läuft nicht; \"zamberctl service start\" startet ihn.");
        }
        if (state == kServicePaused) {
            Send(s, ServiceByName::Continue, "Der Dienst " + kServiceName + " konnte nicht fortgesetzt werden.");
            WaitFor(s, kServiceRunning, timeout);
        }
        Announce(s, kServiceRunning);
    }
    return kDone;
}

int CmdLog(Session& s, std::span<const std::string> words) {
    const Args args = ParseArgs(words, kLogOptions, "log");
    ExpectPositionals(args, 0, 0, "log");
    // Without --tail the last 10 lines are shown.
    const long tail = args.Value("tail") ? ParseCount(*args.Value("tail"), "--tail", 0) : 10;
    const std::string path = LogFile::FilePath(s.context.files);
    const auto all = s.context.files.ReadAllText(path);
    if (!all) {
        s.Out("Es gibt noch kein Protokoll (" + path + ").\n");
        return kDone;
    }
    const std::vector<std::string> lines = Lines(*all);
    // For example, 25 lines with --tail 10 give first = 15; a tail of 0 gives first = the line
    // count, so nothing is printed.
    const std::size_t first = lines.size() > static_cast<std::size_t>(tail) ? lines.size() - static_cast<std::size_t>(tail) : 0;
    std::string out;
    for (std::size_t i = first; i < lines.size(); ++i) out += lines[i] + "\n";
    s.Out(out);
    return kDone;
}

}  // namespace zamber::ctl

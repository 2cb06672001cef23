/*
 * Gives the zamberctl commands their shared groundwork: it splits command words into positionals
 * and options, and it turns bad input into a Failure that carries an exit code. It also holds the
 * Session, which builds its task store lazily over a WriteGuard around the real registry. A
 * command that writes calls LockStore, then BeginWrites, then its store calls, then EndWrites,
 * which turns a failed registry write or a store message into a Failure. Windows error codes,
 * service states and start types are put into words here too.
 */
#include "ctl/Session.h"

#include <charconv>

#include "common/Text.h"

namespace zamber::ctl {

// A CR, or a CR followed by LF, becomes one "\n", and a lone LF is copied as it is. Example:
// "a\r\nb\rc" gives "a\nb\nc".
std::string ConsoleText(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    for (std::size_t i = 0; i < message.size(); ++i) {
        if (message[i] == '\r') {
            out += '\n';
            if (i + 1 < message.size() && message[i + 1] == '\n') ++i;
        } else {
            out += message[i];
        }
    }
    return out;
}

// Wraps the text in plain ASCII double quotes and does not escape any quotes inside it.
std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// ---- arguments ----

bool Args::Has(std::string_view name) const {
    for (const auto& [n, v] : options) {
        if (n == name) return true;
    }
    return false;
}

// The loop does not stop at the first match, so a later occurrence overwrites an earlier one; a
// switch yields "".
std::optional<std::string> Args::Value(std::string_view name) const {
    std::optional<std::string> value;
    for (const auto& [n, v] : options) {
        if (n == name) value = v;
    }
    return value;
}

namespace {

std::string HelpHint(std::string_view command) {
    return "Mit \"zamberctl help " + std::string(command) + "\" erhalten Sie eine Beschreibung.";
}

}  // namespace

// A word is positional when options have ended, when it lacks the "--" prefix (so "-x" is
// positional) or when it is exactly "--". The first bare "--" is dropped and ends the options; a
// second one is kept as a positional.
Args ParseArgs(std::span<const std::string> words, std::span<const OptionSpec> specs, std::string_view command) {
    Args args;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (optionsEnded || !word.starts_with("--") || word.size() == 2) {
            if (!optionsEnded && word == "--") {
                optionsEnded = true;
                continue;
            }
            args.positionals.push_back(word);
            continue;
        }
        std::string name = word.substr(2);
        std::optional<std::string> inlineValue;
        // "--name=" gives an empty value. Only the first "=" splits, so "--a=b=c" gives the name
        // "a" and the value "b=c".
        if (const auto eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.erase(eq);
        }
        const OptionSpec* spec = nullptr;
        // With duplicate names in specs, the last matching spec wins.
        for (const OptionSpec& s : specs) {
            if (name == s.name) spec = &s;
        }
        if (spec == nullptr) {
            throw Failure(kRefused, "Unbekannte Option " + Quoted("--" + name) + " für " + Quoted(command) + ".\n" +
                                        HelpHint(command));
        }
        if (!spec->takesValue) {
            if (inlineValue) throw Failure(kRefused, "Die Option " + Quoted("--" + name) + " nimmt keinen Wert.");
            args.options.emplace_back(name, "");
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= words.size()) {
                throw Failure(kRefused, "Der Option " + Quoted("--" + name) + " fehlt ihr Wert.\n" + HelpHint(command));
            }
            // The next word is taken as the value even when it starts with "--": "--file --json"
            // gives file the value "--json".
            inlineValue = words[++i];
        }
        args.options.emplace_back(name, *inlineValue);
    }
    return args;
}

void ExpectPositionals(const Args& args, std::size_t min, std::size_t max, std::string_view command) {
    const std::size_t n = args.positionals.size();
    if (n < min) throw Failure(kRefused, "Für " + Quoted(command) + " fehlen Angaben.\n" + HelpHint(command));
    if (n > max) {
        // Names the first surplus word: with max 1 and positionals "a", "b", it quotes "b".
        throw Failure(kRefused, "Zu viele Angaben für " + Quoted(command) + ": " + Quoted(args.positionals[max]) +
                                    ".\n" + HelpHint(command));
    }
}

long ParseCount(std::string_view textValue, std::string_view option, long min) {
    long value = 0;
    const char* end = textValue.data() + textValue.size();
    // from_chars accepts a leading "-" but no "+" or blanks. A number too large for long sets ec,
    // and "12x" stops early so ptr != end. With min 1, "3" passes and "0" is refused.
    const auto [ptr, ec] = std::from_chars(textValue.data(), end, value);
    if (textValue.empty() || ec != std::errc() || ptr != end || value < min) {
        throw Failure(kRefused, Quoted(textValue) + " ist für " + Quoted(option) +
                                    " keine gültige Zahl (eine ganze Zahl ab " + std::to_string(min) + ").");
    }
    return value;
}

// ---- the session ----

Session::Session(CtlContext& c) : context(c), guard_(c.registry) {}

// The store is built over guard_ rather than the real registry, so every write it makes passes the
// write guard; it also gets the writers' lock.
TaskStore& Session::Store() {
    if (!store_) {
        store_ = std::make_unique<TaskStore>(guard_, messages_);
        store_->SetWriterLock(context.writerLock);
    }
    return *store_;
}

namespace {

constexpr std::uint32_t kErrorAccessDenied = 5;

std::string AdministratorsOnly() {
    return "Zugriff verweigert: Die Tasks und der globale Schalter liegen unter HKEY_LOCAL_MACHINE und dürfen nur "
           "von Administratoren geändert werden.\n"
           "Bitte führen Sie zamberctl in einer Eingabeaufforderung aus, die mit \"Als Administrator ausführen\" "
           "gestartet wurde.";
}

}  // namespace

std::string Session::WindowsError(std::uint32_t code) {
    if (code == 0) return "unbekannter Fehler";
    // Trailing line breaks and blanks of the system text are trimmed; when no text is found, only
    // the number is shown.
    std::string textOfCode = context.services.SystemMessage(static_cast<std::int32_t>(code)).value_or("");
    while (!textOfCode.empty() && (textOfCode.back() == '\n' || textOfCode.back() == '\r' || textOfCode.back() == ' ')) {
        textOfCode.pop_back();
    }
    return "Fehler " + std::to_string(code) + (textOfCode.empty() ? "" : ": " + ConsoleText(textOfCode));
}

void Session::LockStore() {
    // Once the lock is held, a further call does nothing.
    if (lock_) return;
    lock_.emplace(context.writerLock);
    // A store loaded before the lock was taken may hold data that another writer changed in
    // between.
    if (lock_->Held()) {
        if (store_) store_->Reload();  // read again under the lock what the command changes
        return;
    }
    const platform::LockOutcome outcome = lock_->Outcome();
    // The failed lock object is dropped before throwing, so lock_ never keeps a lock that was not
    // got.
    lock_.reset();
    if (outcome.result == platform::LockResult::Denied) {
        throw Failure(kAccessDenied, AdministratorsOnly() + "\nEs wurde nichts geändert.");
    }
    std::optional<std::string> systemText;
    // The system text is fetched only for a nonzero error. A Denied outcome has already thrown
    // with kAccessDenied and the administrators' message.
    if (outcome.error != 0) systemText = context.services.SystemMessage(static_cast<std::int32_t>(outcome.error));
    throw Failure(kRefused, ConsoleText(StoreLockRefusal(outcome, systemText)));
}

std::string Session::ExistingTask(std::string_view name) {
    // Returns the name as the store holds it, not as typed, so later steps and messages use the
    // key's own spelling.
    const TaskRecord* task = Store().Find(name);
    if (task == nullptr) throw Failure(kNoSuchTask, "Der Task " + Quoted(name) + " wurde nicht gefunden.");
    return task->Name();
}

std::string Session::ListedName(std::string_view name) {
    if (const TaskRecord* task = Store().Find(name)) return task->Name();
    // Names the store skipped are compared case-insensitively with the trimmed input.
    for (const TaskStore::SkippedName& skipped : Store().Skipped()) {
        if (text::EqualsNoCase(skipped.name, text::Trim(name))) return skipped.name;
    }
    // Reached only when no task matched, so this call throws the usual "not found" failure with
    // kNoSuchTask.
    return ExistingTask(name);
}

void Session::BeginWrites() {
    // Messages the store sent before this point, such as while loading, are dropped, so only those
    // of this command's writes count.
    messages_.messages.clear();
    guard_.Arm();
}

void Session::EndWrites() {
    if (guard_.Failed()) {
        // "Incomplete" is said only when a watched write went through and Restore was not run
        // afterwards.
        const std::string outcome = guard_.WroteSomething() && !restored_ ? "\nDie Änderung ist unvollständig geblieben."
                                                                          : "\nEs wurde nichts geändert.";
        // Only Windows' "access denied" means a prompt without administrator rights.
        if (guard_.FailureError() == kErrorAccessDenied) throw Failure(kAccessDenied, AdministratorsOnly() + outcome);
        throw Failure(kRefused, "Die Tasks konnten nicht in die Registrierung geschrieben werden (" +
                                    WindowsError(guard_.FailureError()) + ")." + outcome);
    }
    // Store messages are checked only when no write failed, and each becomes one console line.
    if (!messages_.messages.empty()) {
        std::string message;
        for (const std::string& m : messages_.messages) message += ConsoleText(m) + "\n";
        if (restored_) message += "Es wurde nichts geändert.\n";
        // Removes the last "\n"; the vector is non-empty here, so message is too.
        message.pop_back();
        throw Failure(kRefused, message);
    }
}

// True in the same cases where EndWrites throws, so a command can check without ending.
bool Session::WritesFailed() const { return guard_.Failed() || !messages_.messages.empty(); }

// ---- the service in words ----

const char* StateText(std::uint32_t state) {
    // Any state outside the seven listed gives "unbekannt"; StateWord below maps the same states
    // to fixed English words.
    switch (state) {
        case platform::kServiceStopped: return "gestoppt";
        case platform::kServiceStartPending: return "wird gestartet";
        case platform::kServiceStopPending: return "wird gestoppt";
        case platform::kServiceRunning: return "läuft";
        case platform::kServiceContinuePending: return "wird fortgesetzt";
        case platform::kServicePausePending: return "wird angehalten";
        case platform::kServicePaused: return "angehalten (pausiert)";
        default: return "unbekannt";
    }
}

const char* StateWord(std::uint32_t state) {
    switch (state) {
        case platform::kServiceStopped: return "stopped";
        case platform::kServiceStartPending: return "start_pending";
        case platform::kServiceStopPending: return "stop_pending";
        case platform::kServiceRunning: return "running";
        case platform::kServiceContinuePending: return "continue_pending";
        case platform::kServicePausePending: return "pause_pending";
        case platform::kServicePaused: return "paused";
        default: return "unknown";
    }
}

std::string StartTypeText(std::uint32_t startType) {
    // Values not listed are shown with their number, so 7 gives "Starttyp 7".
    switch (startType) {
        case 2: return "automatisch";
        case 3: return "manuell";
        case 4: return "deaktiviert";
        default: return "Starttyp " + std::to_string(startType);
    }
}

std::string StartTypeWord(std::uint32_t startType) {
    // Values not listed come out as the bare number, so 7 gives "7".
    switch (startType) {
        case 2: return "Auto";
        case 3: return "Manuell";
        case 4: return "Disabled";
        default: return std::to_string(startType);
    }
}

}  // namespace zamber::ctl

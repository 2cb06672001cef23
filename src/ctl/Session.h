// What every command of zamberctl works with: the seams, the guarded
// registry, the task store, the parsed arguments and the way a
// command ends with a message and an exit code.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ctl/Ctl.h"
#include "ctl/StagingRegistry.h"
#include "platform/MessageSink.h"
#include "store/StoreLock.h"
#include "store/TaskStore.h"

namespace zamber::ctl {

// Ends a command: the message goes to standard error, the code is the exit code.
class Failure : public std::runtime_error {
public:
    Failure(int code, std::string message) : std::runtime_error(message), code_(code) {}
    int Code() const noexcept { return code_; }

private:
    int code_;
};

// A message of the system written for a message box (lines broken by CR)
// as console text (lines broken by "\n").
std::string ConsoleText(std::string_view message);

// "text" in German quotation marks.
std::string Quoted(std::string_view text);

// ---- arguments ----

struct OptionSpec {
    const char* name;  // without the leading "--"
    bool takesValue;
};

struct Args {
    std::vector<std::string> positionals;
    std::vector<std::pair<std::string, std::string>> options;  // in the order given; "" for a switch

    bool Has(std::string_view name) const;
    // The value given last for the option.
    std::optional<std::string> Value(std::string_view name) const;
};

// Splits the words after the command: "--name value", "--name=value" or a
// switch "--name"; "--" ends the options. Refuses (exit 1) an unknown
// option or a missing value.
Args ParseArgs(std::span<const std::string> words, std::span<const OptionSpec> specs, std::string_view command);

// Refuses (exit 1) unless the count of positional arguments lies in [min, max].
void ExpectPositionals(const Args& args, std::size_t min, std::size_t max, std::string_view command);

// A whole number of at least `min`; refuses (exit 1) anything else.
long ParseCount(std::string_view text, std::string_view option, long min);

// ---- the session ----

// Collects the task store's messages (its error boxes).
class CollectingSink : public platform::MessageSink {
public:
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    std::vector<std::string> messages;
};

class Session {
public:
    explicit Session(CtlContext& context);

    CtlContext& context;

    void Out(std::string_view text) { context.host.Out(text); }
    void Err(std::string_view text) { context.host.Err(text); }

    // The task store on the real registry, created on first use (it loads
    // every task).
    TaskStore& Store();
    // The stored name of a task (its key), or exit 2.
    std::string ExistingTask(std::string_view name);
    // The same, or a name of "Programs" that names no task the store holds
    // (no key, "Settings"): remove takes such a name off the list.
    std::string ListedName(std::string_view name);

    // Takes the writers' lock for the rest of the command. A command that
    // writes calls it before it reads what it changes, so that no other
    // writer comes in between; refuses (exit 1; exit 3 for a user who may not
    // open the lock) when it is not got within kStoreLockWaitMs.
    void LockStore();

    // Around the writes of a command: Begin arms the write guard; End
    // refuses with exit 3 when Windows denied a write access, with exit 1
    // (naming the system's error text) when a write failed otherwise, and
    // with exit 1 when the task store reported an error.
    void BeginWrites();
    void EndWrites();
    // A write of this command failed (refused, or the store reported an error).
    bool WritesFailed() const;
    // Runs `restore` on the registry itself, past the write guard, to put
    // back what the command changed before its write failed; EndWrites then
    // says that nothing was changed.
    template <typename F>
    void Restore(F&& restore) {
        restore(context.registry);
        restored_ = true;
    }

    // The local wall time now, serial seconds (as the run records keep times).
    std::int64_t Now() { return dates::ToSerialSeconds(dates::FromParts(context.clock.LocalNow())); }

    // "Fehler N: the system's text" for a Windows error code.
    std::string WindowsError(std::uint32_t code);

private:
    bool restored_ = false;
    std::optional<StoreLock> lock_;
    WriteGuard guard_;
    CollectingSink messages_;
    std::unique_ptr<TaskStore> store_;
};

// A task store of its own on a staging registry (export, import).
struct StagingStore {
    StagingRegistry registry;
    CollectingSink messages;
    // Created after the registry holds what it should load.
    std::unique_ptr<TaskStore> store;
    TaskStore& Create() {
        store = std::make_unique<TaskStore>(registry, messages);
        return *store;
    }
};

// The service's state and start type in words.
const char* StateText(std::uint32_t state);   // "läuft", "gestoppt", ...
const char* StateWord(std::uint32_t state);   // "running", "stopped", ... (for --json)
std::string StartTypeText(std::uint32_t startType);  // "automatisch", ...
std::string StartTypeWord(std::uint32_t startType);  // "Auto", "Manuell", "Disabled" as Options.ini keeps them

// ---- the commands ----

int CmdList(Session& s, std::span<const std::string> words);
int CmdShow(Session& s, std::span<const std::string> words);
int CmdAdd(Session& s, std::span<const std::string> words);
int CmdSet(Session& s, std::span<const std::string> words);
int CmdRename(Session& s, std::span<const std::string> words);
int CmdRemove(Session& s, std::span<const std::string> words);
int CmdNext(Session& s, std::span<const std::string> words);
int CmdHistory(Session& s, std::span<const std::string> words);
int CmdExport(Session& s, std::span<const std::string> words);
int CmdImport(Session& s, std::span<const std::string> words);
int CmdStatus(Session& s, std::span<const std::string> words);
int CmdSwitch(Session& s, std::span<const std::string> words);
int CmdService(Session& s, std::span<const std::string> words);
int CmdLog(Session& s, std::span<const std::string> words);

}  // namespace zamber::ctl

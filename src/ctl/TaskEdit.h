// The options of add and set: what each does to a task as the editor's
// fields would hold it. --days, --window and --at switch the further
// settings on, as ticking them in the editor needs; --window and --at
// exclude each other, as the editor's two boxes do. --overlap, --time-limit
// and --success-codes store the run options in their stored form.
// --value NAME=TEXT sets any stored value in its stored form (a new stored
// field included).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "ctl/Ctl.h"
#include "ctl/Session.h"
#include "engine/TaskChecks.h"

namespace zamber::ctl {

inline constexpr OptionSpec kEditOptions[] = {
    {"path", true},     {"params", true},  {"interval", true},   {"delay", true},
    {"kind", true},     {"days", true},    {"window", true},     {"at", true},
    {"enabled", false}, {"disabled", false}, {"value", true},    {"no-check-path", false},
    {"force", false},   {"run-in", true},  {"catch-up", false}, {"no-catch-up", false},
    {"overlap", true},  {"time-limit", true}, {"success-codes", true},
};

// A time as given on the command line ("8:00", "08:00", "08:00:00") as the
// editor's field holds it ("08:00:00"); refuses with the editor's messages.
std::string CommandLineTime(std::string_view text);

// Applies the edit options in their order; refuses (exit 1) a value it
// cannot take, --window with --at, --enabled with --disabled and
// --catch-up with --no-catch-up. A relative --path is taken as it is and
// refused by CheckTask.
void ApplyEdits(const Args& args, TaskChecks::TaskInput& input);

// True when any option changes the task (--no-check-path and --force do not).
bool ChangesTask(const Args& args);

// A stored task whose value cannot be read (the service skips it) is
// changed only by a command that gives that value anew: otherwise saving it
// would write the value's default in its place, such as "Service" for a
// "RunIn" meant for the user's session. Refuses with exit code 1, naming the
// value, what it holds and the option that sets it.
void RefuseUnreadable(const TaskRecord& task, const Args& args);

// The editor's checks, with the editor's messages (with --no-check-path the
// program file counts as there); then, unless --force or --no-check-path is
// given, whether a user who is not an administrator may change the program
// or a folder above it, with the editor's warning and the hint on --force.
// Refuses with exit code 1.
void CheckTask(const TaskChecks::TaskInput& input, CtlContext& context, const Args& args);

}  // namespace zamber::ctl

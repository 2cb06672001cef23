// The options of add and set: what each does to a task as the editor's
// fields would hold it. --days, --window and --at switch the further
// settings on, as ticking them in the editor needs; --window and --at
// exclude each other, as the editor's two boxes do. --value NAME=TEXT sets
// any stored value in its stored form (a new stored field included).
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "ctl/Session.h"
#include "engine/TaskChecks.h"

namespace zamber::ctl {

inline constexpr OptionSpec kEditOptions[] = {
    {"path", true},     {"params", true},  {"interval", true},   {"delay", true},
    {"kind", true},     {"days", true},    {"window", true},     {"at", true},
    {"enabled", false}, {"disabled", false}, {"value", true},    {"no-check-path", false},
};

// A time as given on the command line ("8:00", "08:00", "08:00:00") as the
// editor's field holds it ("08:00:00"); refuses with the editor's messages.
std::string CommandLineTime(std::string_view text);

// Applies the edit options in their order; refuses (exit 1) a value it
// cannot take, --window with --at, and --enabled with --disabled. A
// relative --path is made absolute with fullPath.
void ApplyEdits(const Args& args, TaskChecks::TaskInput& input,
                const std::function<std::string(std::string_view)>& fullPath);

// True when any option changes the task (--no-check-path does not).
bool ChangesTask(const Args& args);

// The editor's checks; with --no-check-path the program file counts as
// there. Refuses (exit 1) with the editor's message.
void CheckTask(const TaskChecks::TaskInput& input, platform::Files& files, bool checkPath);

}  // namespace zamber::ctl

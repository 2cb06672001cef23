// The kinds of task and what each kind means to the editor, the checks before
// saving and the scheduling pass. Stored as "Taskoption", a decimal 16-bit
// number; any other number is kept as it is and names no kind: the pass then
// logs that it could not start the task.
#pragma once

#include <cstdint>

namespace zamber {

enum class TaskKind : std::int16_t {
    Normal = 0,    // starts its program
    Reboot = 1,    // restarts Windows
    Shutdown = 2,  // shuts Windows down
};

// What a kind does to Windows instead of starting a program.
enum class WindowsEnding : std::uint8_t {
    None,      // starts a program
    Restart,   // asks Windows to restart
    PowerOff,  // asks Windows to shut down and power off
};

struct TaskKindInfo {
    TaskKind kind;
    const char* caption;       // its entry in the editor's kind list
    const char* proposedName;  // the name the editor proposes when the kind is chosen
    // Starts a program: needs a path; the editor's path, delay and parameter fields apply.
    bool startsProgram;
    // Runs only by a real interval: its first run waits one interval after
    // the start of the service (or it would end Windows again right after
    // every boot), and without a valid interval it never runs by interval.
    bool needsInterval;
    WindowsEnding ending;
};

// In the order of the editor's kind list.
inline constexpr TaskKindInfo kTaskKinds[] = {
    {TaskKind::Normal, "Normaler Task", "", true, false, WindowsEnding::None},
    {TaskKind::Reboot, "Reboot Task", "RebootTask", false, true, WindowsEnding::Restart},
    {TaskKind::Shutdown, "Shutdown Task!", "ShutdownTask", false, true, WindowsEnding::PowerOff},
};

// The row of a kind; nullptr for a stored number that names no kind.
constexpr const TaskKindInfo* FindTaskKind(TaskKind kind) {
    for (const TaskKindInfo& info : kTaskKinds) {
        if (info.kind == kind) return &info;
    }
    return nullptr;
}

}  // namespace zamber

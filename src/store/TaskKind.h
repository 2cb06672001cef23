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
    // The mode and force handed to Shutdown::ShutDownWindows (mode 2
    // reboot, 1 shut down; force 2 ends programs that hang); unused when it starts a program.
    int shutdownMode;
    int shutdownForce;
};

// In the order of the editor's kind list.
inline constexpr TaskKindInfo kTaskKinds[] = {
    {TaskKind::Normal, "Normaler Task", "", true, false, 0, 0},
    {TaskKind::Reboot, "Reboot Task", "RebootTask", false, true, 2, 2},
    {TaskKind::Shutdown, "Shutdown Task!", "ShutdownTask", false, true, 1, 2},
};

// The row of a kind; nullptr for a stored number that names no kind.
constexpr const TaskKindInfo* FindTaskKind(TaskKind kind) {
    for (const TaskKindInfo& info : kTaskKinds) {
        if (info.kind == kind) return &info;
    }
    return nullptr;
}

}  // namespace zamber

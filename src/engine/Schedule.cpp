// The scheduling pass: one look at every task, starting those that are due.
#include "common/Errors.h"
#include "common/ScopeExit.h"
#include "engine/LogFile.h"
#include "engine/ScheduleRules.h"
#include "engine/TaskCommandLine.h"
#include "engine/TaskScheduler.h"
#include "engine/TaskSchedulerImpl.h"
#include "engine/modShutDown.h"
#include "store/GetINI.h"

namespace zamber {

namespace {

class Pass {
public:
    Pass(SchedulerState& s, int windowStyle, const std::function<void()>& events)
        : s_(s), log_(s.platform.files), windowStyle_(windowStyle), events_(events) {}

    // One task, by the rules of ScheduleRules.h; raises to end the pass. A
    // flag that cannot be read leaves the task's timing as it was. A moved
    // next run time stands before the task is dispatched, even when the
    // dispatch fails.
    void Look(TaskEntry& e) {
        const ClockReading now = s_.Now();
        const CProgram& p = *e.program;
        TaskTiming timing = e.Timing();
        const StartBy by = zamber::Look([&p](FlagMember flag) { return p.GetFlag(flag); }, e.times, timing, now);
        e.SetTiming(timing);
        if (by == StartBy::Interval && events_) events_();
        if (by != StartBy::None) Dispatch(p);
    }

private:
    void Dispatch(const CProgram& p) {
        std::uint32_t result = 0;
        const TaskKindInfo* kind = FindTaskKind(p.Kind());  // nullptr: a number that names no kind starts nothing
        if (kind != nullptr && kind->startsProgram) {
            const std::string interpreter =
                IsBatchFile(p.Path()) ? s_.platform.starter.CommandInterpreter() : std::string();
            const std::string commandLine = BuildTaskCommandLine(p.Path(), p.Parameters(), interpreter);
            if (!commandLine.empty()) result = s_.platform.starter.Start(commandLine, windowStyle_);
        } else if (kind != nullptr) {
            modShutDown::ShutDownWindows(s_.platform.power, kind->shutdownMode, kind->shutdownForce);
            result = 1;
        }
        const std::string stamp = "[" + s_.platform.clock.FormatGeneralDate(dates::FromSerialSeconds(s_.Now().wall)) + "]";
        if (result != 0) {
            log_.WriteLog(stamp + " ... Task: <" + p.Name() + "> wurde ausgeführt.");
        } else {
            log_.WriteLog(stamp + " ... konnte Task: <" + p.Name() + "> nicht starten.");
        }
    }

    SchedulerState& s_;
    LogFile log_;
    int windowStyle_;
    const std::function<void()>& events_;
};

}  // namespace

void TaskScheduler::Schedule(const std::function<void()>& processPendingEvents) {
    Impl& s = *impl_;
    if (s.inPass) return;  // passes never overlap
    s.inPass = true;
    const auto passOver = OnScopeExit([&s] { s.inPass = false; });

    const GetINI::Options options = GetINI::GetOptions(s.platform.files, s.platform.profile);
    const int windowStyle = options[GetINI::kShowTask] == "True" ? 1 : 0;
    Pass pass(s, windowStyle, processPendingEvents);
    try {
        if (!SchedulerEnable() || s.entries.empty()) {
            s.ForgetMissed();  // switched off: what passes meanwhile is not made up
            return;
        }
        const std::uint64_t generation = s.generation;
        for (std::size_t i = 0; i < s.entries.size() && s.generation == generation; ++i) {
            const std::shared_ptr<TaskEntry> entry = s.entries[i];
            pass.Look(*entry);
        }
    } catch (const ZamberError&) {
        // Any failure ends the pass quietly; the tasks after it get their turn next time.
    }
}

}  // namespace zamber

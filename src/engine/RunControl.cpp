/*
 * Builds the German log lines for run ends, overlap skips and runs whose end was not seen, and the
 * time-limit text for the event entry.
 */
#include "engine/RunControl.h"

namespace zamber {

std::string RunEndLogText(const RunRecord& run) {
    const std::string task = " ... Task: <" + run.task + "> ";
    // A run without an end has no duration and is shown as zero.
    const std::string duration = "Dauer " + DurationText(run.Duration().value_or(0));
    // The code part appears only when an exit code is known; the time-limit and replaced lines
    // leave it out anyway.
    const std::string code = run.exitCode ? "Code " + ExitCodeText(*run.exitCode) + ", " : std::string();
    switch (run.outcome) {
        case RunOutcome::Succeeded: return task + "beendet, " + code + duration;
        case RunOutcome::Failed: return task + "fehlgeschlagen, " + code + duration;
        case RunOutcome::TimeLimit: return task + "nach Zeitlimit beendet, " + duration;
        case RunOutcome::Replaced: return task + "für neuen Start beendet, " + duration;
        case RunOutcome::Unobserved: return task + "beendet, Code unbekannt, " + duration;
        case RunOutcome::Running:
        case RunOutcome::Refused: break;
    }
    // Running and Refused have no end line of their own and fall back to a plain "beendet".
    return task + "beendet, " + duration;
}

std::string OverlapSkipLogText(std::string_view task) {
    return " ... Task: <" + std::string(task) + "> wurde übersprungen: der letzte Lauf läuft noch.";
}

std::string UnobservedRunLogText(const RunRecord& run) {
    return " ... Task: <" + run.task + ">: das Ende des Laufs vom " + RecordTimeText(run.start) +
           " wurde nicht beobachtet (der Dienst lief nicht).";
}

std::string TimeLimitText(std::uint32_t seconds) {
    struct Unit {
        std::uint32_t seconds;
        const char* one;
        const char* many;
    };
    constexpr Unit kUnits[] = {{86400, "Tag", "Tage"}, {3600, "Stunde", "Stunden"}, {60, "Minute", "Minuten"}};
    for (const Unit& u : kUnits) {
        // The largest unit that divides the limit exactly is used. 5400 is not whole hours but
        // gives "90 Minuten"; 90 gives "90 Sekunden"; 0 gives "0 Sekunden".
        if (seconds >= u.seconds && seconds % u.seconds == 0) {
            const std::uint32_t n = seconds / u.seconds;
            return std::to_string(n) + " " + (n == 1 ? u.one : u.many);
        }
    }
    return std::to_string(seconds) + (seconds == 1 ? " Sekunde" : " Sekunden");
}

}  // namespace zamber

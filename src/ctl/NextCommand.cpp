// next: the coming starts, by the engine's rules from the stored tasks, the
// clock and the timing the service shows of its tasks (NextRuns.h).
#include <algorithm>
#include <cstdio>

#include "common/Errors.h"
#include "ctl/Session.h"
#include "engine/NextRuns.h"
#include "engine/ScheduleRules.h"
#include "engine/StartOutlook.h"
#include "svcctl/ServiceByName.h"

namespace zamber::ctl {

namespace {

constexpr OptionSpec kNextOptions[] = {{"count", true}};

// "So 13.12.2026 18:00:00": the weekday first, for tasks on chosen days.
std::string StartText(std::int64_t serialSeconds) {
    static const char* const kDays[] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
    const dates::Date d = dates::FromSerialSeconds(serialSeconds);
    const dates::DateParts p = dates::ToParts(d);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%s %02d.%02d.%04d %02d:%02d:%02d", kDays[(dates::Weekday(d) + 6) % 7], p.day,
                  p.month, p.year, p.hour, p.minute, p.second);
    return buffer;
}

struct Start {
    std::int64_t at;
    std::size_t order;  // position in the task list
    std::string name;
    bool known;  // the service has the task in memory
};

}  // namespace

int CmdNext(Session& s, std::span<const std::string> words) {
    const Args args = ParseArgs(words, kNextOptions, "next");
    ExpectPositionals(args, 0, 0, "next");
    const auto countText = args.Value("count");
    const long count = countText ? ParseCount(*countText, "--count", 1) : 0;

    // The switch first: with it off the service starts nothing, but the
    // list still shows what would come.
    std::string notes;
    bool switchOn = false;
    try {
        switchOn = s.Store().GlobalSwitch();
    } catch (const ZamberError&) {
    }
    if (!switchOn) {
        notes += "Der globale Schalter ist aus: der Dienst startet keine Tasks, bis er eingeschaltet wird\n"
                 "(\"zamberctl switch on\"). Diese Starts kämen dann:\n";
    }

    // Only a service that runs or is paused holds the timing it showed; a
    // stopped one starts anew (every task due after its start delay).
    std::uint32_t state = 0;
    const bool serviceUp =
        s.context.services.QueryState(ServiceByName::kServiceName, state) == 0 && ServiceHoldsTimings(state);
    if (!serviceUp) {
        notes += "Der Dienst läuft nicht: die Zeiten gelten, wenn er jetzt gestartet wird.\n";
    } else if (state == platform::kServicePaused) {
        notes += "Der Dienst ist angehalten: die Zeiten gelten, wenn er jetzt fortgesetzt wird.\n";
    }

    const std::vector<std::string> names = s.Store().Names();
    const StartOutlook outlook(serviceUp,
                               serviceUp ? ReadNextRuns(s.context.registry, names) : std::map<std::string, TaskTiming>{},
                               ReadClock(s.context.clock));
    std::vector<Start> starts;
    std::vector<std::string> never;
    bool someUnknown = false;
    for (std::size_t i = 0; i < names.size(); ++i) {
        TaskSettings settings;
        s.Store().LoadTask(names[i], settings);
        if (!settings.enabled) continue;
        const bool known = outlook.Knows(names[i]);
        const auto upcoming = outlook.Starts(names[i], settings, count > 0 ? static_cast<std::size_t>(count) : 1);
        if (upcoming.empty()) never.push_back(names[i]);
        for (const std::int64_t at : upcoming) starts.push_back({at, i, names[i], known});
        if (!upcoming.empty() && serviceUp && !known) someUnknown = true;
    }
    std::stable_sort(starts.begin(), starts.end(),
                     [](const Start& a, const Start& b) { return a.at != b.at ? a.at < b.at : a.order < b.order; });
    if (count > 0 && starts.size() > static_cast<std::size_t>(count)) starts.resize(static_cast<std::size_t>(count));

    std::string out = notes;
    if (starts.empty() && never.empty()) {
        out += "Es ist kein Task eingeschaltet.\n";
    }
    for (const Start& start : starts) {
        out += StartText(start.at) + "  " + start.name + (serviceUp && !start.known ? " *" : "") + "\n";
    }
    for (const std::string& name : never) out += "nie" + std::string(21, ' ') + name + "\n";
    if (someUnknown) {
        out += "* Der Dienst hat diesen Task noch nicht aufgenommen: er tut es bei seinem nächsten Durchlauf;\n"
               "  die Zeit gilt für einen Task, der jetzt aufgenommen wird.\n";
    }
    s.Out(out);
    return kDone;
}

}  // namespace zamber::ctl

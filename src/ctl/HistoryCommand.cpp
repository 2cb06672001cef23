// history: the runs of one task the service followed, from the run records
// in the program folder (RunRecords.h), oldest first; a run that still runs
// comes last.
#include "ctl/Session.h"
#include "ctl/TaskView.h"
#include "store/RunRecords.h"

namespace zamber::ctl {

namespace {

constexpr OptionSpec kHistoryOptions[] = {{"count", true}, {"json", false}};
constexpr long kDefaultRunCount = 20;

}  // namespace

int CmdHistory(Session& s, std::span<const std::string> words) {
    const Args args = ParseArgs(words, kHistoryOptions, "history");
    ExpectPositionals(args, 1, 1, "history");
    const auto countText = args.Value("count");
    const auto count = static_cast<std::size_t>(countText ? ParseCount(*countText, "--count", 1) : kDefaultRunCount);
    const std::string name = s.ExistingTask(args.positionals[0]);

    const RunRecordFiles records(s.context.files);
    const std::vector<RunRecord> lastRuns = records.ReadLastRuns();
    const RunRecord* last = FindRun(lastRuns, name);
    const bool running = last != nullptr && last->outcome == RunOutcome::Running;
    // The running run is one of the `count` runs shown.
    std::vector<RunRecord> runs = records.ReadHistory(name, running ? count - 1 : count);
    if (running) runs.push_back(*last);

    if (args.Has("json")) {
        JsonWriter json;
        json.BeginArray();
        for (const RunRecord& run : runs) WriteRunJson(json, run);
        json.EndArray();
        s.Out(json.Text());
        return kDone;
    }
    if (runs.empty()) {
        s.Out("Der Task " + Quoted(name) + " ist noch nicht gelaufen.\n");
        return kDone;
    }
    const std::int64_t now = s.Now();
    std::vector<std::vector<std::string>> rows = {{"Start", "Ende", "Dauer", "Code", "Ergebnis"}};
    for (const RunRecord& run : runs) {
        const auto duration = RunDuration(run, now);
        rows.push_back({RunTimeText(run.start), run.end ? RunTimeText(*run.end) : "-",
                        duration ? DurationText(*duration) : "-", run.exitCode ? ExitCodeText(*run.exitCode) : "-",
                        OutcomeLabel(run.outcome)});
    }
    s.Out(TableText(rows));
    return kDone;
}

}  // namespace zamber::ctl

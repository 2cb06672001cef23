"""The checks and the table of a soak run (scripts/soak.sh), from the files
it left in its results folder. Usage: soak_report.py RESULTS [UNTIL]. UNTIL
(seconds since 1970) ends the checked span early, e.g. before wine itself
failed; the service's reports of lost lines are those written before wine's
server crashed. Exits 1 when a check finds a fault."""
import glob, os, re, statistics, sys, time
from datetime import datetime

out = sys.argv[1]
f = open(os.path.join(out, "run.txt")).read().split()
begin, stop = float(f[0]), float(f[1])
minutes, fast, total, prefill, stopped = (int(x) for x in f[2:7])
cut = len(sys.argv) > 2
if cut: stop = min(stop, float(sys.argv[2]))
MARK_LAG = 30          # seconds a marker may run after its start
rows, faults = [], []

def row(check, figure, ok):
    rows.append((check, figure, "ok" if ok else "FAULT"))
    if not ok: faults.append(check)

def local(text, fmt):
    return datetime.strptime(text, fmt).timestamp()  # local time, milliseconds kept

# The log: both files, the lines of this run.
line_re = re.compile(r"^\[([0-9.: ]+)\] \.\.\. (Task: <(.*)> wurde ausgeführt\.|konnte Task: <(.*)> nicht starten\.)$")
# The end of a followed run: its own line, after its start line.
end_re = re.compile(r"^\[[0-9.: ]+\] \.\.\. Task: <(.*)> (beendet, Code -?\d+|fehlgeschlagen, Code -?\d+|"
                    r"nach Zeitlimit beendet|für neuen Start beendet|beendet, Code unbekannt), Dauer \d\d+:\d\d:\d\d$")
log, not_started, odd, end_lines = {}, 0, 0, 0
for name in ("LogFile.old.txt", "LogFile.txt"):
    path = os.path.join(out, name)
    if not os.path.exists(path): continue
    for raw in open(path, "rb").read().split(b"\r\n"):
        if not raw: continue
        m = line_re.match(raw.decode("cp1252"))
        if not m:
            if end_re.match(raw.decode("cp1252")): end_lines += 1
            else: odd += 1
            continue
        task = m.group(3) if m.group(3) is not None else m.group(4)
        if task == "Vorlauf": continue
        stamp = m.group(1)
        t = local(stamp, "%d.%m.%Y %H:%M:%S") if " " in stamp else local(stamp, "%d.%m.%Y")
        if t >= stop: continue
        if m.group(4) is not None: not_started += 1; continue
        log.setdefault(task, []).append(t)
marks = {}
for path in glob.glob(os.path.join(out, "marks", "*.txt")):
    for raw in open(path, "rb").read().split(b"\r\n"):
        if not raw: continue
        task, day, clock = raw.decode("utf-8").split(" ")
        m = local(day + " " + clock, "%Y-%m-%d %H:%M:%S.%f")
        if m < stop + MARK_LAG: marks.setdefault(task, []).append(m)

# The run records: every ended run of the service, and the runs it left
# running at its stop (LastRuns.txt).
ended_runs = {}
for name in ("RunHistory.old.txt", "RunHistory.txt"):
    path = os.path.join(out, name)
    if not os.path.exists(path): continue
    for raw in open(path, "rb").read().split(b"\r\n"):
        f = raw.decode("cp1252").split("\t")
        if len(f) != 7 or f[5] == "refused": continue
        t = local(f[1], "%Y-%m-%d %H:%M:%S")
        if begin <= t < stop - MARK_LAG: ended_runs.setdefault(f[0], []).append(t)
left_running = 0
if os.path.exists(os.path.join(out, "LastRuns.txt")):
    left_running = sum(1 for raw in open(os.path.join(out, "LastRuns.txt"), "rb").read().split(b"\r\n")
                       if raw.count(b"\t") == 6 and raw.split(b"\t")[5] == b"running")

# Lock windows (epoch) and the reported lost lines.
locks, reads = [], 0
for raw in open(os.path.join(out, "holds.txt")):
    f = raw.split()
    if len(f) == 4 and f[1] == "held":
        if float(f[3]) > stop: continue
        if f[0] == "lock": locks.append((float(f[2]), float(f[3])))
        else: reads += 1
reported, rename_blocked, other_entries, wine_crashed, run_entry_texts = 0, 0, [], False, 0
for raw in open(os.path.join(out, "wine-stderr.txt"), errors="replace"):
    if "wineserver crashed" in raw: wine_crashed = True; break
    if "eventlog" not in raw: continue
    m = re.search(r'(\d+) Zeilen? konnten? nicht in LogFile\.txt geschrieben werden', raw)
    if m: reported += int(m.group(1))
    elif "LogFile.txt hat 10 MB erreicht" in raw: rename_blocked += 1  # a holder kept the log from its rename
    # The texts of a run's failure entry (a start wine refused), one line each:
    # a task's name, an error number or exit code, a duration.
    elif re.search(r'L?"([A-Z]\d+|-?\d+|\d\d+:\d\d:\d\d|[0-9,-]+)"\s*$', raw): run_entry_texts += 1
    else: other_entries.append(raw.strip())

# Pair each log line with a marker of its task, from 2 s before its stamp
# (wine's CreateProcess returns late) to MARK_LAG after it: the closest pairs
# first, so that a marker whose line was lost is not taken by the next line.
# A renamed task (S<n> copied to R<n>, the list naming R<n>) is taken up
# under its new name and starts the same program with the same marker name.
by_program = {}
for task, ts in log.items():
    by_program.setdefault(re.sub(r"^R(\d+)$", r"S\1", task), []).extend(ts)
paired = unpaired_lines = 0
unpaired_marks = []
for task in sorted(set(by_program) | set(marks)):
    ls, ms = sorted(by_program.get(task, [])), sorted(marks.get(task, []))
    pairs = []
    for i, t in enumerate(ls):
        for k, m in enumerate(ms):
            if t - 2 <= m <= t + 1 + MARK_LAG: pairs.append((abs(m - (t + 0.5)), i, k))
    pairs.sort()
    line_used, mark_used = [False] * len(ls), [False] * len(ms)
    for _, i, k in pairs:
        if not line_used[i] and not mark_used[k]:
            line_used[i] = mark_used[k] = True
            paired += 1
    unpaired_lines += line_used.count(False)
    # A start just before the end of the span may have its line after it.
    unpaired_marks += [(task, m) for m, u in zip(ms, mark_used) if not u and m < stop - 2]
in_lock = [m for m in unpaired_marks if any(a - 2 <= m[1] <= b + MARK_LAG for a, b in locks)]
outside = [m for m in unpaired_marks if m not in in_lock]

# Forbidden spans per task from the changes: from the second after the one
# in which the change ended + 1, up to the second in which the allowing change began.
# A task renamed away has no line under its old name; its program (the
# same marker name) goes on under the new one.
changes = [l.split() for l in open(os.path.join(out, "changes.txt")) if len(l.split()) == 4]
counts = {}
def spans_of(stopping):
    spans, open_since = {}, {}
    for b, e, action, task in changes:
        b, e = float(b), float(e)
        if b >= stop: continue
        key = "*" if action.startswith("switch") else task
        if action in stopping:
            open_since[key] = int(e) + 2
        elif action in ("on", "switchon") and key in open_since:
            spans.setdefault(key, []).append((open_since.pop(key), int(b)))
    for key, since in open_since.items(): spans.setdefault(key, []).append((since, 1e12))
    return spans
for b, e, action, task in changes:
    if float(b) < stop: counts[action] = counts.get(action, 0) + 1
line_spans = spans_of(("off", "gone", "renamed", "switchoff"))
mark_spans = spans_of(("off", "gone", "switchoff"))
def forbidden(spans, task, t, lag=0):
    return any(a + lag <= t < b for a, b in spans.get(task, []) + spans.get("*", []))
bad_lines = [(task, t) for task, ts in log.items() for t in ts if forbidden(line_spans, task, t)]
bad_marks = [(task, t) for task, t in unpaired_marks if forbidden(mark_spans, task, t, MARK_LAG)]

# Samples of the service.
samples = []
for raw in open(os.path.join(out, "samples.txt")):
    f = dict(kv.split("=", 1) for kv in raw.split()[1:] if "=" in kv)
    if float(raw.split()[0]) > stop + 1: continue
    samples.append((float(raw.split()[0]), f or {"state": "?"}))  # "?": no answer
states = sorted({s["state"] for _, s in samples if "state" in s})
pids = sorted({s.get("pid", "?") for _, s in samples})
quarter = max(1, len(samples) // 4)
def med(part, k): return statistics.median([int(s[k]) for _, s in part if k in s] or [0])
first, last = samples[:quarter], samples[-quarter:]

starts_logged = sum(len(v) for v in log.values())
starts_marked = sum(len(v) for v in marks.values())
# The holding program of the prefix ends only when wine's server does.
gone = [t for t, s in samples if s.get("holder") == "gone"]
if gone:
    wine_crashed = True
    crash_figure = (f"crashed by {time.strftime('%H:%M:%S', time.localtime(gone[0]))}; "
                    f"the span before: soak_report.py RESULTS {int(gone[0]) - 10}")
else:
    crash_figure = "crashed" if wine_crashed else "no crash"
if not cut or gone: row("wine's server did not crash", crash_figure, not wine_crashed)
row("service running in one process, never stopped",
    f"{len(samples)} samples, states {','.join(states)}, process ids {','.join(p or '?' for p in pids)}",
    states == ["4"] and len(pids) == 1 and pids[0] not in (None, "0"))
if not cut: row("service stopped on request at the end", "stopped" if stopped == 0 else "did not stop", stopped == 0)
# The starts the fast tasks were due for: one a second while each was on.
def on_seconds(task):
    off = sorted((max(a, begin), min(b, stop)) for a, b in mark_spans.get(task, []) + mark_spans.get("*", []) if b > begin and a < stop)
    covered, end = 0.0, begin
    for a, b in off:
        a = max(a, end)
        if b > a: covered += b - a; end = b
    return stop - begin - covered
fast_names = [f"S{i:02d}" for i in range(1, fast + 1)]
due = sum(on_seconds(t) for t in fast_names)
fast_starts = sum(len(marks.get(t, [])) for t in fast_names)
row("starts of the marker", f"{starts_marked} in all, {starts_marked / max(1, stop - begin):.1f}/s", starts_marked > 0)
rows.append(("... of the fast tasks while on (one a second due)",
             f"{fast_starts} of {due:.0f} due ({100 * fast_starts / max(1, due):.0f} %)", "info"))
row("log lines of starts (both files)", f"{starts_logged}, {odd} other", odd == 0)
# A start Windows (here wine, with 20 processes made in one second) refuses
# is logged as such: the service told the truth, so it is counted, not failed.
rows.append(("... 'nicht starten' (the start refused)", f"{not_started}", "info"))
# Every run the marker shows (started well before the end) has its end
# record; a run's name is the one it started under (a renamed task's too).
marks_in_span = sum(1 for ts in marks.values() for m in ts if begin <= m < stop - MARK_LAG)
ended_in_span = sum(len(v) for v in ended_runs.values())
row("every start has its end record (RunHistory)",
    f"{ended_in_span} ended runs for {marks_in_span} marked starts before the last {MARK_LAG} s; "
    f"{end_lines} end lines in the log, {left_running} left running at the stop",
    ended_in_span >= marks_in_span > 0)
row("every log line has its start", f"{paired} paired, {unpaired_lines} lines without a start", unpaired_lines == 0)
row("every start has its log line, but in locks",
    f"{len(in_lock)} without a line while locked, {len(outside)} outside", not outside)
# A start that Windows refused while the log was locked lost its line too,
# and leaves no marker: the service may report more lost lines than markers
# show, never fewer (a line gone without a trace).
row("every lost line reported in the event log",
    f"{len(locks)} locks, {len(in_lock)} lost by the markers, {reported} reported"
    + (f" (+{reported - len(in_lock)}: starts without a marker, as refused ones)" if reported > len(in_lock) else ""),
    reported >= len(in_lock))
row("log rename at 10 MB blocked by a holder, said once a hold", f"{rename_blocked} for {len(locks) + reads} holds",
    rename_blocked <= len(locks) + reads)
rows.append(("... run failure entries (texts of starts refused)", f"{run_entry_texts}", "info"))
row("no other event log entries", f"{len(other_entries)}" + (f": {other_entries[0][:80]}" if other_entries else ""), not other_entries)
row("no start while disabled, removed or switched off",
    f"{len(bad_lines)} lines, {len(bad_marks)} unlogged starts; changes: " +
    ", ".join(f"{k} {v}" for k, v in sorted(counts.items())), not bad_lines and not bad_marks)
old = os.path.join(out, "LogFile.old.txt")
cur = os.path.join(out, "LogFile.txt")
if not cut: row("log renamed at 10 MB while read now and then",
    f"{reads} reads; LogFile.old.txt {os.path.getsize(old) if os.path.exists(old) else 0} B, LogFile.txt {os.path.getsize(cur)} B (prefilled {prefill} B)",
    os.path.exists(old) and os.path.getsize(old) >= 10 * 1024 * 1024 and os.path.getsize(cur) < 10 * 1024 * 1024)
for key, what, slack in (("handles", "handle count", 10), ("private", "private bytes", 2 << 20), ("workingset", "working set", 2 << 20)):
    a, b = med(first, key), med(last, key)
    row(f"{what} flat (median first vs last quarter)", f"{a:,.0f} -> {b:,.0f}", 0 < a and b <= a * 1.10 + slack)

width = max(len(r[0]) for r in rows)
fw = max(len(r[1]) for r in rows)
lines = [f"Soak run: {minutes} min, checked {stop - begin:.0f} s{' (cut short)' if cut else ''}, {total} tasks, {fast} due every second",
         f"{'check':<{width}} | {'figure':<{fw}} | result", "-" * (width + fw + 13)]
lines += [f"{c:<{width}} | {f:<{fw}} | {r}" for c, f, r in rows]
lines.append(f"{len(faults)} fault(s)")
if outside: lines.append("starts without a line, outside locks (first 5): " + str(outside[:5]))
if bad_lines: lines.append("forbidden starts (first 5): " + str(bad_lines[:5]))
text = "\n".join(lines)
print(text)
open(os.path.join(out, "report.txt"), "w").write(text + "\n")
sys.exit(1 if faults else 0)

#include "engine/ScheduleRules.h"

#include <algorithm>
#include <array>

#include "engine/IntervalCodes.h"

namespace zamber {

namespace {

constexpr std::int64_t kDay = dates::kSecondsPerDay;

std::int64_t SecondsOfDay(std::int64_t serial) {
    const std::int64_t r = serial % kDay;
    return r < 0 ? r + kDay : r;
}

std::int64_t DayOf(std::int64_t serial) { return (serial - SecondsOfDay(serial)) / kDay; }

// Sunday = 1 ... Saturday = 7; serial day 0 (1899-12-30) was a Saturday.
int WeekdayOfDay(std::int64_t day) {
    std::int64_t w = (day + 6) % 7;
    if (w < 0) w += 7;
    return static_cast<int>(w) + 1;
}

// The flag of a day. The flags are read Monday first, up to the first that
// is the day's and set; when the day's is not set all seven are read.
bool DayFlag(const FlagReader& flag, std::int64_t day) {
    static constexpr std::array<int, 7> kWeekdays = {2, 3, 4, 5, 6, 7, 1};  // of kDayFlags, Sunday = 1
    const int weekday = WeekdayOfDay(day);
    for (std::size_t i = 0; i < kDayFlags.size(); ++i) {
        if (flag(kDayFlags[i]) && kWeekdays[i] == weekday) return true;
    }
    return false;
}

bool SpansMidnight(const TaskTimes& t) { return t.windowEnd < t.windowStart; }

// The day whose window holds this moment, both ends included; nothing
// outside every window.
std::optional<std::int64_t> WindowDay(const TaskTimes& t, std::int64_t wall) {
    const std::int64_t s = SecondsOfDay(wall);
    const std::int64_t day = DayOf(wall);
    if (SpansMidnight(t)) {
        if (s >= t.windowStart) return day;
        if (s <= t.windowEnd) return day - 1;
        return std::nullopt;
    }
    if (s >= t.windowStart && s <= t.windowEnd) return day;
    return std::nullopt;
}

bool IntervalUsable(const TaskTimes& t) { return !(t.needsInterval && t.interval <= 0); }

// Whether passes were left out before this look: on purpose, or as the
// clocks tell (asleep, hibernated, a tick far too late, the wall clock set
// far forward).
bool AfterGap(const TaskTiming& timing, const ClockReading& now) {
    if (timing.gapFrom) return true;
    const ClockReading& last = timing.lastLook;
    const std::int64_t elapsed = now.elapsedMs - last.elapsedMs;
    const std::int64_t wallMs = (now.wall - last.wall) * 1000;
    return elapsed < 0 || elapsed > kCatchUpGraceMs || wallMs - elapsed > kMadeUpJumpMs;
}

StartBy IntervalRule(const TaskTimes& t, TaskTiming& timing, std::int64_t now, bool gap) {
    if (timing.nextRun > now || !IntervalUsable(t)) return StartBy::None;
    if (gap && !t.catchUpByInterval) {
        // Due during the gap, and not made up: one interval and the delay from its end.
        timing.nextRun = now + t.delay + std::max<std::int32_t>(t.interval, 1);
        return StartBy::None;
    }
    // Counted from now: missed runs are not made up. A task without a valid
    // interval is due again in the next second.
    timing.nextRun = now + std::max<std::int32_t>(t.interval, 1);
    return StartBy::Interval;
}

// The moments after the result and not after now are the ones that count at
// this look: those since the last look. After a gap, for a task that catches
// up, those since the gap began, within the last 24 hours (the latest of
// them starts); for one that does not, those since the gap ended: the passes
// left out on purpose end where they were forgotten, the others now.
std::int64_t CountedFrom(const TaskTimes& t, const TaskTiming& timing, const ClockReading& now, bool gap) {
    const std::int64_t last = timing.lastLook.wall;
    if (!gap) return last;
    if (t.catchUpAtFixedTime) return std::min(std::max(timing.gapFrom.value_or(last), now.wall - kDay - 1), now.wall - 1);
    return timing.gapFrom ? last : now.wall - 1;
}

StartBy StartTimeRule(const FlagReader& flag, const TaskTimes& t, TaskTiming& timing, ClockReading now, bool gap) {
    const std::int64_t from = CountedFrom(t, timing, now, gap);
    // Today's moment, or yesterday's when a few hours passed across midnight.
    for (std::int64_t day = DayOf(now.wall); day * kDay + t.fixedStartTime > from; --day) {
        const std::int64_t moment = day * kDay + t.fixedStartTime;
        if (moment > now.wall || day == timing.firedDay || !DayFlag(flag, day)) continue;
        timing.firedDay = day;
        return StartBy::FixedTime;
    }
    return StartBy::None;
}

StartBy Decide(const FlagReader& flag, const TaskTimes& t, TaskTiming& timing, ClockReading now) {
    const bool gap = AfterGap(timing, now);
    switch (RuleOf(flag)) {
        case TaskRule::Never: return StartBy::None;
        case TaskRule::Interval: return IntervalRule(t, timing, now.wall, gap);
        case TaskRule::WindowInterval: {
            const std::optional<std::int64_t> day = WindowDay(t, now.wall);
            if (!day || !DayFlag(flag, *day)) return StartBy::None;
            return IntervalRule(t, timing, now.wall, gap);
        }
        case TaskRule::FixedTime: return StartTimeRule(flag, t, timing, now, gap);
        case TaskRule::DaysInterval:
            if (!DayFlag(flag, DayOf(now.wall))) return StartBy::None;
            return IntervalRule(t, timing, now.wall, gap);
    }
    return StartBy::None;
}

}  // namespace

TaskRule RuleOf(const FlagReader& flag) {
    if (!flag(&TaskSettings::enabled)) return TaskRule::Never;
    if (!flag(&TaskSettings::moreSettings)) return TaskRule::Interval;
    if (flag(&TaskSettings::timeWindow)) return TaskRule::WindowInterval;
    if (flag(&TaskSettings::startTimeOnly)) return TaskRule::FixedTime;
    return TaskRule::DaysInterval;
}

TaskTimes TimesOf(std::string_view interval, std::string_view delay, TaskKind kind, dates::Date startTime,
                  dates::Date stopTime, dates::Date fixedStartTime, std::optional<bool> catchUp) {
    const TaskKindInfo* info = FindTaskKind(kind);
    TaskTimes t;
    t.interval = GetIntervalSeconds(interval);
    t.delay = GetIntervalSeconds(delay);
    t.needsInterval = info != nullptr && info->needsInterval;
    t.windowStart = dates::SecondsOfDay(startTime);
    t.windowEnd = dates::SecondsOfDay(stopTime);
    t.fixedStartTime = dates::SecondsOfDay(fixedStartTime);
    t.catchUpByInterval = CatchesUpAfterGap(catchUp, kind, false);
    t.catchUpAtFixedTime = CatchesUpAfterGap(catchUp, kind, true);
    return t;
}

TaskTimes TimesOf(const TaskSettings& s) {
    return TimesOf(s.interval, s.delay, s.kind, s.windowStart, s.windowEnd, s.fixedStartTime, s.catchUp);
}

TaskTiming FirstTiming(const TaskTimes& times, ClockReading now, bool atServiceStart) {
    TaskTiming timing;
    const bool waitsAnInterval = times.needsInterval || (atServiceStart && !times.catchUpByInterval);
    timing.nextRun = now.wall + times.delay + (waitsAnInterval ? times.interval : 0);
    timing.lastLook = now;
    return timing;
}

StartBy Look(const FlagReader& flag, const TaskTimes& times, TaskTiming& timing, ClockReading now) {
    TaskTiming after = timing;
    const StartBy by = Decide(flag, times, after, now);
    after.lastLook = now;
    after.gapFrom.reset();
    timing = after;
    return by;
}

void Forget(TaskTiming& timing, ClockReading now) {
    if (!timing.gapFrom) timing.gapFrom = timing.lastLook.wall;
    timing.lastLook = now;
}

void AfterChange(TaskTiming& timing, const TaskTimes& before, const TaskTimes& after, ClockReading now) {
    if (after.fixedStartTime != before.fixedStartTime) timing.firedDay = std::numeric_limits<std::int64_t>::min();
    if (after.interval == before.interval && after.delay == before.delay && after.needsInterval == before.needsInterval) {
        return;
    }
    const std::int64_t fromNow = now.wall + std::max<std::int32_t>(after.interval, 1);
    timing.nextRun = timing.nextRun > now.wall ? std::min(timing.nextRun, fromNow) : fromNow;
}

void AfterClockBack(TaskTiming& timing, const TaskTimes& times, std::int64_t latestWall, std::int64_t nowWall) {
    const std::int64_t interval = std::max<std::int32_t>(times.interval, 1);
    const std::int64_t leftToWait = timing.nextRun - latestWall;
    timing.nextRun = std::min(timing.nextRun, nowWall + std::max(interval, leftToWait));
}

std::optional<std::int64_t> NextStart(const TaskSettings& s, const TaskTiming& timing, ClockReading now) {
    const TaskTimes t = TimesOf(s);
    const FlagReader flag = [&s](FlagMember m) { return s.*m; };
    TaskTiming after = timing;
    if (Look(flag, t, after, now) != StartBy::None) return now.wall;

    // From the next second on every look follows the last by one second: a
    // fixed start time fires in its own second, and the interval rule at
    // the first second from the next run time on at which it applies.
    const std::int64_t first = now.wall + 1;
    const TaskRule rule = RuleOf(flag);
    if (rule == TaskRule::Never) return std::nullopt;
    if (rule == TaskRule::FixedTime) {
        for (std::int64_t day = DayOf(first); day <= DayOf(first) + 7; ++day) {
            const std::int64_t moment = day * kDay + t.fixedStartTime;
            if (moment >= first && day != after.firedDay && DayFlag(flag, day)) return moment;
        }
        return std::nullopt;
    }
    if (!IntervalUsable(t)) return std::nullopt;
    const std::int64_t due = std::max(first, after.nextRun);
    switch (rule) {
        case TaskRule::Interval: return due;
        case TaskRule::WindowInterval:
            // Windows of later days begin later; one across midnight may hold `due` from the day before.
            for (std::int64_t day = DayOf(due) - 1; day <= DayOf(due) + 7; ++day) {
                const std::int64_t open = day * kDay + t.windowStart;
                const std::int64_t close = day * kDay + t.windowEnd + (SpansMidnight(t) ? kDay : 0);
                if (close >= due && DayFlag(flag, day)) return std::max(open, due);
            }
            return std::nullopt;
        case TaskRule::DaysInterval:
            for (std::int64_t day = DayOf(due); day <= DayOf(due) + 7; ++day) {
                if (DayFlag(flag, day)) return std::max(due, day * kDay);
            }
            return std::nullopt;
        case TaskRule::Never:
        case TaskRule::FixedTime: break;
    }
    return std::nullopt;
}

std::vector<std::int64_t> UpcomingStarts(const TaskSettings& s, TaskTiming timing, ClockReading now,
                                         std::size_t count) {
    const TaskTimes t = TimesOf(s);
    const FlagReader flag = [&s](FlagMember m) { return s.*m; };
    std::vector<std::int64_t> starts;
    while (starts.size() < count) {
        const auto next = NextStart(s, timing, now);
        if (!next) break;
        starts.push_back(*next);
        // The pass looked a second before and now starts the task.
        const ClockReading at{*next, now.elapsedMs + (*next - now.wall) * 1000};
        timing.lastLook = {at.wall - 1, at.elapsedMs - 1000};
        if (Look(flag, t, timing, at) == StartBy::None) break;
        now = {at.wall + 1, at.elapsedMs + 1000};
    }
    return starts;
}

}  // namespace zamber

// Time zones for the fake clock: local time from UTC. Both are counted in
// serial seconds (since 1899-12-30 00:00:00), UTC without any offset.
#pragma once

#include <cstdint>

namespace zamber::fakes {

class FakeTimeZone {
public:
    virtual ~FakeTimeZone() = default;
    // Seconds that local time is ahead of UTC at this UTC moment.
    virtual std::int64_t OffsetAt(std::int64_t utc) const = 0;

    std::int64_t ToLocal(std::int64_t utc) const { return utc + OffsetAt(utc); }
    // The UTC moment a local time names. A local time that comes twice (the
    // hour repeated in autumn) names its first moment; one that never comes
    // (the hour skipped in spring) lands as far after the jump as it lies
    // after its start, as when such a time is set on Windows.
    std::int64_t ToUtc(std::int64_t local) const;
};

// Local time is UTC: no offset, no daylight saving time.
class UtcTimeZone : public FakeTimeZone {
public:
    std::int64_t OffsetAt(std::int64_t) const override { return 0; }
};

// Central European time: UTC+1, and UTC+2 from 01:00 UTC on the last Sunday
// of March (02:00 local becomes 03:00) to 01:00 UTC on the last Sunday of
// October (03:00 local becomes 02:00).
class CentralEuropeanTimeZone : public FakeTimeZone {
public:
    std::int64_t OffsetAt(std::int64_t utc) const override;

    // UTC moments at which summer time begins and ends in a year.
    static std::int64_t SummerBegins(int year);
    static std::int64_t SummerEnds(int year);
};

}  // namespace zamber::fakes

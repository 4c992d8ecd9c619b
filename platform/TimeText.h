#pragma once

#include <cstdint>
#include <string>

namespace tolmi {

// "yy/mm/dd hh:nn:ss" of a moment, in the host's local time zone.
std::string SnapshotTimeText(std::int64_t secondsSinceEpoch);

// "mm/dd(ddd) hh:nn" with the English weekday abbreviation, local time.
std::string RunTimeText(std::int64_t secondsSinceEpoch);

// "yyyy-mm-ddThh:nn:ss+hh:nn", ISO 8601 in local time with its offset from UTC, for what
// other programs read.
std::string IsoTimeText(std::int64_t secondsSinceEpoch);

// The current moment; a fixed or scripted one in tests.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t Now() const = 0;
    // Seconds on a clock that only moves forward, for how long a step has taken.
    virtual double Elapsed() const;
};

class SystemClock final : public Clock {
public:
    std::int64_t Now() const override;
};

}  // namespace tolmi

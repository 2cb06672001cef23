// Interval codes: a count followed by a unit letter S, M, H, D or W (either
// case), used for a task's repeat interval and its start delay.
#pragma once

#include <cstdint>
#include <string_view>

namespace zamber {

// Seconds of an interval code; 0 for an empty or malformed code and for a
// result outside the 32-bit signed range. The count is anything the lenient
// number parser accepts once a "0" is put in front of it (so no sign and no
// inner blank); a fraction is rounded half to even.
std::int32_t GetIntervalSeconds(std::string_view code);

// The editor's strict form: a count of 1 to 99 written with one or two
// digits, then the unit letter.
bool IsValidIntervalCode(std::string_view code);

}  // namespace zamber

// Colours of the windows, as 0x00BBGGRR. A value with the top bit set names a
// system colour by its index, so that "the form colour" follows the user's
// colour scheme at the moment it is painted.
#pragma once

#include <cstdint>

namespace zamber::manager {

using Color = std::uint32_t;

inline constexpr Color kSystemColorFlag = 0x80000000u;
inline constexpr Color kWhite = 0x00FFFFFFu;
inline constexpr Color kButtonFace = 0x8000000Fu;        // the form colour (COLOR_BTNFACE)
inline constexpr Color kWindowBackground = 0x80000005u;  // text fields and lists (COLOR_WINDOW)
inline constexpr Color kAppWorkspace = 0x8000000Cu;      // the main window's client area (COLOR_APPWORKSPACE)

constexpr bool IsSystemColor(Color c) { return (c & kSystemColorFlag) != 0; }
constexpr int SystemColorIndex(Color c) { return static_cast<int>(c & 0xFFu); }

}  // namespace zamber::manager

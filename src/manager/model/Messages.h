// Texts shared by the windows of the management program.
#pragma once

namespace zamber::manager {

// The title of every message box and the caption of every window.
inline constexpr const char* kTitle = "Ostrana™ Zamber";
// Line break inside messages: one carriage return.
inline constexpr const char* kCr = "\r";

}  // namespace zamber::manager

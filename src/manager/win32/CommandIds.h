// The command ids the main window gives its menu items and toolbar buttons:
// the base plus the entry's index in MainForm::Menu() or MainForm::Toolbar().
// Portable, so that tests driving the program from outside can send them.
#pragma once

namespace zamber::manager::win32 {

inline constexpr int kFirstMenuId = 100;
inline constexpr int kFirstToolbarId = 200;

}  // namespace zamber::manager::win32

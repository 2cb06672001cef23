// The read-only text view: a window of our own for a long text of many
// lines (the log viewer's). It keeps the text as one string with the starts
// of its lines and lays out only the lines it shows, so setting a text of
// many megabytes costs the split into lines and nothing per line besides.
// The user scrolls, selects whole lines and copies them; nothing can be typed.
#pragma once

#include <windows.h>

namespace zamber::manager::win32 {

inline constexpr wchar_t kTextViewClass[] = L"ZamberTextView";

// Queries of the view, answered in the return value (so that another process
// may ask too).
// The index of the first line shown.
inline constexpr UINT kTextViewGetTopLine = WM_USER + 100;
// The number of lines (a text ending in a line break has an empty last line).
inline constexpr UINT kTextViewGetLineCount = WM_USER + 101;
// wParam 0: the first selected line, 1: the last; -1 while nothing is selected.
inline constexpr UINT kTextViewGetSelection = WM_USER + 102;
// The current line: the one the keyboard moves from.
inline constexpr UINT kTextViewGetCurrentLine = WM_USER + 103;

void RegisterTextView(HINSTANCE instance);

}  // namespace zamber::manager::win32

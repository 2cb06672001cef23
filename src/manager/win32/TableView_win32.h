// The table view: a window of our own that holds a list view in report
// style without data of its own (LVS_OWNERDATA). The list view asks for the
// texts of the rows it draws, and they come straight from the model's
// TableView, so a table of many rows opens without copying them. A marked
// row is drawn in red; after an update only the rows whose revision moved
// are drawn again.
#pragma once

#include <windows.h>

#include "manager/model/Controls.h"

namespace zamber::manager::win32 {

inline constexpr wchar_t kTableViewClass[] = L"ZamberTable";
// The colour of a marked row's text.
inline constexpr COLORREF kMarkedRowColor = RGB(192, 0, 0);

void RegisterTableView(HINSTANCE instance);
// Shows the model's rows: the columns the first time, then the number of
// rows, and draws again the rows that changed since the last call.
void SyncTableView(HWND hwnd, const TableView& model);

}  // namespace zamber::manager::win32

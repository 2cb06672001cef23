/*
 * Implements the table view window: it hosts a report-style list view with LVS_OWNERDATA and
 * answers its requests from a TableView model. A TableState is created in WM_CREATE, stored in the
 * window's user data and deleted in WM_NCDESTROY. Until SyncTableView attaches a model, OnNotify
 * answers nothing. SyncTableView builds the columns once, then sets the row count or redraws the
 * rows whose revision changed. During drawing, OnNotify supplies each cell's text and colours
 * marked rows.
 */
#include "manager/win32/TableView_win32.h"

#include <commctrl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "manager/model/Layout.h"
#include "platform/Win32Util.h"

namespace zamber::manager::win32 {

namespace {

// Per-window state; `shown` holds one revision per row from the last sync and is compared against
// the model's.
struct TableState {
    HWND list = nullptr;
    const TableView* model = nullptr;
    bool columnsMade = false;
    std::vector<std::uint64_t> shown;  // the revision of each row as drawn
    std::wstring text;                 // the cell handed to the list view last
};

// Yields null before WM_CREATE has stored the state and after WM_NCDESTROY has cleared it.
TableState* StateOf(HWND hwnd) { return reinterpret_cast<TableState*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

int ScreenDpi() {
    const zamber::win32::WindowDc screen(nullptr);
    const int dpi = ::GetDeviceCaps(screen.get(), LOGPIXELSX);
    // Falls back to 96 when the device reports no usable resolution.
    return dpi > 0 ? dpi : 96;
}

// Inserts one column per model column in order, with the widths in twips converted to pixels at
// the screen's resolution; runs once per window.
void MakeColumns(TableState& s) {
    const int dpi = ScreenDpi();
    int index = 0;
    for (const TableView::Column& column : s.model->Columns()) {
        std::wstring caption = zamber::win32::Widen(column.caption);
        LVCOLUMNW lvc{};
        lvc.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        lvc.pszText = caption.data();
        lvc.cx = TwipsToPixels(column.width, dpi);
        lvc.iSubItem = index;
        ::SendMessageW(s.list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&lvc));
        ++index;
    }
    s.columnsMade = true;
}

LRESULT OnNotify(TableState& s, NMHDR& header) {
    if (header.hwndFrom != s.list || s.model == nullptr) return 0;
    switch (header.code) {
        case LVN_GETDISPINFOW: {
            LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(header).item;
            // Nothing to fill when text is not asked for or there is no buffer to write into.
            if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) return 0;
            // A row outside the model, possible while the count is being changed, is shown empty.
            if (item.iItem < 0 || item.iItem >= s.model->RowCount()) {
                item.pszText[0] = L'\0';
                return 0;
            }
            // lstrcpynW copies at most cchTextMax - 1 characters plus the terminator, so a long
            // cell is cut off rather than overrunning the list view's buffer.
            s.text = zamber::win32::Widen(s.model->Cell(item.iItem, item.iSubItem));
            ::lstrcpynW(item.pszText, s.text.c_str(), item.cchTextMax);
            return 0;
        }
        case NM_CUSTOMDRAW: {
            auto& draw = reinterpret_cast<NMLVCUSTOMDRAW&>(header);
            // Asks the list view to send a notification for every item, which gives the chance to
            // colour each row.
            if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
            if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
                const auto row = static_cast<int>(draw.nmcd.dwItemSpec);
                if (row >= 0 && row < s.model->RowCount() && s.model->RowAt(row).marked) {
                    draw.clrText = kMarkedRowColor;
                    // CDRF_NEWFONT makes the list view use the text colour set just above for this
                    // row.
                    return CDRF_NEWFONT;
                }
            }
            return CDRF_DODEFAULT;
        }
        default: return 0;
    }
}

LRESULT CALLBACK TableProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TableState* s = StateOf(hwnd);
    switch (msg) {
        // The list view fills the new window at its created size; returning -1 fails the creation,
        // and unique_ptr then frees the state.
        case WM_CREATE: {
            auto state = std::make_unique<TableState>();
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            state->list = ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, nullptr,
                                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | LVS_REPORT |
                                                LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                                            0, 0, create->cx, create->cy, hwnd, nullptr, create->hInstance, nullptr);
            if (state->list == nullptr) return -1;
            ::SendMessageW(state->list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                           LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP);
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state.release()));
            return 0;
        }
        case WM_SIZE:
            // Keeps the list view covering the whole client area.
            if (s != nullptr) ::MoveWindow(s->list, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            return 0;
        case WM_SETFONT:
            if (s != nullptr) ::SendMessageW(s->list, WM_SETFONT, wParam, lParam);
            return 0;
        case WM_SETFOCUS:
            if (s != nullptr) ::SetFocus(s->list);
            return 0;
        case WM_ENABLE:
            if (s != nullptr) ::EnableWindow(s->list, static_cast<BOOL>(wParam));
            return 0;
        case WM_NOTIFY:
            // The list view's notifications arrive at this parent window.
            if (s != nullptr) return OnNotify(*s, *reinterpret_cast<NMHDR*>(lParam));
            return 0;
        // The pointer is cleared before the delete so that no later message finds freed state.
        case WM_NCDESTROY:
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            delete s;
            return ::DefWindowProcW(hwnd, msg, wParam, lParam);
        default: return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterTableView(HINSTANCE instance) { zamber::win32::RegisterPlainClass(instance, kTableViewClass, &TableProc); }

// Does nothing for a window without state; the model must outlive the window or the next sync,
// because only its address is kept.
void SyncTableView(HWND hwnd, const TableView& model) {
    TableState* s = StateOf(hwnd);
    if (s == nullptr) return;
    s->model = &model;
    if (!s->columnsMade) MakeColumns(*s);
    const int count = model.RowCount();
    // LVSICF_NOSCROLL keeps the scroll position while the count changes; all revisions are then
    // recorded afresh.
    if (count != static_cast<int>(s->shown.size())) {
        // Another number of rows: every row may have moved.
        ::SendMessageW(s->list, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), LVSICF_NOSCROLL);
        ::InvalidateRect(s->list, nullptr, FALSE);
        s->shown.resize(static_cast<std::size_t>(count));
        for (int r = 0; r < count; ++r) s->shown[static_cast<std::size_t>(r)] = model.RowRevision(r);
        return;
    }
    // Runs of changed rows, each drawn again in one call.
    int first = -1;
    // The loop runs one step past the last row so that a run reaching the end is still flushed:
    // with 5 rows and rows 3 and 4 changed, first is 3 and r = 5 redraws rows 3 to 4.
    for (int r = 0; r <= count; ++r) {
        const bool changed = r < count && model.RowRevision(r) != s->shown[static_cast<std::size_t>(r)];
        if (changed) {
            s->shown[static_cast<std::size_t>(r)] = model.RowRevision(r);
            if (first < 0) first = r;
        } else if (first >= 0) {
            ::SendMessageW(s->list, LVM_REDRAWITEMS, static_cast<WPARAM>(first), static_cast<LPARAM>(r - 1));
            first = -1;
        }
    }
}

}  // namespace zamber::manager::win32

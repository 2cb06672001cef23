// The table view in this process: the rows a model holds when the window is
// made are there at once, each cell is the model's text, a changed row or a
// new number of rows shows after an update, and the columns get the model's
// captions and widths.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "fakes/FakeUi.h"
#include "manager/model/Form.h"
#include "manager/win32/FormView_win32.h"
#include "manager/win32/Pictures_win32.h"
#include "platform/Win32Util.h"

namespace zamber::manager::win32 {
namespace {

// A form with one table control named "table" and two columns, each given as a caption and a
// width. The second column's width, 2250, is checked against the list view later in the test.
class TableSample : public Form {
public:
    explicit TableSample(EventContext& events)
        : Form(events, "TableSample", FormStyle::Splash, 6000, 3000),
          table(*this, "table", {{"Name", 1500}, {"Zustand", 2250}}) {}
    LayoutTable Layout() const override { return kLayout; }

    TableView table;

private:
    // The placement's name "table" matches the name given to the TableView, which ties this
    // rectangle to that control.
    static constexpr Placement kLayout[] = {{"table", -1, 120, 120, 5760, 2760}};
};

using Rows = std::vector<TableView::Row>;

class TableViewWindow : public ::testing::Test {
protected:
    // Runs before every test. The common controls and the form view's window classes must exist
    // before Make creates the window.
    void SetUp() override {
        ::InitCommonControls();
        FormView::RegisterClasses(::GetModuleHandleW(nullptr));
    }
    // Tests that set rows before calling Make check what the window shows as soon as it is
    // created, not after an update.
    void Make() {
        ASSERT_TRUE(view.Create(nullptr));
        ::ShowWindow(view.Window(), SW_SHOWNA);
        HWND outer = view.ControlWindow(form.table);
        ASSERT_NE(outer, nullptr);
        // The table control is an outer window; the list view is looked up as its direct child,
        // and every check reads from that list view.
        list = ::FindWindowExW(outer, nullptr, WC_LISTVIEWW, nullptr);
        ASSERT_NE(list, nullptr);
    }
    int Count() const { return static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }
    // Reads one cell into a 256-character buffer, so longer text comes back cut short.
    std::string Cell(int row, int column) const {
        wchar_t text[256] = L"";
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 256;
        ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        return zamber::win32::Narrow(text);
    }
    // Joins the first two columns of each row with "|". A row with only one cell reads as
    // "Übersicht|", because its second cell is empty.
    std::vector<std::string> Shown() const {
        std::vector<std::string> rows;
        for (int r = 0; r < Count(); ++r) rows.push_back(Cell(r, 0) + "|" + Cell(r, 1));
        return rows;
    }

    // Members are built in the order they are declared: ui before events, events before form, and
    // pictures and env before view. Reordering them would hand a constructor a member that is not
    // built yet.
    fakes::FakeUi ui;
    EventContext events{ui};
    TableSample form{events};
    Pictures pictures{::GetModuleHandleW(nullptr)};
    ViewEnvironment env{::GetModuleHandleW(nullptr), 96, static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)),
                        pictures};
    FormView view{form, env};
    HWND list = nullptr;
};

TEST_F(TableViewWindow, ShowsTheModelsRowsFromTheStartAndAfterEachUpdate) {
    // The rows are given before the window exists, so Make must show all three at once.
    form.table.SetRows(Rows{{{"Sicherung", "Erfolg"}}, {{"Bericht", "Fehler"}, true}, {{"Übersicht"}}});
    Make();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Sicherung|Erfolg", "Bericht|Fehler", "Übersicht|"}));

    auto header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 2);
    wchar_t caption[64] = L"";
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = caption;
    column.cchTextMax = 64;
    ::SendMessageW(list, LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
    EXPECT_EQ(std::wstring(caption), L"Zustand");
    const zamber::win32::WindowDc screen(nullptr);
    const int dpi = ::GetDeviceCaps(screen.get(), LOGPIXELSX);
    // The expected width converts the model's 2250 at the screen's horizontal DPI through
    // TwipsToPixels.
    EXPECT_EQ(::SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), TwipsToPixels(2250, dpi));

    struct Step {
        const char* what;
        Rows rows;
        std::vector<std::string> shown;
    };
    const Step steps[] = {
        {"one row changed", Rows{{{"Sicherung", "läuft"}}, {{"Bericht", "Fehler"}, true}, {{"Übersicht"}}},
         {"Sicherung|läuft", "Bericht|Fehler", "Übersicht|"}},
        {"a row more", Rows{{{"A", "1"}}, {{"B", "2"}}, {{"C", "3"}}, {{"D", "4"}}}, {"A|1", "B|2", "C|3", "D|4"}},
        {"rows less", Rows{{{"B", "2"}}}, {"B|2"}},
        {"none", Rows{}, {}},
    };
    // Each step replaces all rows and checks at once, with no waiting. The steps cover the same
    // number of rows with one changed, more rows, fewer rows and none at all.
    for (const Step& step : steps) {
        form.table.SetRows(step.rows);
        EXPECT_EQ(Shown(), step.shown) << step.what;
    }
    view.Detach();
}

}  // namespace
}  // namespace zamber::manager::win32

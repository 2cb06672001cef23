// The control semantics every window relies on: a change by code runs the
// same handler as the user's, only on a real change, and handlers nest.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/Errors.h"
#include "fakes/FakeUi.h"
#include "manager/model/Form.h"
#include "manager/model/Messages.h"

namespace zamber::manager {
namespace {

using fakes::FakeUi;
using fakes::ProgramEnded;

// A window with one control of each kind and a frame with its own option group.
class TestForm : public Form {
public:
    // The two "optDay" buttons share one name with indices 0 and 1 inside fraDays, which makes
    // them a control array with an option group of its own. The tests show that lstNames sorts its
    // entries and cmbKind keeps them in the order added.
    explicit TestForm(EventContext& events)
        : Form(events, "TestForm", FormStyle::MdiChild, 6000, 4000),
          txtName(*this, "txtName"),
          chkOn(*this, "chkOn", "An"),
          chkOther(*this, "chkOther", "Anderes"),
          optA(*this, "optA", "A"),
          optB(*this, "optB", "B"),
          fraDays(*this, "fraDays", "Tage"),
          optDayA(*this, "optDay", "Werktags", &fraDays, 0),
          optDayB(*this, "optDay", "Wochenende", &fraDays, 1),
          lstNames(*this, "lstNames", true),
          cmbKind(*this, "cmbKind"),
          butGo(*this, "butGo", "Los"),
          bar(*this, "bar"),
          table(*this, "table", {{"Name", 1500}, {"Wert", 900}}),
          tmr(*this, "tmr", 1000) {}

    TextBox txtName;
    CheckBox chkOn;
    CheckBox chkOther;
    OptionButton optA;
    OptionButton optB;
    Frame fraDays;
    OptionButton optDayA;
    OptionButton optDayB;
    ListBox lstNames;
    ComboBox cmbKind;
    CommandButton butGo;
    ProgressBar bar;
    TableView table;
    Timer tmr;
};

// Members are built in declaration order, so ui exists before events takes it and events exists
// before the form takes it. Reordering them would pass unbuilt objects.
class Controls : public ::testing::Test {
protected:
    FakeUi ui;
    EventContext events{ui};
    TestForm form{events};
};

// Each row: how to hook a counter to a control's handler, and one change.
struct ChangeCase {
    const char* what;
    // Sets the case's counter as the handler; it replaces the handler hooked by an earlier case.
    std::function<void(TestForm&, std::function<void()>)> hook;
    // Makes one change by code; the test calls it twice with the same value.
    std::function<void(TestForm&)> change;
};

// Each case hooks a counter and then changes the value twice. The handler runs once, and the
// second, equal value runs nothing. All cases share one form, and "grey" uses check value 2.
TEST_F(Controls, CodeChangeRunsTheHandlerOnceAndAnEqualValueRunsNothing) {
    form.lstNames.AddItem("x");
    form.lstNames.AddItem("y");
    form.cmbKind.AddItem("Normaler Task");
    form.cmbKind.AddItem("Reboot Task");
    const ChangeCase cases[] = {
        {"text", [](TestForm& f, auto h) { f.txtName.onChange = h; }, [](TestForm& f) { f.txtName.SetText("abc"); }},
        {"check", [](TestForm& f, auto h) { f.chkOn.onClick = h; }, [](TestForm& f) { f.chkOn.SetValue(1); }},
        {"grey", [](TestForm& f, auto h) { f.chkOther.onClick = h; }, [](TestForm& f) { f.chkOther.SetValue(2); }},
        {"option", [](TestForm& f, auto h) { f.optB.onClick = h; }, [](TestForm& f) { f.optB.SetValue(true); }},
        {"list", [](TestForm& f, auto h) { f.lstNames.onClick = h; }, [](TestForm& f) { f.lstNames.SetListIndex(1); }},
        {"combo", [](TestForm& f, auto h) { f.cmbKind.onClick = h; }, [](TestForm& f) { f.cmbKind.SetListIndex(0); }},
    };
    for (const ChangeCase& c : cases) {
        int runs = 0;
        c.hook(form, [&runs] { ++runs; });
        c.change(form);
        EXPECT_EQ(runs, 1) << c.what;
        c.change(form);  // the same value again
        EXPECT_EQ(runs, 1) << c.what << " ran on an equal value";
    }
}

// Traced: Toggle 0→1, Toggle 1→0, SetValue(0) makes no change, SetValue(2), then Toggle from
// greyed gives 1, so seen is 1, 0, 2, 1. Setting the text to "" while it is already empty runs
// nothing, so only "a" and the second "" count.
TEST_F(Controls, ClearingAndTheUsersToggleRunTheHandlerOnRealChangesOnly) {
    std::vector<int> seen;
    form.chkOn.onClick = [&] { seen.push_back(form.chkOn.Value()); };
    form.chkOn.Toggle();  // user: clear -> ticked
    form.chkOn.Toggle();  // ticked -> clear
    form.chkOn.SetValue(0);
    form.chkOn.SetValue(2);
    form.chkOn.Toggle();  // greyed -> ticked
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 2, 1}));

    int textRuns = 0;
    form.txtName.onChange = [&] { ++textRuns; };
    form.txtName.SetText("");  // already empty
    form.txtName.SetText("a");
    form.txtName.SetText("");
    EXPECT_EQ(textRuns, 2);
}

TEST_F(Controls, HandlersNestBeforeTheNextStepOfTheOuterHandler) {
    std::vector<std::string> steps;
    form.chkOn.onClick = [&] {
        steps.push_back("chkOn begins");
        form.chkOther.SetValue(0);  // runs chkOther's handler when it was ticked
        steps.push_back("chkOn ends");
    };
    form.chkOther.onClick = [&] {
        steps.push_back("chkOther " + std::to_string(form.chkOther.Value()));
        form.txtName.SetText("");
    };
    form.txtName.onChange = [&] { steps.push_back("txtName '" + form.txtName.Text() + "'"); };

    // These setup steps run handlers too: chkOther's handler runs and empties an already empty
    // text. That is why steps is cleared before the change under test.
    form.chkOther.SetValue(1);
    form.txtName.SetText("x");
    steps.clear();
    // chkOn's handler sets chkOther to 0, which runs chkOther's handler inside it; that handler
    // empties the text, which runs txtName's handler. All of this finishes before "chkOn ends",
    // and Depth is back to 0 afterwards.
    form.chkOn.SetValue(1);
    EXPECT_EQ(steps, (std::vector<std::string>{"chkOn begins", "chkOther 0", "txtName ''", "chkOn ends"}));
    EXPECT_EQ(events.Depth(), 0);
}

// A field that empties itself on bad input runs its handler once more, which
// then finds the empty text and stops: the nesting ends after one level.
TEST_F(Controls, AHandlerThatChangesItsOwnValueRunsAgainOnce) {
    // "12x" runs the handler once. It ends in 'x', so the handler sets "" and runs a second time,
    // finds the text empty and stops, giving 2 runs.
    int runs = 0;
    form.txtName.onChange = [&] {
        ++runs;
        if (!form.txtName.Text().empty() && form.txtName.Text().back() == 'x') form.txtName.SetText("");
    };
    form.txtName.SetText("12x");
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(form.txtName.Text(), "");
}

// optA and optB form the form's own group, and optDayA and optDayB form the frame's group.
// Selecting in one group leaves the other alone. A button cleared by another's selection gets no
// handler call.
TEST_F(Controls, OptionButtonsOfOneContainerFormAGroup) {
    std::vector<std::string> clicks;
    form.optA.onClick = [&] { clicks.push_back("A"); };
    form.optB.onClick = [&] { clicks.push_back("B"); };
    form.optDayA.onClick = [&] { clicks.push_back("DayA"); };

    form.optA.SetValue(true);
    form.optDayA.SetValue(true);  // another container: optA stays selected
    form.optB.SetValue(true);     // clears optA without running optA's handler
    EXPECT_EQ(clicks, (std::vector<std::string>{"A", "DayA", "B"}));
    EXPECT_FALSE(form.optA.Value());
    EXPECT_TRUE(form.optB.Value());
    EXPECT_TRUE(form.optDayA.Value());
    EXPECT_EQ(form.SelectedOption(nullptr), &form.optB);
    EXPECT_EQ(form.SelectedOption(&form.fraDays), &form.optDayA);

    form.optB.SetValue(false);  // unselecting runs nothing and leaves none
    EXPECT_EQ(clicks.size(), 3u);
    EXPECT_EQ(form.SelectedOption(nullptr), nullptr);
    // Group lists only the other members, not the button itself.
    EXPECT_EQ(form.optDayA.Group(), (std::vector<OptionButton*>{&form.optDayB}));
}

// Sorting ignores case and accents, so "Ärger" falls after "Alpha" and "beta" after "Backup".
// AddItem gives the new index. Adding "Aaron" at 0 moves the selected "Backup" from index 2 to 3,
// and the selection follows it.
TEST_F(Controls, SortedListPlacesEntriesAndKeepsTheSelectedEntry) {
    ListBox& list = form.lstNames;
    int clicks = 0;
    list.onClick = [&] { ++clicks; };
    for (const char* name : {"Backup", "zeta", "Alpha", "Ärger", "beta", "Zulu"}) list.AddItem(name);
    EXPECT_EQ(list.Items(),
              (std::vector<std::string>{"Alpha", "Ärger", "Backup", "beta", "zeta", "Zulu"}));

    list.SetListIndex(2);  // Backup
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(list.AddItem("Aaron"), 0);
    EXPECT_EQ(list.NewIndex(), 0);
    EXPECT_EQ(list.Text(), "Backup");  // the selection moved with its entry
    list.RemoveItem(0);
    EXPECT_EQ(list.Text(), "Backup");
    list.SetList(2, "Xylophon");  // replaced in place, not sorted again
    EXPECT_EQ(list.List(2), "Xylophon");
    EXPECT_EQ(list.Text(), "Xylophon");
    // Removing the selected entry clears the selection without a handler. Clear also runs none, so
    // only the two SetListIndex calls count as clicks.
    list.RemoveItem(2);  // the selected entry: no selection, no handler
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(list.Text(), "");
    list.SetListIndex(0);
    list.Clear();
    EXPECT_EQ(list.ListCount(), 0);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(clicks, 2);
}

// Many entries at once land where AddItem puts them one by one, keep the
// selected entry selected, run no handler, and reach the view as one change.
TEST_F(Controls, AddItemsIsAddItemOneByOneToldOnce) {
    // Records only changes to the entries, with their index and kind.
    struct Recorder : FormObserver {
        std::vector<std::pair<int, ItemsChange>> items;
        void ControlChanged(Control&, Property what, int index, ItemsChange change) override {
            if (what == Property::Items) items.emplace_back(index, change);
        }
        void FormChanged(Form&, Property) override {}
    } recorder;
    ListBox& list = form.lstNames;
    list.AddItem("Backup");
    list.AddItem("beta");
    list.SetListIndex(1);  // beta
    int clicks = 0;
    list.onClick = [&] { ++clicks; };
    form.SetObserver(&recorder);
    list.AddItems({"zeta", "Alpha", "Ärger", "Zulu"});
    form.SetObserver(nullptr);
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"Alpha", "Ärger", "Backup", "beta", "zeta", "Zulu"}));
    EXPECT_EQ(list.Text(), "beta");
    // "Zulu", the last one added, lands at index 5.
    EXPECT_EQ(list.NewIndex(), 5);  // where the last one landed
    EXPECT_EQ(clicks, 0);
    // The whole batch reaches the observer as one notice with index -1.
    EXPECT_EQ(recorder.items, (std::vector<std::pair<int, ItemsChange>>{{-1, ItemsChange::Cleared}}));

    form.cmbKind.AddItems({"Normaler Task", "Reboot Task", "Shutdown Task!"});  // unsorted: in order
    EXPECT_EQ(form.cmbKind.Items(), (std::vector<std::string>{"Normaler Task", "Reboot Task", "Shutdown Task!"}));
}

// Rows taken at once: the view is told once, and only when something
// changed; a row keeps its revision while it stays as it was.
TEST_F(Controls, TableRowsKeepTheirRevisionUntilTheyChange) {
    // Counts the value notices that the table sends.
    struct Recorder : FormObserver {
        int told = 0;
        void ControlChanged(Control&, Property what, int, ItemsChange) override {
            if (what == Property::Value) ++told;
        }
        void FormChanged(Form&, Property) override {}
    } recorder;
    TableView& table = form.table;
    form.SetObserver(&recorder);
    using Rows = std::vector<TableView::Row>;
    struct Step {
        const char* what;
        Rows rows;
        int told;                       // times the view was told, in all
        std::vector<bool> newRevision;  // by row: a revision other than the step before's
    };
    // Rows that are equal keep their revision and send no notice. Marking the first row changes
    // only that row's revision. An added row counts as new. Each step that changes anything sends
    // exactly one notice, and the empty table is step six.
    const Step steps[] = {
        {"first rows", Rows{{{"a", "1"}}, {{"b", "2"}}}, 1, {true, true}},
        {"the same again", Rows{{{"a", "1"}}, {{"b", "2"}}}, 1, {false, false}},
        {"second row changed", Rows{{{"a", "1"}}, {{"b", "3"}}}, 2, {false, true}},
        {"first row marked", Rows{{{"a", "1"}, true}, {{"b", "3"}}}, 3, {true, false}},
        {"a row more", Rows{{{"a", "1"}, true}, {{"b", "3"}}, {{"c"}}}, 4, {false, false, true}},
        {"a row less", Rows{{{"a", "1"}, true}}, 5, {false}},
        {"none", Rows{}, 6, {}},
    };
    std::vector<std::uint64_t> before;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        table.SetRows(step.rows);
        EXPECT_EQ(recorder.told, step.told);
        ASSERT_EQ(table.RowCount(), static_cast<int>(step.rows.size()));
        for (int r = 0; r < table.RowCount(); ++r) {
            // A row past the earlier row count has no earlier revision, so it counts as new.
            const bool changed = r >= static_cast<int>(before.size()) || table.RowRevision(r) != before[r];
            EXPECT_EQ(changed, step.newRevision[static_cast<std::size_t>(r)]) << "row " << r;
            EXPECT_EQ(table.RowAt(r), step.rows[static_cast<std::size_t>(r)]);
        }
        before.clear();
        for (int r = 0; r < table.RowCount(); ++r) before.push_back(table.RowRevision(r));
    }
    form.SetObserver(nullptr);
    // The observer is removed first. A row with one text leaves its second column empty.
    table.SetRows(Rows{{{"nur eine"}}});
    EXPECT_EQ(table.Cell(0, 0), "nur eine");
    EXPECT_EQ(table.Cell(0, 1), "");  // a cell the row has no text for
    EXPECT_EQ(table.Columns().size(), 2u);
    try {
        // RowAt raises 381 for a row past the end.
        table.RowAt(1);
        ADD_FAILURE() << "no error for a row out of range";
    } catch (const ZamberError& e) {
        EXPECT_EQ(e.Number(), 381);
    }
}

// A user's click on the entry already selected runs the handler again. The same index set by code
// changes nothing, so clicks stays 2.
TEST_F(Controls, AUsersClickOnTheSelectedEntryRunsTheHandlerAgain) {
    ListBox& list = form.lstNames;
    list.AddItem("A");
    list.AddItem("B");
    int clicks = 0;
    list.onClick = [&] { ++clicks; };
    list.UserSelect(1);
    list.UserSelect(1);  // a click on the entry already selected
    list.SetListIndex(1);  // code: no change, no handler
    EXPECT_EQ(clicks, 2);
}

TEST_F(Controls, UnsortedListsKeepTheirOrder) {
    for (const char* kind : {"Normaler Task", "Reboot Task", "Shutdown Task!"}) form.cmbKind.AddItem(kind);
    EXPECT_EQ(form.cmbKind.Items(), (std::vector<std::string>{"Normaler Task", "Reboot Task", "Shutdown Task!"}));
    form.cmbKind.SetListIndex(2);
    EXPECT_EQ(form.cmbKind.Text(), "Shutdown Task!");
}

// Out-of-range values raise the errors the property rules name; inside a
// handler they end the program like every uncaught error.
TEST_F(Controls, BadValuesRaisePropertyErrors) {
    // With one entry, index 1 is past the end. Removing it raises 5, while reading or replacing it
    // raises 381. Each failed call leaves the value as it was.
    form.lstNames.AddItem("A");
    struct Case {
        const char* what;
        std::function<void()> act;
        std::int32_t number;
    };
    const Case cases[] = {
        {"check value 3", [&] { form.chkOn.SetValue(3); }, 380},
        {"check value -1", [&] { form.chkOn.SetValue(-1); }, 380},
        {"list index 1 of 1", [&] { form.lstNames.SetListIndex(1); }, 380},
        {"list index -2", [&] { form.lstNames.SetListIndex(-2); }, 380},
        {"entry 5", [&] { (void)form.lstNames.List(5); }, 381},
        {"replace entry 1", [&] { form.lstNames.SetList(1, "x"); }, 381},
        {"remove entry 1", [&] { form.lstNames.RemoveItem(1); }, 5},
        {"progress 101", [&] { form.bar.SetValue(100.01); }, 380},
        {"progress -1", [&] { form.bar.SetValue(-1); }, 380},
        {"range upside down", [&] { form.bar.SetRange(10, 5); }, 380},
        {"timer -5 ms", [&] { form.tmr.SetInterval(-5); }, 380},
    };
    for (const Case& c : cases) {
        try {
            c.act();
            ADD_FAILURE() << c.what << " raised nothing";
        } catch (const ZamberError& e) {
            EXPECT_EQ(e.Number(), c.number) << c.what;
        }
    }
    EXPECT_EQ(form.chkOn.Value(), 0);
    EXPECT_EQ(form.bar.Value(), 0.0);
    // The bar accepts 100 but refuses 100.01 and -1, so 0 and 100 are the ends of its range.
    form.bar.SetValue(100);  // the ends of the range are inside
    form.bar.SetValue(0.01);
    EXPECT_EQ(form.bar.Value(), 0.01);
}

// Only the first tick counts. A tick does nothing while the timer is disabled, and nothing when
// its interval is 0, even if it is enabled.
TEST_F(Controls, TimerTicksOnlyWhileEnabled) {
    int ticks = 0;
    form.tmr.onTimer = [&] { ++ticks; };
    form.tmr.Tick();
    form.tmr.SetEnabled(false);
    form.tmr.Tick();
    form.tmr.SetEnabled(true);
    form.tmr.SetInterval(0);  // no interval: no ticks
    form.tmr.Tick();
    EXPECT_EQ(ticks, 1);
}

// Enabled reports the control's own flag. The Effectively forms also take the containing frame
// into account.
TEST_F(Controls, ControlsInADisabledOrHiddenFrameAreDisabledOrHiddenToo) {
    form.fraDays.SetEnabled(false);
    EXPECT_TRUE(form.optDayA.Enabled());
    EXPECT_FALSE(form.optDayA.EffectivelyEnabled());
    EXPECT_TRUE(form.optA.EffectivelyEnabled());
    form.fraDays.SetEnabled(true);
    form.optDayB.SetEnabled(false);
    EXPECT_TRUE(form.optDayA.EffectivelyEnabled());
    EXPECT_FALSE(form.optDayB.EffectivelyEnabled());
    form.fraDays.SetVisible(false);
    EXPECT_FALSE(form.optDayA.EffectivelyVisible());
    EXPECT_TRUE(form.optA.EffectivelyVisible());
}

// The view learns of a change before the handler runs, so a message box shown
// by the handler already sees the new value on screen.
TEST_F(Controls, TheObserverHearsOfAChangeBeforeTheHandlerRuns) {
    // Logs each notice as name, property number, index and change number. "handler" appears after
    // chkOn's notice, which shows the order. Selecting optDayA logs optDay(1) twice, once for its
    // own selection earlier and once when it is cleared, before optDay(0). Sorted AddItem("a")
    // lands at index 0.
    struct Recorder : FormObserver {
        std::vector<std::string> log;
        void ControlChanged(Control& c, Property what, int index, ItemsChange change) override {
            log.push_back(c.FullName() + " " + std::to_string(static_cast<int>(what)) + " " + std::to_string(index) +
                          " " + std::to_string(static_cast<int>(change)));
        }
        void FormChanged(Form& f, Property what) override {
            log.push_back(f.Name() + " " + std::to_string(static_cast<int>(what)));
        }
    } recorder;
    form.SetObserver(&recorder);
    form.chkOn.onClick = [&] { recorder.log.push_back("handler"); };
    form.chkOn.SetValue(1);
    form.optDayB.SetValue(true);
    form.optDayA.SetValue(true);  // clears optDay(1) first
    form.lstNames.AddItem("b");
    form.lstNames.AddItem("a");
    form.lstNames.SetList(0, "c");
    form.lstNames.Clear();
    form.Move(0, 1);
    // A second Move to the same place sends no notice, so only one Bounds entry is logged.
    form.Move(0, 1);  // same place: nothing to report
    const std::string value = std::to_string(static_cast<int>(Property::Value));
    const std::string items = std::to_string(static_cast<int>(Property::Items));
    EXPECT_EQ(recorder.log, (std::vector<std::string>{
                                "chkOn " + value + " -1 2",
                                "handler",
                                "optDay(1) " + value + " -1 2",
                                "optDay(1) " + value + " -1 2",
                                "optDay(0) " + value + " -1 2",
                                "lstNames " + items + " 0 0",
                                "lstNames " + items + " 0 0",
                                "lstNames " + items + " 0 2",
                                "lstNames " + items + " -1 3",
                                "TestForm " + std::to_string(static_cast<int>(Property::Bounds)),
                            }));
    form.SetObserver(nullptr);
}

// Each element's name is the array name with its index. The elements take their captions and
// container from the constructor, and FindControl finds an element by name and index. The repeated
// SetValue(1) runs no handler, so the clicks are 1 then 0.
TEST_F(Controls, ControlArraysShareANameAndDifferByIndex) {
    ControlArray<CheckBox> days(form, "dayBoxes", {"Montag", "Dienstag", "Mittwoch"}, &form.fraDays);
    ASSERT_EQ(days.Count(), 3);
    EXPECT_EQ(days[2].FullName(), "dayBoxes(2)");
    EXPECT_EQ(days[2].Caption(), "Mittwoch");
    EXPECT_EQ(days[0].Container(), &form.fraDays);
    EXPECT_EQ(form.FindControl("dayBoxes", 1), &days[1]);
    std::vector<int> clicked;
    for (CheckBox& day : days) day.onClick = [&clicked, &day] { clicked.push_back(day.Index()); };
    days[1].SetValue(1);
    days[1].SetValue(1);
    days[0].SetValue(1);
    EXPECT_EQ(clicked, (std::vector<int>{1, 0}));
}

// The comparison ignores letter case and accents first. Only equal texts fall back to case,
// uppercase first, and "Strasse" comes before "Straße". Digits compare character by character, so
// "Task 10" comes before "Task 2".
TEST(ListOrder, IgnoresLetterCaseAndAccents) {
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    const Case cases[] = {
        {"apfel", "Birne", true},   {"Birne", "apfel", false},  {"ärger", "Bank", true},
        {"Ober", "Öl", true},  {"Straße", "Strasse", false}, {"Strasse", "Straße", true},
        {"A", "a", true},           {"Task 10", "Task 2", true},
    };
    for (const Case& c : cases) EXPECT_EQ(ListOrderLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

}  // namespace
}  // namespace zamber::manager

// The controls of the management program's windows, as portable objects.
//
// A control holds its state (text or value, caption, enabled, visible, back
// colour, tool tip) and runs its handler when that value changes -- whether
// the user changed it through the window or code did. A handler runs only on
// a real change: setting a value a control already holds runs nothing. Handlers
// nest: a handler that changes another control runs that control's handler
// before its own next step. Every change is reported to the form's observer
// (the Win32 view), which copies it to the real window.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "manager/model/Color.h"

namespace zamber::manager {

class Form;
class Frame;

enum class ControlKind {
    Label,
    TextBox,
    TextView,
    CheckBox,
    OptionButton,
    CommandButton,
    ListBox,
    ComboBox,
    Frame,
    Picture,
    ProgressBar,
    TableView,
    Timer,
};

// What changed, for the observer.
enum class Property {
    Caption,
    Text,
    Value,
    Enabled,
    Visible,
    BackColor,
    ToolTip,
    Items,      // list entries; see ItemsChange for the detail
    ListIndex,
    Picture,
    Range,      // progress bar minimum and maximum
    Interval,   // timer
    Bounds,     // forms: position or size
};

// The detail of a Property::Items change; the observer gets it with the index
// concerned. Cleared: the whole list is new (emptied, or filled in one go).
enum class ItemsChange { Inserted, Removed, Replaced, Cleared };

class Control {
public:
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control();

    ControlKind Kind() const { return kind_; }
    const std::string& Name() const { return name_; }
    // The index inside a control array ("dayBoxes(3)"); -1 for a single control.
    int Index() const { return index_; }
    std::string FullName() const;
    Form& Parent() const { return form_; }
    // The frame that holds the control; nullptr when it sits on the form itself.
    Frame* Container() const { return container_; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    Color BackColor() const { return backColor_; }
    void SetBackColor(Color color);
    const std::string& ToolTipText() const { return toolTip_; }
    void SetToolTipText(std::string text);

    // As the user meets it: a control in a disabled or hidden frame is
    // disabled or hidden too, whatever its own setting.
    bool EffectivelyEnabled() const;
    bool EffectivelyVisible() const;

protected:
    Control(Form& form, ControlKind kind, std::string name, std::string caption, Frame* container, int index,
            Color backColor);
    void Changed(Property what, int index = -1, ItemsChange change = ItemsChange::Replaced);
    // Runs a handler through the program's event rule (see Events.h).
    void Fire(const std::function<void()>& handler);

private:
    Form& form_;
    ControlKind kind_;
    std::string name_;
    Frame* container_;
    int index_;
    std::string caption_;
    bool enabled_ = true;
    bool visible_ = true;
    Color backColor_;
    std::string toolTip_;
};

class Label : public Control {
public:
    Label(Form& form, std::string name, std::string caption, Frame* container = nullptr, int index = -1);
};

class Frame : public Control {
public:
    Frame(Form& form, std::string name, std::string caption, Frame* container = nullptr, int index = -1);
};

class TextBox : public Control {
public:
    TextBox(Form& form, std::string name, Frame* container = nullptr, int index = -1);

    const std::string& Text() const { return text_; }
    // Runs onChange when the text differs from the one held.
    void SetText(std::string text);

    // Several lines with scroll bars (set before the window is built).
    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool on) { multiLine_ = on; }
    // The user may read and select but not type.
    bool Locked() const { return locked_; }
    void SetLocked(bool on);

    std::function<void()> onChange;

protected:
    TextBox(Form& form, ControlKind kind, std::string name, Frame* container, int index);

private:
    std::string text_;
    bool multiLine_ = false;
    bool locked_ = false;
};

// A long text of many lines to read, select and copy, never to type into:
// its window lays out only the lines it shows, so a text of many megabytes
// is shown at once.
class TextView : public TextBox {
public:
    TextView(Form& form, std::string name, Frame* container = nullptr, int index = -1);
};

class CheckBox : public Control {
public:
    static constexpr int kUnchecked = 0;
    static constexpr int kChecked = 1;
    static constexpr int kGrayed = 2;

    CheckBox(Form& form, std::string name, std::string caption, Frame* container = nullptr, int index = -1);

    int Value() const { return value_; }
    // 0, 1 or 2; anything else raises error 380. Runs onClick on a real change.
    void SetValue(int value);
    bool Checked() const { return value_ != kUnchecked; }
    // A user's click: clear or greyed becomes ticked, ticked becomes clear.
    void Toggle();

    std::function<void()> onClick;

private:
    int value_ = kUnchecked;
};

// Option buttons with the same container (one frame, or the form itself) form
// one group: selecting one clears the others.
class OptionButton : public Control {
public:
    OptionButton(Form& form, std::string name, std::string caption, Frame* container = nullptr, int index = -1);

    bool Value() const { return value_; }
    // true selects this button and clears the rest of its group, then runs
    // onClick; false clears it without running anything. Nothing runs when
    // the value does not change.
    void SetValue(bool selected);
    // The other buttons of the group, in the order of the form.
    std::vector<OptionButton*> Group() const;
    // True for the first button of a run of option buttons in one container,
    // in the order of the form: where the keyboard's group begins.
    bool StartsGroup() const;

    std::function<void()> onClick;

private:
    friend class Form;
    void ClearQuietly();
    bool value_ = false;
};

class CommandButton : public Control {
public:
    CommandButton(Form& form, std::string name, std::string caption, Frame* container = nullptr, int index = -1);

    // A press, by the user or by code: runs onClick.
    void Click();

    // Enter presses the form's default button and Esc its cancel button, as
    // in a dialog box (set before the window is built).
    bool Default() const { return default_; }
    void SetDefault(bool on) { default_ = on; }
    bool Cancel() const { return cancel_; }
    void SetCancel(bool on) { cancel_ = on; }

    std::function<void()> onClick;

private:
    bool default_ = false;
    bool cancel_ = false;
};

// Entries with a selection; the base of list box and drop-down list.
class ListControl : public Control {
public:
    int AddItem(std::string item);  // returns the index where the entry landed
    // Adds many entries as AddItem would one by one, but tells the view once:
    // a long list is then filled in one go rather than drawn entry by entry.
    void AddItems(std::vector<std::string> items);
    // Raises 5 for an index out of range. A removed selection leaves none, a
    // removed entry above it keeps the same entry selected; neither runs onClick.
    void RemoveItem(int index);
    void Clear();  // empties the list and its selection without running onClick
    int ListCount() const { return static_cast<int>(items_.size()); }
    // The entry's text; "" for -1; raises 381 for any other index out of range.
    const std::string& List(int index) const;
    // Replaces an entry's text in place (a sorted list is not sorted again).
    void SetList(int index, std::string text);
    const std::vector<std::string>& Items() const { return items_; }

    int ListIndex() const { return listIndex_; }
    // -1 clears the selection; raises 380 outside -1..ListCount()-1. Runs
    // onClick when the selection changes.
    void SetListIndex(int index);
    // The selected entry's text, "" without selection.
    const std::string& Text() const { return List(listIndex_); }
    // Where the last AddItem put its entry; -1 before the first.
    int NewIndex() const { return newIndex_; }

    bool Sorted() const { return sorted_; }

    std::function<void()> onClick;

protected:
    ListControl(Form& form, ControlKind kind, std::string name, Frame* container, int index, bool sorted);

private:
    int InsertQuietly(std::string item);  // AddItem without telling the view

    std::vector<std::string> items_;
    int listIndex_ = -1;
    int newIndex_ = -1;
    bool sorted_;
};

class ListBox : public ListControl {
public:
    // sorted: entries are placed alphabetically as they are added (letter case
    // and accents are ignored for the order, as the Windows list box does).
    ListBox(Form& form, std::string name, bool sorted, Frame* container = nullptr, int index = -1);

    // A user's click on an entry: runs onClick even when that entry was
    // already selected, as a click on a list does (code runs it only on a change).
    void UserSelect(int index);
};

// A drop-down list without free text.
class ComboBox : public ListControl {
public:
    ComboBox(Form& form, std::string name, Frame* container = nullptr, int index = -1);
};

class Picture : public Control {
public:
    // key names a picture of the program's resources ("banner_settings").
    Picture(Form& form, std::string name, std::string key, Frame* container = nullptr, int index = -1);

    const std::string& PictureKey() const { return key_; }
    void SetPicture(std::string key);

private:
    std::string key_;
};

class ProgressBar : public Control {
public:
    ProgressBar(Form& form, std::string name, Frame* container = nullptr, int index = -1);

    double Min() const { return min_; }
    double Max() const { return max_; }
    // Raises 380 when min is not below max or the value would fall outside.
    void SetRange(double min, double max);
    double Value() const { return value_; }
    // Raises 380 outside Min..Max.
    void SetValue(double value);

private:
    double min_ = 0.0;
    double max_ = 100.0;
    double value_ = 0.0;
};

// A table to read: columns with a caption and a width, rows of texts; a
// marked row stands out (its text is drawn in red). Each row carries the
// number of the update that last changed it, so that the view redraws only
// the rows that changed; its window lays out only the rows it shows.
class TableView : public Control {
public:
    struct Column {
        std::string caption;
        int width;  // twips
    };
    struct Row {
        std::vector<std::string> cells;  // one per column; fewer leave the rest empty
        bool marked = false;
        bool operator==(const Row&) const = default;
    };

    TableView(Form& form, std::string name, std::vector<Column> columns, Frame* container = nullptr, int index = -1);

    const std::vector<Column>& Columns() const { return columns_; }
    int RowCount() const { return static_cast<int>(rows_.size()); }
    // Raises 381 for an index out of range.
    const Row& RowAt(int index) const;
    // The cell's text; "" for a column the row has no text for.
    const std::string& Cell(int row, int column) const;
    // The update that last changed the row (a new row counts as changed).
    std::uint64_t RowRevision(int index) const;
    // Takes the rows: a row that equals the one held at its place keeps its
    // revision. Tells the view once, and only when a row changed or the
    // number of rows did.
    void SetRows(std::vector<Row> rows);

private:
    std::vector<Column> columns_;
    std::vector<Row> rows_;
    std::vector<std::uint64_t> revisions_;
    std::uint64_t revision_ = 0;
};

// Runs onTimer every Interval milliseconds while enabled (the window layer
// keeps the time; tests call Tick).
class Timer : public Control {
public:
    Timer(Form& form, std::string name, int intervalMs);

    int Interval() const { return interval_; }
    void SetInterval(int ms);
    // One tick: runs onTimer when the timer is enabled and has an interval.
    void Tick();

    std::function<void()> onTimer;

private:
    int interval_;
};

// Controls that share one name and differ by index ("dayBoxes(0)" to
// "dayBoxes(6)"), one per caption, all in the same container.
template <typename T>
class ControlArray {
public:
    ControlArray(Form& form, const std::string& name, std::initializer_list<const char*> captions,
                 Frame* container = nullptr) {
        int index = 0;
        for (const char* caption : captions) items_.emplace_back(form, name, caption, container, index++);
    }
    ControlArray(const ControlArray&) = delete;
    ControlArray& operator=(const ControlArray&) = delete;

    T& operator[](int index) { return items_.at(static_cast<std::size_t>(index)); }
    const T& operator[](int index) const { return items_.at(static_cast<std::size_t>(index)); }
    int Count() const { return static_cast<int>(items_.size()); }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::deque<T> items_;  // a deque keeps every control at its place
};

// Orders list entries the way a sorting Windows list box does, closely
// enough: without letter case, accented letters beside their base letter.
bool ListOrderLess(const std::string& a, const std::string& b);

}  // namespace zamber::manager

/*
 * Implements the control objects. Each setter compares the new value with the one held and returns
 * early on equality; otherwise it stores the value and reports the property to the form's observer
 * through Changed. Value-like setters then run the user's handler through Fire, so the view is
 * updated before the handler starts. Containment is a chain of Frame pointers, walked for the
 * effective enabled and visible state, and option-button grouping reads the form's Controls()
 * list. Lists keep their selection index in step with inserts and removals, and TableView tags
 * each row with a revision number.
 */
#include "manager/model/Controls.h"

#include <algorithm>
#include <utility>

#include "common/Errors.h"
#include "common/Text.h"
#include "manager/model/Form.h"

namespace zamber::manager {

// ---- Control ----

Control::Control(Form& form, ControlKind kind, std::string name, std::string caption, Frame* container, int index,
                 Color backColor)
    : form_(form),
      kind_(kind),
      name_(std::move(name)),
      container_(container),
      index_(index),
      caption_(std::move(caption)),
      backColor_(backColor) {
    // Paired with the Unregister in the destructor, so the form's list holds the control for as
    // long as the object exists.
    form_.Register(this);
}

Control::~Control() { form_.Unregister(this); }

// For example, name "dayBoxes" with index 3 gives "dayBoxes(3)", and index -1 gives just
// "dayBoxes".
std::string Control::FullName() const {
    return index_ < 0 ? name_ : name_ + "(" + std::to_string(index_) + ")";
}

void Control::SetCaption(std::string caption) {
    // This early return keeps the observer from hearing about non-changes; every setter below
    // follows the same pattern.
    if (caption == caption_) return;
    caption_ = std::move(caption);
    Changed(Property::Caption);
}

void Control::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Changed(Property::Enabled);
}

void Control::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    Changed(Property::Visible);
}

void Control::SetBackColor(Color color) {
    if (color == backColor_) return;
    backColor_ = color;
    Changed(Property::BackColor);
}

void Control::SetToolTipText(std::string text) {
    if (text == toolTip_) return;
    toolTip_ = std::move(text);
    Changed(Property::ToolTip);
}

bool Control::EffectivelyEnabled() const {
    // Walks up through container_ links; any disabled frame on the way makes the answer false. A
    // control sitting on the form has a null container, so only its own flag counts.
    for (const Control* c = this; c != nullptr; c = c->container_) {
        if (!c->enabled_) return false;
    }
    return true;
}

bool Control::EffectivelyVisible() const {
    for (const Control* c = this; c != nullptr; c = c->container_) {
        if (!c->visible_) return false;
    }
    return true;
}

void Control::Changed(Property what, int index, ItemsChange change) {
    // Without an observer the change stays in the model only; nothing is queued for later.
    if (FormObserver* o = form_.Observer()) o->ControlChanged(*this, what, index, change);
}

void Control::Fire(const std::function<void()>& handler) { form_.Events().Run(handler); }

// ---- simple kinds ----

Label::Label(Form& form, std::string name, std::string caption, Frame* container, int index)
    : Control(form, ControlKind::Label, std::move(name), std::move(caption), container, index, kButtonFace) {}

Frame::Frame(Form& form, std::string name, std::string caption, Frame* container, int index)
    : Control(form, ControlKind::Frame, std::move(name), std::move(caption), container, index, kButtonFace) {}

CommandButton::CommandButton(Form& form, std::string name, std::string caption, Frame* container, int index)
    : Control(form, ControlKind::CommandButton, std::move(name), std::move(caption), container, index,
              kButtonFace) {}

void CommandButton::Click() { Fire(onClick); }

Picture::Picture(Form& form, std::string name, std::string key, Frame* container, int index)
    : Control(form, ControlKind::Picture, std::move(name), {}, container, index, kButtonFace), key_(std::move(key)) {}

void Picture::SetPicture(std::string key) {
    if (key == key_) return;
    key_ = std::move(key);
    Changed(Property::Picture);
}

// ---- TableView ----

TableView::TableView(Form& form, std::string name, std::vector<Column> columns, Frame* container, int index)
    : Control(form, ControlKind::TableView, std::move(name), {}, container, index, kWindowBackground),
      columns_(std::move(columns)) {}

const TableView::Row& TableView::RowAt(int index) const {
    if (index < 0 || index >= RowCount()) RaisePropertyError(kErrInvalidPropertyIndex);
    return rows_[static_cast<std::size_t>(index)];
}

// A column outside the row's cells returns a static empty string, so the returned reference stays
// valid after the call.
const std::string& TableView::Cell(int row, int column) const {
    static const std::string kEmpty;
    const Row& r = RowAt(row);
    return column >= 0 && column < static_cast<int>(r.cells.size()) ? r.cells[static_cast<std::size_t>(column)]
                                                                     : kEmpty;
}

std::uint64_t TableView::RowRevision(int index) const {
    // Called only for its range check; the row itself is not needed.
    RowAt(index);
    return revisions_[static_cast<std::size_t>(index)];
}

void TableView::SetRows(std::vector<Row> rows) {
    // The revision is only committed at the end if some row changed. Example: revision_ 4, held
    // [A,B], new [A,C,D]: the sizes differ, A keeps its old number, C and D get 5, and revision_
    // becomes 5.
    const std::uint64_t next = revision_ + 1;
    bool changed = rows.size() != rows_.size();
    // Shrinking drops the trailing revisions; growing pre-fills the new slots with next.
    revisions_.resize(rows.size(), next);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i < rows_.size() && rows[i] == rows_[i]) continue;
        revisions_[i] = next;
        changed = true;
    }
    rows_ = std::move(rows);
    if (!changed) return;
    revision_ = next;
    Changed(Property::Value);
}

// ---- TextBox ----

TextBox::TextBox(Form& form, std::string name, Frame* container, int index)
    : TextBox(form, ControlKind::TextBox, std::move(name), container, index) {}

TextBox::TextBox(Form& form, ControlKind kind, std::string name, Frame* container, int index)
    : Control(form, kind, std::move(name), {}, container, index, kWindowBackground) {}

TextView::TextView(Form& form, std::string name, Frame* container, int index)
    : TextBox(form, ControlKind::TextView, std::move(name), container, index) {
    // Locking goes through SetLocked so the observer hears it; multi-line has no notification and
    // is set directly.
    SetMultiLine(true);
    SetLocked(true);
}

void TextBox::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    // Changed runs before Fire, so onChange sees the view and Text() already updated.
    Changed(Property::Text);
    Fire(onChange);
}

void TextBox::SetLocked(bool on) {
    if (on == locked_) return;
    locked_ = on;
    Changed(Property::Enabled);  // the view shows the locked state with the enabled one
}

// ---- CheckBox ----

CheckBox::CheckBox(Form& form, std::string name, std::string caption, Frame* container, int index)
    : Control(form, ControlKind::CheckBox, std::move(name), std::move(caption), container, index, kButtonFace) {}

void CheckBox::SetValue(int value) {
    // Validation comes before the equality test, so an invalid value raises even when nothing
    // would change.
    if (value != kUnchecked && value != kChecked && value != kGrayed) RaisePropertyError(kErrInvalidPropertyValue);
    if (value == value_) return;
    value_ = value;
    Changed(Property::Value);
    Fire(onClick);
}

// From 2 (grayed) or 0 this gives 1; from 1 it gives 0. This always differs from the current
// value, so onClick runs.
void CheckBox::Toggle() { SetValue(value_ == kChecked ? kUnchecked : kChecked); }

// ---- OptionButton ----

OptionButton::OptionButton(Form& form, std::string name, std::string caption, Frame* container, int index)
    : Control(form, ControlKind::OptionButton, std::move(name), std::move(caption), container, index, kButtonFace) {}

std::vector<OptionButton*> OptionButton::Group() const {
    std::vector<OptionButton*> group;
    for (Control* c : Parent().Controls()) {
        // Buttons are grouped by identical container pointer, so buttons in different frames never
        // clear each other.
        if (c != this && c->Kind() == ControlKind::OptionButton && c->Container() == Container()) {
            group.push_back(static_cast<OptionButton*>(c));
        }
    }
    return group;
}

bool OptionButton::StartsGroup() const {
    const std::vector<Control*>& all = Parent().Controls();
    const auto at = std::find(all.begin(), all.end(), this);
    // A button that is first in the form's list, or absent from it, starts a group. Example:
    // [label, optA, optB] in one container: optA starts a group, optB does not.
    if (at == all.begin() || at == all.end()) return true;
    const Control* before = *(at - 1);
    return before->Kind() != ControlKind::OptionButton || before->Container() != Container();
}

void OptionButton::ClearQuietly() {
    // Reports the change but runs no onClick. This is why clearing the rest of a group runs only
    // the newly selected button's handler.
    if (!value_) return;
    value_ = false;
    Changed(Property::Value);
}

void OptionButton::SetValue(bool selected) {
    if (selected == value_) return;
    if (!selected) {
        ClearQuietly();
        return;
    }
    // The others are cleared before this button is set and onClick runs last, so the handler sees
    // a group with exactly one selection.
    for (OptionButton* other : Group()) other->ClearQuietly();
    value_ = true;
    Changed(Property::Value);
    Fire(onClick);
}

// ---- lists ----

ListControl::ListControl(Form& form, ControlKind kind, std::string name, Frame* container, int index, bool sorted)
    : Control(form, kind, std::move(name), {}, container, index, kWindowBackground), sorted_(sorted) {}

int ListControl::InsertQuietly(std::string item) {
    auto at = items_.end();
    // upper_bound places a new entry after any equivalent ones; unsorted lists always append.
    if (sorted_) at = std::upper_bound(items_.begin(), items_.end(), item, ListOrderLess);
    const int index = static_cast<int>(at - items_.begin());
    items_.insert(at, std::move(item));
    newIndex_ = index;
    // Example: [apple, pear] with pear selected at 1; a sorted insert of "banana" lands at 1, so
    // the selection moves to 2 and is still pear. An append never shifts the selection.
    if (listIndex_ >= index) ++listIndex_;  // the same entry stays selected
    return index;
}

int ListControl::AddItem(std::string item) {
    const int index = InsertQuietly(std::move(item));
    Changed(Property::Items, index, ItemsChange::Inserted);
    return index;
}

void ListControl::AddItems(std::vector<std::string> items) {
    if (items.empty()) return;
    items_.reserve(items_.size() + items.size());
    for (std::string& item : items) InsertQuietly(std::move(item));
    // The observer gets one Cleared report instead of one Inserted per entry.
    Changed(Property::Items, -1, ItemsChange::Cleared);  // the whole list anew, with its selection
}

void ListControl::RemoveItem(int index) {
    if (index < 0 || index >= ListCount()) RaiseError(kErrInvalidArgument);
    items_.erase(items_.begin() + index);
    // The selection is adjusted directly rather than through SetListIndex, so onClick does not
    // run. Example: with 3 selected, removing 1 gives 2, and removing 3 gives -1.
    if (listIndex_ == index) {
        listIndex_ = -1;
    } else if (listIndex_ > index) {
        --listIndex_;
    }
    Changed(Property::Items, index, ItemsChange::Removed);
}

void ListControl::Clear() {
    items_.clear();
    listIndex_ = -1;
    newIndex_ = -1;
    Changed(Property::Items, -1, ItemsChange::Cleared);
}

const std::string& ListControl::List(int index) const {
    static const std::string empty;
    // Lets Text() return "" when nothing is selected, without raising.
    if (index == -1) return empty;
    if (index < 0 || index >= ListCount()) RaisePropertyError(kErrInvalidPropertyIndex);
    return items_[static_cast<std::size_t>(index)];
}

void ListControl::SetList(int index, std::string text) {
    if (index < 0 || index >= ListCount()) RaisePropertyError(kErrInvalidPropertyIndex);
    auto& item = items_[static_cast<std::size_t>(index)];
    if (item == text) return;
    item = std::move(text);
    Changed(Property::Items, index, ItemsChange::Replaced);
}

void ListControl::SetListIndex(int index) {
    if (index < -1 || index >= ListCount()) RaisePropertyError(kErrInvalidPropertyValue);
    if (index == listIndex_) return;
    listIndex_ = index;
    Changed(Property::ListIndex);
    Fire(onClick);
}

ListBox::ListBox(Form& form, std::string name, bool sorted, Frame* container, int index)
    : ListControl(form, ControlKind::ListBox, std::move(name), container, index, sorted) {}

void ListBox::UserSelect(int index) {
    // Re-clicking the selected entry runs onClick directly; re-selecting -1 runs nothing. A
    // different index goes through SetListIndex, which runs it.
    if (index == ListIndex()) {
        if (index >= 0) Fire(onClick);
        return;
    }
    SetListIndex(index);
}

ComboBox::ComboBox(Form& form, std::string name, Frame* container, int index)
    : ListControl(form, ControlKind::ComboBox, std::move(name), container, index, false) {}

// ---- ProgressBar ----

ProgressBar::ProgressBar(Form& form, std::string name, Frame* container, int index)
    : Control(form, ControlKind::ProgressBar, std::move(name), {}, container, index, kButtonFace) {}

void ProgressBar::SetRange(double min, double max) {
    // The current value must lie inside the new range; the negated test also rejects NaN. Example:
    // with value 0, SetRange(10, 20) raises, but SetValue(15) followed by SetRange(10, 20)
    // succeeds.
    if (!(min < max) || value_ < min || value_ > max) RaisePropertyError(kErrInvalidPropertyValue);
    if (min == min_ && max == max_) return;
    min_ = min;
    max_ = max;
    Changed(Property::Range);
}

void ProgressBar::SetValue(double value) {
    // Written as a negation so that NaN fails the check too.
    if (!(value >= min_ && value <= max_)) RaisePropertyError(kErrInvalidPropertyValue);
    if (value == value_) return;
    value_ = value;
    Changed(Property::Value);
}

// ---- Timer ----

Timer::Timer(Form& form, std::string name, int intervalMs)
    : Control(form, ControlKind::Timer, std::move(name), {}, nullptr, -1, kButtonFace), interval_(intervalMs) {
    // A zero interval is accepted; Tick then does nothing.
    if (intervalMs < 0) RaisePropertyError(kErrInvalidPropertyValue);
}

void Timer::SetInterval(int ms) {
    if (ms < 0) RaisePropertyError(kErrInvalidPropertyValue);
    if (ms == interval_) return;
    interval_ = ms;
    Changed(Property::Interval);
}

void Timer::Tick() {
    // Checks only the timer's own Enabled flag, since a timer is built without a container.
    if (Enabled() && interval_ > 0) Fire(onTimer);
}

// ---- list order ----

namespace {

// Latin-1 capitals with accents, U+00C0 to U+00DE, by their base letters.
constexpr const char16_t* kLatin1Base[] = {
    u"A", u"A", u"A", u"A", u"A", u"A", u"AE", u"C",  // C0-C7
    u"E", u"E", u"E", u"E", u"I", u"I", u"I",  u"I",  // C8-CF
    u"D", u"N", u"O", u"O", u"O", u"O", u"O",  u"×",  // D0-D7
    u"O", u"U", u"U", u"U", u"U", u"Y", u"TH",         // D8-DE
};

std::u16string OrderKey(const std::string& s) {
    // Case is folded first, then each UTF-16 unit in 0xC0 to 0xDE is replaced by the table entry
    // and 0xDF by "SS". All other units, including surrogates, pass through unchanged.
    const std::u16string folded = text::Utf8ToUtf16(text::FoldCase(s));
    std::u16string key;
    key.reserve(folded.size());
    for (char16_t c : folded) {
        if (c >= 0xC0 && c <= 0xDE) {
            key += kLatin1Base[c - 0xC0];
        } else if (c == 0xDF) {  // sharp s
            key += u"SS";
        } else {
            key += c;
        }
    }
    return key;
}

}  // namespace

bool ListOrderLess(const std::string& a, const std::string& b) {
    const std::u16string ka = OrderKey(a);
    const std::u16string kb = OrderKey(b);
    if (ka != kb) return ka < kb;
    // Strings that differ only in case or accents get equal keys and fall back to byte order, so
    // distinct strings never compare as equivalent.
    return a < b;
}

}  // namespace zamber::manager

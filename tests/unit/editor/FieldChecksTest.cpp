// The checks of the time, interval and delay fields while the user types or
// pastes: which message each step raises and what the field holds afterwards.
#include <gtest/gtest.h>

#include "EditorFixture.h"
#include "manager/model/TaskChecks.h"

namespace zamber::manager {
namespace {

using platform::MsgButtons;
using platform::MsgIcon;
using testing::EditorTest;
namespace TC = TaskChecks;

enum class Entry { Typed, Pasted };

struct FieldCase {
    const char* input;
    Entry entry;
    std::vector<std::string> messages;  // in order
    const char* after;                  // the field's text at the end
};

class FieldChecks : public EditorTest {
protected:
    FieldChecks() {
        Open();
        // The time fields are switched off until their options are ticked;
        // the checks run on every text change all the same.
    }
    void Run(TextBox& field, const FieldCase& c) {
        ui.boxes.clear();
        field.SetText("");
        ASSERT_TRUE(ui.boxes.empty()) << "emptying a field raises nothing";
        if (c.entry == Entry::Typed) {
            Type(field, c.input);
        } else {
            Paste(field, c.input);
        }
        EXPECT_EQ(BoxTexts(), c.messages) << field.Name() << " <" << c.input << ">"
                                          << (c.entry == Entry::Typed ? " typed" : " pasted");
        EXPECT_EQ(field.Text(), c.after) << field.Name() << " <" << c.input << ">";
        for (const auto& box : ui.boxes) {
            EXPECT_EQ(box.title, kTitle);
            EXPECT_EQ(box.buttons, MsgButtons::Ok);
        }
    }
};

TEST_F(FieldChecks, TimeFields) {
    const std::string F = TC::TimeFormatMessage();
    auto I = [](const char* text) { return TC::InvalidTimeMessage(text); };
    const FieldCase cases[] = {
        {"12:34:56", Entry::Typed, {}, "12:34:56"},
        {"00:00:00", Entry::Typed, {}, "00:00:00"},
        {"23:59:59", Entry::Pasted, {}, "23:59:59"},
        {"123", Entry::Typed, {F}, ""},            // a digit where the separator belongs
        {"12x", Entry::Typed, {}, "12x"},          // any non-digit separates
        {"12x34x56", Entry::Typed, {I("12x34x56")}, ""},
        {"12:345", Entry::Typed, {F}, ""},
        {"25:00:00", Entry::Typed, {I("25:00:00")}, ""},
        {"24:00:00", Entry::Pasted, {I("24:00:00")}, ""},
        {"12:60:00", Entry::Pasted, {I("12:60:00")}, ""},
        {"12:00:60", Entry::Pasted, {I("12:00:60")}, ""},
        {"12:34:5x", Entry::Typed, {F}, ""},       // the format message only
        {"12:34:567", Entry::Typed, {}, "12:34:567"},  // a ninth character is not looked at
        {" 1", Entry::Typed, {}, " 1"},            // a leading blank is tolerated
        {" 12:34:56", Entry::Pasted, {}, " 12:34:56"},
        {"1 ", Entry::Typed, {F}, ""},             // a trailing blank where a digit belongs
        {"12 ", Entry::Typed, {F}, ""},
        {"12: ", Entry::Typed, {}, "12: "},        // ... but accepted after three characters
        {"12:34:56 ", Entry::Pasted, {F}, ""},
        {"1:2", Entry::Pasted, {F}, ""},
        {"ab", Entry::Pasted, {F}, ""},
        {"a", Entry::Typed, {F}, ""},
        {"1ä", Entry::Typed, {F}, ""},        // an umlaut counts as one character
        {"12:3ä", Entry::Pasted, {F}, ""},
        {"12.34.56", Entry::Pasted, {I("12.34.56")}, ""},
    };
    for (const FieldCase& c : cases) Run(editor->windowStartField, c);
}

// The invalid-time message of the single start time comes without an icon,
// every other message of the three fields with the exclamation mark.
TEST_F(FieldChecks, TimeFieldIcons) {
    struct Row {
        TextBox* field;
        const char* input;
        MsgIcon icon;
    };
    const Row rows[] = {
        {&editor->windowStartField, "25:00:00", MsgIcon::Exclamation}, {&editor->windowEndField, "25:00:00", MsgIcon::Exclamation},
        {&editor->fixedStartField, "25:00:00", MsgIcon::None},        {&editor->windowStartField, "1x", MsgIcon::Exclamation},
        {&editor->windowEndField, "1x", MsgIcon::Exclamation},       {&editor->fixedStartField, "1x", MsgIcon::Exclamation},
    };
    for (const Row& r : rows) {
        ui.boxes.clear();
        Paste(*r.field, r.input);
        ASSERT_EQ(ui.boxes.size(), 1u) << r.field->Name() << " " << r.input;
        EXPECT_EQ(ui.boxes[0].icon, r.icon) << r.field->Name() << " " << r.input;
        EXPECT_EQ(r.field->Text(), "");
    }
}

TEST_F(FieldChecks, IntervalField) {
    const std::string F = TC::IntervalFormatMessage();
    const FieldCase cases[] = {
        {"05M", Entry::Typed, {}, "05M"},
        {"5M", Entry::Typed, {}, "5M"},
        {"10m", Entry::Typed, {}, "10m"},     // letter case and unit are left to saving
        {"99W", Entry::Pasted, {}, "99W"},
        {"5X", Entry::Typed, {}, "5X"},
        {"5M1", Entry::Typed, {F}, ""},       // "5M" is no number
        {"1234", Entry::Typed, {F}, "4"},     // refused at "123"; the 4 starts anew
        {"1234", Entry::Pasted, {F}, ""},     // longer than three characters
        {"x", Entry::Typed, {F}, ""},
        {"x5", Entry::Pasted, {F}, ""},       // at two characters the first one is tested
        {"5x", Entry::Typed, {}, "5x"},
        {" 5S", Entry::Pasted, {F}, ""},      // two characters without blanks, the first is the blank
        {" 5S", Entry::Typed, {F, F}, ""},    // refused at " 5", then the S alone
        {" ", Entry::Typed, {}, " "},
        {"12 ", Entry::Pasted, {}, "12 "},    // two characters without blanks
        {" 12", Entry::Pasted, {F}, ""},
        {"5XY", Entry::Typed, {F}, ""},
        {"-5M", Entry::Pasted, {}, "-5M"},    // "-5" reads as a number; saving refuses the code
        {"5S5", Entry::Pasted, {F}, ""},
    };
    for (const FieldCase& c : cases) Run(editor->intervalField, c);
}

TEST_F(FieldChecks, DelayField) {
    const std::string F = TC::IntervalFormatMessage();
    const FieldCase cases[] = {
        {"05M", Entry::Typed, {}, "05M"},
        {"02h", Entry::Typed, {}, "02h"},
        {"x", Entry::Typed, {F}, ""},
        {"5x", Entry::Typed, {}, "5x"},        // not examined at two characters
        {"x5", Entry::Pasted, {}, "x5"},       // nor here
        {"x5M", Entry::Pasted, {F}, ""},       // until the third arrives
        {" 5S", Entry::Pasted, {}, " 5S"},     // three characters: " 5" reads as a number
        {" 5S", Entry::Typed, {F}, "5S"},      // the blank alone is refused
        {" ", Entry::Typed, {F}, ""},
        {"123", Entry::Typed, {F}, ""},
        {"1234", Entry::Pasted, {F}, ""},
        {"12 ", Entry::Pasted, {}, "12 "},
        {"5M ", Entry::Pasted, {F}, ""},       // "5M" is no number
    };
    for (const FieldCase& c : cases) Run(editor->delayField, c);
}

// Filling a field by code runs its check as typing does.
TEST_F(FieldChecks, CodeChangesRunTheChecksToo) {
    editor->intervalField.SetText("12345");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{TC::IntervalFormatMessage()});
    EXPECT_EQ(editor->intervalField.Text(), "");
}

TEST(TaskChecksText, NumericTest) {
    struct Row {
        const char16_t* text;
        bool numeric;
    };
    const Row rows[] = {
        {u"0", true},  {u"9", true},   {u"a", false},  {u" ", false}, {u"-", false}, {u"+", false},
        {u".", false}, {u"05", true},  {u" 5", true},  {u"5 ", true}, {u"-5", true}, {u"5M", false},
        {u"M5", false}, {u"", false},  {u"٣", false},  // an Arabic-Indic three is no digit here
    };
    for (const Row& r : rows) {
        EXPECT_EQ(TC::IsNumericText(r.text), r.numeric) << text::Utf16ToUtf8(r.text);
    }
}

TEST(TaskChecksText, MessagesAreExact) {
    EXPECT_EQ(TC::TimeFormatMessage(),
              "Falsche Eingabe, bitte verwenden Sie folgendes Format:\r\r\tHH:MM:SS\r\r"
              "HH -> Stunde (0-23)\rMM -> Minuten (0-59)\rSS -> Sekunden (0-59)");
    EXPECT_EQ(TC::InvalidTimeMessage(" 25:00:00"),
              " 25:00:00 ist ein ungültiger Zeitwert.\rBitte geben Sie einen gültigen Zeitwert ein.");
    EXPECT_EQ(TC::IntervalFormatMessage(),
              "Falsche Eingabe, bitte verwenden Sie folgendes Format:\r\tNNT\rNN -> Intervaldauer (1-99)\r"
              "   T -> Intervalart (S,M,H,D,W)");
}

}  // namespace
}  // namespace zamber::manager

// The option toggles: the two time options exclude each other and undo each
// other's effect through their own handlers, "Weitere Einstellungen" switches
// the panel, the day presets, and the kind of task.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "EditorFixture.h"

namespace zamber::manager {
namespace {

using testing::EditorTest;

class Toggles : public EditorTest {
protected:
    Toggles() { Open(); }
    std::string Days() const {
        std::string marks;
        for (const CheckBox& day : editor->dayBoxes) marks += day.Checked() ? '1' : '0';
        return marks;
    }
};

TEST_F(Toggles, FurtherSettingsSwitchesThePanelAndKeepsValues) {
    TaskEditorForm& e = *editor;
    EXPECT_FALSE(e.moreSettingsFrame.Enabled());
    e.moreSettingsBox.Toggle();
    EXPECT_TRUE(e.moreSettingsFrame.Enabled());
    for (const CheckBox& day : e.dayBoxes) EXPECT_TRUE(day.Enabled());
    for (const Control* c : std::initializer_list<const Control*>{&e.windowStartLabel, &e.windowEndLabel, &e.fixedStartLabel, &e.timeWindowBox,
                                                                  &e.startTimeOnlyBox, &e.workdaysOption, &e.weekendOption, &e.dailyOption}) {
        EXPECT_TRUE(c->Enabled()) << c->Name();
    }
    // Without a time option ticked the time fields stay off.
    for (const TextBox* t : {&e.windowStartField, &e.windowEndField, &e.fixedStartField}) EXPECT_TRUE(IsOff(*t)) << t->Name();

    e.dayBoxes[2].Toggle();
    e.timeWindowBox.Toggle();
    e.windowStartField.SetText("08:00:00");
    e.moreSettingsBox.Toggle();  // off: values stay
    EXPECT_FALSE(e.moreSettingsFrame.Enabled());
    for (const TextBox* t : {&e.windowStartField, &e.windowEndField, &e.fixedStartField}) EXPECT_TRUE(IsOff(*t)) << t->Name();
    for (const Control* c : std::initializer_list<const Control*>{&e.timeWindowBox, &e.startTimeOnlyBox, &e.workdaysOption, &e.windowStartLabel}) {
        EXPECT_FALSE(c->Enabled()) << c->Name();
    }
    EXPECT_EQ(Days(), "0010000");
    EXPECT_EQ(e.timeWindowBox.Value(), CheckBox::kChecked);
    EXPECT_EQ(e.windowStartField.Text(), "08:00:00");

    e.moreSettingsBox.Toggle();  // on again: the same days, and the window's fields come back
    EXPECT_EQ(Days(), "0010000");
    EXPECT_TRUE(IsOn(e.windowStartField));
    EXPECT_TRUE(IsOn(e.windowEndField));
    EXPECT_TRUE(IsOff(e.fixedStartField));
}

TEST_F(Toggles, EnableFurtherSettingsDirectly) {
    TaskEditorForm& e = *editor;
    e.moreSettingsBox.Toggle();
    e.timeWindowBox.Toggle();
    e.EnableFurtherSettings(0);
    e.EnableFurtherSettings(1);  // with "Startzeit/Endzeit" ticked: windowStartField and windowEndField only
    EXPECT_TRUE(IsOn(e.windowStartField));
    EXPECT_TRUE(IsOn(e.windowEndField));
    EXPECT_TRUE(IsOff(e.fixedStartField));
    for (int other : {2, -1, 7}) {
        e.EnableFurtherSettings(other);
        EXPECT_TRUE(e.moreSettingsFrame.Enabled()) << other;
        EXPECT_TRUE(IsOn(e.windowStartField)) << other;
    }
}

TEST_F(Toggles, TimeOptionsSwitchTheirFields) {
    TaskEditorForm& e = *editor;
    e.moreSettingsBox.Toggle();
    e.timeWindowBox.Toggle();
    EXPECT_TRUE(IsOn(e.windowStartField));
    EXPECT_TRUE(IsOn(e.windowEndField));
    e.timeWindowBox.Toggle();
    EXPECT_TRUE(IsOff(e.windowStartField));
    EXPECT_TRUE(IsOff(e.windowEndField));

    e.startTimeOnlyBox.Toggle();
    EXPECT_TRUE(IsOn(e.fixedStartField));
    EXPECT_TRUE(IsOff(e.intervalField));
    e.startTimeOnlyBox.Toggle();
    EXPECT_TRUE(IsOff(e.fixedStartField));
    EXPECT_TRUE(IsOn(e.intervalField));

    // The greyed value belongs to neither: nothing changes.
    e.timeWindowBox.SetValue(CheckBox::kGrayed);
    EXPECT_TRUE(IsOff(e.windowStartField));
    e.startTimeOnlyBox.SetValue(CheckBox::kGrayed);
    EXPECT_TRUE(IsOn(e.intervalField));
}

// Ticking one time option clears the other, whose handler undoes its effect.
TEST_F(Toggles, TickingOneTimeOptionUndoesTheOther) {
    TaskEditorForm& e = *editor;
    e.moreSettingsBox.Toggle();

    e.startTimeOnlyBox.Toggle();
    e.timeWindowBox.Toggle();
    EXPECT_EQ(e.startTimeOnlyBox.Value(), CheckBox::kUnchecked);
    EXPECT_TRUE(IsOn(e.windowStartField));
    EXPECT_TRUE(IsOn(e.windowEndField));
    EXPECT_TRUE(IsOff(e.fixedStartField));
    EXPECT_TRUE(IsOn(e.intervalField));

    e.startTimeOnlyBox.Toggle();
    EXPECT_EQ(e.timeWindowBox.Value(), CheckBox::kUnchecked);
    EXPECT_TRUE(IsOn(e.fixedStartField));
    EXPECT_TRUE(IsOff(e.windowStartField));
    EXPECT_TRUE(IsOff(e.windowEndField));
    EXPECT_TRUE(IsOff(e.intervalField));
}

TEST_F(Toggles, FurtherSettingsAndStartTimeOnly) {
    TaskEditorForm& e = *editor;
    e.moreSettingsBox.Toggle();
    e.startTimeOnlyBox.Toggle();
    ASSERT_TRUE(IsOff(e.intervalField));

    // Clearing the panel gives the interval field back, though the box stays ticked.
    e.moreSettingsBox.Toggle();
    EXPECT_EQ(e.startTimeOnlyBox.Value(), CheckBox::kChecked);
    EXPECT_TRUE(IsOn(e.intervalField));
    EXPECT_TRUE(IsOff(e.fixedStartField));

    // Ticking the panel again puts "Nur Startzeit" back in force.
    e.moreSettingsBox.Toggle();
    EXPECT_TRUE(IsOff(e.intervalField));
    EXPECT_TRUE(IsOn(e.fixedStartField));
}

TEST_F(Toggles, DayPresets) {
    TaskEditorForm& e = *editor;
    e.moreSettingsBox.Toggle();
    struct Step {
        OptionButton* option;
        const char* days;
    };
    const Step steps[] = {
        {&e.workdaysOption, "1111100"},
        {&e.weekendOption, "0000011"},  // "Wochenende" after "Werktags": exactly the weekend
        {&e.dailyOption, "1111111"},
        {&e.workdaysOption, "1111100"},
    };
    for (const Step& s : steps) {
        s.option->SetValue(true);
        EXPECT_EQ(Days(), s.days) << s.option->Caption();
        EXPECT_EQ(e.SelectedOption(&e.moreSettingsFrame), s.option);
    }
    // A single day afterwards leaves the option as it is.
    e.dayBoxes[6].Toggle();
    EXPECT_EQ(Days(), "1111101");
    EXPECT_EQ(e.SelectedOption(&e.moreSettingsFrame), &e.workdaysOption);
}

TEST_F(Toggles, KindOfTaskFillsTheNameAndSwitchesFieldsKeepingTheirTexts) {
    TaskEditorForm& e = *editor;
    e.pathField.SetText("C:\\Tools\\x.exe");
    e.delayField.SetText("5M");
    e.parametersField.SetText("-q");
    e.intervalField.SetText("1H");
    struct Step {
        int index;
        const char* name;
        bool fieldsOn;
    };
    const Step steps[] = {{1, "RebootTask", false}, {2, "ShutdownTask", false}, {0, "", true}, {2, "ShutdownTask", false}};
    for (const Step& s : steps) {
        e.kindList.SetListIndex(s.index);
        EXPECT_EQ(e.nameField.Text(), s.name);
        for (const TextBox* t : {&e.pathField, &e.delayField, &e.parametersField}) {
            EXPECT_EQ(s.fieldsOn ? IsOn(*t) : IsOff(*t), true) << t->Name() << " at " << s.index;
        }
        EXPECT_TRUE(e.nameField.Enabled());
        // Where the program runs applies to a program only.
        for (const Control* c : std::initializer_list<const Control*>{&e.runInLabel, &e.userSessionOption, &e.serviceOption}) {
            EXPECT_EQ(c->Enabled(), s.fieldsOn) << c->Name() << " at " << s.index;
        }
        EXPECT_TRUE(IsOn(e.intervalField)) << "the interval field is not the kind's business";
        EXPECT_EQ(e.pathField.Text(), "C:\\Tools\\x.exe");
        EXPECT_EQ(e.delayField.Text(), "5M");
        EXPECT_EQ(e.parametersField.Text(), "-q");
    }
    // No selection: nothing happens.
    e.nameField.SetText("Mine");
    e.kindList.SetListIndex(-1);
    EXPECT_EQ(e.nameField.Text(), "Mine");
    EXPECT_TRUE(IsOff(e.pathField));
}

// "Verpasstes nachholen" shows the default of what the fields hold (on for a
// normal task by interval, off for reboot, shutdown and a fixed start time)
// until the user clicks it; from then on it keeps the user's choice.
TEST_F(Toggles, CatchUpShowsTheDefaultUntilTheUserChooses) {
    TaskEditorForm& e = *editor;
    const auto choice = [&e] { return e.CurrentInput().settings.catchUp; };
    EXPECT_TRUE(e.catchUpBox.Checked());  // a new normal task
    EXPECT_EQ(choice(), std::nullopt);
    struct Step {
        const char* what;
        std::function<void()> act;
        bool checked;
        std::optional<bool> choice;
    };
    const Step steps[] = {
        {"reboot", [&e] { e.kindList.SetListIndex(1); }, false, std::nullopt},
        {"shutdown", [&e] { e.kindList.SetListIndex(2); }, false, std::nullopt},
        {"normal again", [&e] { e.kindList.SetListIndex(0); }, true, std::nullopt},
        {"further settings", [&e] { e.moreSettingsBox.Toggle(); }, true, std::nullopt},
        {"a fixed start time", [&e] { e.startTimeOnlyBox.Toggle(); }, false, std::nullopt},
        {"the window instead", [&e] { e.timeWindowBox.Toggle(); }, true, std::nullopt},
        {"the fixed time again", [&e] { e.startTimeOnlyBox.Toggle(); }, false, std::nullopt},
        {"further settings off: by interval", [&e] { e.moreSettingsBox.Toggle(); }, true, std::nullopt},
        {"the user clears it", [&e] { e.catchUpBox.Toggle(); }, false, false},
        {"a reboot task keeps the choice", [&e] { e.kindList.SetListIndex(1); }, false, false},
        {"the user ticks it", [&e] { e.catchUpBox.Toggle(); }, true, true},
        {"further settings with the fixed time keep it", [&e] { e.moreSettingsBox.Toggle(); }, true, true},
        {"a new task has no choice", [&e] { e.newButton.Click(); }, true, std::nullopt},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(e.catchUpBox.Checked(), step.checked) << step.what;
        EXPECT_EQ(choice(), step.choice) << step.what;
    }
}

}  // namespace
}  // namespace zamber::manager

// The option toggles: the two time options exclude each other and undo each
// other's effect through their own handlers, "Weitere Einstellungen" switches
// the panel, the day presets, and the kind of task.
#include <gtest/gtest.h>

#include "EditorFixture.h"

namespace zamber::manager {
namespace {

using testing::EditorTest;

class Toggles : public EditorTest {
protected:
    Toggles() { Open(); }
    std::string Days() const {
        std::string marks;
        for (const CheckBox& day : editor->Check1) marks += day.Checked() ? '1' : '0';
        return marks;
    }
};

TEST_F(Toggles, FurtherSettingsSwitchesThePanelAndKeepsValues) {
    frmTestSched& e = *editor;
    EXPECT_FALSE(e.Frame1.Enabled());
    e.Check3.Toggle();
    EXPECT_TRUE(e.Frame1.Enabled());
    for (const CheckBox& day : e.Check1) EXPECT_TRUE(day.Enabled());
    for (const Control* c : std::initializer_list<const Control*>{&e.Label10, &e.Label11, &e.Label12, &e.Check2,
                                                                  &e.Check4, &e.Option1, &e.Option2, &e.Option3}) {
        EXPECT_TRUE(c->Enabled()) << c->Name();
    }
    // Without a time option ticked the time fields stay off.
    for (const TextBox* t : {&e.Time1, &e.Time2, &e.Time3}) EXPECT_TRUE(IsOff(*t)) << t->Name();

    e.Check1[2].Toggle();
    e.Check2.Toggle();
    e.Time1.SetText("08:00:00");
    e.Check3.Toggle();  // off: values stay
    EXPECT_FALSE(e.Frame1.Enabled());
    for (const TextBox* t : {&e.Time1, &e.Time2, &e.Time3}) EXPECT_TRUE(IsOff(*t)) << t->Name();
    for (const Control* c : std::initializer_list<const Control*>{&e.Check2, &e.Check4, &e.Option1, &e.Label10}) {
        EXPECT_FALSE(c->Enabled()) << c->Name();
    }
    EXPECT_EQ(Days(), "0010000");
    EXPECT_EQ(e.Check2.Value(), CheckBox::kChecked);
    EXPECT_EQ(e.Time1.Text(), "08:00:00");

    e.Check3.Toggle();  // on again: the same days, and the window's fields come back
    EXPECT_EQ(Days(), "0010000");
    EXPECT_TRUE(IsOn(e.Time1));
    EXPECT_TRUE(IsOn(e.Time2));
    EXPECT_TRUE(IsOff(e.Time3));
}

TEST_F(Toggles, EnableFurtherSettingsDirectly) {
    frmTestSched& e = *editor;
    e.Check3.Toggle();
    e.Check2.Toggle();
    e.EnableFurtherSettings(0);
    e.EnableFurtherSettings(1);  // with "Startzeit/Endzeit" ticked: Time1 and Time2 only
    EXPECT_TRUE(IsOn(e.Time1));
    EXPECT_TRUE(IsOn(e.Time2));
    EXPECT_TRUE(IsOff(e.Time3));
    for (int other : {2, -1, 7}) {
        e.EnableFurtherSettings(other);
        EXPECT_TRUE(e.Frame1.Enabled()) << other;
        EXPECT_TRUE(IsOn(e.Time1)) << other;
    }
}

TEST_F(Toggles, TimeOptionsSwitchTheirFields) {
    frmTestSched& e = *editor;
    e.Check3.Toggle();
    e.Check2.Toggle();
    EXPECT_TRUE(IsOn(e.Time1));
    EXPECT_TRUE(IsOn(e.Time2));
    e.Check2.Toggle();
    EXPECT_TRUE(IsOff(e.Time1));
    EXPECT_TRUE(IsOff(e.Time2));

    e.Check4.Toggle();
    EXPECT_TRUE(IsOn(e.Time3));
    EXPECT_TRUE(IsOff(e.txtAppInterval));
    e.Check4.Toggle();
    EXPECT_TRUE(IsOff(e.Time3));
    EXPECT_TRUE(IsOn(e.txtAppInterval));

    // The greyed value belongs to neither: nothing changes.
    e.Check2.SetValue(CheckBox::kGrayed);
    EXPECT_TRUE(IsOff(e.Time1));
    e.Check4.SetValue(CheckBox::kGrayed);
    EXPECT_TRUE(IsOn(e.txtAppInterval));
}

// Ticking one time option clears the other, whose handler undoes its effect.
TEST_F(Toggles, TickingOneTimeOptionUndoesTheOther) {
    frmTestSched& e = *editor;
    e.Check3.Toggle();

    e.Check4.Toggle();
    e.Check2.Toggle();
    EXPECT_EQ(e.Check4.Value(), CheckBox::kUnchecked);
    EXPECT_TRUE(IsOn(e.Time1));
    EXPECT_TRUE(IsOn(e.Time2));
    EXPECT_TRUE(IsOff(e.Time3));
    EXPECT_TRUE(IsOn(e.txtAppInterval));

    e.Check4.Toggle();
    EXPECT_EQ(e.Check2.Value(), CheckBox::kUnchecked);
    EXPECT_TRUE(IsOn(e.Time3));
    EXPECT_TRUE(IsOff(e.Time1));
    EXPECT_TRUE(IsOff(e.Time2));
    EXPECT_TRUE(IsOff(e.txtAppInterval));
}

TEST_F(Toggles, FurtherSettingsAndStartTimeOnly) {
    frmTestSched& e = *editor;
    e.Check3.Toggle();
    e.Check4.Toggle();
    ASSERT_TRUE(IsOff(e.txtAppInterval));

    // Clearing the panel gives the interval field back, though the box stays ticked.
    e.Check3.Toggle();
    EXPECT_EQ(e.Check4.Value(), CheckBox::kChecked);
    EXPECT_TRUE(IsOn(e.txtAppInterval));
    EXPECT_TRUE(IsOff(e.Time3));

    // Ticking the panel again puts "Nur Startzeit" back in force.
    e.Check3.Toggle();
    EXPECT_TRUE(IsOff(e.txtAppInterval));
    EXPECT_TRUE(IsOn(e.Time3));
}

TEST_F(Toggles, DayPresets) {
    frmTestSched& e = *editor;
    e.Check3.Toggle();
    struct Step {
        OptionButton* option;
        const char* days;
    };
    const Step steps[] = {
        {&e.Option1, "1111100"},
        {&e.Option2, "0000011"},  // "Wochenende" after "Werktags": exactly the weekend
        {&e.Option3, "1111111"},
        {&e.Option1, "1111100"},
    };
    for (const Step& s : steps) {
        s.option->SetValue(true);
        EXPECT_EQ(Days(), s.days) << s.option->Caption();
        EXPECT_EQ(e.SelectedOption(&e.Frame1), s.option);
    }
    // A single day afterwards leaves the option as it is.
    e.Check1[6].Toggle();
    EXPECT_EQ(Days(), "1111101");
    EXPECT_EQ(e.SelectedOption(&e.Frame1), &e.Option1);
}

TEST_F(Toggles, KindOfTaskFillsTheNameAndSwitchesFieldsKeepingTheirTexts) {
    frmTestSched& e = *editor;
    e.txtAppPath.SetText("C:\\Tools\\x.exe");
    e.txtAppDelay.SetText("5M");
    e.txtAppParameters.SetText("-q");
    e.txtAppInterval.SetText("1H");
    struct Step {
        int index;
        const char* name;
        bool fieldsOn;
    };
    const Step steps[] = {{1, "RebootTask", false}, {2, "ShutdownTask", false}, {0, "", true}, {2, "ShutdownTask", false}};
    for (const Step& s : steps) {
        e.cmbTaskoption.SetListIndex(s.index);
        EXPECT_EQ(e.txtAppName.Text(), s.name);
        for (const TextBox* t : {&e.txtAppPath, &e.txtAppDelay, &e.txtAppParameters}) {
            EXPECT_EQ(s.fieldsOn ? IsOn(*t) : IsOff(*t), true) << t->Name() << " at " << s.index;
        }
        EXPECT_TRUE(e.txtAppName.Enabled());
        EXPECT_TRUE(IsOn(e.txtAppInterval)) << "the interval field is not the kind's business";
        EXPECT_EQ(e.txtAppPath.Text(), "C:\\Tools\\x.exe");
        EXPECT_EQ(e.txtAppDelay.Text(), "5M");
        EXPECT_EQ(e.txtAppParameters.Text(), "-q");
    }
    // No selection: nothing happens.
    e.txtAppName.SetText("Mine");
    e.cmbTaskoption.SetListIndex(-1);
    EXPECT_EQ(e.txtAppName.Text(), "Mine");
    EXPECT_TRUE(IsOff(e.txtAppPath));
}

}  // namespace
}  // namespace zamber::manager

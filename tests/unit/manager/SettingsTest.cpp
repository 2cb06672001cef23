// The settings dialog: what it shows for the stored options, what applying
// writes and sets, in which order, the refused start type change, the
// warning period before reboot and shutdown tasks, and its default and
// cancel buttons.
#include <gtest/gtest.h>

#include "ManagerFixture.h"
#include "manager/model/SettingsForm.h"
#include "manager/model/Messages.h"

namespace zamber::manager {
namespace {

using fakes::FakeServiceControl;
using platform::MsgIcon;
using testing::ManagerTest;

// Every test starts with service "ZBD" installed and running with start type 3. The start-type
// calls the fake records are therefore only those the dialog makes.
class Settings : public ManagerTest {
protected:
    // The numbers are the service control manager's start types: 2 automatic, 3 manual, 4
    // disabled. The apply cases pair them with "Auto", "Manuell" and "Disabled".
    Settings() { services.Add("ZBD", "Zamber", platform::kServiceRunning, 3); }
    // Writes straight into the options file through the fake profile, so the dialog finds the
    // value when it is shown.
    void Store(const char* section, const char* key, const char* value) {
        profile.WriteKey(OptionsPath(), section, key, value);
    }
    // Keeps every SetStartType call in the fake's log, in order, not just the final state. A test
    // can then tell how often the dialog changed the start type and to what; the list is empty if
    // it never tried.
    std::vector<std::uint32_t> StartTypesSet() const {
        std::vector<std::uint32_t> types;
        for (const auto& call : services.calls) {
            if (call.op == FakeServiceControl::Op::SetStartType) types.push_back(call.startType);
        }
        return types;
    }
    // Built with the fixture's shared context before any test runs, so the button flags can be
    // checked without Show.
    SettingsForm dialog{context};
};

TEST_F(Settings, OpensAtTheTopLeftWithItsControls) {
    dialog.Show();
    EXPECT_EQ(dialog.Caption(), kTitle);
    EXPECT_EQ(dialog.Left(), 0);
    EXPECT_EQ(dialog.Top(), 1);
    EXPECT_EQ(dialog.ClientWidth(), 6255);
    // One row more than the original dialog: the warning period.
    EXPECT_EQ(dialog.ClientHeight(), 3990);
    EXPECT_EQ(dialog.startTypeFrame.Caption(), "Dienst Start Einstellungen");
    EXPECT_EQ(dialog.windowFrame.Caption(), "Programmfenster anzeigen");
    EXPECT_EQ(dialog.automaticOption.Caption(), "Automatisch");
    EXPECT_EQ(dialog.manualOption.Caption(), "Manuell");
    EXPECT_EQ(dialog.disabledOption.Caption(), "Deaktiviert");
    EXPECT_EQ(dialog.showWindowBox.Caption(), "Geplanter Task im eigenen Programmfenster starten");
    EXPECT_EQ(dialog.endingFrame.Caption(), "Neustart und Herunterfahren");
    EXPECT_EQ(dialog.warningLabel.Caption(), "Vorwarnzeit in Sekunden (0 = sofort):");
    EXPECT_EQ(dialog.warningField.Container(), &dialog.endingFrame);
    EXPECT_EQ(dialog.okButton.Caption(), "OK");
    EXPECT_EQ(dialog.cancelButton.Caption(), "Abbrechen");
    EXPECT_EQ(dialog.applyButton.Caption(), "Übernehmen");
    // The three options share the start-type frame, which makes them one group; the opening test
    // checks that exactly one of them is selected.
    for (OptionButton* o : {&dialog.automaticOption, &dialog.manualOption, &dialog.disabledOption}) EXPECT_EQ(o->Container(), &dialog.startTypeFrame);
    EXPECT_EQ(dialog.showWindowBox.Container(), &dialog.windowFrame);
    EXPECT_EQ(FindPlacement(dialog.Layout(), "bannerPicture", -1)->height, 975);
}

// Stored "StartType" and "ShowTask" -> the option selected and the box.
TEST_F(Settings, OpeningShowsTheStoredChoices) {
    // One stored pair of keys and what the dialog must show for it.
    struct Case {
        const char* startType;  // nullptr: not stored
        const char* showTask;
        const char* selected;
        int check;
    };
    // Only the exact spellings "Auto", "Manuell" and "Disabled" select something other than the
    // default. "auto", "MANUELL", "Manuel", empty or missing all give automaticOption. The box is
    // checked only for the exact "True"; "true", "Ja", "1" and empty leave it clear.
    const Case cases[] = {
        {nullptr, nullptr, "automaticOption", 0}, {"Auto", "True", "automaticOption", 1},   {"Manuell", "False", "manualOption", 0},
        {"Disabled", "True", "disabledOption", 1}, {"auto", "true", "automaticOption", 0},  {"MANUELL", "", "automaticOption", 0},
        {"disabled", "Ja", "automaticOption", 0},  {"Manuel", "1", "automaticOption", 0}, {"", nullptr, "automaticOption", 0},
    };
    for (const Case& c : cases) {
        // Each case gets its own files, profile, platform and context, so keys written by the
        // previous case cannot leak in. The other fakes are shared because opening only reads.
        fakes::FakeFiles caseFiles{testing::kFolder};
        fakes::FakeProfileFile caseProfile{caseFiles};
        platform::Platform casePlatform{registry, caseProfile, caseFiles, clock, starter, power, messages};
        ManagerContext caseContext{casePlatform, services, ui, events, "zamber", pathSecurity};
        if (c.startType) caseProfile.WriteKey(OptionsPath(), "Section0", "StartType", c.startType);
        if (c.showTask) caseProfile.WriteKey(OptionsPath(), "Section3", "ShowTask", c.showTask);
        SettingsForm form{caseContext};
        form.Show();
        const OptionButton* selected = form.SelectedOption(&form.startTypeFrame);
        // ASSERT so that a null selection stops the case before Name() is called on it.
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(selected->Name(), c.selected) << (c.startType ? c.startType : "(none)");
        EXPECT_EQ(form.showWindowBox.Value(), c.check) << (c.showTask ? c.showTask : "(none)");
        int selectedCount = 0;
        // An option's Value is 0 or 1, so a sum of 1 proves that one and only one option is
        // selected.
        for (const OptionButton* o : {&form.automaticOption, &form.manualOption, &form.disabledOption}) selectedCount += o->Value();
        EXPECT_EQ(selectedCount, 1);
    }
}

// The chosen option -> "StartType" written and the start type set; the box -> "ShowTask".
TEST_F(Settings, ApplyingWritesBothKeysAndSetsTheStartType) {
    // The option index 1 to 3 picks automaticOption, manualOption or disabledOption from the array
    // below. For example, case 2 selects manual and clears the box; it expects "Manuell", start
    // type 3 and "False".
    struct Case {
        int option;  // 1, 2, 3
        int check;
        const char* startType;
        std::uint32_t serviceStartType;
        const char* showTask;
    };
    const Case cases[] = {
        {1, 1, "Auto", 2, "True"},
        {2, 0, "Manuell", 3, "False"},
        {3, 1, "Disabled", 4, "True"},
    };
    for (const Case& c : cases) {
        // All cases share one context and options file; each case overwrites both keys, so no
        // earlier value survives into the check.
        SettingsForm form{context};
        form.Show();
        OptionButton* options[] = {&form.automaticOption, &form.manualOption, &form.disabledOption};
        options[c.option - 1]->SetValue(true);
        form.showWindowBox.SetValue(c.check);
        form.applyButton.Click();  // "Übernehmen"
        EXPECT_EQ(Ini("Section0", "StartType"), c.startType);
        EXPECT_EQ(Ini("Section3", "ShowTask"), c.showTask);
        EXPECT_EQ(services.StartTypeOf("ZBD"), c.serviceStartType);
        EXPECT_TRUE(form.IsLoaded());  // "Übernehmen" leaves the dialog open
    }
    EXPECT_EQ(services.StateOf("ZBD"), platform::kServiceRunning);  // a running service keeps running
    // A successful apply shows no message box.
    EXPECT_TRUE(ui.boxes.empty());
}

// Even with nothing changed, OK sets the start type once (3 for the stored "Manuell") and leaves
// both keys as they were. The host sees a modeless show and then the unload, with no hide between
// them.
TEST_F(Settings, OkAppliesAndClosesEvenWithoutAChange) {
    Store("Section0", "StartType", "Manuell");
    Store("Section3", "ShowTask", "True");
    dialog.Show();
    dialog.okButton.Click();
    EXPECT_FALSE(dialog.IsLoaded());
    EXPECT_EQ(StartTypesSet(), (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(Ini("Section0", "StartType"), "Manuell");
    EXPECT_EQ(Ini("Section3", "ShowTask"), "True");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"show SettingsForm", "unloaded SettingsForm"}));
}

// The apply writes "Disabled" and "False", since the box is still unchecked at that point. The
// later changes are thrown away by Abbrechen. StartTypesSet shows the single call with 4.
TEST_F(Settings, ApplyThenCancelKeepsTheAppliedValues) {
    dialog.Show();
    dialog.disabledOption.SetValue(true);
    dialog.applyButton.Click();
    dialog.manualOption.SetValue(true);  // changed but never applied
    dialog.showWindowBox.SetValue(1);
    dialog.cancelButton.Click();  // "Abbrechen"
    EXPECT_FALSE(dialog.IsLoaded());
    EXPECT_EQ(Ini("Section0", "StartType"), "Disabled");
    EXPECT_EQ(Ini("Section3", "ShowTask"), "False");
    EXPECT_EQ(services.StartTypeOf("ZBD"), 4u);
    EXPECT_EQ(StartTypesSet(), (std::vector<std::uint32_t>{4}));
}

// Without an apply nothing is written: the options file is not even created.
TEST_F(Settings, CancelAloneWritesNothing) {
    dialog.Show();
    dialog.manualOption.SetValue(true);
    dialog.cancelButton.Click();
    EXPECT_FALSE(files.FileExists(OptionsPath()));
    EXPECT_TRUE(StartTypesSet().empty());
}

// Without the service, or without the right to change it: the error is
// shown, the start type is not stored (the dialog would show a choice the
// service does not have), the window choice is, "OK" keeps the dialog open
// and the program goes on.
TEST_F(Settings, ARefusedStartTypeIsShownAndTheProgramGoesOn) {
    struct Row {
        const char* what;
        bool remove;  // else: control denied
        const char* number;
        const char* code;
    };
    // Worked number: 0x80040000 as a signed 32-bit value is -2147221504. Adding 1060 gives
    // -2147220444, and 1060 is &H424. Adding 5 gives -2147221499.
    const Row rows[] = {
        {"not installed", true, "-2147220444: ", "1060\t&H424\t"},  // 0x80040000 + 1060
        {"access denied", false, "-2147221499: ", "5\t&H5\t"},       // 0x80040000 + 5
    };
    for (const Row& r : rows) {
        // The service is added again each row because the first row removes it. The second row
        // then only denies control.
        services.Add("ZBD", "Zamber", platform::kServiceRunning, 3);
        if (r.remove) services.Remove("ZBD");
        else services.DenyControl("ZBD");
        Store("Section0", "StartType", "Manuell");
        Store("Section3", "ShowTask", "False");
        // Cleared so that the box count below belongs to this row alone.
        ui.boxes.clear();
        SettingsForm form{context};
        form.Show();
        form.disabledOption.SetValue(true);
        form.showWindowBox.SetValue(1);
        form.okButton.Click();
        ASSERT_EQ(ui.boxes.size(), 1u) << r.what;
        const std::string& text = ui.LastBox().text;
        // rfind with position 0 tests a prefix: the message, two carriage returns, then the signed
        // number.
        EXPECT_EQ(text.rfind(std::string(SettingsForm::kStartTypeFailedMessage) + "\r\r" + r.number, 0), 0u) << text;
        EXPECT_NE(text.find(r.code), std::string::npos) << text;
        EXPECT_EQ(ui.LastBox().icon, MsgIcon::Critical);
        EXPECT_EQ(ui.LastBox().title, kTitle);
        EXPECT_FALSE(ui.Ended()) << r.what;
        EXPECT_TRUE(form.IsLoaded()) << "OK keeps the dialog open";
        // Disabled was chosen, yet "Manuell" stays because the start type was refused. The window
        // choice is written anyway, so ShowTask turns "True".
        EXPECT_EQ(Ini("Section0", "StartType"), "Manuell") << r.what;
        EXPECT_EQ(Ini("Section3", "ShowTask"), "True") << r.what;
        if (!r.remove) {
            // Only with the service still present can its start type be read; it is still the 3 it
            // was added with.
            EXPECT_EQ(services.StartTypeOf("ZBD"), 3u);
        }

        // "Übernehmen" the same way; "Abbrechen" then closes it.
        form.applyButton.Click();
        // Übernehmen meets the same refusal and shows a second box.
        EXPECT_EQ(ui.boxes.size(), 2u);
        form.cancelButton.Click();
        EXPECT_FALSE(form.IsLoaded());
    }
}

// "ShutdownWarningSeconds" in "Section4" -> the field, and back; the
// service's default for anything it cannot read.
TEST_F(Settings, WarningPeriodIsShownAndStored) {
    struct Case {
        const char* stored;  // nullptr: not stored
        const char* shown;
        const char* typed;   // nullptr: left as shown
        const char* written;
    };
    // Missing, non-numeric or out-of-range stored values show the default 60. Typed text is
    // trimmed and written as a plain number: " 300 " becomes "300" and "007" becomes "7". Both 0
    // and 3600 are accepted.
    const Case cases[] = {
        {nullptr, "60", nullptr, "60"}, {"120", "120", nullptr, "120"}, {"0", "0", nullptr, "0"},
        {"abc", "60", nullptr, "60"},   {"7200", "60", nullptr, "60"},  {"60", "60", " 300 ", "300"},
        {"60", "60", "0", "0"},         {"60", "60", "3600", "3600"},   {"45", "45", "007", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        if (c.stored) {
            Store("Section4", "ShutdownWarningSeconds", c.stored);
        } else {
            // Earlier cases left the key behind, so "not stored" needs the whole options file
            // removed.
            files.RemoveFile(OptionsPath());
        }
        SettingsForm form{context};
        form.Show();
        EXPECT_EQ(form.warningField.Text(), c.shown);
        if (c.typed) form.warningField.SetText(c.typed);
        form.okButton.Click();
        EXPECT_FALSE(form.IsLoaded());
        EXPECT_EQ(Ini("Section4", "ShutdownWarningSeconds"), c.written);
    }
    EXPECT_TRUE(ui.boxes.empty());
}

// Every text is refused: empty, letters, negative, 3601 (one past the limit), a comma decimal, a
// unit suffix and 99999. The refusal comes before anything is applied. Manual was chosen, yet
// StartType stays "Auto" and the cleared call log gets no SetStartType.
TEST_F(Settings, AWarningPeriodThatIsNoWholeNumberUpTo3600IsRefusedAndNothingApplied) {
    for (const char* typed : {"", "abc", "-1", "3601", "1,5", "60s", "99999"}) {
        SCOPED_TRACE(typed);
        Store("Section0", "StartType", "Auto");
        Store("Section4", "ShutdownWarningSeconds", "90");
        ui.boxes.clear();
        services.calls.clear();
        SettingsForm form{context};
        form.Show();
        form.manualOption.SetValue(true);
        form.warningField.SetText(typed);
        form.okButton.Click();
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.LastBox().text, "Die Vorwarnzeit muss eine ganze Zahl von 0 bis 3600 Sekunden sein.");
        EXPECT_EQ(ui.LastBox().icon, MsgIcon::Exclamation);
        EXPECT_TRUE(form.IsLoaded()) << "OK keeps the dialog open";
        EXPECT_EQ(Ini("Section4", "ShutdownWarningSeconds"), "90");
        EXPECT_EQ(Ini("Section0", "StartType"), "Auto");
        EXPECT_TRUE(StartTypesSet().empty());
        // Closes this form before the next text builds a fresh one on the same context.
        form.cancelButton.Click();
    }
}

// Default and Cancel are separate flags. OK has only the first, Abbrechen only the second, and
// Übernehmen neither. They are read before Show, so they are already set when the dialog is built.
TEST_F(Settings, OkIsTheDefaultAndAbbrechenTheCancelButton) {
    EXPECT_TRUE(dialog.okButton.Default());
    EXPECT_FALSE(dialog.okButton.Cancel());
    EXPECT_TRUE(dialog.cancelButton.Cancel());
    EXPECT_FALSE(dialog.cancelButton.Default());
    EXPECT_FALSE(dialog.applyButton.Default());
    EXPECT_FALSE(dialog.applyButton.Cancel());
}

}  // namespace
}  // namespace zamber::manager

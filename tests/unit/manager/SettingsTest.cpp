// The settings dialog: what it shows for the stored options, what applying
// writes and sets, in which order, the refused start type change, and its
// default and cancel buttons.
#include <gtest/gtest.h>

#include "ManagerFixture.h"
#include "manager/model/SettingsForm.h"
#include "manager/model/Messages.h"

namespace zamber::manager {
namespace {

using fakes::FakeServiceControl;
using platform::MsgIcon;
using testing::ManagerTest;

class Settings : public ManagerTest {
protected:
    Settings() { services.Add("ZBD", "Zamber", platform::kServiceRunning, 3); }
    void Store(const char* section, const char* key, const char* value) {
        profile.WriteKey(OptionsPath(), section, key, value);
    }
    std::vector<std::uint32_t> StartTypesSet() const {
        std::vector<std::uint32_t> types;
        for (const auto& call : services.calls) {
            if (call.op == FakeServiceControl::Op::SetStartType) types.push_back(call.startType);
        }
        return types;
    }
    Form5 dialog{context};
};

TEST_F(Settings, OpensAtTheTopLeftWithItsControls) {
    dialog.Show();
    EXPECT_EQ(dialog.Caption(), kTitle);
    EXPECT_EQ(dialog.Left(), 0);
    EXPECT_EQ(dialog.Top(), 1);
    EXPECT_EQ(dialog.ClientWidth(), 6255);
    EXPECT_EQ(dialog.ClientHeight(), 3240);
    EXPECT_EQ(dialog.Frame1.Caption(), "Dienst Start Einstellungen");
    EXPECT_EQ(dialog.Frame2.Caption(), "Programmfenster anzeigen");
    EXPECT_EQ(dialog.Option1.Caption(), "Automatisch");
    EXPECT_EQ(dialog.Option2.Caption(), "Manuell");
    EXPECT_EQ(dialog.Option3.Caption(), "Deaktiviert");
    EXPECT_EQ(dialog.Check1.Caption(), "Geplanter Task im eigenen Programmfenster starten");
    EXPECT_EQ(dialog.Command1.Caption(), "OK");
    EXPECT_EQ(dialog.Command2.Caption(), "Abbrechen");
    EXPECT_EQ(dialog.Command3.Caption(), "Übernehmen");
    for (OptionButton* o : {&dialog.Option1, &dialog.Option2, &dialog.Option3}) EXPECT_EQ(o->Container(), &dialog.Frame1);
    EXPECT_EQ(dialog.Check1.Container(), &dialog.Frame2);
    EXPECT_EQ(FindPlacement(dialog.Layout(), "Image1", -1)->height, 975);
}

// Stored "StartType" and "ShowTask" -> the option selected and the box.
TEST_F(Settings, OpeningShowsTheStoredChoices) {
    struct Case {
        const char* startType;  // nullptr: not stored
        const char* showTask;
        const char* selected;
        int check;
    };
    const Case cases[] = {
        {nullptr, nullptr, "Option1", 0}, {"Auto", "True", "Option1", 1},   {"Manuell", "False", "Option2", 0},
        {"Disabled", "True", "Option3", 1}, {"auto", "true", "Option1", 0},  {"MANUELL", "", "Option1", 0},
        {"disabled", "Ja", "Option1", 0},  {"Manuel", "1", "Option1", 0}, {"", nullptr, "Option1", 0},
    };
    for (const Case& c : cases) {
        fakes::FakeFiles caseFiles{testing::kFolder};
        fakes::FakeProfileFile caseProfile{caseFiles};
        platform::Platform casePlatform{registry, caseProfile, caseFiles, clock, starter, power, messages};
        ManagerContext caseContext{casePlatform, services, ui, events, "zamber"};
        if (c.startType) caseProfile.WriteKey(OptionsPath(), "Section0", "StartType", c.startType);
        if (c.showTask) caseProfile.WriteKey(OptionsPath(), "Section3", "ShowTask", c.showTask);
        Form5 form{caseContext};
        form.Show();
        const OptionButton* selected = form.SelectedOption(&form.Frame1);
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(selected->Name(), c.selected) << (c.startType ? c.startType : "(none)");
        EXPECT_EQ(form.Check1.Value(), c.check) << (c.showTask ? c.showTask : "(none)");
        int selectedCount = 0;
        for (const OptionButton* o : {&form.Option1, &form.Option2, &form.Option3}) selectedCount += o->Value();
        EXPECT_EQ(selectedCount, 1);
    }
}

// The chosen option -> "StartType" written and the start type set; the box -> "ShowTask".
TEST_F(Settings, ApplyingWritesBothKeysAndSetsTheStartType) {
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
        Form5 form{context};
        form.Show();
        OptionButton* options[] = {&form.Option1, &form.Option2, &form.Option3};
        options[c.option - 1]->SetValue(true);
        form.Check1.SetValue(c.check);
        form.Command3.Click();  // "Übernehmen"
        EXPECT_EQ(Ini("Section0", "StartType"), c.startType);
        EXPECT_EQ(Ini("Section3", "ShowTask"), c.showTask);
        EXPECT_EQ(services.StartTypeOf("ZBD"), c.serviceStartType);
        EXPECT_TRUE(form.IsLoaded());  // "Übernehmen" leaves the dialog open
    }
    EXPECT_EQ(services.StateOf("ZBD"), platform::kServiceRunning);  // a running service keeps running
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(Settings, OkAppliesAndClosesEvenWithoutAChange) {
    Store("Section0", "StartType", "Manuell");
    Store("Section3", "ShowTask", "True");
    dialog.Show();
    dialog.Command1.Click();
    EXPECT_FALSE(dialog.IsLoaded());
    EXPECT_EQ(StartTypesSet(), (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(Ini("Section0", "StartType"), "Manuell");
    EXPECT_EQ(Ini("Section3", "ShowTask"), "True");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"show Form5", "unloaded Form5"}));
}

TEST_F(Settings, ApplyThenCancelKeepsTheAppliedValues) {
    dialog.Show();
    dialog.Option3.SetValue(true);
    dialog.Command3.Click();
    dialog.Option2.SetValue(true);  // changed but never applied
    dialog.Check1.SetValue(1);
    dialog.Command2.Click();  // "Abbrechen"
    EXPECT_FALSE(dialog.IsLoaded());
    EXPECT_EQ(Ini("Section0", "StartType"), "Disabled");
    EXPECT_EQ(Ini("Section3", "ShowTask"), "False");
    EXPECT_EQ(services.StartTypeOf("ZBD"), 4u);
    EXPECT_EQ(StartTypesSet(), (std::vector<std::uint32_t>{4}));
}

TEST_F(Settings, CancelAloneWritesNothing) {
    dialog.Show();
    dialog.Option2.SetValue(true);
    dialog.Command2.Click();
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
    const Row rows[] = {
        {"not installed", true, "-2147220444: ", "1060\t&H424\t"},  // 0x80040000 + 1060
        {"access denied", false, "-2147221499: ", "5\t&H5\t"},       // 0x80040000 + 5
    };
    for (const Row& r : rows) {
        services.Add("ZBD", "Zamber", platform::kServiceRunning, 3);
        if (r.remove) services.Remove("ZBD");
        else services.DenyControl("ZBD");
        Store("Section0", "StartType", "Manuell");
        Store("Section3", "ShowTask", "False");
        ui.boxes.clear();
        Form5 form{context};
        form.Show();
        form.Option3.SetValue(true);
        form.Check1.SetValue(1);
        form.Command1.Click();
        ASSERT_EQ(ui.boxes.size(), 1u) << r.what;
        const std::string& text = ui.LastBox().text;
        EXPECT_EQ(text.rfind(std::string(Form5::kStartTypeFailedMessage) + "\r\r" + r.number, 0), 0u) << text;
        EXPECT_NE(text.find(r.code), std::string::npos) << text;
        EXPECT_EQ(ui.LastBox().icon, MsgIcon::Critical);
        EXPECT_EQ(ui.LastBox().title, kTitle);
        EXPECT_FALSE(ui.Ended()) << r.what;
        EXPECT_TRUE(form.IsLoaded()) << "OK keeps the dialog open";
        EXPECT_EQ(Ini("Section0", "StartType"), "Manuell") << r.what;
        EXPECT_EQ(Ini("Section3", "ShowTask"), "True") << r.what;
        if (!r.remove) {
            EXPECT_EQ(services.StartTypeOf("ZBD"), 3u);
        }

        // "Übernehmen" the same way; "Abbrechen" then closes it.
        form.Command3.Click();
        EXPECT_EQ(ui.boxes.size(), 2u);
        form.Command2.Click();
        EXPECT_FALSE(form.IsLoaded());
    }
}

TEST_F(Settings, OkIsTheDefaultAndAbbrechenTheCancelButton) {
    EXPECT_TRUE(dialog.Command1.Default());
    EXPECT_FALSE(dialog.Command1.Cancel());
    EXPECT_TRUE(dialog.Command2.Cancel());
    EXPECT_FALSE(dialog.Command2.Default());
    EXPECT_FALSE(dialog.Command3.Default());
    EXPECT_FALSE(dialog.Command3.Cancel());
}

}  // namespace
}  // namespace zamber::manager

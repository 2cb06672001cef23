// The management program's windows on fakes: a program folder, options file,
// registry, clock, service control manager and desktop, all in memory.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/FakeClock.h"
#include "fakes/FakeFiles.h"
#include "fakes/FakeMessageSink.h"
#include "fakes/FakePathSecurity.h"
#include "fakes/FakePower.h"
#include "fakes/FakeProfileFile.h"
#include "fakes/FakeProgramStarter.h"
#include "fakes/FakeRegistry.h"
#include "fakes/FakeServiceControl.h"
#include "fakes/FakeUi.h"
#include "manager/model/Form.h"
#include "manager/model/ManagerContext.h"

namespace zamber::manager::testing {

inline constexpr const char* kFolder = "C:\\Programme\\Zamber";

// Records what the window layer is asked to do, in order.
class RecordingHost : public FormHost {
public:
    void ShowForm(Form& form, bool modal) override { calls.push_back((modal ? "modal " : "show ") + form.Name()); }
    void HideForm(Form& form) override { calls.push_back("hide " + form.Name()); }
    void FormUnloaded(Form& form) override { calls.push_back("unloaded " + form.Name()); }
    std::vector<std::string> calls;
};

class ManagerTest : public ::testing::Test {
protected:
    fakes::FakeFiles files{kFolder};
    fakes::FakeProfileFile profile{files};
    fakes::FakeRegistry registry;
    fakes::FakeClock clock;
    fakes::FakeProgramStarter starter;
    fakes::FakePower power;
    fakes::FakeMessageSink messages;
    fakes::FakeServiceControl services;
    fakes::FakeUi ui;
    fakes::FakePathSecurity pathSecurity;  // knows no file: every program counts as the administrators'
    RecordingHost host;
    platform::Platform platform{registry, profile, files, clock, starter, power, messages};
    EventContext events{ui, &host};
    ManagerContext context{platform, services, ui, events, "zamber", pathSecurity};

    std::string OptionsPath() const { return std::string(kFolder) + "\\Options.ini"; }
    std::string Ini(const char* section, const char* key) {
        return profile.ReadKey(OptionsPath(), section, key, 32767);
    }
};

}  // namespace zamber::manager::testing

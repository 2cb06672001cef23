// The task record against the real registry, checked with wine's reg.exe as an
// independent client: what we store is what reg.exe sees, and what reg.exe
// stores is what we read.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/Registry_win32.h"
#include "store/TaskRecord.h"
#include "store/RegistryPath.h"

namespace zamber {
namespace {

// Runs a command line through the command interpreter and returns its output.
std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* pipe = _popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, pipe) != nullptr) out += buf;
    _pclose(pipe);
    return out;
}

class TaskKeyWithRegExe : public ::testing::Test {
protected:
    void TearDown() override { RegistryPath::DeleteKey(reg_, key_, name_); }
    platform::Win32Registry reg_;
    std::string name_ = "ZamberStoreTest" + std::to_string(::GetCurrentProcessId());
    std::string key_ = std::string(kBaseKeyPath) + "\\" + name_;
};

// Every value of the table, "RunIn" included; "CatchUpAfterGap" only once a
// choice was made (without one the task follows its kind's default).
TEST_F(TaskKeyWithRegExe, SavedRecordShowsItsValuesToRegExe) {
    const std::string longPath = "C:\\" + std::string(190, 'p') + "\\run.exe";
    TaskRecord p(reg_);
    p.Load(kBaseKeyPath, name_);
    TaskSettings settings;
    settings.path = longPath;
    settings.interval = "10S";
    settings.windowStart = dates::FromParts(1899, 12, 30, 15, 0, 0);
    settings.enabled = true;
    p.Set(settings);
    p.Save();

    const auto countValues = [](const std::string& out) {
        std::size_t values = 0;
        for (std::size_t pos = out.find("REG_SZ"); pos != std::string::npos; pos = out.find("REG_SZ", pos + 1)) ++values;
        return values;
    };
    const std::string query = "reg query \"HKLM\\Software\\Tavrel\\Orvik\\" + name_ + "\"";
    const std::string out = RunCommand(query);
    const char* expected[] = {
        "Enabled    REG_SZ    True", "Interval    REG_SZ    10S", "StartupDelay    REG_SZ", "Parameters    REG_SZ",
        "Path    REG_SZ    C:\\ppp", "EnhancedOptions    REG_SZ    False", "Monday    REG_SZ    False",
        "Thuesday    REG_SZ    False", "Wednesday    REG_SZ    False", "Thursday    REG_SZ    False",
        "Friday    REG_SZ    False", "Saturday    REG_SZ    False", "Sunday    REG_SZ    False",
        "TimeLimitation    REG_SZ    False", "StartTime    REG_SZ    15:00:00", "StopTime    REG_SZ    00:00:00",
        "StartTime2    REG_SZ    00:00:00", "StartTimeTrigger    REG_SZ    False", "Taskoption    REG_SZ    0",
        "RunIn    REG_SZ    Service",
    };
    for (const char* line : expected) EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    EXPECT_NE(out.find(longPath), std::string::npos) << out;
    EXPECT_EQ(out.find("CatchUpAfterGap"), std::string::npos) << "no choice, no value\n" << out;
    EXPECT_EQ(countValues(out), std::size(expected)) << out;

    settings.catchUp = false;
    p.Set(settings);
    p.Save();
    const std::string chosen = RunCommand(query);
    EXPECT_NE(chosen.find("CatchUpAfterGap    REG_SZ    False"), std::string::npos) << chosen;
    EXPECT_EQ(countValues(chosen), std::size(expected) + 1) << chosen;
}

TEST_F(TaskKeyWithRegExe, ValuesStoredByRegExeAreLoaded) {
    const std::string longPath = "C:\\Tools\\" + std::string(191, 'x') + ".bat";
    const std::string key = "\"HKLM\\Software\\Tavrel\\Orvik\\" + name_ + "\"";
    RunCommand("reg add " + key + " /v Path /t REG_SZ /d \"" + longPath + "\" /f");
    RunCommand("reg add " + key + " /v Enabled /t REG_SZ /d 1 /f");
    RunCommand("reg add " + key + " /v StartTime2 /t REG_SZ /d \"3:30:00 PM\" /f");
    RunCommand("reg add " + key + " /v Taskoption /t REG_SZ /d 2 /f");

    TaskRecord p(reg_);
    p.Load(kBaseKeyPath, name_);
    EXPECT_EQ(p.Path(), longPath);  // 200 characters, read whole
    EXPECT_TRUE(p.GetFlag(&TaskSettings::enabled));
    EXPECT_EQ(dates::FormatTime(p.FixedStartTime()), "15:30:00");
    EXPECT_EQ(p.KindText(), "2");
    // Loading writes nothing: the numeric flag stays as reg.exe stored it.
    const std::string enabled = RunCommand("reg query " + key + " /v Enabled");
    EXPECT_NE(enabled.find("Enabled    REG_SZ    1"), std::string::npos) << enabled;
    EXPECT_EQ(enabled.find("True"), std::string::npos) << enabled;
}

}  // namespace
}  // namespace zamber

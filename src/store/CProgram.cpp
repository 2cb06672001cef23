#include "store/CProgram.h"

#include <cmath>
#include <optional>

#include "common/Errors.h"
#include "common/Text.h"
#include "store/M_Registry.h"
#include "store/TaskName.h"

namespace zamber {

using M_Registry::GetRegValue;
using M_Registry::SetRegValue;

namespace {

constexpr std::array<const char*, CProgram::kFlagCount> kFlagNames = {
    "Enabled", "EnhancedOptions", "Monday", "Thuesday", "Wednesday", "Thursday",
    "Friday",  "Saturday",        "Sunday", "TimeLimitation", "StartTimeTrigger",
};

// Runs one step of Load; a raised error only skips that step.
template <typename F>
void Step(F&& f) {
    try {
        f();
    } catch (const ZamberError&) {
    }
}

}  // namespace

const char* CProgram::FlagValueName(Flag f) { return kFlagNames[static_cast<std::size_t>(f)]; }

CProgram::CProgram(platform::Registry& registry) : registry_(registry) {}

bool CProgram::GetFlag(Flag f) const {
    return text::ToBool(GetRegValue(registry_, keyPath_, FlagValueName(f), "False"));
}

void CProgram::SetFlag(Flag f, bool value) { SetRegValue(registry_, keyPath_, FlagValueName(f), text::BoolText(value)); }

void CProgram::SetPath(std::string_view v) { path_ = text::Trim(v); }
void CProgram::SetParameters(std::string_view v) { parameters_ = text::Trim(v); }
void CProgram::SetInterval(std::string_view v) { interval_ = text::Trim(v); }
void CProgram::SetDelay(std::string_view v) { delay_ = text::Trim(v); }

std::string CProgram::Taskoption() const { return std::to_string(taskoption_); }

void CProgram::SetTaskoption(std::string_view textValue) {
    const auto number = text::ParseNumber(textValue);
    if (!number) RaiseError(kErrTypeMismatch);
    const double rounded = text::RoundHalfEven(*number);
    if (rounded < -32768.0 || rounded > 32767.0) RaiseError(kErrOverflow);
    taskoption_ = static_cast<std::int16_t>(rounded);
}

void CProgram::Load(std::string_view baseKeyPath, std::string_view taskName) {
    name_ = text::Trim(taskName);
    keyPath_ = text::Trim(baseKeyPath) + "\\" + name_;

    // A flag read back and written in canonical form; unreadable text is skipped.
    auto loadFlag = [this](Flag f) { Step([&] { SetFlag(f, GetFlag(f)); }); };
    auto readText = [this](const char* valueName) { return GetRegValue(registry_, keyPath_, valueName, ""); };
    auto loadTime = [&](const char* valueName, dates::Date& target) {
        if (const auto t = dates::ParseTime(readText(valueName))) target = *t;
    };

    loadFlag(Flag::Enabled);
    SetInterval(readText("Interval"));
    SetDelay(readText("StartupDelay"));
    SetParameters(readText("Parameters"));
    SetPath(readText("Path"));
    for (Flag f : {Flag::EnhancedOptions, Flag::Monday, Flag::Thuesday, Flag::Wednesday, Flag::Thursday,
                   Flag::Friday, Flag::Saturday, Flag::Sunday, Flag::TimeLimitation}) {
        loadFlag(f);
    }
    loadTime("StartTime", startTime_);
    loadTime("StopTime", stopTime_);
    loadTime("StartTime2", startTime2_);
    loadFlag(Flag::StartTimeTrigger);
    Step([&] { SetTaskoption(readText("Taskoption")); });
}

void CProgram::Save() {
    auto put = [this](const char* valueName, std::string_view value) {
        SetRegValue(registry_, keyPath_, valueName, value);
    };
    auto putFlag = [&](Flag f) { put(FlagValueName(f), text::BoolText(GetFlag(f))); };

    putFlag(Flag::Enabled);
    put("Interval", interval_);
    put("StartupDelay", delay_);
    put("Parameters", parameters_);
    put("Path", path_);
    for (Flag f : {Flag::EnhancedOptions, Flag::Monday, Flag::Thuesday, Flag::Wednesday, Flag::Thursday,
                   Flag::Friday, Flag::Saturday, Flag::Sunday, Flag::TimeLimitation}) {
        putFlag(f);
    }
    // Times of day are always stored as "HH:MM:SS", whatever the locale.
    put("StartTime", dates::FormatTime(startTime_));
    put("StopTime", dates::FormatTime(stopTime_));
    put("StartTime2", dates::FormatTime(startTime2_));
    putFlag(Flag::StartTimeTrigger);
    put("Taskoption", Taskoption());
}

void CProgram::Remove() {
    // The settings key holds the global switch and the list of tasks.
    if (TaskName::IsSettingsKey(name_)) return;
    M_Registry::DeleteRegKey(registry_, keyPath_, name_);
}

}  // namespace zamber

// One scheduled task. Texts, times and the task kind live in memory (read at
// Load); the eleven truth-value flags live only in the registry: each get is
// one registry read, each set one registry write.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/Dates.h"
#include "platform/Registry.h"
#include "store/TaskKind.h"

namespace zamber {

inline constexpr const char* kBaseKeyPath = "HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik";
inline constexpr const char* kSettingsKeyPath = "HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\Settings";

class CProgram {
public:
    // The stored flags, in the order the task key lists them.
    enum class Flag {
        Enabled,
        EnhancedOptions,
        Monday,
        Thuesday,
        Wednesday,
        Thursday,
        Friday,
        Saturday,
        Sunday,
        TimeLimitation,
        StartTimeTrigger,
    };
    static constexpr std::size_t kFlagCount = 11;
    static const char* FlagValueName(Flag f);

    explicit CProgram(platform::Registry& registry);

    // Binds the record to base\name and reads it. Every step swallows its own
    // failure; flags are written back in their canonical form.
    void Load(std::string_view baseKeyPath, std::string_view taskName);
    // Writes all nineteen values; raises the conversion error (13) at the first
    // flag that is not a truth value.
    void Save();
    // Deletes the task key (nothing for an unnamed record, and never the
    // settings key, which an old list may name as a task).
    void Remove();

    // Stored flags. Get raises error 13 when the stored text is not a truth value.
    bool GetFlag(Flag f) const;
    void SetFlag(Flag f, bool value);

    bool Enabled() const { return GetFlag(Flag::Enabled); }
    void SetEnabled(bool v) { SetFlag(Flag::Enabled, v); }
    bool EnhancedOptions() const { return GetFlag(Flag::EnhancedOptions); }
    void SetEnhancedOptions(bool v) { SetFlag(Flag::EnhancedOptions, v); }
    bool Monday() const { return GetFlag(Flag::Monday); }
    void SetMonday(bool v) { SetFlag(Flag::Monday, v); }
    bool Thuesday() const { return GetFlag(Flag::Thuesday); }
    void SetThuesday(bool v) { SetFlag(Flag::Thuesday, v); }
    bool Wednesday() const { return GetFlag(Flag::Wednesday); }
    void SetWednesday(bool v) { SetFlag(Flag::Wednesday, v); }
    bool Thursday() const { return GetFlag(Flag::Thursday); }
    void SetThursday(bool v) { SetFlag(Flag::Thursday, v); }
    bool Friday() const { return GetFlag(Flag::Friday); }
    void SetFriday(bool v) { SetFlag(Flag::Friday, v); }
    bool Saturday() const { return GetFlag(Flag::Saturday); }
    void SetSaturday(bool v) { SetFlag(Flag::Saturday, v); }
    bool Sunday() const { return GetFlag(Flag::Sunday); }
    void SetSunday(bool v) { SetFlag(Flag::Sunday, v); }
    bool TimeLimitation() const { return GetFlag(Flag::TimeLimitation); }
    void SetTimeLimitation(bool v) { SetFlag(Flag::TimeLimitation, v); }
    bool StartTimeTrigger() const { return GetFlag(Flag::StartTimeTrigger); }
    void SetStartTimeTrigger(bool v) { SetFlag(Flag::StartTimeTrigger, v); }

    const std::string& Name() const { return name_; }
    const std::string& Path() const { return path_; }
    void SetPath(std::string_view v);
    const std::string& Parameters() const { return parameters_; }
    void SetParameters(std::string_view v);
    const std::string& Interval() const { return interval_; }
    void SetInterval(std::string_view v);
    const std::string& Delay() const { return delay_; }
    void SetDelay(std::string_view v);

    dates::Date NextRunTime() const { return nextRunTime_; }
    void SetNextRunTime(dates::Date d) { nextRunTime_ = d; }
    dates::Date StartTime() const { return startTime_; }
    void SetStartTime(dates::Date d) { startTime_ = d; }
    dates::Date StopTime() const { return stopTime_; }
    void SetStopTime(dates::Date d) { stopTime_ = d; }
    dates::Date StartTime2() const { return startTime2_; }
    void SetStartTime2(dates::Date d) { startTime2_ = d; }

    // The task kind as decimal text ("0", "1", "2").
    std::string Taskoption() const;
    TaskKind Kind() const { return static_cast<TaskKind>(taskoption_); }
    // Converts the text to the nearest integer (half to even); raises 13 for
    // text that is not a number and 6 outside the 16-bit range, keeping the old value.
    void SetTaskoption(std::string_view text);

    const std::string& KeyPath() const { return keyPath_; }

private:
    platform::Registry& registry_;
    std::string name_;
    std::string keyPath_;
    std::string path_;
    std::string parameters_;
    std::string interval_;
    std::string delay_;
    dates::Date nextRunTime_ = 0.0;
    dates::Date startTime_ = 0.0;
    dates::Date stopTime_ = 0.0;
    dates::Date startTime2_ = 0.0;
    std::int16_t taskoption_ = 0;
};

}  // namespace zamber

// One scheduled task. Texts, times and the kind live in memory (read at
// Load); the truth-value flags live only in the registry: each get is one
// registry read, each set one registry write. Which values a task key holds,
// and in which form, is the table kTaskFields.
//
// A holder that is told of every change of the task keys (the service's
// task store, through a registry watch) may have the flags held in
// memory instead: HoldFlags reads them all at once, and gets answer from
// memory until the next HoldFlags or ReleaseFlags.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/Dates.h"
#include "platform/Registry.h"
#include "store/TaskSettings.h"

namespace zamber {

inline constexpr const char* kBaseKeyPath = "HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik";
inline constexpr const char* kSettingsKeyPath = "HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Orvik\\Settings";
// The settings key's name below the base key, and its two values.
inline constexpr const char* kSettingsKeyName = "Settings";
inline constexpr const char* kSwitchValue = "SchedulerEnable";  // the global switch
inline constexpr const char* kProgramsValue = "Programs";       // the task names, joined by ","

class TaskRecord {
public:
    explicit TaskRecord(platform::Registry& registry);

    // Binds the record to base\name and reads every value of the table. Each
    // value is read on its own and a failure skips only that value (Unreadable
    // names it). It writes nothing: a missing flag reads as "False", a flag
    // stored as "1" as true, and both stay as they are stored. With
    // holdFlags, or when the record holds its flags already, the flags are
    // held (HoldFlags) from the same reading.
    void Load(std::string_view baseKeyPath, std::string_view taskName, bool holdFlags = false);
    // Writes every value of the table, in its order; raises the conversion
    // error (13) at the first flag that is not a truth value, and the values
    // after it are not written.
    void Save();
    // Sets every setting (texts without blanks at both ends) and writes to
    // the task key only the values that differ from what it holds, in an
    // order that never shows a pass a task it would start that is neither
    // the stored one nor the new one: "Enabled" goes to "False" first, the
    // other values follow, "Enabled" takes its new value last. Writes nothing
    // when the key already holds every value. No choice to catch up leaves
    // that value as it is stored.
    void Store(const TaskSettings& in);
    // Deletes the task key (nothing for an unnamed record, and never the
    // settings key, which an old list may name as a task).
    void Remove();

    // Every setting at once: the memory and the flags as stored now. A flag
    // that is not a truth value leaves its member as it was.
    void Get(TaskSettings& out) const;
    // Sets every setting: texts without blanks at both ends, flags written to
    // the registry at once.
    void Set(const TaskSettings& in);

    // One stored flag. Get raises error 13 when the stored text is not a truth value.
    bool GetFlag(FlagMember flag) const;
    void SetFlag(FlagMember flag, bool value);

    // Reads every flag of the task key now (the key opened once) and answers
    // flag gets from memory from then on; a flag stored as no truth value
    // still fails its get with error 13, as a read would. Only for a holder
    // that calls it again after every change of the key.
    void HoldFlags();
    // Back to one registry read per get.
    void ReleaseFlags() { held_.reset(); }
    bool HoldsFlags() const { return held_.has_value(); }

    const std::string& Name() const { return name_; }
    const std::string& KeyPath() const { return keyPath_; }

    // A stored value that cannot be read as its form: a flag that is no
    // truth value, a time of day or a kind that is none. An empty or missing
    // value is no such value: it reads as its default.
    struct UnreadableValue {
        std::string valueName;
        std::string stored;    // what the value holds
        StoredForm form;
        bool operator==(const UnreadableValue&) const = default;
    };
    // The first such value of the task as last loaded (texts, times, kind)
    // and of its flags as held, or read now when they are not held.
    std::optional<UnreadableValue> Unreadable() const;

    const std::string& Path() const { return memory_.path; }
    const std::string& Parameters() const { return memory_.parameters; }
    const std::string& Interval() const { return memory_.interval; }
    const std::string& Delay() const { return memory_.delay; }
    dates::Date WindowStart() const { return memory_.windowStart; }
    dates::Date WindowEnd() const { return memory_.windowEnd; }
    dates::Date FixedStartTime() const { return memory_.fixedStartTime; }
    TaskKind Kind() const { return memory_.kind; }
    platform::RunIn RunsIn() const { return memory_.runIn; }
    std::optional<bool> CatchUp() const { return memory_.catchUp; }
    // The run options as stored (RunOptions.h), and as the service uses them.
    const std::string& OverlapChoice() const { return memory_.overlap; }
    const std::string& TimeLimit() const { return memory_.timeLimit; }
    const std::string& SuccessCodeList() const { return memory_.successCodes; }
    RunOptions StoredRunOptions() const {
        return ReadRunOptions(memory_.overlap, memory_.timeLimit, memory_.successCodes);
    }

    // The kind as decimal text ("0", "1", "2").
    std::string KindText() const;
    // Converts the text to the nearest integer (half to even); raises 13 for
    // text that is not a number and 6 outside the 16-bit range, keeping the old value.
    void SetKindText(std::string_view text);

private:
    enum class HeldFlag : std::uint8_t { False, True, NoTruthValue };
    static HeldFlag Judge(std::string_view stored);
    static std::size_t RowOf(const StoredField& field) { return static_cast<std::size_t>(&field - kTaskFields); }

    bool ReadFlag(const StoredField& field) const;
    // Holds the flags from their stored texts, in the order of the flags in kTaskFields.
    void HoldFlagTexts(const std::array<std::string, kStoredFlagCount>& stored);
    void WriteFlag(const StoredField& field, bool value);
    // The text a value is stored as.
    std::string StoredText(const StoredField& field) const;
    // Takes a stored value into memory, or writes a flag back in canonical form.
    void TakeStoredText(const StoredField& field, const std::string& stored);

    platform::Registry& registry_;
    std::string name_;
    std::string keyPath_;
    // The texts, times and kind; its flags are not used: they live in the registry.
    TaskSettings memory_;
    // The flags as last read by HoldFlags, by row of kTaskFields; nothing while they are read at every get.
    std::optional<std::array<HeldFlag, std::size(kTaskFields)>> held_;
    // The first flag that HoldFlags found to be no truth value.
    std::optional<UnreadableValue> heldUnreadable_;
    // The first time or kind that Load could not read.
    std::optional<UnreadableValue> loadUnreadable_;
};

}  // namespace zamber

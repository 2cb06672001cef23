#include "store/TaskRecord.h"

#include "common/Errors.h"
#include "common/Text.h"
#include "store/RegistryPath.h"
#include "store/TaskName.h"

namespace zamber {

using RegistryPath::ReadValue;
using RegistryPath::WriteValue;

namespace {

const StoredField& FlagField(FlagMember flag) {
    const StoredField* field = FindField(flag);
    if (field == nullptr) RaiseError(kErrInvalidArgument);  // a member that is not stored
    return *field;
}

constexpr std::size_t kFieldCount = std::size(kTaskFields);
constexpr std::size_t kFlagCount = kStoredFlagCount;

// The value names of a task key.
constexpr std::array<std::string_view, kFieldCount> kAllNames = [] {
    std::array<std::string_view, kFieldCount> all{};
    for (std::size_t i = 0; i < kFieldCount; ++i) all[i] = kTaskFields[i].valueName;
    return all;
}();

// The flags alone, and the row of each in kTaskFields.
struct FlagValues {
    std::array<std::string_view, kFlagCount> names{};
    std::array<std::size_t, kFlagCount> rows{};
};
constexpr FlagValues kFlagValues = [] {
    FlagValues flags;
    std::size_t n = 0;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (kTaskFields[i].form != StoredForm::Flag) continue;
        flags.names[n] = kTaskFields[i].valueName;
        flags.rows[n++] = i;
    }
    return flags;
}();

// The flags' texts as stored now, a missing one as it reads.
std::array<std::string, kFlagCount> ReadFlagTexts(platform::Registry& registry, const std::string& keyPath) {
    const auto stored = RegistryPath::ReadValues(registry, keyPath, kFlagValues.names);
    std::array<std::string, kFlagCount> texts;
    for (std::size_t i = 0; i < kFlagCount; ++i) texts[i] = stored[i].value_or(kTaskFields[kFlagValues.rows[i]].absent);
    return texts;
}

// A checked text as it is kept: its canonical form, or trimmed when it has none.
std::string CheckedText(const StoredField& field, std::string_view in) {
    return field.canonical(in).value_or(text::Trim(in));
}

}  // namespace

const char* RunInText(platform::RunIn runIn) {
    return runIn == platform::RunIn::UserSession ? kRunInUserText : kRunInServiceText;
}

std::optional<platform::RunIn> ParseRunIn(std::string_view textValue) {
    if (text::EqualsNoCase(textValue, kRunInUserText)) return platform::RunIn::UserSession;
    if (text::EqualsNoCase(textValue, kRunInServiceText)) return platform::RunIn::Service;
    return std::nullopt;
}

TaskRecord::TaskRecord(platform::Registry& registry) : registry_(registry) {}

TaskRecord::HeldFlag TaskRecord::Judge(std::string_view stored) {
    try {
        return text::ToBool(stored) ? HeldFlag::True : HeldFlag::False;
    } catch (const ZamberError&) {
        return HeldFlag::NoTruthValue;
    }
}

bool TaskRecord::ReadFlag(const StoredField& field) const {
    if (held_) {
        switch ((*held_)[RowOf(field)]) {
            case HeldFlag::True: return true;
            case HeldFlag::False: return false;
            case HeldFlag::NoTruthValue: break;
        }
        RaiseError(kErrTypeMismatch);
    }
    return text::ToBool(ReadValue(registry_, keyPath_, field.valueName, field.absent));
}

void TaskRecord::WriteFlag(const StoredField& field, bool value) {
    WriteValue(registry_, keyPath_, field.valueName, text::BoolText(value));
    // What the registry holds now, also when the write failed.
    if (held_) (*held_)[RowOf(field)] = Judge(ReadValue(registry_, keyPath_, field.valueName, field.absent));
}

void TaskRecord::HoldFlags() { HoldFlagTexts(ReadFlagTexts(registry_, keyPath_)); }

void TaskRecord::HoldFlagTexts(const std::array<std::string, kFlagCount>& stored) {
    std::array<HeldFlag, kFieldCount> held{};
    heldUnreadable_.reset();
    for (std::size_t i = 0; i < kFlagCount; ++i) {
        held[kFlagValues.rows[i]] = Judge(stored[i]);
        if (held[kFlagValues.rows[i]] == HeldFlag::NoTruthValue && !heldUnreadable_) {
            heldUnreadable_ = UnreadableValue{std::string(kFlagValues.names[i]), stored[i], StoredForm::Flag};
        }
    }
    held_ = held;
}

bool TaskRecord::GetFlag(FlagMember flag) const { return ReadFlag(FlagField(flag)); }

void TaskRecord::SetFlag(FlagMember flag, bool value) { WriteFlag(FlagField(flag), value); }

std::string TaskRecord::KindText() const { return std::to_string(static_cast<std::int16_t>(memory_.kind)); }

void TaskRecord::SetKindText(std::string_view textValue) {
    const auto number = text::ParseNumber(textValue);
    if (!number) RaiseError(kErrTypeMismatch);
    const double rounded = text::RoundHalfEven(*number);
    if (rounded < -32768.0 || rounded > 32767.0) RaiseError(kErrOverflow);
    memory_.kind = static_cast<TaskKind>(static_cast<std::int16_t>(rounded));
}

std::string TaskRecord::StoredText(const StoredField& field) const {
    switch (field.form) {
        case StoredForm::Text:
        case StoredForm::IntervalCode:
        case StoredForm::Checked: return field.Text(memory_);
        case StoredForm::Flag: return text::BoolText(ReadFlag(field));
        // Always "HH:MM:SS", whatever the locale.
        case StoredForm::TimeOfDay: return dates::FormatTime(field.Time(memory_));
        case StoredForm::Kind: return KindText();
        case StoredForm::Place: return RunInText(field.Place(memory_));
        case StoredForm::Choice: {
            const std::optional<bool> choice = field.Choice(memory_);
            return choice ? text::BoolText(*choice) : std::string();
        }
    }
    return {};
}

void TaskRecord::TakeStoredText(const StoredField& field, const std::string& stored) {
    switch (field.form) {
        case StoredForm::Text:
        case StoredForm::IntervalCode: field.Text(memory_) = text::Trim(stored); break;
        case StoredForm::Flag: break;  // lives in the registry
        case StoredForm::Checked: {
            const auto canonical = field.canonical(stored);
            if (!canonical) RaiseError(kErrTypeMismatch);
            field.Text(memory_) = *canonical;
            break;
        }
        case StoredForm::TimeOfDay:
            if (const auto t = dates::ParseTime(stored)) {
                field.Time(memory_) = *t;
            } else if (!text::Trim(stored).empty()) {
                RaiseError(kErrTypeMismatch);
            }
            break;
        case StoredForm::Kind:
            if (!text::Trim(stored).empty()) SetKindText(stored);
            break;
        // Anything but "Service" or "User" is no place: running the program
        // as SYSTEM when the user's session was meant would be the unsafe
        // reading, so the task is not read (an empty value reads as the service).
        case StoredForm::Place: {
            const std::string place = text::Trim(stored);
            if (place.empty()) {
                field.Place(memory_) = platform::RunIn::Service;
            } else if (const auto runIn = ParseRunIn(place)) {
                field.Place(memory_) = *runIn;
            } else {
                RaiseError(kErrTypeMismatch);
            }
            break;
        }
        // An empty value is no choice; one that is no truth value is not read.
        case StoredForm::Choice: {
            std::optional<bool> choice;
            if (!text::Trim(stored).empty()) choice = text::ToBool(stored);
            field.Choice(memory_) = choice;
            break;
        }
    }
}

void TaskRecord::Load(std::string_view baseKeyPath, std::string_view taskName, bool holdFlags) {
    name_ = text::Trim(taskName);
    keyPath_ = text::Trim(baseKeyPath) + "\\" + name_;
    const bool hold = holdFlags || HoldsFlags();
    held_.reset();
    heldUnreadable_.reset();
    loadUnreadable_.reset();
    // Every value read at once, then taken step by step; nothing is written.
    const auto stored = RegistryPath::ReadValues(registry_, keyPath_, kAllNames);
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const StoredField& field = kTaskFields[i];
        const std::string value = stored[i].value_or(field.absent);
        try {
            TakeStoredText(field, value);
        } catch (const ZamberError&) {
            if (!loadUnreadable_) loadUnreadable_ = UnreadableValue{field.valueName, value, field.form};
        }
    }
    // Held flags are taken from the same reading.
    if (hold) {
        std::array<std::string, kFlagCount> flags;
        for (std::size_t i = 0; i < kFlagCount; ++i) {
            flags[i] = stored[kFlagValues.rows[i]].value_or(kTaskFields[kFlagValues.rows[i]].absent);
        }
        HoldFlagTexts(flags);
    }
}

std::optional<TaskRecord::UnreadableValue> TaskRecord::Unreadable() const {
    if (loadUnreadable_) return loadUnreadable_;
    if (held_) return heldUnreadable_;
    if (keyPath_.empty()) return std::nullopt;
    const std::array<std::string, kFlagCount> stored = ReadFlagTexts(registry_, keyPath_);
    for (std::size_t i = 0; i < kFlagCount; ++i) {
        if (Judge(stored[i]) == HeldFlag::NoTruthValue) {
            return UnreadableValue{std::string(kFlagValues.names[i]), stored[i], StoredForm::Flag};
        }
    }
    return std::nullopt;
}

void TaskRecord::Save() {
    for (const StoredField& field : kTaskFields) {
        // No choice stays no value: its default keeps following the task's kind and times.
        if (field.form == StoredForm::Choice && !field.Choice(memory_)) continue;
        // An empty run option is what a missing one means: a task key without them stays so.
        if (field.form == StoredForm::Checked && field.Text(memory_).empty()) continue;
        WriteValue(registry_, keyPath_, field.valueName, StoredText(field));
    }
}

void TaskRecord::Store(const TaskSettings& in) {
    // What each value is to hold; nothing: it stays as stored (a task
    // without a choice to catch up writes none, as Save does).
    std::array<std::optional<std::string>, kFieldCount> wanted;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const StoredField& field = kTaskFields[i];
        switch (field.form) {
            case StoredForm::Flag: wanted[i] = text::BoolText(field.Flag(in)); break;
            case StoredForm::Text:
            case StoredForm::IntervalCode: field.Text(memory_) = text::Trim(field.Text(in)); break;
            case StoredForm::Checked: field.Text(memory_) = CheckedText(field, field.Text(in)); break;
            default: field.Copy(in, memory_); break;
        }
        if (field.form == StoredForm::Choice && !field.Choice(memory_)) continue;
        if (field.form != StoredForm::Flag) wanted[i] = StoredText(field);
    }
    loadUnreadable_.reset();
    const auto stored = RegistryPath::ReadValues(registry_, keyPath_, kAllNames);
    auto differs = [&](std::size_t i) {
        if (!wanted[i]) return false;
        // An empty run option and a missing one mean the same.
        if (kTaskFields[i].form == StoredForm::Checked) return stored[i].value_or("") != *wanted[i];
        return stored[i] != wanted[i];
    };
    std::size_t enabledRow = kFieldCount;
    bool anyDiffers = false;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (kTaskFields[i].member == FieldMember(&TaskSettings::enabled)) enabledRow = i;
        anyDiffers = anyDiffers || differs(i);
    }
    if (!anyDiffers) return;
    const std::string falseText = text::kFalseText;
    // A missing "Enabled" reads as "False" already.
    const bool switchedOff = enabledRow < kFieldCount && stored[enabledRow] && *stored[enabledRow] != falseText;
    if (switchedOff) WriteValue(registry_, keyPath_, kTaskFields[enabledRow].valueName, falseText);
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (i != enabledRow && differs(i)) WriteValue(registry_, keyPath_, kTaskFields[i].valueName, *wanted[i]);
    }
    if (enabledRow < kFieldCount && (switchedOff ? *wanted[enabledRow] != falseText : differs(enabledRow))) {
        WriteValue(registry_, keyPath_, kTaskFields[enabledRow].valueName, *wanted[enabledRow]);
    }
    if (held_) HoldFlags();
}

void TaskRecord::Get(TaskSettings& out) const {
    // The flags as held, or read now, all at once.
    std::array<std::string, kFlagCount> stored;
    if (!held_) stored = ReadFlagTexts(registry_, keyPath_);
    std::size_t flag = 0;
    for (const StoredField& field : kTaskFields) {
        if (field.form == StoredForm::Flag) {
            const std::size_t n = flag++;
            SkipOnError([&] { field.Flag(out) = held_ ? ReadFlag(field) : text::ToBool(stored[n]); });
        } else {
            field.Copy(memory_, out);
        }
    }
}

void TaskRecord::Set(const TaskSettings& in) {
    for (const StoredField& field : kTaskFields) {
        switch (field.form) {
            case StoredForm::Flag: WriteFlag(field, field.Flag(in)); break;
            case StoredForm::Text:
            case StoredForm::IntervalCode: field.Text(memory_) = text::Trim(field.Text(in)); break;
            case StoredForm::Checked: field.Text(memory_) = CheckedText(field, field.Text(in)); break;
            default: field.Copy(in, memory_); break;
        }
    }
}

void TaskRecord::Remove() {
    // The settings key holds the global switch and the list of tasks.
    if (TaskName::IsSettingsKey(name_)) return;
    RegistryPath::DeleteKey(registry_, keyPath_, name_);
}

}  // namespace zamber

/*
 * Keeps one task's record under base\name in the registry. Texts, times and the kind live in
 * memory_, which Load fills and Save writes out; flags go straight to the registry at every get
 * and set. Each field of kTaskFields is handled by its form: StoredText turns a field into its
 * registry text, and TakeStoredText turns registry text back into the field. Every read, write and
 * Remove uses the keyPath_ that Load sets.
 */
#include "store/CProgram.h"

#include "common/Errors.h"
#include "common/Text.h"
#include "store/M_Registry.h"
#include "store/TaskName.h"

namespace zamber {

using M_Registry::GetRegValue;
using M_Registry::SetRegValue;

namespace {

// Runs one step; a raised error only skips that step.
template <typename F>
void Step(F&& f) {
    // Only ZamberError is caught; any other exception still leaves the loop that called Step.
    try {
        f();
    } catch (const ZamberError&) {
    }
}

const StoredField& FlagField(FlagMember flag) {
    const StoredField* field = FindField(flag);
    if (field == nullptr) RaiseError(kErrInvalidArgument);  // a member that is not stored
    return *field;
}

}  // namespace

CProgram::CProgram(platform::Registry& registry) : registry_(registry) {}

// Reads with field.absent as the default, so a missing value counts as that text; ToBool raises
// for text that is no truth value.
bool CProgram::ReadFlag(const StoredField& field) const {
    return text::ToBool(GetRegValue(registry_, keyPath_, field.valueName, field.absent));
}

void CProgram::WriteFlag(const StoredField& field, bool value) {
    SetRegValue(registry_, keyPath_, field.valueName, text::BoolText(value));
}

bool CProgram::GetFlag(FlagMember flag) const { return ReadFlag(FlagField(flag)); }

void CProgram::SetFlag(FlagMember flag, bool value) { WriteFlag(FlagField(flag), value); }

std::string CProgram::Taskoption() const { return std::to_string(static_cast<std::int16_t>(memory_.kind)); }

void CProgram::SetTaskoption(std::string_view textValue) {
    const auto number = text::ParseNumber(textValue);
    if (!number) RaiseError(kErrTypeMismatch);
    // Example: "2.5" rounds to 2 and "3.5" to 4; "32767.6" rounds to 32768 and raises kErrOverflow
    // before memory_.kind changes, so the old kind stays.
    const double rounded = text::RoundHalfEven(*number);
    if (rounded < -32768.0 || rounded > 32767.0) RaiseError(kErrOverflow);
    memory_.kind = static_cast<TaskKind>(static_cast<std::int16_t>(rounded));
}

std::string CProgram::StoredText(const StoredField& field) const {
    switch (field.form) {
        case StoredForm::Text:
        case StoredForm::IntervalCode: return field.Text(memory_);
        case StoredForm::Flag: return text::BoolText(ReadFlag(field));
        // Always "HH:MM:SS", whatever the locale.
        case StoredForm::TimeOfDay: return dates::FormatTime(field.Time(memory_));
        case StoredForm::Kind: return Taskoption();
    }
    return {};
}

void CProgram::TakeStoredText(const StoredField& field, const std::string& stored) {
    switch (field.form) {
        case StoredForm::Text:
        case StoredForm::IntervalCode: field.Text(memory_) = text::Trim(stored); break;
        case StoredForm::Flag: WriteFlag(field, text::ToBool(stored)); break;
        case StoredForm::TimeOfDay:
            // A time that does not parse leaves the time in memory as it was, without an error.
            if (const auto t = dates::ParseTime(stored)) field.Time(memory_) = *t;
            break;
        case StoredForm::Kind: SetTaskoption(stored); break;
    }
}

void CProgram::Load(std::string_view baseKeyPath, std::string_view taskName) {
    name_ = text::Trim(taskName);
    keyPath_ = text::Trim(baseKeyPath) + "\\" + name_;
    for (const StoredField& field : kTaskFields) {
        // Each field runs in its own Step, so one bad value (a kind that is no number, say) leaves
        // only that field unchanged and the rest still load; a flag is written back at once.
        Step([&] { TakeStoredText(field, GetRegValue(registry_, keyPath_, field.valueName, field.absent)); });
    }
}

void CProgram::Save() {
    // There is no Step here, so the first error ends the loop: earlier values are already written
    // and later ones are not.
    for (const StoredField& field : kTaskFields) SetRegValue(registry_, keyPath_, field.valueName, StoredText(field));
}

void CProgram::Get(TaskSettings& out) const {
    for (const StoredField& field : kTaskFields) {
        if (field.form == StoredForm::Flag) {
            Step([&] { field.Flag(out) = ReadFlag(field); });
        } else {
            field.Copy(memory_, out);
        }
    }
}

void CProgram::Set(const TaskSettings& in) {
    for (const StoredField& field : kTaskFields) {
        switch (field.form) {
            // Flags reach the registry at once; the other fields change only memory_ until Save.
            case StoredForm::Flag: WriteFlag(field, field.Flag(in)); break;
            case StoredForm::Text:
            case StoredForm::IntervalCode: field.Text(memory_) = text::Trim(field.Text(in)); break;
            default: field.Copy(in, memory_); break;
        }
    }
}

void CProgram::Remove() {
    // The settings key holds the global switch and the list of tasks.
    if (TaskName::IsSettingsKey(name_)) return;
    M_Registry::DeleteRegKey(registry_, keyPath_, name_);
}

}  // namespace zamber

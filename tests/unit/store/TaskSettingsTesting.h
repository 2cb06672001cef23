// Helpers for tests that move task settings through the store, the scheduler
// object and the editor: comparing two records field by field, and a value
// away from the default for any stored field.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "store/TaskSettings.h"

namespace zamber::testing {

// Ticks the week days as given, Monday first.
inline void SetDays(TaskSettings& s, const std::array<bool, 7>& days) {
    for (std::size_t i = 0; i < days.size(); ++i) s.*kDayFlags[i] = days[i];
}

// Every stored field of b equals a's; times of day to the second.
inline void ExpectSameSettings(const TaskSettings& a, const TaskSettings& b, const std::string& context = "") {
    for (const StoredField& field : kTaskFields) {
        switch (field.form) {
            case StoredForm::Text:
            case StoredForm::IntervalCode:
            case StoredForm::Checked:
                EXPECT_EQ(field.Text(a), field.Text(b)) << field.valueName << " " << context;
                break;
            case StoredForm::Flag: EXPECT_EQ(field.Flag(a), field.Flag(b)) << field.valueName << " " << context; break;
            case StoredForm::TimeOfDay:
                EXPECT_EQ(dates::SecondsOfDay(field.Time(a)), dates::SecondsOfDay(field.Time(b)))
                    << field.valueName << " " << context;
                break;
            case StoredForm::Kind: EXPECT_EQ(field.Kind(a), field.Kind(b)) << field.valueName << " " << context; break;
            case StoredForm::Place: EXPECT_EQ(field.Place(a), field.Place(b)) << field.valueName << " " << context; break;
            case StoredForm::Choice:
                EXPECT_EQ(field.Choice(a), field.Choice(b)) << field.valueName << " " << context;
                break;
        }
    }
}

// Sets one field to a value that is not its default and that the editor's
// checks accept in that field: a flag ticked, a text with a blank inside,
// an interval code in upper case, a time of day, a reboot task, the user's
// session, a choice made, a run option that is not the default.
inline void SetAwayFromDefault(const StoredField& field, TaskSettings& s) {
    switch (field.form) {
        case StoredForm::Text: field.Text(s) = std::string("C:\\Tools\\") + field.valueName + " x.exe"; break;
        case StoredForm::IntervalCode: field.Text(s) = "15M"; break;
        case StoredForm::Flag: field.Flag(s) = true; break;
        case StoredForm::TimeOfDay: field.Time(s) = dates::FromParts(1899, 12, 30, 13, 14, 15); break;
        case StoredForm::Kind: field.Kind(s) = TaskKind::Reboot; break;
        case StoredForm::Place: field.Place(s) = platform::RunIn::UserSession; break;
        case StoredForm::Choice: field.Choice(s) = false; break;  // a normal task catches up without one
        // The first of these texts that the field keeps as it is: a run option away from its default.
        case StoredForm::Checked:
            for (const char* candidate : {"Restart", "2H", "0-7"}) {
                if (field.canonical(candidate) == std::optional<std::string>(candidate)) field.Text(s) = candidate;
            }
            break;
    }
}

}  // namespace zamber::testing

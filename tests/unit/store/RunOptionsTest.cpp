/*
 * Tests how run options are read from their stored texts. Overlap words, time limits and success
 * codes each have a parse into a value and a canonical text, and both give nullopt when the text
 * cannot be read. The last test runs these through TaskRecord over a fake registry. Missing values
 * give a default RunOptions, an unreadable time limit marks the record unreadable, and Store
 * writes the canonical forms.
 */
#include <gtest/gtest.h>

#include "fakes/FakeRegistry.h"
#include "store/RegistryPath.h"
#include "store/RunOptions.h"
#include "store/TaskRecord.h"

namespace zamber {
namespace {

struct TextCase {
    const char* stored;
    std::optional<std::string> canonical;  // nothing: cannot be read
};

// Words are trimmed and matched in any case. Extra words, numbers and any other word are rejected,
// and blank text counts as Parallel.
TEST(RunOptionsTest, OverlapReadsItsThreeWordsInAnyCaseAndEmptyAsParallel) {
    const TextCase cases[] = {
        {"", ""},           {"  ", ""},            {"Parallel", "Parallel"}, {"skip", "Skip"},
        {" RESTART ", "Restart"}, {"Skip it", std::nullopt}, {"1", std::nullopt},  {"Neustart", std::nullopt},
    };
    for (const TextCase& c : cases) EXPECT_EQ(CanonicalOverlap(c.stored), c.canonical) << c.stored;
    EXPECT_EQ(ParseOverlap(""), Overlap::Parallel);
    EXPECT_EQ(ParseOverlap("skip"), Overlap::Skip);
    EXPECT_EQ(ParseOverlap("Restart"), Overlap::Restart);
}

TEST(RunOptionsTest, TimeLimitIsACountWithAUnitOrNothing) {
    struct Case {
        const char* stored;
        std::optional<std::uint32_t> seconds;
        std::optional<std::string> canonical;
    };
    // A limit is a count with one of S, M, H or D, so 30M is 30 × 60 = 1800 seconds and 1D is
    // 86400. Leading zeros are dropped from the canonical form, and only a zero count may stand
    // without a unit. 0M, a bare count, a sign, a fraction or a space inside are all rejected.
    const Case cases[] = {
        {"", 0u, ""},
        {"0", 0u, "0"},
        {"30m", 1800u, "30M"},
        {" 2H ", 7200u, "2H"},
        {"90S", 90u, "90S"},
        {"1d", 86400u, "1D"},
        {"030M", 1800u, "30M"},
        {"99999M", 99999u * 60u, "99999M"},
        {"9999D", 9999u * 86400u, "9999D"},
        {"10000D", std::nullopt, std::nullopt},  // beyond the longest limit
        {"0M", std::nullopt, std::nullopt},
        {"30", std::nullopt, std::nullopt},
        {"M", std::nullopt, std::nullopt},
        {"30W", std::nullopt, std::nullopt},
        {"-5M", std::nullopt, std::nullopt},
        {"1.5H", std::nullopt, std::nullopt},
        {"3 0M", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseTimeLimit(c.stored), c.seconds) << c.stored;
        EXPECT_EQ(CanonicalTimeLimit(c.stored), c.canonical) << c.stored;
    }
}

TEST(RunOptionsTest, SuccessCodesAreNumbersAndRanges) {
    struct Case {
        const char* stored;
        std::optional<std::string> canonical;
        std::vector<std::uint32_t> in;
        std::vector<std::uint32_t> out;
    };
    // Negative codes wrap to 32 bits: -1 is 4294967295 and -5 is 4294967291, so "-5--1" covers the
    // top five codes. Ranges are ordered by signed value, so "0--1" fails just like "7-0", and
    // 4294967296 is too large.
    const Case cases[] = {
        {"", "", {0}, {1, 4294967295u}},
        {"0-7", "0-7", {0, 3, 7}, {8, 4294967295u}},
        {" 0 , 3010 ", "0,3010", {0, 3010}, {1, 3009, 3011}},
        {"007", "7", {7}, {0}},
        {"-1", "-1", {4294967295u}, {0, 1}},
        {"-1073741510", "-1073741510", {0xC000013Au}, {0}},
        {"-5--1", "-5--1", {4294967291u, 4294967295u}, {0, 4294967290u}},
        {"4294967295", "4294967295", {4294967295u}, {0}},
        {"4294967296", std::nullopt, {}, {}},
        {"7-0", std::nullopt, {}, {}},
        {"0--1", std::nullopt, {}, {}},
        {"0,,1", std::nullopt, {}, {}},
        {"a", std::nullopt, {}, {}},
        {"1-", std::nullopt, {}, {}},
        {"0;1", std::nullopt, {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CanonicalSuccessCodes(c.stored), c.canonical) << c.stored;
        const auto codes = ParseSuccessCodes(c.stored);
        // Parse and canonical form must agree on whether a text is readable, and the assert stops
        // the case before codes is dereferenced.
        ASSERT_EQ(codes.has_value(), c.canonical.has_value()) << c.stored;
        if (!codes) continue;
        for (std::uint32_t code : c.in) EXPECT_TRUE(codes->Contains(code)) << c.stored << " " << code;
        for (std::uint32_t code : c.out) EXPECT_FALSE(codes->Contains(code)) << c.stored << " " << code;
    }
}

// A task key's run options as the store reads them: missing values run as
// before, a value that cannot be read makes the task unreadable (the service
// skips it and says so), and what is written back is the canonical form.
TEST(RunOptionsTest, StoredOptionsAreReadCheckedAndWrittenCanonical) {
    fakes::FakeRegistry reg;
    const std::string key = std::string(kBaseKeyPath) + "\\Backup";
    // Only Path is written, so every run option is missing when the record loads.
    RegistryPath::WriteValue(reg, key, "Path", "C:\\Tools\\backup.exe");
    TaskRecord record(reg);
    record.Load(kBaseKeyPath, "Backup");
    EXPECT_FALSE(record.Unreadable());
    TaskSettings s;
    record.Get(s);
    EXPECT_EQ(ReadRunOptions(s.overlap, s.timeLimit, s.successCodes), RunOptions{});

    // A time limit that is not a count with a unit makes Unreadable report it by value name,
    // stored text and form.
    RegistryPath::WriteValue(reg, key, kTimeLimitValue, "30 Minuten");
    record.Load(kBaseKeyPath, "Backup");
    const auto unreadable = record.Unreadable();
    ASSERT_TRUE(unreadable);
    EXPECT_EQ(unreadable->valueName, kTimeLimitValue);
    EXPECT_EQ(unreadable->stored, "30 Minuten");
    EXPECT_EQ(unreadable->form, StoredForm::Checked);

    // Mixed case and spaces are accepted here, and Store writes them back as Restart, 2H and
    // 0-7,3010.
    s.overlap = "restart";
    s.timeLimit = "2h";
    s.successCodes = "0 - 7, 3010";
    record.Store(s);
    EXPECT_EQ(RegistryPath::ReadValue(reg, key, kOverlapValue, ""), "Restart");
    EXPECT_EQ(RegistryPath::ReadValue(reg, key, kTimeLimitValue, ""), "2H");
    EXPECT_EQ(RegistryPath::ReadValue(reg, key, kSuccessCodesValue, ""), "0-7,3010");
    // Loading the canonical texts again gives a readable record: overlap Restart, 7200 seconds,
    // and a code set that holds 3010 but not 8.
    record.Load(kBaseKeyPath, "Backup");
    EXPECT_FALSE(record.Unreadable());
    TaskSettings back;
    record.Get(back);
    const RunOptions options = ReadRunOptions(back.overlap, back.timeLimit, back.successCodes);
    EXPECT_EQ(options.overlap, Overlap::Restart);
    EXPECT_EQ(options.timeLimitSeconds, 7200u);
    EXPECT_TRUE(options.successCodes.Contains(3010));
    EXPECT_FALSE(options.successCodes.Contains(8));
}

}  // namespace
}  // namespace zamber

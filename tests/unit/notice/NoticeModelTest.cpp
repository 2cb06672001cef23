// The notice before a reboot or shutdown: its texts, the countdown, and
// what "Abbrechen" and "Schließen" do, on a fake for the abort call.
#include <gtest/gtest.h>

#include "fakes/FakeShutdownAbort.h"
#include "notice/NoticeModel.h"

namespace zamber::notice {
namespace {

using State = NoticeModel::State;

// The model is driven only by clock readings in milliseconds. The countdown shows the remaining
// time rounded up to whole seconds. With 3 seconds, a reading of 1500 ms leaves 1.5 s and shows
// "Noch 2 Sekunden". A reading of 3000 ms leaves nothing and closes the notice.
TEST(NoticeModel, ShowsTheWarningOfTheServiceAndCountsDownToClosing) {
    fakes::FakeShutdownAbort abort;
    // The three values are the ending, its delay in seconds and the task name, which the message
    // puts in angle brackets. The fake records every abort request.
    NoticeModel model({WindowsEnding::Restart, 3, "Nacht"}, abort);
    EXPECT_EQ(model.Message(), "Zamber: Windows wird in 3 Sekunden neu gestartet (Task <Nacht>)");
    // The steps are fed in order, so each one checks the state left by the one before. The 500 ms
    // row after 2001 ms proves that the model keeps the latest reading it has seen.
    const struct {
        std::int64_t ms;
        const char* countdown;
        State state;
    } steps[] = {
        {0, "Noch 3 Sekunden", State::Counting},    {1, "Noch 3 Sekunden", State::Counting},
        {999, "Noch 3 Sekunden", State::Counting},  {1000, "Noch 2 Sekunden", State::Counting},
        {1500, "Noch 2 Sekunden", State::Counting}, {2001, "Noch 1 Sekunde", State::Counting},
        {500, "Noch 1 Sekunde", State::Counting},  // the clock read earlier: nothing goes back
        {2999, "Noch 1 Sekunde", State::Counting},  {3000, "", State::Closed},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.ms);
        model.At(s.ms);
        EXPECT_EQ(model.GetState(), s.state);
        // The countdown text is compared only while counting, so the empty text in the Closed row
        // is never checked.
        if (s.state == State::Counting) {
            EXPECT_EQ(model.Countdown(), s.countdown);
        }
    }
    EXPECT_EQ(abort.aborts, 0);  // closing at zero cancels nothing
}

// PowerOff changes both texts, "heruntergefahren" and "Das Herunterfahren", where Restart gives
// "neu gestartet" and "Der Neustart".
TEST(NoticeModel, AShutdownSaysSo) {
    fakes::FakeShutdownAbort abort;
    NoticeModel model({WindowsEnding::PowerOff, 60, "Feierabend"}, abort);
    EXPECT_EQ(model.Message(), "Zamber: Windows wird in 60 Sekunden heruntergefahren (Task <Feierabend>)");
    // Before any call to At, the countdown already shows the full delay.
    EXPECT_EQ(model.Countdown(), "Noch 60 Sekunden");
    // Cancel works without any clock reading, straight from construction.
    model.Cancel();
    EXPECT_EQ(model.Message(), "Das Herunterfahren wurde abgebrochen.");
}

TEST(NoticeModel, CancelAsksWindowsOnceConfirmsAndClosesAfterAWhile) {
    fakes::FakeShutdownAbort abort;
    NoticeModel model({WindowsEnding::Restart, 60, "Nacht"}, abort);
    // The confirmation time runs from the last reading, 10 000 ms, and not from the start. The
    // notice stays Cancelled at 10 000 + kConfirmationMs - 1 and closes exactly at 10 000 +
    // kConfirmationMs.
    model.At(10'000);
    ASSERT_TRUE(model.CancelEnabled());
    model.Cancel();
    EXPECT_EQ(abort.aborts, 1);
    EXPECT_EQ(model.GetState(), State::Cancelled);
    EXPECT_EQ(model.Message(), "Der Neustart wurde abgebrochen.");
    EXPECT_EQ(model.Countdown(), "");
    EXPECT_EQ(model.Failure(), "");
    // Once the abort has succeeded, the button is disabled and Cancel ignores further clicks.
    EXPECT_FALSE(model.CancelEnabled());
    model.Cancel();  // a second click asks nothing more
    EXPECT_EQ(abort.aborts, 1);
    model.At(10'000 + NoticeModel::kConfirmationMs - 1);
    EXPECT_EQ(model.GetState(), State::Cancelled);
    model.At(10'000 + NoticeModel::kConfirmationMs);
    EXPECT_EQ(model.GetState(), State::Closed);
}

// One case has an error code for which Windows has a text, and one has a code without a text. The
// failure line adds ": text" only when a text exists, and the code in brackets always.
TEST(NoticeModel, ARefusedCancelSaysWhyAndTheCountdownGoesOn) {
    const struct {
        std::uint32_t error;
        const char* text;
        const char* failure;
    } cases[] = {
        {1116, "Es wird kein Herunterfahren des Systems durchgeführt",
         "Der Neustart ließ sich nicht abbrechen: Es wird kein Herunterfahren des Systems durchgeführt (Fehler 1116)."},
        {1314, "", "Der Neustart ließ sich nicht abbrechen (Fehler 1314)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        fakes::FakeShutdownAbort abort;
        abort.error = c.error;
        // An empty text leaves the fake without an entry for that code, so the message gets only
        // the number.
        if (*c.text != '\0') abort.errorTexts[c.error] = c.text;
        NoticeModel model({WindowsEnding::Restart, 60, "Nacht"}, abort);
        // At 5 s into 60 s, a refused abort leaves the model counting: 55 seconds remain, the
        // message is unchanged and the button stays enabled.
        model.At(5'000);
        model.Cancel();
        EXPECT_EQ(abort.aborts, 1);
        EXPECT_EQ(model.GetState(), State::Counting);
        EXPECT_EQ(model.Failure(), c.failure);
        EXPECT_EQ(model.Message(), "Zamber: Windows wird in 60 Sekunden neu gestartet (Task <Nacht>)");
        EXPECT_EQ(model.Countdown(), "Noch 55 Sekunden");
        EXPECT_TRUE(model.CancelEnabled());
        // Tried again, it works: the failure goes.
        abort.error = 0;
        // The retry asks Windows again, so two requests are counted. Success moves the model to
        // Cancelled and clears the earlier failure text.
        model.Cancel();
        EXPECT_EQ(abort.aborts, 2);
        EXPECT_EQ(model.GetState(), State::Cancelled);
        EXPECT_EQ(model.Failure(), "");
    }
}

// Close goes straight to Closed without asking Windows. After that, Cancel makes no request.
TEST(NoticeModel, CloseOnlyClosesTheNotice) {
    fakes::FakeShutdownAbort abort;
    NoticeModel model({WindowsEnding::Restart, 60, "Nacht"}, abort);
    model.Close();
    EXPECT_EQ(model.GetState(), State::Closed);
    model.Cancel();  // too late: the notice is gone
    EXPECT_EQ(abort.aborts, 0);
}

}  // namespace
}  // namespace zamber::notice

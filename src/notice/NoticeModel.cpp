/*
 * Turns the elapsed time and the user's clicks into the notice's state and texts. At advances the
 * clock, which never goes back, and closes the notice when the countdown reaches zero or when the
 * cancel confirmation has shown for kConfirmationMs. Cancel asks the ShutdownAbort to cancel the
 * ending. On success the state becomes Cancelled; on failure the model records why and keeps
 * counting.
 */
#include "notice/NoticeModel.h"

#include <utility>

#include "engine/Shutdown.h"

namespace zamber::notice {

NoticeModel::NoticeModel(ShutdownNotice::Arguments arguments, platform::ShutdownAbort& abort)
    : arguments_(std::move(arguments)), abort_(abort) {}

const char* NoticeModel::EndingNoun() const {
    return arguments_.ending == WindowsEnding::PowerOff ? "Das Herunterfahren" : "Der Neustart";
}

std::string NoticeModel::Message() const {
    if (state_ == State::Cancelled) return std::string(EndingNoun()) + " wurde abgebrochen.";
    return Shutdown::WarningMessage(arguments_.ending, arguments_.seconds, arguments_.task);
}

std::uint32_t NoticeModel::SecondsLeft() const {
    const std::int64_t totalMs = std::int64_t{arguments_.seconds} * 1000;
    if (elapsedMs_ >= totalMs) return 0;
    // Example: 60 seconds at 41500 ms elapsed leaves (60000 - 41500 + 999) / 1000 = 19. The shown
    // number drops just as each whole second ends and reaches 0 only at 60000 ms.
    return static_cast<std::uint32_t>((totalMs - elapsedMs_ + 999) / 1000);  // a second begun counts whole
}

std::string NoticeModel::Countdown() const {
    if (state_ != State::Counting) return {};
    const std::uint32_t left = SecondsLeft();
    return left == 1 ? "Noch 1 Sekunde" : "Noch " + std::to_string(left) + " Sekunden";
}

void NoticeModel::At(std::int64_t elapsedMs) {
    if (elapsedMs > elapsedMs_) elapsedMs_ = elapsedMs;  // the clock never goes back here
    if (state_ == State::Counting && SecondsLeft() == 0) state_ = State::Closed;
    if (state_ == State::Cancelled && elapsedMs_ - cancelledAtMs_ >= kConfirmationMs) state_ = State::Closed;
}

void NoticeModel::Cancel() {
    if (state_ != State::Counting) return;
    // An error code of 0 means Windows cancelled the ending. A failure leaves state_ at Counting,
    // so the user may try again.
    const std::uint32_t error = abort_.AbortShutdown();
    if (error == 0) {
        state_ = State::Cancelled;
        cancelledAtMs_ = elapsedMs_;
        failure_.clear();
        return;
    }
    const std::string text = abort_.ErrorText(error);
    failure_ = std::string(EndingNoun()) + " ließ sich nicht abbrechen" + (text.empty() ? "" : ": " + text) +
               " (Fehler " + std::to_string(error) + ").";
}

}  // namespace zamber::notice

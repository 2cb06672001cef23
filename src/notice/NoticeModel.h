// The notice before a reboot or shutdown, as a model: what its window shows
// and what its buttons do, over the time since it appeared. The window
// (NoticeWindow_win32) only copies this to its controls and hands in the
// clock and the clicks.
//
//     Zamber
//     Zamber: Windows wird in 60 Sekunden neu gestartet (Task <Nacht>)
//     Noch 42 Sekunden
//     [Abbrechen] [Schließen]
//
// "Abbrechen" asks Windows to cancel the ending. When it did, the notice
// says so for a few seconds and closes; when it refused, the notice shows
// why and goes on counting ("Abbrechen" may be tried again). "Schließen"
// only closes the notice: the ending stays on its way. At zero the notice
// closes itself.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ShutdownNotice.h"
#include "platform/ShutdownAbort.h"

namespace zamber::notice {

// The notice's texts.
inline constexpr const char* kTitle = "Zamber";
inline constexpr const char* kCancelCaption = "Abbrechen";
inline constexpr const char* kCloseCaption = "Schließen";

class NoticeModel {
public:
    enum class State : std::uint8_t {
        Counting,   // the ending is on its way
        Cancelled,  // Windows cancelled it: the confirmation is shown
        Closed,     // the window goes
    };

    // How long the confirmation of a cancel stays before the notice closes.
    static constexpr std::int64_t kConfirmationMs = 5000;

    NoticeModel(ShutdownNotice::Arguments arguments, platform::ShutdownAbort& abort);

    State GetState() const { return state_; }
    // The warning, as Windows shows it; after a cancel, its confirmation.
    std::string Message() const;
    // "Noch 42 Sekunden" while counting; "" after a cancel.
    std::string Countdown() const;
    // Why the last "Abbrechen" failed; "" otherwise.
    const std::string& Failure() const { return failure_; }
    bool CancelEnabled() const { return state_ == State::Counting; }

    // The time since the notice appeared (ms); counts down and closes at zero.
    void At(std::int64_t elapsedMs);
    // "Abbrechen".
    void Cancel();
    // "Schließen", the close box or Esc.
    void Close() { state_ = State::Closed; }

private:
    std::uint32_t SecondsLeft() const;
    const char* EndingNoun() const;  // "Der Neustart" or "Das Herunterfahren"

    ShutdownNotice::Arguments arguments_;
    platform::ShutdownAbort& abort_;
    State state_ = State::Counting;
    std::int64_t elapsedMs_ = 0;
    std::int64_t cancelledAtMs_ = 0;
    std::string failure_;
};

}  // namespace zamber::notice

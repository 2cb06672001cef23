/*
 * Turns the stored warning period into seconds, builds the German text the users read, and hands
 * one request to Windows. ShutDownWindows asks whether anyone is logged on, and MakeRequest drops
 * the warning to 0 when nobody is. An ending already on its way counts as accepted.
 */
#include "engine/Shutdown.h"

#include <algorithm>

#include "common/Text.h"

namespace zamber::Shutdown {

bool IsWarningSecondsText(std::string_view textValue) {
    const std::string t = text::Trim(textValue);
    // At most four digits, so n cannot overflow before the range check; "10000" is refused here
    // and so becomes the default 60.
    if (t.empty() || t.size() > 4) return false;
    std::uint32_t n = 0;
    for (const char c : t) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return n <= kMaxWarningSeconds;
}

std::uint32_t WarningSecondsFromText(std::string_view textValue) {
    if (!IsWarningSecondsText(textValue)) return kDefaultWarningSeconds;
    // Only reached for text that passed the check, so stoul sees plain digits; "  075 " gives 75,
    // since leading zeros are allowed here.
    return static_cast<std::uint32_t>(std::stoul(text::Trim(textValue)));
}

std::string WarningMessage(Ending ending, std::uint32_t seconds, std::string_view taskName) {
    const std::string when = seconds == 0   ? std::string("jetzt")
                             : seconds == 1 ? std::string("in 1 Sekunde")
                                            : "in " + std::to_string(seconds) + " Sekunden";
    const char* what = ending == Ending::Restart ? "neu gestartet" : "heruntergefahren";
    return "Zamber: Windows wird " + when + " " + what + " (Task <" + std::string(taskName) + ">)";
}

platform::ShutdownRequest MakeRequest(Ending ending, std::uint32_t warningSeconds, bool anyoneLoggedOn,
                                      std::string_view taskName) {
    platform::ShutdownRequest r;
    r.restart = ending == Ending::Restart;
    // Clamped to the longest period; with nobody logged on Windows is asked to act at once, and
    // the message built below then says "jetzt".
    r.warningSeconds = anyoneLoggedOn ? std::min(warningSeconds, kMaxWarningSeconds) : 0;
    r.forceAfterWarning = true;
    r.message = WarningMessage(ending, r.warningSeconds, taskName);
    r.reason = kReasonPlannedMaintenance;
    return r;
}

Outcome ShutDownWindows(platform::Power& power, Ending ending, std::uint32_t warningSeconds,
                        std::string_view taskName) {
    power.EnableShutdownPrivilege();
    // Asked only when there is a warning to give.
    const bool anyone = warningSeconds > 0 && power.AnyoneLoggedOn();
    const platform::ShutdownRequest request = MakeRequest(ending, warningSeconds, anyone, taskName);
    Outcome outcome;
    outcome.warningSeconds = request.warningSeconds;
    outcome.error = power.RequestShutdown(request);
    // Either error leaves error at 0 and accepted true, while alreadyUnderway tells the caller the
    // ending is not this request's.
    if (outcome.error == kErrorShutdownInProgress || outcome.error == kErrorShutdownIsScheduled) {
        outcome.error = 0;
        outcome.alreadyUnderway = true;
    }
    outcome.accepted = outcome.error == 0;
    return outcome;
}

}  // namespace zamber::Shutdown

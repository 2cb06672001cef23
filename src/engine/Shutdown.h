// Reboot or shut down Windows for reboot and shutdown tasks. The logged-on
// users are warned first: Windows shows them the message and counts down
// the warning period, during which they can save their work (or cancel with
// "shutdown /a"); only when it has run out are programs ended without asking.
// With nobody logged on, or a period of 0, Windows acts at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Power.h"
#include "store/TaskKind.h"

namespace zamber::Shutdown {

// Restart or PowerOff (None is never handed in).
using Ending = WindowsEnding;

// The warning period: the setting's default, and the longest it may be.
inline constexpr std::uint32_t kDefaultWarningSeconds = 60;
inline constexpr std::uint32_t kMaxWarningSeconds = 3600;

// What Windows records as the reason: "Application: Maintenance (Planned)"
// (SHTDN_REASON_FLAG_PLANNED | SHTDN_REASON_MAJOR_APPLICATION |
// SHTDN_REASON_MINOR_MAINTENANCE).
inline constexpr std::uint32_t kReasonPlannedMaintenance = 0x80040001u;

// Windows errors that mean an ending is already on its way.
inline constexpr std::uint32_t kErrorShutdownInProgress = 1115;
inline constexpr std::uint32_t kErrorShutdownIsScheduled = 1190;

// The warning period as stored: a whole number of seconds from 0 to
// kMaxWarningSeconds, blanks around it allowed; anything else (nothing
// stored included) is the default.
std::uint32_t WarningSecondsFromText(std::string_view text);
// Whether the text is a warning period as the settings take it.
bool IsWarningSecondsText(std::string_view text);

// The warning the users read, e.g. "Zamber: Windows wird in 60 Sekunden neu
// gestartet (Task <Nachtneustart>)".
std::string WarningMessage(Ending ending, std::uint32_t seconds, std::string_view taskName);

// The request for one task: the warning period when someone is logged on,
// at once otherwise. Programs are ended when the warning runs out: a
// service's request that may not end them is refused while a user is logged
// on, or leaves Windows waiting for a person to close them.
platform::ShutdownRequest MakeRequest(Ending ending, std::uint32_t warningSeconds, bool anyoneLoggedOn,
                                      std::string_view taskName);

struct Outcome {
    bool accepted = false;            // Windows took the request, or an ending is already on its way
    std::uint32_t warningSeconds = 0; // the warning the users got
    std::uint32_t error = 0;          // Windows' refusal, 0 when accepted
    bool alreadyUnderway = false;     // accepted because an ending was on its way already (not ours)
};

// Enables the privilege and hands the task's request to Windows.
Outcome ShutDownWindows(platform::Power& power, Ending ending, std::uint32_t warningSeconds,
                        std::string_view taskName);

}  // namespace zamber::Shutdown

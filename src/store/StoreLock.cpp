/*
 * Holds the writers' lock for one scope and turns a failed take into a German message. The
 * constructor takes the lock with a wait, and the destructor releases it only when the take
 * succeeded. A null lock leaves outcome_ at its default value.
 */
#include "store/StoreLock.h"

namespace zamber {

StoreLock::StoreLock(platform::WriterLock* lock, std::uint32_t waitMs) : lock_(lock) {
    if (lock_ != nullptr) outcome_ = lock_->Take(waitMs);
}

StoreLock::~StoreLock() {
    if (lock_ != nullptr && Held()) lock_->Release();
}

std::string StoreLockRefusal(const platform::LockOutcome& outcome, const std::optional<std::string>& systemText) {
    // The code and system text appear only in the Failed message; Taken gives an empty string.
    std::string error = "Fehler " + std::to_string(outcome.error);
    if (systemText && !systemText->empty()) error += ": " + *systemText;
    switch (outcome.result) {
        case platform::LockResult::Taken: break;
        case platform::LockResult::Busy:
            return "Die Tasks werden gerade von einem anderen Programm geändert (Ostrana Zamber oder zamberctl).\r"
                   "Bitte versuchen Sie es in einigen Sekunden noch einmal. Es wurde nichts geändert.";
        case platform::LockResult::Denied:
            return "Zugriff verweigert: Die Tasks dürfen nur Administratoren ändern.\rEs wurde nichts geändert.";
        case platform::LockResult::Failed:
            return "Die Sperre zum Ändern der Tasks konnte nicht angelegt werden (" + error +
                   ").\rEs wurde nichts geändert.";
    }
    return {};
}

}  // namespace zamber

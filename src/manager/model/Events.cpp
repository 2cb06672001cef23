#include "manager/model/Events.h"

#include <cstdlib>
#include <exception>
#include <new>

#include "common/Errors.h"
#include "common/ScopeExit.h"
#include "manager/model/Messages.h"

namespace zamber::manager {

void EventContext::Run(const std::function<void()>& handler) {
    if (!handler) return;
    // Each level catches what its own handler lets through. A fatal error ends
    // the program inside Fatal, so outer levels never see it; exceptions that
    // are not errors (a test's signal that the program ended) pass through.
    std::int32_t number = 0;
    std::string description;
    {
        // The nesting count falls back whichever way the handler leaves.
        ++depth_;
        const auto leave = OnScopeExit([this] { --depth_; });
        try {
            if (depth_ > kMaxNesting) {
                throw ZamberError(kErrOutOfStack, "Zamber", "Nicht genügend Stapelspeicher");
            }
            handler();
            return;
        } catch (const ZamberError& e) {
            number = e.Number();
            description = e.Description();
        } catch (const std::bad_alloc&) {
            number = kErrOutOfMemory;
            description = "Nicht genügend Speicher";
        } catch (const std::exception& e) {
            number = kErrInternal;
            description = std::string("Interner Fehler: ") + e.what();
        }
    }
    Fatal(number, description);
}

void EventContext::Fatal(std::int32_t number, std::string_view description) {
    std::string text = std::to_string(number) + ": " + std::string(description);
    text += std::string(kCr) + kCr + "Das Programm wird beendet.";
    ui_.MsgBox(text, kTitle, platform::MsgIcon::Critical, platform::MsgButtons::Ok);
    ui_.EndProgram(1);
    std::abort();  // EndProgram never returns
}

void RaisePropertyError(std::int32_t number) {
    const char* description =
        number == kErrInvalidPropertyIndex ? "Ungültiger Eigenschaftsfeldindex" : "Ungültiger Eigenschaftswert";
    throw ZamberError(number, "Zamber", description);
}

}  // namespace zamber::manager

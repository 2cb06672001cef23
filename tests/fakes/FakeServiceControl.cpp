/*
 * Keeps services by folded name, each with a name, display name, state and start type, and answers
 * control calls for those states with Windows error codes. Every control, query and enumeration
 * goes through Record, which appends the op, name, start type and result to calls. A nonzero
 * managerError_ fails all of them as though the manager could not be opened; denied_ fails only
 * the control calls for listed services. The LeavesPending flags stop a control in its pending
 * state until a test calls SetState.
 */
#include "fakes/FakeServiceControl.h"

#include "common/Text.h"

namespace zamber::fakes {

using namespace platform;

// Codes with no entry read as nothing; SetSystemMessage adds, replaces or empties an entry.
FakeServiceControl::FakeServiceControl() {
    // The texts Windows gives with FORMAT_MESSAGE_MAX_WIDTH_MASK: the line
    // end of the message table becomes one trailing blank.
    messages_ = {
        {5, "Access is denied. "},
        {87, "The parameter is incorrect. "},
        {1056, "An instance of the service is already running. "},
        {1058,
         "The service cannot be started, either because it is disabled or because it has no enabled devices "
         "associated with it. "},
        {1060, "The specified service does not exist as an installed service. "},
        {1061, "The service cannot accept control messages at this time. "},
        {1062, "The service has not been started. "},
        {1063, "The service process could not connect to the service controller. "},
    };
}

FakeServiceControl::Service* FakeServiceControl::Find(std::string_view serviceName) {
    // Names compare without letter case, since Add keys services by their folded name.
    const auto it = services_.find(text::FoldCase(serviceName));
    return it == services_.end() ? nullptr : &it->second;
}

const FakeServiceControl::Service* FakeServiceControl::Find(std::string_view serviceName) const {
    const auto it = services_.find(text::FoldCase(serviceName));
    return it == services_.end() ? nullptr : &it->second;
}

std::uint32_t FakeServiceControl::Record(Op op, std::string_view name, std::uint32_t startType,
                                         std::uint32_t result) {
    // Returns the result so each call records and returns in one statement.
    calls.push_back({op, std::string(name), startType, result});
    return result;
}

// Checks the manager, then existence, then denial, so a denied service that was removed reports
// not existing; service is null when the service is missing.
std::uint32_t FakeServiceControl::OpenForControl(std::string_view serviceName, Service*& service) {
    if (managerError_ != 0) return managerError_;
    service = Find(serviceName);
    if (service == nullptr) return kErrorServiceDoesNotExist;
    if (denied_.contains(text::FoldCase(serviceName))) return kErrorAccessDenied;
    return 0;
}

std::uint32_t FakeServiceControl::Start(std::string_view serviceName) {
    Service* s = nullptr;
    std::uint32_t err = OpenForControl(serviceName, s);
    if (err == 0) {
        // Start type 4 is refused as disabled before the state is looked at, so a disabled running
        // service still reports disabled.
        if (s->startType == 4) {
            err = kErrorServiceDisabled;
        } else if (s->state != kServiceStopped) {
            err = kErrorServiceAlreadyRunning;
        } else {
            // A service left start pending refuses Stop until a test moves it on with SetState.
            s->state = startLeavesPending ? kServiceStartPending : kServiceRunning;
        }
    }
    return Record(Op::Start, serviceName, 0, err);
}

std::uint32_t FakeServiceControl::Stop(std::string_view serviceName) {
    Service* s = nullptr;
    std::uint32_t err = OpenForControl(serviceName, s);
    if (err == 0) {
        switch (s->state) {
            case kServiceStopped: err = kErrorServiceNotActive; break;
            case kServiceStartPending:
            // Only start pending and stop pending refuse; every other active state, paused and
            // pause or continue pending included, stops.
            case kServiceStopPending: err = kErrorServiceCannotAcceptCtrl; break;
            default: s->state = stopLeavesPending ? kServiceStopPending : kServiceStopped; break;
        }
    }
    return Record(Op::Stop, serviceName, 0, err);
}

std::uint32_t FakeServiceControl::SetStartType(std::string_view serviceName, std::uint32_t startType) {
    Service* s = nullptr;
    std::uint32_t err = OpenForControl(serviceName, s);
    if (err == 0) {
        // Boot and system start belong to drivers; anything else is no start type.
        if (startType < 2 || startType > 4) {
            err = kErrorInvalidParameter;
        } else {
            s->startType = startType;
        }
    }
    return Record(Op::SetStartType, serviceName, startType, err);
}

std::uint32_t FakeServiceControl::Pause(std::string_view serviceName) {
    Service* s = nullptr;
    std::uint32_t err = OpenForControl(serviceName, s);
    if (err == 0) {
        switch (s->state) {
            case kServiceStopped: err = kErrorServiceNotActive; break;
            case kServiceRunning: s->state = pauseLeavesPending ? kServicePausePending : kServicePaused; break;
            // Pausing a paused service succeeds without change; pending states cannot take the
            // control.
            case kServicePaused: break;
            default: err = kErrorServiceCannotAcceptCtrl; break;
        }
    }
    return Record(Op::Pause, serviceName, 0, err);
}

std::uint32_t FakeServiceControl::Continue(std::string_view serviceName) {
    Service* s = nullptr;
    std::uint32_t err = OpenForControl(serviceName, s);
    if (err == 0) {
        switch (s->state) {
            case kServiceStopped: err = kErrorServiceNotActive; break;
            case kServicePaused: s->state = continueLeavesPending ? kServiceContinuePending : kServiceRunning; break;
            // Continuing a running service succeeds without change; pending states cannot take the
            // control.
            case kServiceRunning: break;
            default: err = kErrorServiceCannotAcceptCtrl; break;
        }
    }
    return Record(Op::Continue, serviceName, 0, err);
}

std::uint32_t FakeServiceControl::QueryStartType(std::string_view serviceName, std::uint32_t& startType) {
    // Queries skip the denied list, so a service denied control can still be queried.
    std::uint32_t err = managerError_;
    if (err == 0) {
        const Service* s = Find(serviceName);
        if (s == nullptr) {
            err = kErrorServiceDoesNotExist;
        } else {
            startType = s->startType;
        }
    }
    return Record(Op::QueryStartType, serviceName, 0, err);
}

std::uint32_t FakeServiceControl::QueryState(std::string_view serviceName, std::uint32_t& state) {
    std::uint32_t err = managerError_;
    if (err == 0) {
        const Service* s = Find(serviceName);
        if (s == nullptr) {
            err = kErrorServiceDoesNotExist;
        } else {
            state = s->state;
        }
    }
    return Record(Op::QueryState, serviceName, 0, err);
}

std::uint32_t FakeServiceControl::Enumerate(std::vector<ServiceEntry>& services) {
    std::uint32_t err = managerError_ != 0 ? managerError_ : enumerateError_;
    if (err == 0) {
        // The caller's list is cleared only on success, so a failed call leaves it untouched;
        // entries come in folded-name order.
        services.clear();
        for (const auto& [key, s] : services_) services.push_back({s.name, s.displayName, s.state});
    }
    return Record(Op::Enumerate, "", 0, err);
}

std::uint32_t FakeServiceControl::EnumerateSteps(std::vector<ServiceEntry>& services, EnumerateStep& failedStep) {
    const std::uint32_t err = Enumerate(services);
    // While the manager fails the step is OpenManager, otherwise the step a test chose; failedStep
    // is untouched on success.
    if (err != 0) failedStep = managerError_ != 0 ? EnumerateStep::OpenManager : enumerateFailureStep;
    return err;
}

std::optional<std::string> FakeServiceControl::SystemMessage(std::int32_t code) {
    const auto it = messages_.find(code);
    if (it == messages_.end()) return std::nullopt;
    return it->second;
}

void FakeServiceControl::Add(std::string serviceName, std::string displayName, std::uint32_t state,
                             std::uint32_t startType) {
    std::string key = text::FoldCase(serviceName);
    // A name that folds to an existing one replaces that service and takes the new letter case.
    services_[key] = {std::move(serviceName), std::move(displayName), state, startType};
}

void FakeServiceControl::Remove(std::string_view serviceName) { services_.erase(text::FoldCase(serviceName)); }

bool FakeServiceControl::Has(std::string_view serviceName) const { return Find(serviceName) != nullptr; }

std::uint32_t FakeServiceControl::StateOf(std::string_view serviceName) const {
    const Service* s = Find(serviceName);
    // 0 for a missing service.
    return s == nullptr ? 0 : s->state;
}

std::uint32_t FakeServiceControl::StartTypeOf(std::string_view serviceName) const {
    const Service* s = Find(serviceName);
    return s == nullptr ? 0 : s->startType;
}

std::string FakeServiceControl::DisplayNameOf(std::string_view serviceName) const {
    const Service* s = Find(serviceName);
    return s == nullptr ? std::string() : s->displayName;
}

void FakeServiceControl::SetState(std::string_view serviceName, std::uint32_t state) {
    // Missing names are ignored; any state is taken as given, outside the control rules.
    if (Service* s = Find(serviceName)) s->state = state;
}

// Denial goes by folded name, so it outlives Remove and a later Add of the same service.
void FakeServiceControl::DenyControl(std::string_view serviceName) { denied_.insert(text::FoldCase(serviceName)); }

void FakeServiceControl::SetSystemMessage(std::int32_t code, std::optional<std::string> text) {
    messages_[code] = std::move(text);
}

}  // namespace zamber::fakes

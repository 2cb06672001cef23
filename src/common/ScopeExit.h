// Runs a step when the scope is left, however it is left (return, exception).
// For the small "undo on the way out" cases: a flag that must fall back, a
// counter that must go down again, a selection to restore.
//
//     busy = true;
//     const auto notBusy = OnScopeExit([&] { busy = false; });
#pragma once

#include <utility>

namespace zamber {

template <typename Step>
class ScopeExit {
public:
    explicit ScopeExit(Step step) : step_(std::move(step)) {}
    ~ScopeExit() {
        if (armed_) step_();
    }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    ScopeExit& operator=(ScopeExit&&) = delete;
    // Only for returning one from a function; the moved-from one runs nothing.
    ScopeExit(ScopeExit&& other) noexcept : step_(std::move(other.step_)), armed_(std::exchange(other.armed_, false)) {}

    // The step is not wanted any more (the work it would undo succeeded).
    void Dismiss() { armed_ = false; }

private:
    Step step_;
    bool armed_ = true;
};

template <typename Step>
[[nodiscard]] ScopeExit<Step> OnScopeExit(Step step) {
    return ScopeExit<Step>(std::move(step));
}

}  // namespace zamber

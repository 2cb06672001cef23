/*
 * Hands out fake logons for UserOf. Each one raises liveLogons when it is made and lowers it when
 * it is destroyed, so a test that ends with zero has seen every logon freed.
 */
#include "fakes/FakeUserSession.h"

namespace zamber::fakes {

namespace {

// Stands for a token and an environment block; frees nothing but counts.
class FakeUserLogon : public platform::UserLogon {
public:
    FakeUserLogon(int& live, std::uint32_t session, bool environment)
        : live_(live), token_(0x1000 + session), environment_(environment) {
        ++live_;
    }
    ~FakeUserLogon() override { --live_; }
    FakeUserLogon(const FakeUserLogon&) = delete;
    FakeUserLogon& operator=(const FakeUserLogon&) = delete;

    // Token values are 0x1000 plus the session. Session 1 gives 0x1001 and, with an environment,
    // 0x1002, which is never null and differs per session.
    void* Token() const override { return reinterpret_cast<void*>(token_); }
    void* Environment() const override { return environment_ ? reinterpret_cast<void*>(token_ + 1) : nullptr; }

private:
    int& live_;
    std::uintptr_t token_;
    bool environment_;
};

}  // namespace

platform::UserSession::UserQuery FakeUserSession::UserOf(std::uint32_t session) {
    askedSessions.push_back(session);
    UserQuery query;
    query.answer = answer;
    if (answer == platform::TokenAnswer::Given) query.logon = std::make_unique<FakeUserLogon>(liveLogons, session, environment);
    return query;
}

}  // namespace zamber::fakes

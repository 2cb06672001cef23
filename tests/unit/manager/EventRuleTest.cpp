// An error that reaches a handler uncaught is shown with its number and
// description, and the program ends: no later step of any handler runs.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/Errors.h"
#include "fakes/FakeUi.h"
#include "manager/model/Form.h"
#include "manager/model/Messages.h"

namespace zamber::manager {
namespace {

using fakes::FakeUi;
using fakes::ProgramEnded;
using platform::MsgButtons;
using platform::MsgIcon;

class TwoBoxes : public Form {
public:
    explicit TwoBoxes(EventContext& events)
        : Form(events, "TwoBoxes", FormStyle::MdiChild, 3000, 2000),
          outer(*this, "outer", "Außen"),
          inner(*this, "inner", "Innen"),
          button(*this, "button", "OK") {}
    CheckBox outer;
    CheckBox inner;
    CommandButton button;
};

class EventRule : public ::testing::Test {
protected:
    FakeUi ui;
    EventContext events{ui};
    TwoBoxes form{events};
    std::vector<std::string> steps;
};

struct ErrorCase {
    const char* what;
    std::function<void()> raise;
    std::string expectedText;
};

TEST_F(EventRule, TheErrorIsShownWithNumberAndDescriptionAndTheProgramEnds) {
    const ErrorCase cases[] = {
        {"service error",
         [] { throw ZamberError(ServiceErrorNumber(1060), "zamber", "1060\t&H424\tDer Dienst existiert nicht."); },
         "-2147220444: 1060\t&H424\tDer Dienst existiert nicht.\r\rDas Programm wird beendet."},
        {"type mismatch", [] { RaiseError(kErrTypeMismatch); }, "13: Type mismatch\r\rDas Programm wird beendet."},
        {"library exception", [] { throw std::out_of_range("vector"); },
         "51: Interner Fehler: vector\r\rDas Programm wird beendet."},
    };
    for (const ErrorCase& c : cases) {
        FakeUi caseUi;
        EventContext caseEvents{caseUi};
        TwoBoxes caseForm{caseEvents};
        caseForm.button.onClick = c.raise;
        EXPECT_THROW(caseForm.button.Click(), ProgramEnded) << c.what;
        ASSERT_EQ(caseUi.boxes.size(), 1u) << c.what;
        EXPECT_EQ(caseUi.LastBox().text, c.expectedText) << c.what;
        EXPECT_EQ(caseUi.LastBox().title, kTitle);
        EXPECT_EQ(caseUi.LastBox().icon, MsgIcon::Critical);
        EXPECT_EQ(caseUi.LastBox().buttons, MsgButtons::Ok);
        EXPECT_EQ(caseUi.exitCode, 1);
    }
}

// The error of a nested handler ends everything: neither the rest of the
// nested handler nor the outer handler's next step runs, and the message
// comes once.
TEST_F(EventRule, AnErrorInANestedHandlerStopsTheOuterHandlerToo) {
    form.outer.onClick = [&] {
        steps.push_back("outer begins");
        form.inner.SetValue(1);
        steps.push_back("outer goes on");
    };
    form.inner.onClick = [&] {
        steps.push_back("inner begins");
        RaiseError(kErrTypeMismatch);
    };
    EXPECT_THROW(form.outer.SetValue(1), ProgramEnded);
    EXPECT_EQ(steps, (std::vector<std::string>{"outer begins", "inner begins"}));
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(form.inner.Value(), 1);  // the value was set before its handler ran
}

TEST_F(EventRule, OpeningAndClosingStepsFollowTheRuleToo) {
    struct Failing : Form {
        explicit Failing(EventContext& e) : Form(e, "Failing", FormStyle::MdiChild, 100, 100) {}
        bool failOnLoad = true;
        void OnLoad() override {
            if (failOnLoad) RaiseError(kErrInvalidArgument);
        }
        void OnUnload() override { RaiseError(kErrOverflow); }
    } failing{events};
    EXPECT_THROW(failing.Show(), ProgramEnded);
    EXPECT_EQ(ui.LastBox().text.substr(0, 3), "5: ");

    FakeUi secondUi;
    EventContext secondEvents{secondUi};
    Failing closing{secondEvents};
    closing.failOnLoad = false;
    closing.Show();
    EXPECT_THROW(closing.Unload(), ProgramEnded);
    EXPECT_EQ(secondUi.LastBox().text.substr(0, 3), "6: ");
}

// Handlers that keep changing each other would overflow the stack; the chain
// is stopped as error 28 and reported like any other error.
TEST_F(EventRule, EndlessNestingIsStoppedAsOutOfStackSpace) {
    form.outer.onClick = [&] { form.inner.Toggle(); };
    form.inner.onClick = [&] { form.outer.Toggle(); };
    EXPECT_THROW(form.outer.SetValue(1), ProgramEnded);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.LastBox().text.substr(0, 4), "28: ");
}

TEST_F(EventRule, ErrorsCaughtInsideTheHandlerAreNotReported) {
    form.button.onClick = [&] {
        try {
            RaiseError(kErrTypeMismatch);
        } catch (const ZamberError&) {
            steps.push_back("handled");
        }
        steps.push_back("goes on");
    };
    form.button.Click();
    EXPECT_EQ(steps, (std::vector<std::string>{"handled", "goes on"}));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_FALSE(ui.Ended());
}

}  // namespace
}  // namespace zamber::manager

// Layout tables: twips to pixels, and every window's table places each of its
// controls once, inside its container.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ManagerFixture.h"
#include "manager/model/LogViewerForm.h"
#include "manager/model/AboutForm.h"
#include "manager/model/SettingsForm.h"
#include "manager/model/SplashForm.h"

namespace zamber::manager {
namespace {

// Each case converts with rounding to the nearest pixel at 1440 twips per inch. For example, 9990
// × 96 / 1440 = 666 exactly, 7 twips gives 0.47 and rounds to 0, 8 twips gives 0.53 and rounds to
// 1, and 9990 at 120 dpi gives 832.5, which rounds up to 833.
TEST(Twips, ConvertForTheScreensDpi) {
    struct Case {
        int twips;
        int dpi;
        int pixels;
    };
    const Case cases[] = {
        {9990, 96, 666}, {9090, 96, 606}, {1, 96, 0},   {7, 96, 0},      {8, 96, 1},
        {15, 96, 1},     {9990, 120, 833}, {975, 144, 98}, {6975, 192, 930}, {0, 96, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(TwipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " @" << c.dpi;
    // The way back multiplies by 1440 / dpi, so 833 pixels at 120 dpi gives 9996 twips rather than
    // the 9990 they came from: rounding loses the difference.
    EXPECT_EQ(PixelsToTwips(666, 96), 9990);
    EXPECT_EQ(PixelsToTwips(833, 120), 9996);
}

// Fixture exposing the shared context and events that the forms below are built from.
class Layouts : public testing::ManagerTest {};

TEST_F(Layouts, EveryWindowPlacesEachControlOnceInsideItsContainer) {
    // Each maker builds a fresh window. Settings and log viewer take the whole context, the about
    // and splash windows only the events, and the splash gets the German language with a null last
    // argument.
    const std::function<std::unique_ptr<Form>()> makers[] = {
        [&] { return std::make_unique<SettingsForm>(context); },
        [&] { return std::make_unique<LogViewerForm>(context); },
        [&] { return std::make_unique<AboutForm>(events); },
        [&] { return std::make_unique<SplashForm>(events, SplashLanguage::German, nullptr); },
    };
    for (const auto& make : makers) {
        const auto form = make();
        // CheckLayout returns one text per problem, so an empty vector means the table is sound;
        // the form's name tells which window failed.
        EXPECT_EQ(CheckLayout(*form), std::vector<std::string>{}) << form->Name();
    }
}

// The check itself finds what a careless table gets wrong.
TEST_F(Layouts, TheCheckFindsMissingStrayAndOverflowingPlaces) {
    struct Bad : Form {
        explicit Bad(EventContext& e)
            : Form(e, "Bad", FormStyle::MdiChild, 1000, 1000),
              frame(*this, "frame", "F"),
              inFrame(*this, "inFrame", "x", &frame),
              unplaced(*this, "unplaced", "y"),
              timer(*this, "timer", 100) {}
        LayoutTable Layout() const override { return table; }
        Frame frame;
        CheckBox inFrame;
        Label unplaced;
        Timer timer;  // needs no place
        // inFrame starts at 100 and is 450 wide, so it ends at 550, beyond the frame's width of
        // 500. The expected list below groups findings by kind (unknown names, duplicates,
        // overflows, then unplaced controls), not by table order.
        std::vector<Placement> table = {
            {"frame", -1, 0, 0, 500, 500},
            {"inFrame", -1, 100, 100, 450, 100},  // reaches out of the frame
            {"ghost", -1, 0, 0, 10, 10},
            {"frame", -1, 0, 0, 500, 500},
        };
    } bad{events};
    EXPECT_EQ(CheckLayout(bad), (std::vector<std::string>{"ghost: no such control", "frame: placed twice",
                                                          "inFrame: outside its container",
                                                          "unplaced: not placed"}));
}

}  // namespace
}  // namespace zamber::manager

// The owner of handle-like values and the scope-exit step: every value is
// freed exactly once, on every way out, and "holds nothing" is what the
// handle kind says it is.
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "common/ScopeExit.h"
#include "common/UniqueResource.h"

namespace zamber {
namespace {

std::vector<int> g_closed;

// Like a file handle: -1 holds nothing, 0 is a real value.
struct FileLike {
    using Type = int;
    static int Empty() { return -1; }
    static void Close(int v) { g_closed.push_back(v); }
};
// Like most handles: 0 holds nothing.
struct NullLike {
    using Type = int;
    static int Empty() { return 0; }
    static void Close(int v) { g_closed.push_back(v); }
};

using File = UniqueResource<FileLike>;
using Handle = UniqueResource<NullLike>;

class Resource : public ::testing::Test {
protected:
    void SetUp() override { g_closed.clear(); }
};

TEST_F(Resource, TheEmptyValueComesFromTheTraits) {
    struct Case {
        int value;
        bool fileHolds;    // with -1 as the empty value
        bool handleHolds;  // with 0 as the empty value
    };
    const Case cases[] = {{-1, false, true}, {0, true, false}, {7, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        g_closed.clear();
        {
            const File f(c.value);
            const Handle h(c.value);
            EXPECT_EQ(static_cast<bool>(f), c.fileHolds);
            EXPECT_EQ(static_cast<bool>(h), c.handleHolds);
        }
        std::vector<int> expected;
        if (c.handleHolds) expected.push_back(c.value);  // destroyed in reverse order
        if (c.fileHolds) expected.push_back(c.value);
        EXPECT_EQ(g_closed, expected);
    }
    EXPECT_EQ(File().get(), -1);
    EXPECT_EQ(Handle().get(), 0);
}

TEST_F(Resource, EveryValueIsClosedOnceWhateverHappensToTheOwner) {
    {
        File a(3);
        File b(std::move(a));  // the value moves, nothing closes
        EXPECT_FALSE(a);
        EXPECT_EQ(a.get(), -1);
        EXPECT_TRUE(g_closed.empty());

        File c(4);
        c = std::move(b);  // c's old value closes, b's value moves
        EXPECT_EQ(g_closed, std::vector<int>{4});
        EXPECT_EQ(c.get(), 3);

        c.reset(5);
        EXPECT_EQ(g_closed, (std::vector<int>{4, 3}));
        EXPECT_EQ(c.release(), 5);  // handed over: not closed
        EXPECT_FALSE(c);

        File d(6);
        *d.put() = 8;  // put frees the old value first, like a call that writes a new handle
        EXPECT_EQ(g_closed, (std::vector<int>{4, 3, 6}));
        EXPECT_EQ(d.get(), 8);
    }
    EXPECT_EQ(g_closed, (std::vector<int>{4, 3, 6, 8}));
}

TEST_F(Resource, ScopeExitRunsOnReturnAndOnThrowButNotWhenDismissed) {
    int depth = 0;
    const auto enter = [&](bool fail, bool dismiss) {
        ++depth;
        auto leave = OnScopeExit([&] { --depth; });
        if (dismiss) leave.Dismiss();
        if (fail) throw std::runtime_error("fail");
    };
    enter(false, false);
    EXPECT_EQ(depth, 0);
    EXPECT_THROW(enter(true, false), std::runtime_error);
    EXPECT_EQ(depth, 0);
    enter(false, true);
    EXPECT_EQ(depth, 1);

    // Returned from a function, the step runs once, where the last owner ends.
    int runs = 0;
    {
        auto made = [&] { return OnScopeExit([&] { ++runs; }); }();
        EXPECT_EQ(runs, 0);
    }
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace zamber

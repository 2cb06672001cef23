// The window base: an object is bound to its window from WM_NCCREATE on,
// through the creation parameter, for top-level, message-only and MDI child
// windows, also when one window is made while another is being made; the two
// part at WM_NCDESTROY or when the object goes first.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/Window_win32.h"

namespace zamber::win32 {
namespace {

constexpr wchar_t kProbeClass[] = L"ZamberProbe";
constexpr UINT kWhoAreYou = WM_APP + 7;

class Probe : public Window {
public:
    using Window::Create;

    // Made in this one's WM_CREATE, as a child of it.
    Probe* nested = nullptr;
    std::vector<UINT> seen;

    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        seen.push_back(msg);
        if (msg == kWhoAreYou) return reinterpret_cast<LRESULT>(this);
        if (msg == WM_CREATE && nested != nullptr) {
            const HINSTANCE instance = ::GetModuleHandleW(nullptr);
            if (!nested->Create(0, kProbeClass, L"innen", WS_CHILD, 0, 0, 10, 10, Hwnd(), instance)) return -1;
        }
        return DefaultProc(msg, wParam, lParam);
    }
};

LRESULT Ask(HWND hwnd) { return ::SendMessageW(hwnd, kWhoAreYou, 0, 0); }
LRESULT Of(const Probe& p) { return reinterpret_cast<LRESULT>(&p); }

class WindowBase : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const WNDCLASSEXW wc = Window::WindowClass(::GetModuleHandleW(nullptr), kProbeClass);
        ::RegisterClassExW(&wc);
    }
    static HINSTANCE Instance() { return ::GetModuleHandleW(nullptr); }
};

TEST_F(WindowBase, TheObjectHearsItsWindowFromNcCreateOn) {
    Probe probe;
    ASSERT_TRUE(probe.Create(0, kProbeClass, L"Probe", WS_POPUP, 0, 0, 100, 100, nullptr, Instance()));
    ASSERT_NE(probe.Hwnd(), nullptr);
    ASSERT_FALSE(probe.seen.empty());
    EXPECT_EQ(probe.seen.front(), static_cast<UINT>(WM_NCCREATE));
    EXPECT_NE(std::find(probe.seen.begin(), probe.seen.end(), static_cast<UINT>(WM_CREATE)), probe.seen.end());
    EXPECT_EQ(Ask(probe.Hwnd()), Of(probe));

    HWND hwnd = probe.Hwnd();
    ::DestroyWindow(hwnd);
    EXPECT_EQ(probe.seen.back(), static_cast<UINT>(WM_NCDESTROY));
    EXPECT_EQ(probe.Hwnd(), nullptr);
}

// A window made while another one of the same class is being made: each
// object gets its own window (an "object being created" global mixes them up).
TEST_F(WindowBase, AWindowMadeDuringAnothersCreationIsBoundToItsOwnObject) {
    Probe outer;
    Probe inner;
    outer.nested = &inner;
    ASSERT_TRUE(outer.Create(0, kProbeClass, L"aussen", WS_POPUP, 0, 0, 100, 100, nullptr, Instance()));
    ASSERT_NE(inner.Hwnd(), nullptr);
    EXPECT_NE(inner.Hwnd(), outer.Hwnd());
    EXPECT_EQ(::GetParent(inner.Hwnd()), outer.Hwnd());
    EXPECT_EQ(Ask(outer.Hwnd()), Of(outer));
    EXPECT_EQ(Ask(inner.Hwnd()), Of(inner));
    EXPECT_EQ(outer.seen.front(), static_cast<UINT>(WM_NCCREATE));
    EXPECT_EQ(inner.seen.front(), static_cast<UINT>(WM_NCCREATE));
    ::DestroyWindow(outer.Hwnd());  // takes the child with it
    EXPECT_EQ(outer.Hwnd(), nullptr);
    EXPECT_EQ(inner.Hwnd(), nullptr);
}

TEST_F(WindowBase, MessageOnlyWindowsAreBoundToo) {
    Probe probe;
    ASSERT_TRUE(probe.Create(0, kProbeClass, L"Zamber", 0, 0, 0, 0, 0, HWND_MESSAGE, Instance()));
    EXPECT_EQ(Ask(probe.Hwnd()), Of(probe));
    ::PostMessageW(probe.Hwnd(), kWhoAreYou, 0, 0);
    MSG msg;
    while (::PeekMessageW(&msg, probe.Hwnd(), 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    EXPECT_EQ(std::count(probe.seen.begin(), probe.seen.end(), kWhoAreYou), 2);
    ::DestroyWindow(probe.Hwnd());
}

// An MDI child's creation parameter comes inside an MDICREATESTRUCT; its
// messages left to the default go to DefMDIChildProc, which keeps the MDI
// client's bookkeeping (the active child) right.
TEST_F(WindowBase, MdiChildrenAreBoundThroughTheMdiCreateStruct) {
    HWND frame = ::CreateWindowExW(0, L"STATIC", L"Rahmen", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                   Instance(), nullptr);
    ASSERT_NE(frame, nullptr);
    CLIENTCREATESTRUCT ccs{};
    ccs.idFirstChild = 50000;
    HWND client = ::CreateWindowExW(0, L"MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 400, 300,
                                    frame, nullptr, Instance(), &ccs);
    ASSERT_NE(client, nullptr);

    Probe first;
    Probe second;
    const DWORD style = WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    ASSERT_TRUE(first.Create(WS_EX_MDICHILD, kProbeClass, L"eins", style, 0, 0, 200, 100, client, Instance()));
    ASSERT_TRUE(second.Create(WS_EX_MDICHILD, kProbeClass, L"zwei", style, 20, 20, 200, 100, client, Instance()));
    EXPECT_EQ(Ask(first.Hwnd()), Of(first));
    EXPECT_EQ(Ask(second.Hwnd()), Of(second));
    EXPECT_EQ(first.seen.front(), static_cast<UINT>(WM_NCCREATE));

    ::SendMessageW(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(first.Hwnd()), 0);
    EXPECT_EQ(reinterpret_cast<HWND>(::SendMessageW(client, WM_MDIGETACTIVE, 0, 0)), first.Hwnd());
    ::SendMessageW(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(first.Hwnd()), 0);
    EXPECT_EQ(first.Hwnd(), nullptr);
    EXPECT_EQ(reinterpret_cast<HWND>(::SendMessageW(client, WM_MDIGETACTIVE, 0, 0)), second.Hwnd());
    ::DestroyWindow(frame);
    EXPECT_EQ(second.Hwnd(), nullptr);
}

// An object that goes before its window lets go of it: later messages are
// Windows' default and reach no freed object.
TEST_F(WindowBase, AnObjectThatGoesFirstLetsGoOfItsWindow) {
    auto probe = std::make_unique<Probe>();
    ASSERT_TRUE(probe->Create(0, kProbeClass, L"Probe", WS_POPUP, 0, 0, 100, 100, nullptr, Instance()));
    HWND hwnd = probe->Hwnd();
    probe.reset();
    EXPECT_EQ(Ask(hwnd), 0);
    EXPECT_TRUE(::DestroyWindow(hwnd));
}

}  // namespace
}  // namespace zamber::win32

// The Win32 helpers on the real system: owners free what they hold (and a
// failed CreateFile holds nothing), the module path, the system's error
// texts and the one message loop.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "platform/Win32Util.h"

namespace zamber::win32 {
namespace {

std::wstring TempFile(const wchar_t* name) {
    wchar_t folder[MAX_PATH + 1] = L"";
    ::GetTempPathW(MAX_PATH + 1, folder);
    return std::wstring(folder) + name;
}

HANDLE OpenExclusive(const std::wstring& path) {
    return ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
}

TEST(Win32Owners, AFileThatCouldNotBeOpenedHoldsNothing) {
    UniqueFile missing(::CreateFileW(L"C:\\no\\such\\folder\\file.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_EQ(missing.get(), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(missing);

    const std::wstring path = TempFile(L"zamber_owner_test.txt");
    {
        UniqueFile file(OpenExclusive(path));
        ASSERT_TRUE(file);
        UniqueFile second(OpenExclusive(path));
        EXPECT_FALSE(second);  // shared with nobody while the first owner holds it
        UniqueFile moved(std::move(file));
        EXPECT_FALSE(file);
        EXPECT_TRUE(moved);
    }
    UniqueFile again(OpenExclusive(path));  // closed when its owner ended
    EXPECT_TRUE(again);
    again.reset();
    ::DeleteFileW(path.c_str());
}

TEST(Win32Owners, GdiObjectsAndImageListsAreFreed) {
    HBRUSH raw = ::CreateSolidBrush(RGB(1, 2, 3));
    {
        UniqueBrush brush(raw);
        EXPECT_EQ(::GetObjectType(raw), static_cast<DWORD>(OBJ_BRUSH));
    }
    EXPECT_EQ(::GetObjectType(raw), 0u);

    HDC memory = nullptr;
    {
        UniqueMemoryDc dc(::CreateCompatibleDC(nullptr));
        memory = dc.get();
        EXPECT_EQ(::GetObjectType(memory), static_cast<DWORD>(OBJ_MEMDC));
    }
    EXPECT_EQ(::GetObjectType(memory), 0u);

    UniqueImageList images(::ImageList_Create(16, 16, ILC_COLOR32, 1, 0));
    ASSERT_TRUE(images);
    EXPECT_EQ(::ImageList_GetImageCount(images.get()), 0);
    images.reset();
    EXPECT_FALSE(images);
}

// Counts its references as a COM object does (only Release is used).
struct Counted {
    ULONG Release() { return static_cast<ULONG>(--refs); }
    int refs = 1;
};

TEST(Win32Owners, AComPointerReleasesItsReferenceOnce) {
    Counted object;
    {
        ComPtr<Counted> first(&object);
        ComPtr<Counted> second(std::move(first));
        EXPECT_EQ(second->refs, 1);
        EXPECT_FALSE(first);
    }
    EXPECT_EQ(object.refs, 0);

    ComPtr<Counted> written;
    object.refs = 1;
    *written.put() = &object;  // as a call that hands out a reference does
    written.reset();
    EXPECT_EQ(object.refs, 0);
}

TEST(Win32Facts, TheModulePathIsTheWholePath) {
    std::vector<wchar_t> big(32768);
    const DWORD n = ::GetModuleFileNameW(nullptr, big.data(), static_cast<DWORD>(big.size()));
    EXPECT_EQ(ModulePath(), std::wstring(big.data(), n));
    EXPECT_EQ(ModulePath().substr(ModulePath().size() - 4), L".exe");

    const std::wstring kernel = ModulePath(::GetModuleHandleW(L"kernel32.dll"));
    ASSERT_GT(kernel.size(), 12u);
    EXPECT_EQ(::lstrcmpiW(kernel.substr(kernel.size() - 12).c_str(), L"kernel32.dll"), 0);
}

// A copy of this program, loaded as a module from a folder deeper than
// MAX_PATH: its path must not be cut there.
TEST(Win32Facts, TheModulePathIsWholeBeyondMaxPath) {
    std::vector<std::wstring> folders = {TempFile(L"zamber-long-") + std::to_wstring(::GetCurrentProcessId())};
    for (wchar_t letter : {L'a', L'b', L'c'}) folders.push_back(folders.back() + L"\\" + std::wstring(90, letter));
    for (const std::wstring& folder : folders) ::CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring copy = folders.back() + L"\\probe.exe";
    ASSERT_GT(copy.size(), static_cast<std::size_t>(MAX_PATH));
    ASSERT_TRUE(::CopyFileW(ModulePath().c_str(), copy.c_str(), FALSE));
    {
        const UniqueModule module(::LoadLibraryExW(copy.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES));
        ASSERT_TRUE(module) << ::GetLastError();
        EXPECT_EQ(ModulePath(module.get()), copy);
    }
    ::DeleteFileW(copy.c_str());
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) ::RemoveDirectoryW(it->c_str());
}

// Text in the ANSI code page becomes the UTF-8 that the way through UTF-16
// gives, for every byte (the tests run with the German code page 1252).
TEST(Win32Facts, AnsiTextBecomesUtf8) {
    std::string all(1, '\0');
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    all += "Task: <Pr\xfc" "fung> wurde ausgef\xfchrt.\r\n";
    const int n = ::MultiByteToWideChar(CP_ACP, 0, all.data(), static_cast<int>(all.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, all.data(), static_cast<int>(all.size()), wide.data(), n);
    EXPECT_EQ(FromAnsi(all), Narrow(wide));
    EXPECT_EQ(FromAnsi("ausgef\xfchrt \x80 \xc4"), "ausgeführt € Ä");
    EXPECT_EQ(FromAnsi(""), "");
    EXPECT_EQ(ToAnsi(FromAnsi(all)), all);
}

TEST(Win32Facts, SystemErrorTextsAreOneLine) {
    const std::optional<std::string> text = SystemErrorText(ERROR_FILE_NOT_FOUND);
    ASSERT_TRUE(text.has_value());
    EXPECT_FALSE(text->empty());
    EXPECT_EQ(text->find_first_of("\r\n"), std::string::npos);
    EXPECT_FALSE(SystemErrorText(0x2ABCDEF1u).has_value());  // no such code
}

class Pumping : public ::testing::Test {
protected:
    void SetUp() override {
        hwnd = ::CreateWindowExW(0, L"STATIC", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
        // Counts the WM_APP messages the window gets.
        ::SetWindowSubclass(
            hwnd,
            [](HWND h, UINT msg, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR data) -> LRESULT {
                if (msg == WM_APP) {
                    ++*reinterpret_cast<int*>(data);
                    return 0;
                }
                return ::DefSubclassProc(h, msg, w, l);
            },
            1, reinterpret_cast<DWORD_PTR>(&handled));
    }
    void TearDown() override {
        ::RemoveWindowSubclass(hwnd, nullptr, 1);
        ::DestroyWindow(hwnd);
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    void Post(int count) {
        for (int i = 0; i < count; ++i) ::PostMessageW(hwnd, WM_APP, 0, 0);
    }

    HWND hwnd = nullptr;
    int handled = 0;
};

TEST_F(Pumping, PeekHandlesWhatWaitsAndReturns) {
    Post(3);
    EXPECT_EQ(PumpMessages(Pump::Peeking()), std::nullopt);
    EXPECT_EQ(handled, 3);
}

TEST_F(Pumping, UntilIsAskedBeforeEachMessage) {
    Post(5);
    EXPECT_EQ(PumpMessages(Pump::Peeking().Until([this] { return handled == 2; })), std::nullopt);
    EXPECT_EQ(handled, 2);
    // Waiting: the loop sleeps until the messages come, and ends when told.
    EXPECT_EQ(PumpMessages(Pump::Waiting().Until([this] { return handled == 5; })), std::nullopt);
    EXPECT_EQ(handled, 5);
}

TEST_F(Pumping, PreTranslateMayTakeAMessage) {
    Post(4);
    int taken = 0;
    PumpMessages(Pump::Peeking().PreTranslate([&taken](MSG& msg) {
        if (msg.message != WM_APP || taken == 1) return false;
        ++taken;
        return true;
    }));
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(handled, 3);
}

TEST_F(Pumping, QuitEndsTheLoopAndANestedLoopPassesItOn) {
    Post(1);
    ::PostQuitMessage(7);
    EXPECT_EQ(PumpMessages(Pump::Peeking().Nested()), 7);
    EXPECT_EQ(handled, 1);
    // The outer loop gets the quit too and ends with its code.
    EXPECT_EQ(PumpMessages(Pump::Waiting()), 7);

    ::PostQuitMessage(3);
    EXPECT_EQ(PumpMessages(Pump::Peeking()), 3);  // not nested: used up
    MSG msg;
    EXPECT_FALSE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

}  // namespace
}  // namespace zamber::win32

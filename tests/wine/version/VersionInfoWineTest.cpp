// The version information of each program file as Windows reads it (the
// file's properties, the task manager, "Programme und Features"): the texts
// of the German block and the numbers, compared with the project's version
// and with the product's names as the programs write them.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "common/Version.h"
#include "platform/Win32Util.h"

namespace {

using zamber::win32::Narrow;

std::wstring WinePath(const std::string& unixPath) {
    std::wstring path = L"Z:";
    for (char c : unixPath) path += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    return path;
}

class VersionBlock {
public:
    explicit VersionBlock(const std::wstring& file) {
        DWORD ignored = 0;
        const DWORD size = ::GetFileVersionInfoSizeW(file.c_str(), &ignored);
        if (size == 0) return;
        data_.resize(size);
        if (!::GetFileVersionInfoW(file.c_str(), 0, size, data_.data())) data_.clear();
    }
    bool Present() const { return !data_.empty(); }

    const VS_FIXEDFILEINFO* Fixed() const {
        void* p = nullptr;
        UINT n = 0;
        if (!Present() || !::VerQueryValueW(data_.data(), L"\\", &p, &n) || n < sizeof(VS_FIXEDFILEINFO)) {
            return nullptr;
        }
        return static_cast<const VS_FIXEDFILEINFO*>(p);
    }

    // The language and code page pairs of \VarFileInfo\Translation.
    std::vector<std::pair<WORD, WORD>> Translations() const {
        std::vector<std::pair<WORD, WORD>> out;
        void* p = nullptr;
        UINT n = 0;
        if (!Present() || !::VerQueryValueW(data_.data(), L"\\VarFileInfo\\Translation", &p, &n)) return out;
        const auto* words = static_cast<const WORD*>(p);
        for (UINT i = 0; i + 1 < n / sizeof(WORD); i += 2) out.emplace_back(words[i], words[i + 1]);
        return out;
    }

    // A text of the block that the first translation names ("040704B0" for
    // German in Unicode), as UTF-8.
    std::optional<std::string> Text(const wchar_t* name) const {
        const auto translations = Translations();
        if (translations.empty()) return std::nullopt;
        wchar_t block[16];
        std::swprintf(block, 16, L"%04X%04X", translations[0].first, translations[0].second);
        void* p = nullptr;
        UINT n = 0;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\") + block + L"\\" + name;
        if (!Present() || !::VerQueryValueW(data_.data(), path.c_str(), &p, &n)) return std::nullopt;
        std::wstring text(static_cast<const wchar_t*>(p), n);
        while (!text.empty() && text.back() == L'\0') text.pop_back();
        return Narrow(text);
    }

private:
    std::vector<BYTE> data_;
};

struct Expected {
    const char* label;
    std::string file;
    WORD codePage;  // of the translation and of the block it names
    const char* originalFilename;
    const char* internalName;
    const char* description;
};

std::vector<Expected> Programs() {
    std::vector<Expected> out = {
        {"management program", ZAMBER_EXE, 1200, "zamber.exe", "zamber", "Ostrana Zamber – Verwaltung"},
        {"service", ZAMBERSVC_EXE, 1200, "zambersvc.exe", "zambersvc", "Ostrana Zamber – Dienst"},
        {"disabler", ZAMBERDISABLER_EXE, 1200, "zamberdisabler.exe", "zamberdisabler",
         "Ostrana Zamber – Dienst abschalten"},
    };
    const std::string setup = ZAMBER_SETUP_EXE;
    if (!setup.empty()) {
        // NSIS names the German block by the language's ANSI code page; the
        // texts in it are Unicode all the same.
        out.push_back({"setup program", setup, 1252, nullptr, nullptr, "Ostrana Zamber – Setup"});
    }
    return out;
}

constexpr std::array<WORD, 4> kNumbers = {EXPECTED_VERSION_NUMBERS};

TEST(VersionInformation, EachProgramSaysProductCompanyVersionAndWhatItIs) {
    for (const Expected& e : Programs()) {
        SCOPED_TRACE(e.label);
        const VersionBlock block(WinePath(e.file));
        ASSERT_TRUE(block.Present()) << e.file << " has no version information";

        EXPECT_EQ(block.Text(L"ProductName"), "Ostrana™ Zamber");
        EXPECT_EQ(block.Text(L"CompanyName"), "Ostrana");
        EXPECT_EQ(block.Text(L"FileDescription"), e.description);
        EXPECT_EQ(block.Text(L"FileVersion"), EXPECTED_VERSION);
        EXPECT_EQ(block.Text(L"ProductVersion"), EXPECTED_VERSION);
        EXPECT_EQ(block.Text(L"LegalCopyright"), "© 2026 Ostrana");
        if (e.originalFilename != nullptr) {
            EXPECT_EQ(block.Text(L"OriginalFilename"), e.originalFilename);
            EXPECT_EQ(block.Text(L"InternalName"), e.internalName);
        }

        // One translation, German; its block holds the texts above.
        const auto translations = block.Translations();
        ASSERT_EQ(translations.size(), 1u);
        EXPECT_EQ(translations[0].first, 0x0407);
        EXPECT_EQ(translations[0].second, e.codePage);

        const VS_FIXEDFILEINFO* fixed = block.Fixed();
        ASSERT_NE(fixed, nullptr);
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
        EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), kNumbers[0]);
        EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), kNumbers[1]);
        EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), kNumbers[2]);
        EXPECT_EQ(LOWORD(fixed->dwFileVersionLS), kNumbers[3]);
        EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
        EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    }
}

// The Info window shows the version the code was built with; it is the one
// in the files.
TEST(VersionInformation, TheInfoWindowsVersionIsTheFilesVersion) {
    EXPECT_STREQ(zamber::version::kText, EXPECTED_VERSION);
    EXPECT_EQ(zamber::version::kMajor, kNumbers[0]);
    EXPECT_EQ(zamber::version::kMinor, kNumbers[1]);
    EXPECT_EQ(zamber::version::kPatch, kNumbers[2]);
}

TEST(VersionInformation, TheSetupProgramIsBuilt) {
    const std::string setup = ZAMBER_SETUP_EXE;
    ASSERT_FALSE(setup.empty()) << "no setup program in this build: install nsis (makensis)";
    EXPECT_EQ(setup.substr(setup.rfind('/') + 1), "ZamberSetup-" EXPECTED_VERSION ".exe");
}

}  // namespace

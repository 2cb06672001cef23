// How long zamber.exe takes to open the task editor and the task overview
// over the tasks that are stored, and the log viewer over a large log file:
// from the menu command to the window drawn. Drives the program from outside, as a user would; it
// works with any build of zamber.exe that has the same menu.
//
//   zamber_ui_bench.exe ZAMBER.EXE FOLDER [--tries N] [--log-mb M] [--last-runs N] [--only editor|overview|log]
//
// FOLDER becomes the program folder (the program is copied there); the tasks
// must be stored already (bench/service_bench.sh stores them with reg.exe),
// and the service "ZBD" installed, or the editor ends the program. The log
// file is written into FOLDER here, and with --last-runs N the run records of
// the tasks "Task 0" to "Task N-1" (as bench/service_bench.sh names them),
// every tenth failed. Prints one line per window with the median and all
// tries in milliseconds.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "GuiDriver.h"

namespace zamber::bench {
namespace {

using namespace zamber::gui;

double Ms(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

// A log of about `mb` megabytes in the ANSI code page, lines as the service writes them.
bool WriteLog(const std::wstring& path, int mb) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::string chunk;
    long long written = 0;
    const long long wanted = static_cast<long long>(mb) * 1024 * 1024;
    for (long i = 0; written < wanted; ++i) {
        char line[128];
        const int n = std::snprintf(line, sizeof line, "[14.12.2026 %02ld:%02ld:%02ld] ... Task: <Task %ld> wurde ausgef\xfchrt.\r\n",
                                    i / 3600 % 24, i / 60 % 60, i % 60, i % 1000);
        chunk.append(line, static_cast<std::size_t>(n));
        written += n;
        if (chunk.size() > (1 << 20) || written >= wanted) {
            DWORD done = 0;
            ::WriteFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &done, nullptr);
            chunk.clear();
        }
    }
    ::CloseHandle(file);
    return true;
}

// LastRuns.txt with the last run of each of `tasks` tasks, as the service writes it.
bool WriteLastRuns(const std::wstring& path, int tasks) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::string text;
    for (int i = 0; i < tasks; ++i) {
        char line[160];
        const bool failed = i % 10 == 0;
        const int n = std::snprintf(line, sizeof line, "Task %d\t2026-12-14 08:%02d:00\t2026-12-14 08:%02d:12\t12\t%d\t%s\t\r\n",
                                    i, i % 60, i % 60, failed ? 3 : 0, failed ? "failure" : "success");
        text.append(line, static_cast<std::size_t>(n));
    }
    DWORD done = 0;
    const bool ok = ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &done, nullptr) != FALSE;
    ::CloseHandle(file);
    return ok;
}

struct Opened {
    double ms = -1;  // -1: failed
    std::wstring note;
};

// The child window with this caption. Other windows' texts are not fetched:
// the log viewer's text of many megabytes would cross the process boundary
// inside the timed part.
HWND ControlWithCaption(HWND parent, const std::wstring& caption) {
    for (HWND child : Children(parent)) {
        if (::SendMessageW(child, WM_GETTEXTLENGTH, 0, 0) != static_cast<LRESULT>(caption.size())) continue;
        if (TextOf(child) == caption) return child;
    }
    return nullptr;
}

// Starts the program, waits for its main window, sends the menu command and
// times it until the new child window is drawn.
Opened OpenOnce(const std::wstring& exe, const std::wstring& folder, const wchar_t* menuCaption,
                const std::wstring& childMarker) {
    Program program(exe, folder);
    if (!program.Start()) return {-1, L"cannot start"};
    HWND frame = nullptr;
    if (!WaitFor(
            [&] {
                const auto frames = TopWindows(program.Id(), L"ZamberMainFrame");
                frame = frames.empty() ? nullptr : frames.front();
                return frame != nullptr;
            },
            60000)) {
        return {-1, L"no main window"};
    }
    ::Sleep(1500);  // let the start settle
    const UINT command = MenuCommand(menuCaption);
    DWORD_PTR result = 0;
    LARGE_INTEGER t0;
    LARGE_INTEGER t1;
    ::QueryPerformanceCounter(&t0);
    // Sent, not posted: returns when the handler that opens the window has returned.
    if (!::SendMessageTimeoutW(frame, WM_COMMAND, MAKEWPARAM(command, 0), 0, SMTO_NORMAL, 600000, &result)) {
        return {-1, L"no answer"};
    }
    HWND child = nullptr;
    for (HWND c : MdiChildren(frame)) {
        if (ControlWithCaption(c, childMarker) != nullptr || TextOf(c).find(childMarker) != std::wstring::npos) child = c;
    }
    if (child == nullptr) return {-1, L"window not open"};
    ::RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ::SendMessageTimeoutW(child, WM_NULL, 0, 0, SMTO_NORMAL, 600000, &result);
    ::QueryPerformanceCounter(&t1);

    Opened out{Ms(t0, t1), L""};
    if (const auto lists = Children(child, L"ListBox"); !lists.empty()) {
        out.note = std::to_wstring(::SendMessageW(lists.front(), LB_GETCOUNT, 0, 0)) + L" entries";
    } else if (const auto tables = Children(child, L"SysListView32"); !tables.empty()) {
        out.note = std::to_wstring(::SendMessageW(tables.front(), LVM_GETITEMCOUNT, 0, 0)) + L" rows";
    } else {
        // The log viewer's text: our own text view, or the edit control of older builds.
        auto texts = Children(child, L"ZamberTextView");
        if (texts.empty()) texts = Children(child, L"Edit");
        if (!texts.empty()) {
            out.note = std::to_wstring(::SendMessageW(texts.front(), WM_GETTEXTLENGTH, 0, 0)) + L" characters";
        }
    }
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    program.WaitForExit(30000);
    return out;
}

void Report(const char* what, const std::vector<Opened>& tries) {
    std::vector<double> ms;
    std::wstring note;
    for (const Opened& o : tries) {
        if (o.ms >= 0) ms.push_back(o.ms);
        note = o.note;
    }
    std::printf("%-28s", what);
    if (ms.empty()) {
        std::printf(" failed (%ls)\n", note.c_str());
        return;
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    std::printf(" median %8.0f ms  tries:", sorted[sorted.size() / 2]);
    for (double m : ms) std::printf(" %.0f", m);
    std::printf("  (%ls)\n", note.c_str());
    std::fflush(stdout);
}

}  // namespace
}  // namespace zamber::bench

int wmain(int argc, wchar_t** argv) {
    using namespace zamber::bench;
    if (argc < 3) {
        std::fprintf(stderr, "usage: zamber_ui_bench ZAMBER.EXE FOLDER [--tries N] [--log-mb M] [--last-runs N] [--only editor|overview|log]\n");
        return 2;
    }
    const std::wstring exe = argv[1];
    const std::wstring folder = argv[2];
    int tries = 3;
    int logMb = 20;
    int lastRuns = 0;
    std::wstring only;
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::wstring opt = argv[i];
        if (opt == L"--tries") tries = std::max(1, _wtoi(argv[i + 1]));
        if (opt == L"--log-mb") logMb = std::max(1, _wtoi(argv[i + 1]));
        if (opt == L"--last-runs") lastRuns = std::max(0, _wtoi(argv[i + 1]));
        if (opt == L"--only") only = argv[i + 1];
    }
    ::CreateDirectoryW(folder.c_str(), nullptr);
    if (lastRuns > 0 && !WriteLastRuns(folder + L"\\LastRuns.txt", lastRuns)) {
        std::fprintf(stderr, "cannot write the run records\n");
        return 1;
    }
    if (only.empty() || only == L"editor") {
        std::vector<Opened> editor;
        for (int i = 0; i < tries; ++i) editor.push_back(OpenOnce(exe, folder, L"Task Hinzufügen/Entfernen", L"Taskliste"));
        Report("task editor", editor);
    }
    if (only.empty() || only == L"overview") {
        std::vector<Opened> overview;
        for (int i = 0; i < tries; ++i) {
            overview.push_back(OpenOnce(exe, folder, L"Übersicht der Tasks...", L"Übersicht der Tasks"));
        }
        Report("task overview", overview);
    }
    if (only.empty() || only == L"log") {
        if (!WriteLog(folder + L"\\LogFile.txt", logMb)) {
            std::fprintf(stderr, "cannot write the log file\n");
            return 1;
        }
        std::vector<Opened> viewer;
        for (int i = 0; i < tries; ++i) viewer.push_back(OpenOnce(exe, folder, L"Log Datei ansehen", L"Aktualisieren"));
        Report(("log viewer, " + std::to_string(logMb) + " MB").c_str(), viewer);
    }
    return 0;
}

/*
 * Reads the command line, parses it into the notice's arguments, then runs the model and its
 * window until the notice closes. A failure at each step returns its own exit code. Arguments that
 * can't be read or are refused give kExitBadArguments before any window exists, and a refused
 * window gives kExitNoWindow.
 */
#include "notice/NoticeProgram_win32.h"

#include <shellapi.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/ShutdownNotice.h"
#include "notice/NoticeModel.h"
#include "notice/NoticeWindow_win32.h"
#include "platform/Win32Util.h"

namespace zamber::notice {

namespace {

// The arguments after the program's name, split as the C runtime splits them.
std::optional<std::vector<std::string>> Arguments() {
    // argv[0], the program itself, is skipped. The array from CommandLineToArgvW is freed with
    // LocalFree once its strings are copied, and a failed split yields nullopt.
    int count = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (argv == nullptr) return std::nullopt;
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(win32::Narrow(argv[i]));
    ::LocalFree(argv);
    return arguments;
}

}  // namespace

int RunNoticeProgram(HINSTANCE instance, platform::ShutdownAbort& abort) {
    const std::optional<std::vector<std::string>> arguments = Arguments();
    const std::optional<ShutdownNotice::Arguments> parsed =
        arguments ? ShutdownNotice::Parse(*arguments) : std::nullopt;
    if (!parsed) return kExitBadArguments;
    NoticeModel model(*parsed, abort);
    NoticeWindow window(instance, model);
    if (!window.Create()) return kExitNoWindow;
    window.Run();
    return kExitDone;
}

}  // namespace zamber::notice

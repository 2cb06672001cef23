// zamber.exe: the management program. Puts the Win32 pieces together and
// runs the main window.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <string>

#include "manager/model/MainForm.h"
#include "manager/model/UiMessageSink.h"
#include "manager/win32/MainWindow_win32.h"
#include "manager/win32/TaskEditor_win32.h"
#include "manager/win32/TaskOverview_win32.h"
#include "manager/win32/Ui_win32.h"
#include "platform/PathSecurity_win32.h"
#include "platform/ServiceControl_win32.h"
#include "platform/Win32Seams_win32.h"
#include "platform/Win32Util.h"

namespace {

// The running program file's name without folder and extension.
std::string ProgramName() {
    // Example: "C:\Tools\zamber.exe" gives "zamber". The extension is cut only after the folder is
    // gone, so a dot in a folder name is never taken for it.
    std::wstring name = zamber::win32::ModulePath();
    if (const auto slash = name.find_last_of(L"\\/"); slash != std::wstring::npos) name.erase(0, slash + 1);
    if (const auto dot = name.find_last_of(L'.'); dot != std::wstring::npos) name.erase(dot);
    return zamber::win32::Narrow(name);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // The common control classes and a single-threaded COM apartment are set up before any window
    // or dialog is created.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS |
                                                       ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

    using namespace zamber;
    // The objects are built in the order their dependencies need. Seams, service control and Ui
    // come first, then the message sink and Platform over them, then the context that refers to
    // all of them, and the form and windows last. As locals they are destroyed in reverse order,
    // so the windows go before the form and context they use.
    platform::Win32Seams seams;
    platform::Win32ServiceControl services;
    platform::Win32PathSecurity pathSecurity;
    manager::win32::Win32Ui ui;
    const std::string appName = ProgramName();
    manager::UiMessageSink messages(ui, appName);
    platform::Platform platform = seams.Bundle(messages);

    manager::EventContext events(ui);
    manager::ManagerContext context{platform, services, ui, events, appName, pathSecurity};
    manager::MainForm mainForm(context);
    manager::win32::TaskEditorWiring taskEditor(mainForm, context);
    manager::win32::TaskOverviewWiring taskOverview(mainForm, context);
    manager::win32::MainWindow mainWindow(instance, mainForm, ui);
    // The event host is set only once the main window exists. If creating that window fails, the
    // program exits with 1 before anything is loaded.
    events.SetHost(&mainWindow);
    if (!mainWindow.Create()) return 1;

    mainForm.Load();  // the splash, then the main window
    return mainWindow.Run();
}

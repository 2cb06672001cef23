// The main window: the MDI frame with menu bar, toolbar, status bar and the
// client area that holds the child windows. It is the window layer
// (FormHost) of all forms: it makes their views when they are shown, runs the
// modal loop of the splash window, and deletes closed windows once no
// handler runs.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <map>
#include <memory>
#include <vector>

#include "manager/model/MainForm.h"
#include "manager/win32/FormView_win32.h"
#include "manager/win32/Pictures_win32.h"
#include "manager/win32/Ui_win32.h"
#include "platform/Win32Util.h"
#include "platform/Window_win32.h"

namespace zamber::manager::win32 {

class MainWindow : public FormHost, private zamber::win32::Window {
public:
    MainWindow(HINSTANCE instance, MainForm& model, Win32Ui& ui);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Makes the frame, hidden; the model's start-up shows it.
    bool Create();
    // The message loop, until the program ends.
    int Run();

    void ShowForm(Form& form, bool modal) override;
    void HideForm(Form& form) override;
    void FormUnloaded(Form& form) override;

private:
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool PreTranslate(MSG& msg);

    void BuildMenu();
    void BuildToolbar();
    void BuildStatusBar();
    void SetStatusParts();
    void UpdateClock();
    void Layout();
    void RunModal(Form& form);

    HINSTANCE instance_;
    MainForm& model_;
    Win32Ui& ui_;
    Pictures pictures_;
    zamber::win32::UniqueFont font_;
    ViewEnvironment env_;
    HWND client_ = nullptr;
    HWND toolbar_ = nullptr;
    HWND status_ = nullptr;
    zamber::win32::UniqueImageList images_;
    std::map<Form*, std::unique_ptr<FormView>> views_;
    std::vector<std::unique_ptr<FormView>> closed_;
};

}  // namespace zamber::manager::win32

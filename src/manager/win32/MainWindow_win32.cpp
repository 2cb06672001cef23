/*
 * Builds and runs the MDI frame. Create registers the window classes and makes the frame, whose
 * WM_CREATE makes the MDI client; then it adds the menu, toolbar and status bar, and Layout fits
 * the client between the toolbar and the status bar. Every form other than the main model gets a
 * FormView on its first ShowForm, kept in views_ under the form's address. On unload the view
 * moves to closed_, and a posted message deletes it once no event handler is on the stack,
 * retrying on a timer. Each message passes through PreTranslate before dispatch, both in Run and
 * in the nested modal loop.
 */
#include "manager/win32/MainWindow_win32.h"

#include <commctrl.h>

#include <string>

#include "manager/win32/CommandIds.h"
#include "platform/Win32Util.h"

namespace zamber::manager::win32 {

using zamber::win32::Widen;

namespace {

constexpr wchar_t kFrameClass[] = L"ZamberMainFrame";
// Posted by FormUnloaded and by the reap timer; WM_APP numbers stay clear of the system's
// messages.
constexpr UINT kReapMessage = WM_APP + 1;
constexpr UINT_PTR kClockTimer = 1;
// Retries the deletion of closed windows while a handler still runs.
constexpr UINT_PTR kReapTimer = 2;
// The MDI client numbers its child windows from this id upward.
constexpr int kFirstChildId = 50000;
constexpr int kToolbarImageSize = 24;

// Horizontal logical DPI of the screen; a result of zero or less falls back to 96, so every twips
// conversion gets a positive DPI.
int ScreenDpi() {
    const zamber::win32::WindowDc screen(nullptr);
    const int dpi = ::GetDeviceCaps(screen.get(), LOGPIXELSX);
    return dpi > 0 ? dpi : 96;
}

bool IsMultiLineEdit(HWND hwnd) {
    // Class names compare without case; a name of 16 characters or more is cut to 15, so it can
    // only match if it is exactly "Edit".
    wchar_t cls[16] = L"";
    ::GetClassNameW(hwnd, cls, 16);
    return ::lstrcmpiW(cls, L"Edit") == 0 && (::GetWindowLongW(hwnd, GWL_STYLE) & ES_MULTILINE) != 0;
}

// The font of message boxes; empty when the system does not tell it.
zamber::win32::UniqueFont MessageFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        return zamber::win32::UniqueFont(::CreateFontIndirectW(&metrics.lfMessageFont));
    }
    // The constructor then falls back to the stock DEFAULT_GUI_FONT.
    return {};
}

}  // namespace

// env_ is declared after pictures_ and font_, so both already exist when env_ reads font_ and
// binds pictures_.
MainWindow::MainWindow(HINSTANCE instance, MainForm& model, Win32Ui& ui)
    : instance_(instance),
      model_(model),
      ui_(ui),
      pictures_(instance),
      font_(MessageFont()),
      env_{instance, ScreenDpi(), font_ ? font_.get() : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)),
           pictures_} {
    // The lambda captures this, which is why the destructor removes the hook before anything else
    // goes.
    ui_.SetPreTranslate([this](MSG& msg) { return PreTranslate(msg); });
}

MainWindow::~MainWindow() {
    ui_.SetPreTranslate(nullptr);
    // The open views go first and the closed ones after, while the frame window still exists.
    views_.clear();
    closed_.clear();
}

bool MainWindow::Create() {
    FormView::RegisterClasses(instance_);
    WNDCLASSEXW wc = FormView::AppWindowClass(instance_, kFrameClass);
    // System colour brushes are given as the colour index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    ::RegisterClassExW(&wc);

    // The client area opens with the model's size, centred on the screen.
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    // AdjustWindowRectEx is told there is a menu (TRUE), because BuildMenu adds one after creation
    // and it must not eat into the client height.
    RECT outer{0, 0, TwipsToPixels(model_.ClientWidth(), env_.dpi), TwipsToPixels(model_.ClientHeight(), env_.dpi)};
    ::AdjustWindowRectEx(&outer, style, TRUE, 0);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // When the window is wider than the work area, the negative offset is clamped. For example, a
    // width of 2000 in a 1920-wide area gives -40, clamped to 0, so the window starts at the
    // area's left edge.
    const int x = work.left + std::max(0L, (work.right - work.left - width) / 2);
    const int y = work.top + std::max(0L, (work.bottom - work.top - height) / 2);

    // WM_CREATE makes the MDI client during this call; if that fails it returns -1 and Create
    // fails.
    if (!Window::Create(0, kFrameClass, Widen(model_.Caption()).c_str(), style, x, y, width, height, nullptr,
                        instance_)) {
        return false;
    }

    BuildMenu();
    BuildToolbar();
    BuildStatusBar();
    Layout();
    return true;
}

void MainWindow::BuildMenu() {
    HMENU bar = ::CreateMenu();
    // A top-level entry registers its popup here by name, so it must come before its items in the
    // table.
    std::map<std::string, HMENU> menus;
    int id = kFirstMenuId;
    for (const MenuEntry& entry : MainForm::Menu()) {
        const std::wstring caption = Widen(entry.caption);
        if (entry.menu == nullptr) {
            HMENU popup = ::CreatePopupMenu();
            menus[entry.name] = popup;
            ::AppendMenuW(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), caption.c_str());
        } else if (std::string(entry.caption) == "-") {
            ::AppendMenuW(menus[entry.menu], MF_SEPARATOR, 0, nullptr);
        } else {
            ::AppendMenuW(menus[entry.menu], MF_STRING, static_cast<UINT_PTR>(id), caption.c_str());
        }
        // Every entry takes an id, even popups and separators, so id - kFirstMenuId indexes
        // MainForm::Menu() directly in WM_COMMAND.
        ++id;
    }
    ::SetMenu(Hwnd(), bar);
}

void MainWindow::BuildToolbar() {
    toolbar_ = ::CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                                 WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TBSTYLE_FLAT | TBSTYLE_LIST |
                                     TBSTYLE_TOOLTIPS | CCS_TOP,
                                 0, 0, 0, 0, Hwnd(), nullptr, instance_, nullptr);
    ::SendMessageW(toolbar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    ::SendMessageW(toolbar_, WM_SETFONT, reinterpret_cast<WPARAM>(env_.font), FALSE);
    ::SendMessageW(toolbar_, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);

    // The images are 24×24 pixels in 32-bit colour. They are added in table order, so image i
    // belongs to button i through iBitmap.
    images_.reset(::ImageList_Create(kToolbarImageSize, kToolbarImageSize, ILC_COLOR32, 5, 0));
    const auto entries = MainForm::Toolbar();
    // Holds the wide captions while TB_ADDBUTTONSW reads them through iString.
    std::vector<std::wstring> texts;
    texts.reserve(entries.size());
    for (const ToolbarEntry& entry : entries) {
        ::ImageList_Add(images_.get(), pictures_.Get(entry.image), nullptr);
        texts.push_back(Widen(entry.text));
    }
    ::SendMessageW(toolbar_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_.get()));

    std::vector<TBBUTTON> buttons(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        buttons[i].iBitmap = static_cast<int>(i);
        // WM_COMMAND subtracts kFirstToolbarId to find the entry again.
        buttons[i].idCommand = kFirstToolbarId + static_cast<int>(i);
        buttons[i].fsState = TBSTATE_ENABLED;
        buttons[i].fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE | BTNS_SHOWTEXT;
        buttons[i].iString = reinterpret_cast<INT_PTR>(texts[i].c_str());
    }
    ::SendMessageW(toolbar_, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
    ::SendMessageW(toolbar_, TB_AUTOSIZE, 0, 0);
}

void MainWindow::BuildStatusBar() {
    status_ = ::CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0,
                                Hwnd(), nullptr, instance_, nullptr);
    ::SendMessageW(status_, WM_SETFONT, reinterpret_cast<WPARAM>(env_.font), FALSE);
    SetStatusParts();
    // Only text panels are filled here. UpdateClock fills the date and time panels now and every
    // 1000 ms after.
    for (std::size_t i = 0; i < MainForm::StatusPanels().size(); ++i) {
        const StatusPanel& panel = MainForm::StatusPanels()[i];
        if (panel.kind == StatusPanelKind::Text) {
            ::SendMessageW(status_, SB_SETTEXTW, i, reinterpret_cast<LPARAM>(Widen(panel.text).c_str()));
        }
    }
    UpdateClock();
    ::SetTimer(Hwnd(), kClockTimer, 1000, nullptr);
}

// Date and time panels in the user's short date and long time format.
void MainWindow::UpdateClock() {
    wchar_t date[80] = L"";
    wchar_t time[80] = L"";
    ::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, date, 80);
    ::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, time, 80);
    const auto panels = MainForm::StatusPanels();
    for (std::size_t i = 0; i < panels.size(); ++i) {
        const wchar_t* text = panels[i].kind == StatusPanelKind::Date   ? date
                              : panels[i].kind == StatusPanelKind::Time ? time
                                                                        : nullptr;
        // Panels that are neither date nor time keep their text.
        if (text == nullptr) continue;
        wchar_t shown[80] = L"";
        ::SendMessageW(status_, SB_GETTEXTW, i, reinterpret_cast<LPARAM>(shown));
        // The panel is rewritten only when its text differs, so an unchanged clock is not redrawn.
        if (std::wstring(shown) != text) ::SendMessageW(status_, SB_SETTEXTW, i, reinterpret_cast<LPARAM>(text));
    }
}

// Date, time, and the rest for the product name.
void MainWindow::SetStatusParts() {
    const int dateWidth = TwipsToPixels(1500, env_.dpi);
    const int timeWidth = TwipsToPixels(1400, env_.dpi);
    // Each value is the right edge of a part. -1 stretches the last part to the bar's right edge.
    int parts[3] = {dateWidth, dateWidth + timeWidth, -1};
    ::SendMessageW(status_, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(parts));
}

void MainWindow::Layout() {
    // WM_SIZE can arrive during Window::Create, before the toolbar and status bar exist.
    if (Hwnd() == nullptr || toolbar_ == nullptr || status_ == nullptr) return;
    ::SendMessageW(toolbar_, TB_AUTOSIZE, 0, 0);
    ::SendMessageW(status_, WM_SIZE, 0, 0);
    RECT client;
    ::GetClientRect(Hwnd(), &client);
    RECT toolbarRect;
    RECT statusRect;
    ::GetWindowRect(toolbar_, &toolbarRect);
    ::GetWindowRect(status_, &statusRect);
    const int top = toolbarRect.bottom - toolbarRect.top;
    const int bottom = statusRect.bottom - statusRect.top;

    // The client gets the height between the bars, clamped at 0 for a very small frame. WM_SIZE
    // returns without DefFrameProc, so this is the only place the client is sized.
    if (client_ != nullptr) {
        ::MoveWindow(client_, 0, top, client.right, std::max(0L, client.bottom - top - bottom), TRUE);
    }
}

// ---- FormHost ----

void MainWindow::ShowForm(Form& form, bool modal) {
    if (&form == &model_) {
        ::ShowWindow(Hwnd(), SW_SHOW);
        ::UpdateWindow(Hwnd());
        ::SetForegroundWindow(Hwnd());
        // From now on, ui_ uses the frame as the owner of its windows.
        ui_.SetOwner(Hwnd());
        return;
    }
    // operator[] inserts an empty slot on the first show. It is erased if creation fails, so the
    // next ShowForm tries again.
    auto& view = views_[&form];
    if (!view) {
        view = std::make_unique<FormView>(form, env_);
        if (!view->Create(client_)) {
            views_.erase(&form);
            return;
        }
    }
    HWND window = view->Window();
    ::ShowWindow(window, SW_SHOW);
    if (form.Style() == FormStyle::MdiChild) {
        // A minimised child is restored before activation, so it does not stay an icon.
        if (::IsIconic(window)) ::SendMessageW(client_, WM_MDIRESTORE, reinterpret_cast<WPARAM>(window), 0);
        ::SendMessageW(client_, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
    } else {
        ::UpdateWindow(window);
        ::SetForegroundWindow(window);
    }
    // Returns only when the form is hidden or unloaded.
    if (modal) RunModal(form);
}

void MainWindow::HideForm(Form& form) {
    if (&form == &model_) {
        ::ShowWindow(Hwnd(), SW_HIDE);
        return;
    }
    // An unknown form, or one without a window, is ignored. A hidden view is kept for the next
    // show.
    if (const auto it = views_.find(&form); it != views_.end() && it->second->Window() != nullptr) {
        ::ShowWindow(it->second->Window(), SW_HIDE);
    }
}

void MainWindow::FormUnloaded(Form& form) {
    const auto it = views_.find(&form);
    if (it == views_.end()) return;
    it->second->Detach();
    // The view is not deleted here, because a handler of it may still be running. closed_ keeps it
    // until the reap message finds no handler on the stack.
    closed_.push_back(std::move(it->second));
    views_.erase(it);
    ::PostMessageW(Hwnd(), kReapMessage, 0, 0);
}

// A nested message loop while the form is shown; the main window takes no
// input meanwhile.
void MainWindow::RunModal(Form& form) {
    // The frame is re-enabled only if this call disabled it, so a frame that was already disabled
    // stays disabled.
    const bool frameEnabled = ::IsWindowVisible(Hwnd()) && ::IsWindowEnabled(Hwnd());
    if (frameEnabled) ::EnableWindow(Hwnd(), FALSE);
    zamber::win32::PumpMessages(zamber::win32::Pump::Waiting()
                                    .Until([&form] { return !(form.IsLoaded() && form.Visible()); })
                                    .PreTranslate([this](MSG& msg) { return PreTranslate(msg); })
                                    .Nested());
    if (frameEnabled) ::EnableWindow(Hwnd(), TRUE);
}

// ---- messages ----

// Keys before they are dispatched: the MDI keys, then the keys of a dialog
// box in the active child window (Tab and Shift+Tab between its controls,
// arrow keys inside a group of option buttons, Enter for the focused or the
// default button, Esc for the cancel button).
bool MainWindow::PreTranslate(MSG& msg) {
    if (client_ == nullptr) return false;
    // Handles the MDI system keys of the active child, such as Ctrl+F4 and Ctrl+F6.
    if (::TranslateMDISysAccel(client_, &msg)) return true;
    auto active = reinterpret_cast<HWND>(::SendMessageW(client_, WM_MDIGETACTIVE, 0, 0));
    if (active == nullptr) return false;
    // A text field of several lines takes every key, and on Esc it asks its
    // window to close; here Esc means the cancel button, as everywhere else.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && IsMultiLineEdit(msg.hwnd) &&
        ::IsChild(active, msg.hwnd)) {
        ::SendMessageW(active, WM_COMMAND, IDCANCEL, 0);
        return true;
    }
    // Only the active child is treated as a dialog box. Its controls get Tab, arrow, Enter and Esc
    // handling there.
    return ::IsDialogMessageW(active, &msg) != FALSE;
}

int MainWindow::Run() {
    // An exit without a code gives 0.
    return zamber::win32::PumpMessages(
               zamber::win32::Pump::Waiting().PreTranslate([this](MSG& msg) { return PreTranslate(msg); }))
        .value_or(0);
}

LRESULT MainWindow::DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // DefFrameProcW instead of DefWindowProcW, so that the MDI client sees the frame's messages.
    return ::DefFrameProcW(Hwnd(), client_, msg, wParam, lParam);
}

LRESULT MainWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE: {
            CLIENTCREATESTRUCT ccs{};
            ccs.hWindowMenu = nullptr;
            ccs.idFirstChild = kFirstChildId;
            client_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr,
                                        WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VSCROLL | WS_HSCROLL |
                                            WS_VISIBLE,
                                        0, 0, 0, 0, Hwnd(), nullptr, instance_, &ccs);
            // Returning -1 makes the frame's creation fail.
            return client_ != nullptr ? 0 : -1;
        }
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            const auto menu = MainForm::Menu();
            const auto toolbar = MainForm::Toolbar();
            // lParam is 0 for a menu click. A toolbar button passes its toolbar's window, so the
            // toolbar range is checked without that test.
            if (lParam == 0 && id >= kFirstMenuId && id < kFirstMenuId + static_cast<int>(menu.size())) {
                model_.MenuClick(menu[static_cast<std::size_t>(id - kFirstMenuId)].command);
                return 0;
            }
            if (id >= kFirstToolbarId && id < kFirstToolbarId + static_cast<int>(toolbar.size())) {
                model_.ToolbarClick(toolbar[static_cast<std::size_t>(id - kFirstToolbarId)].key);
                return 0;
            }
            break;
        }
        case WM_SIZE:
            Layout();
            return 0;
        case WM_TIMER:
            if (wParam == kClockTimer) {
                UpdateClock();
                return 0;
            }
            if (wParam == kReapTimer) {
                ::KillTimer(Hwnd(), kReapTimer);
                ::PostMessageW(Hwnd(), kReapMessage, 0, 0);
                return 0;
            }
            break;
        case WM_TIMECHANGE:
        case WM_SETTINGCHANGE: UpdateClock(); break;
        // The model decides how the program closes; the frame is not destroyed here.
        case WM_CLOSE: model_.CloseByUser(); return 0;
        // Never refuses the end of the session. When the session really ends (wParam non-zero),
        // the model closes as if the user had closed it.
        case WM_QUERYENDSESSION: return TRUE;
        case WM_ENDSESSION:
            if (wParam != 0) model_.CloseByUser();
            return 0;
        case kReapMessage:
            // A handler that lets waiting messages run (the editor waiting for
            // the service) may still be on the stack: its window must not go yet.
            if (model_.Events().Depth() > 0) {
                ::SetTimer(Hwnd(), kReapTimer, 100, nullptr);
                return 0;
            }
            // The FormView objects go first, then the model reaps its closed forms.
            closed_.clear();
            model_.ReapClosed();
            return 0;
        default: break;
    }
    return DefaultProc(msg, wParam, lParam);
}

}  // namespace zamber::manager::win32

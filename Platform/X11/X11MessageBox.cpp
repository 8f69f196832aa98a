// The message box of the X11 provider: a window of our own with the text and the buttons of the
// request's set. Run modally, Return presses the default button, Escape and closing answer
// Cancel; opened without waiting, any button or its close box answers and closes it.
#include "Platform/X11/X11Dialogs.h"

#include "Platform/ControlSupport.h"
#include "Platform/Controls.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/DeviceContext.h"
#include "Platform/Dialog.h"
#include "Platform/Display.h"
#include "Platform/Focus.h"
#include "Platform/GdiFlags.h"
#include "Platform/MessageBox.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Metrics.h"
#include "Platform/Styles.h"
#include "Platform/Text.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"
#include "Platform/X11/X11Backend.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace Platform::X11
{

namespace X11MessageBoxDetail
{

constexpr int kButtonWidth = 84;
constexpr int kButtonHeight = 26;
constexpr int kMargin = 10;
constexpr int kMinBoxWidth = 320;
// The widest the text runs before it breaks into lines.
constexpr int kMaxTextWidth = 600;

struct CMessageBoxState
{
    int answer = 0;
    bool isDone = false;
    // Set for a box opened without waiting, whose state the box owns: told the answer as the
    // box closes.
    bool isOpenedWithoutWaiting = false;
    std::function<void(int)> answered;
};

const char* GetButtonText(int id)
{
    switch (id)
    {
    case DialogId::Ok:
        return "OK";
    case DialogId::Cancel:
        return "Cancel";
    case DialogId::Abort:
        return "Abort";
    case DialogId::Retry:
        return "Retry";
    case DialogId::Ignore:
        return "Ignore";
    case DialogId::Yes:
        return "Yes";
    case DialogId::No:
        return "No";
    case DialogId::TryAgain:
        return "Try Again";
    case DialogId::Continue:
        return "Continue";
    default:
        return "?";
    }
}

void Answer(CMessageBoxState& state, int id)
{
    state.answer = id;
    state.isDone = true;
}

// A box opened without waiting lets go of its state, hides, closes through its queue (once the
// button is done with the click) and then tells its answer, which may open another window.
void AnswerWithoutWaiting(WindowHandle window, CMessageBoxState* state, int id)
{
    const std::unique_ptr<CMessageBoxState> owned(state);
    SetWindowLongPtr(window, Gwlp::UserData, 0);
    ShowWindow(window, Show::Hide);
    PostMessage(window, Msg::Close, 0, 0);
    if (owned->answered)
        owned->answered(id);
}

LResult MessageBoxProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    auto* const state =
        reinterpret_cast<CMessageBoxState*>(GetWindowLongPtr(window, Gwlp::UserData));
    if (state != nullptr && (id == Msg::Command || id == Msg::Close))
    {
        const int answer =
            id == Msg::Command ? LowWord(static_cast<LParam>(wParam)) : DialogId::Cancel;
        if (state->isOpenedWithoutWaiting)
            AnswerWithoutWaiting(window, state, answer);
        else
            Answer(*state, answer);
        return 0;
    }
    // Gone unanswered: with its owner, or destroyed by whoever opened it.
    if (state != nullptr && state->isOpenedWithoutWaiting && id == Msg::NcDestroy)
    {
        SetWindowLongPtr(window, Gwlp::UserData, 0);
        delete state;
    }
    return DefWindowProc(window, id, wParam, lParam);
}

const char* RegisterMessageBoxClass()
{
    CWindowClass existing;
    if (!GetClassInfo(kMessageBoxWindowClass, nullptr, existing))
    {
        CWindowClass boxClass;
        boxClass.procedure = &MessageBoxProcedure;
        boxClass.name = kMessageBoxWindowClass;
        [[maybe_unused]] const bool registered = RegisterClass(boxClass);
    }
    return kMessageBoxWindowClass;
}

// The size the text takes at most as wide as maxWidth, in the static's font: the lines as the
// static breaks them, a word longer than a line (a path) broken between its characters.
CRect MeasureText(WindowHandle text, const std::string& content, int maxWidth)
{
    CRect needed{0, 0, maxWidth, 0};
    const DcHandle dc = GetDC(text);
    const GdiHandle former = SelectObject(dc, GetControlFont(text));
    DrawText(dc, content.c_str(), -1, needed, Dt::CalcRect | Dt::WordBreak | Dt::EditControl);
    SelectObject(dc, former);
    ReleaseDC(text, dc);
    return needed;
}

// The box of the request, not shown yet, with its text and its buttons; none when the window
// system refuses it. The box is as wide as its text needs, up to kMaxTextWidth or the work area,
// and as tall as the text's lines: it shows all of it. defaultButton: the window of the
// request's default button.
WindowHandle MakeMessageBox(const CMessageBoxRequest& request, WindowHandle& defaultButton)
{
    const std::vector<int> buttons = GetMessageBoxButtons(request.flags);
    constexpr std::uint32_t kBoxStyle = Style::Popup | Style::Caption | Style::SysMenu;
    CRect ownerRect{200, 200, 200, 200};
    if (request.owner != kNoWindow)
        GetWindowRect(request.owner, ownerRect);
    const WindowHandle box = CreateWindowEx(
        0, RegisterMessageBoxClass(), request.caption.c_str(), kBoxStyle, ownerRect.left + 40,
        ownerRect.top + 40, kMinBoxWidth, kMinBoxWidth, request.owner, 0, nullptr, nullptr);
    if (box == kNoWindow)
        return kNoWindow;
    const WindowHandle text = CreateWindowEx(0, kStaticClass, request.text.c_str(),
                                             Style::Child | Style::Visible | Ss::EditControl,
                                             kMargin, kMargin, 0, 0, box, 0, nullptr, nullptr);

    // The work area of the owner's screen (of the box's where there is no owner) bounds it.
    CMonitorInfo monitor;
    const bool hasMonitor =
        GetMonitorInfo(MonitorFromWindow(request.owner != kNoWindow ? request.owner : box,
                                         MonitorDefault::ToNearest),
                       monitor);
    CRect frame{0, 0, 0, 0};
    AdjustWindowRectEx(frame, kBoxStyle, false, 0);
    const int room =
        hasMonitor ? monitor.work.GetWidth() - frame.GetWidth() - 2 * kMargin : kMaxTextWidth;
    const int buttonsWidth = static_cast<int>(buttons.size()) * (kButtonWidth + kMargin) + kMargin;
    const CRect needed =
        MeasureText(text, request.text, std::max(1, std::min(kMaxTextWidth, room)));
    CRect outer{0, 0, std::max({kMinBoxWidth, needed.GetWidth() + 2 * kMargin, buttonsWidth}),
                3 * kMargin + needed.GetHeight() + kButtonHeight};
    AdjustWindowRectEx(outer, kBoxStyle, false, 0);
    int x = ownerRect.left + 40;
    int y = ownerRect.top + 40;
    if (hasMonitor)
    {
        x = std::max(monitor.work.left, std::min(x, monitor.work.right - outer.GetWidth()));
        y = std::max(monitor.work.top, std::min(y, monitor.work.bottom - outer.GetHeight()));
    }
    SetWindowPos(box, kNoWindow, x, y, outer.GetWidth(), outer.GetHeight(),
                 Swp::NoZOrder | Swp::NoActivate);
    CRect client;
    GetClientRect(box, client);
    SetWindowPos(text, kNoWindow, kMargin, kMargin, client.right - 2 * kMargin, needed.GetHeight(),
                 Swp::NoZOrder | Swp::NoActivate);

    const int defaultId = GetMessageBoxDefault(request.flags);
    defaultButton = kNoWindow;
    int buttonX = client.right - static_cast<int>(buttons.size()) * (kButtonWidth + kMargin);
    for (const int id : buttons)
    {
        const WindowHandle button =
            CreateWindowEx(0, kButtonClass, GetButtonText(id),
                           Style::Child | Style::Visible | Style::TabStop |
                               (id == defaultId ? Bs::DefPushButton : Bs::PushButton),
                           buttonX, client.bottom - kMargin - kButtonHeight, kButtonWidth,
                           kButtonHeight, box, static_cast<std::uintptr_t>(id), nullptr, nullptr);
        if (id == defaultId)
            defaultButton = button;
        buttonX += kButtonWidth + kMargin;
    }
    return box;
}

} // namespace X11MessageBoxDetail

using namespace X11MessageBoxDetail;

int CX11DialogProvider::ShowMessageBox(const CMessageBoxRequest& request)
{
    if (GetOpenBackend() == nullptr)
        return earlier != nullptr ? earlier->ShowMessageBox(request) : 0;
    WindowHandle defaultButton = kNoWindow;
    const WindowHandle box = MakeMessageBox(request, defaultButton);
    if (box == kNoWindow)
        return 0;
    CMessageBoxState state;
    SetWindowLongPtr(box, Gwlp::UserData, reinterpret_cast<LongPtr>(&state));
    const int defaultId = GetMessageBoxDefault(request.flags);
    RunModalWindow(
        box, defaultButton, request.owner, state.isDone,
        [&state, defaultId] { Answer(state, defaultId); },
        [&state] { Answer(state, DialogId::Cancel); });
    return state.answer;
}

WindowHandle CX11DialogProvider::OpenMessageBox(const CMessageBoxRequest& request,
                                                std::function<void(int)> answered)
{
    if (GetOpenBackend() == nullptr)
        return earlier != nullptr ? earlier->OpenMessageBox(request, std::move(answered))
                                  : kNoWindow;
    WindowHandle defaultButton = kNoWindow;
    const WindowHandle box = MakeMessageBox(request, defaultButton);
    if (box == kNoWindow)
        return kNoWindow;
    auto state = std::make_unique<CMessageBoxState>();
    state->isOpenedWithoutWaiting = true;
    state->answered = std::move(answered);
    SetWindowLongPtr(box, Gwlp::UserData, reinterpret_cast<LongPtr>(state.release()));
    ShowWindow(box, Show::Show);
    SetFocus(defaultButton != kNoWindow ? defaultButton : box);
    return box;
}

} // namespace Platform::X11

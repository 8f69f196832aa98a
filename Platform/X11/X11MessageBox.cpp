// The message box of the X11 provider: a window of our own with the text and the buttons of the
// request's set. Run modally, Return presses the default button, Escape and closing answer
// Cancel; opened without waiting, any button or its close box closes it.
#include "Platform/X11/X11Dialogs.h"

#include "Platform/Controls.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/Dialog.h"
#include "Platform/Focus.h"
#include "Platform/MessageBox.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"
#include "Platform/X11/X11Backend.h"

#include <algorithm>

namespace Platform::X11
{

namespace X11MessageBoxDetail
{

constexpr int kButtonWidth = 84;
constexpr int kButtonHeight = 26;
constexpr int kMargin = 10;

struct CMessageBoxState
{
    int answer = 0;
    bool isDone = false;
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

// A box run modally has its state; one opened without waiting has none and closes when a
// button is pressed (through its queue, once the button is done with the click).
LResult MessageBoxProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    auto* const state =
        reinterpret_cast<CMessageBoxState*>(GetWindowLongPtr(window, Gwlp::UserData));
    if (id == Msg::Command)
    {
        if (state != nullptr)
            Answer(*state, LowWord(static_cast<LParam>(wParam)));
        else
            PostMessage(window, Msg::Close, 0, 0);
        return 0;
    }
    if (state != nullptr && id == Msg::Close)
    {
        Answer(*state, DialogId::Cancel);
        return 0;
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

// The box of the request, not shown yet, with its text and its buttons; none when the window
// system refuses it. defaultButton: the window of the request's default button.
WindowHandle MakeMessageBox(const CMessageBoxRequest& request, WindowHandle& defaultButton)
{
    const std::vector<int> buttons = GetMessageBoxButtons(request.flags);
    const int lines =
        1 + static_cast<int>(std::count(request.text.begin(), request.text.end(), '\n'));
    const int width =
        std::max(320, static_cast<int>(buttons.size()) * (kButtonWidth + kMargin) + kMargin);
    const int height = 3 * kMargin + lines * 18 + kButtonHeight + 30;
    CRect ownerRect{200, 200, 200, 200};
    if (request.owner != kNoWindow)
        GetWindowRect(request.owner, ownerRect);
    const WindowHandle box =
        CreateWindowEx(0, RegisterMessageBoxClass(), request.caption.c_str(),
                       Style::Popup | Style::Caption | Style::SysMenu, ownerRect.left + 40,
                       ownerRect.top + 40, width, height, request.owner, 0, nullptr, nullptr);
    if (box == kNoWindow)
        return kNoWindow;
    CRect client;
    GetClientRect(box, client);
    [[maybe_unused]] const WindowHandle text = CreateWindowEx(
        0, kStaticClass, request.text.c_str(), Style::Child | Style::Visible, kMargin, kMargin,
        client.right - 2 * kMargin, lines * 18, box, 0, nullptr, nullptr);
    const int defaultId = GetMessageBoxDefault(request.flags);
    defaultButton = kNoWindow;
    int x = client.right - static_cast<int>(buttons.size()) * (kButtonWidth + kMargin);
    for (const int id : buttons)
    {
        const WindowHandle button =
            CreateWindowEx(0, kButtonClass, GetButtonText(id),
                           Style::Child | Style::Visible | Style::TabStop |
                               (id == defaultId ? Bs::DefPushButton : Bs::PushButton),
                           x, client.bottom - kMargin - kButtonHeight, kButtonWidth, kButtonHeight,
                           box, static_cast<std::uintptr_t>(id), nullptr, nullptr);
        if (id == defaultId)
            defaultButton = button;
        x += kButtonWidth + kMargin;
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

WindowHandle CX11DialogProvider::OpenMessageBox(const CMessageBoxRequest& request)
{
    if (GetOpenBackend() == nullptr)
        return earlier != nullptr ? earlier->OpenMessageBox(request) : kNoWindow;
    WindowHandle defaultButton = kNoWindow;
    const WindowHandle box = MakeMessageBox(request, defaultButton);
    if (box == kNoWindow)
        return kNoWindow;
    ShowWindow(box, Show::Show);
    SetFocus(defaultButton != kNoWindow ? defaultButton : box);
    return box;
}

} // namespace Platform::X11

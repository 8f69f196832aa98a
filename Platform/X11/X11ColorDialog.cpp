// The colour dialog of the X11 provider: red, green and blue edit boxes (0 to 255) with a swatch
// of the colour they give, each new valid colour shown to the dialog's hook at once; Return or OK
// chooses it, Escape or Cancel cancels.
#include "Platform/X11/X11Dialogs.h"

#include "Platform/Brush.h"
#include "Platform/Controls.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/Drawing.h"
#include "Platform/Gdi.h"
#include "Platform/Messages.h"
#include "Platform/Paint.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"
#include "Platform/X11/X11Backend.h"

#include <charconv>
#include <string>

namespace Platform::X11
{

namespace X11ColorDialogDetail
{

// Runs the colour dialog as a modal window whose whole state lives in one struct on ChooseColor's
// stack. Both window procedures reach that struct through their window's user data. An edit's
// update notification arrives at the dialog as a command, which reads the boxes again, records the
// colour, repaints the swatch and calls the preview. RunModalWindow pumps messages until isDone is
// set, and isChosen then decides whether a colour is returned.
constexpr int kFirstChannelId = 201;
constexpr int kOkId = 1;
constexpr int kCancelId = 2;

// The windows hold a bare pointer to this, so it must outlive them; RunModalWindow destroys the
// dialog before it returns, while ChooseColor's frame still stands.
struct CColorDialogState
{
    const CColorRequest* request = nullptr;
    // The last valid colour, starting as the request's. Text that is not a valid channel leaves it
    // alone, so choosing with "300" in a box returns the colour from before that edit.
    ColorRef color = 0;
    WindowHandle channels[3] = {};
    WindowHandle swatch = kNoWindow;
    // RunModalWindow holds this by reference and tests it before each message, so setting it is
    // all that is needed to end the dialog.
    bool isDone = false;
    bool isChosen = false;
};

// Null until ChooseColor has stored the pointer, so both procedures check for it and leave
// messages that come earlier to the default handling.
CColorDialogState* GetColorState(WindowHandle window)
{
    return reinterpret_cast<CColorDialogState*>(GetWindowLongPtr(window, Gwlp::UserData));
}

// The channel's value; false unless it is a whole number from 0 to 255.
bool ReadChannel(WindowHandle edit, int& value)
{
    const std::string text = GetWindowText(edit);
    // from_chars skips no blanks and stops at the first character that is no digit, so "12a" fails
    // the end check; empty text and overflow come back as errors, and "-1" parses but fails the
    // range.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0 && value <= 255;
}

// A change of a channel: a new valid colour is shown in the swatch and to the hook.
void OnChannelChanged(CColorDialogState& state)
{
    int values[3] = {};
    for (int i = 0; i < 3; ++i)
        if (!ReadChannel(state.channels[i], values[i]))
            return;
    const ColorRef color = MakeRgb(values[0], values[1], values[2]);
    // Different text can give the same colour, as "07" after "7" does; it causes no repaint and no
    // preview call.
    if (color == state.color)
        return;
    state.color = color;
    InvalidateRect(state.swatch, nullptr, true);
    if (state.request->preview)
        state.request->preview(color);
}

LResult SwatchProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    CColorDialogState* const state = GetColorState(window);
    if (state == nullptr || id != Msg::Paint)
        return DefWindowProc(window, id, wParam, lParam);
    CPaintStruct paint;
    const DcHandle dc = BeginPaint(window, paint);
    CRect client;
    GetClientRect(window, client);
    const GdiHandle brush = CreateSolidBrush(state->color);
    FillRect(dc, client, static_cast<std::uintptr_t>(brush));
    DeleteObject(brush);
    EndPaint(window, paint);
    return 0;
}

LResult ColorDialogProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    CColorDialogState* const state = GetColorState(window);
    if (state == nullptr)
        return DefWindowProc(window, id, wParam, lParam);
    if (id == Msg::Command)
    {
        // The low word is the control's id and the high word its notification code: 202 with
        // En::Update is the green box.
        const int control = LowWord(static_cast<LParam>(wParam));
        if (control >= kFirstChannelId && control < kFirstChannelId + 3 &&
            static_cast<unsigned>(HighWord(static_cast<LParam>(wParam))) == En::Update)
            OnChannelChanged(*state);
        else if (control == kOkId || control == kCancelId)
        {
            state->isChosen = control == kOkId;
            state->isDone = true;
        }
        return 0;
    }
    if (id == Msg::Close)
    {
        // Not passed on to the default procedure: the window stays until the loop ends and
        // destroys it, and isChosen stays false, which makes this a cancel.
        state->isDone = true;
        return 0;
    }
    return DefWindowProc(window, id, wParam, lParam);
}

const char* RegisterColorClasses()
{
    CWindowClass existing;
    // The two classes are registered together, so finding the dialog's class stands for both, and
    // a second dialog registers nothing.
    if (!GetClassInfo(kColorDialogWindowClass, nullptr, existing))
    {
        CWindowClass swatch;
        swatch.procedure = &SwatchProcedure;
        swatch.name = "Mirren.X11.ColorSwatch";
        [[maybe_unused]] const bool swatchRegistered = RegisterClass(swatch);
        CWindowClass dialog;
        dialog.procedure = &ColorDialogProcedure;
        dialog.name = kColorDialogWindowClass;
        [[maybe_unused]] const bool dialogRegistered = RegisterClass(dialog);
    }
    return kColorDialogWindowClass;
}

} // namespace X11ColorDialogDetail

using namespace X11ColorDialogDetail;

CColorAnswer CX11DialogProvider::ChooseColor(const CColorRequest& request)
{
    // Without an open display the provider that was installed before this one answers; without one
    // of those the answer is empty.
    if (GetOpenBackend() == nullptr)
        return earlier != nullptr ? earlier->ChooseColor(request) : CColorAnswer();
    CColorDialogState state;
    state.request = &request;
    state.color = request.initialColor;
    // Only the left and top are used: without an owner the dialog opens at 240, 240, else 40 units
    // in from the owner's corner.
    CRect ownerRect{200, 200, 200, 200};
    if (request.owner != kNoWindow)
        GetWindowRect(request.owner, ownerRect);
    const WindowHandle dialog = CreateWindowEx(
        0, RegisterColorClasses(), "Colour", Style::Popup | Style::Caption | Style::SysMenu,
        ownerRect.left + 40, ownerRect.top + 40, 300, 200, request.owner, 0, nullptr, nullptr);
    CColorAnswer answer;
    if (dialog == kNoWindow)
        return answer;
    // Stored before the children are made, so that the dialog's procedure has its state when their
    // notifications start.
    SetWindowLongPtr(dialog, Gwlp::UserData, reinterpret_cast<LongPtr>(&state));
    const char* const names[3] = {"Red", "Green", "Blue"};
    const int values[3] = {GetRedValue(request.initialColor), GetGreenValue(request.initialColor),
                           GetBlueValue(request.initialColor)};
    for (int i = 0; i < 3; ++i)
    {
        // The rows are 32 apart with boxes 24 high: tops at 10, 42 and 74, the last ending at 98,
        // level with the swatch's bottom.
        const int top = 10 + i * 32;
        [[maybe_unused]] const WindowHandle label =
            MakeDialogChild(kStaticClass, names[i], 0, 0, {10, top + 4, 60, top + 24}, dialog);
        state.channels[i] = MakeDialogChild(kEditClass, std::to_string(values[i]).c_str(),
                                            Style::Border | Style::TabStop, kFirstChannelId + i,
                                            {64, top, 124, top + 24}, dialog);
    }
    state.swatch =
        MakeDialogChild("Mirren.X11.ColorSwatch", "", Style::Border, 0, {140, 10, 280, 98}, dialog);
    // The swatch paints from the same state, so OnChannelChanged needs only to store the colour
    // and invalidate it.
    SetWindowLongPtr(state.swatch, Gwlp::UserData, reinterpret_cast<LongPtr>(&state));
    [[maybe_unused]] const WindowHandle ok =
        MakeDialogChild(kButtonClass, "OK", Bs::DefPushButton, kOkId, {112, 130, 192, 156}, dialog);
    [[maybe_unused]] const WindowHandle cancel = MakeDialogChild(
        kButtonClass, "Cancel", Bs::PushButton, kCancelId, {200, 130, 280, 156}, dialog);
    RunModalWindow(
        dialog, state.channels[0], request.owner, state.isDone,
        [&state]
        {
            state.isChosen = true;
            state.isDone = true;
        },
        [&state] { state.isDone = true; });
    if (state.isChosen)
        answer.chosen = state.color;
    return answer;
}

} // namespace Platform::X11

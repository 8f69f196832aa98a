// The drag loop: a nested message loop on the dragging thread that turns the thread's mouse and
// keyboard input into calls of the drop source and of the drop targets under the pointer.
#include "Platform/DragDrop.h"

#include "Platform/Backend.h"
#include "Platform/DataTransfer.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/DropTargetRegistry.h"
#include "Platform/InputState.h"
#include "Platform/Keyboard.h"
#include "Platform/Messages.h"
#include "Platform/MessageQueue.h"
#include "Platform/Mouse.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"

#include <mutex>

namespace Platform
{

namespace
{

// The hidden window that holds the capture during a drag, so that every mouse message comes to
// the loop wherever the pointer is.
constexpr const char* kTrackerClass = "Platform::DragTracker";
// On a clock that moves only when told, a drag that no input reaches for this long can never
// end: it is reported as a stall instead of spinning with the timers that move the clock.
constexpr std::int64_t kVirtualStallMs = 60'000;

struct CDrag
{
    IDataObject* data = nullptr;
    IDropSource* source = nullptr;
    std::uint32_t allowedEffects = 0;
    // The target the pointer is over, referenced; its last answer.
    IDropTarget* target = nullptr;
    std::uint32_t lastEffect = DropEffect::None;
    CPoint point;
    bool isCaptureLost = false;
};

thread_local CDrag* runningDrag = nullptr;

LResult TrackerProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    // Taking the capture away from the drag ends it as a cancel; the message wakes the loop,
    // which may be waiting for input that now goes elsewhere.
    if (id == Msg::CaptureChanged && runningDrag != nullptr)
    {
        runningDrag->isCaptureLost = true;
        PostMessage(window, Msg::Null, 0, 0);
    }
    return DefWindowProc(window, id, wParam, lParam);
}

WindowHandle MakeTracker()
{
    CWindowClass tracker;
    tracker.procedure = &TrackerProcedure;
    tracker.name = kTrackerClass;
    // Already registered after the first drag: the same class serves again.
    static_cast<void>(RegisterClass(tracker));
    return CreateWindowEx(0, kTrackerClass, "", Style::Popup, 0, 0, 0, 0, kNoWindow, 0, nullptr,
        nullptr);
}

bool IsMouseMessage(MessageId id)
{
    return id >= Msg::MouseMove && id <= Msg::XButtonDblClk && id != Msg::MouseWheel;
}

bool IsKeyMessage(MessageId id)
{
    return id >= Msg::KeyDown && id <= Msg::SysChar;
}

bool IsDown(unsigned virtualKey)
{
    return GetKeyState(static_cast<int>(virtualKey)) < 0;
}

// The buttons and modifiers down as the input retrieved so far left them.
std::uint32_t GetDragKeyState()
{
    const struct
    {
        unsigned virtualKey;
        std::uint32_t bit;
    } kKeys[] = {
        {Vk::LButton, static_cast<std::uint32_t>(Mk::LButton)},
        {Vk::RButton, static_cast<std::uint32_t>(Mk::RButton)},
        {Vk::Shift, static_cast<std::uint32_t>(Mk::Shift)},
        {Vk::Control, static_cast<std::uint32_t>(Mk::Control)},
        {Vk::MButton, static_cast<std::uint32_t>(Mk::MButton)},
        {Vk::Menu, Mk::Alt},
    };
    std::uint32_t keyState = 0;
    for (const auto& key : kKeys)
        if (IsDown(key.virtualKey))
            keyState |= key.bit;
    return keyState;
}

// A target's answer is one effect; any other value, combined bits included, is read as none.
std::uint32_t ReadEffect(std::uint32_t answer)
{
    const bool isOneEffect =
        answer == DropEffect::Copy || answer == DropEffect::Move || answer == DropEffect::Link;
    return isOneEffect ? answer : DropEffect::None;
}

void LeaveTarget(CDrag& drag)
{
    if (drag.target == nullptr)
        return;
    drag.target->DragLeave();
    drag.target->Release();
    drag.target = nullptr;
    drag.lastEffect = DropEffect::None;
}

// The pointer moved or a key changed while the drag goes on: the target under the pointer is
// entered, moved over or left, and the source hears the answer.
void Track(CDrag& drag, std::uint32_t keyState)
{
    IDropTarget* const under = FindDropTargetFor(WindowFromPoint(drag.point));
    std::uint32_t effect = drag.allowedEffects;
    if (under != nullptr && under == drag.target)
    {
        under->Release();
        drag.target->DragOver(keyState, drag.point, &effect);
        drag.lastEffect = ReadEffect(effect);
    }
    else
    {
        LeaveTarget(drag);
        drag.target = under;
        if (under != nullptr)
        {
            under->DragEnter(drag.data, keyState, drag.point, &effect);
            drag.lastEffect = ReadEffect(effect);
        }
    }
    drag.source->GiveFeedback(drag.lastEffect);
}

HResult Finish(CDrag& drag, std::uint32_t keyState, std::uint32_t* effect)
{
    if (drag.target == nullptr || drag.lastEffect == DropEffect::None)
    {
        LeaveTarget(drag);
        *effect = DropEffect::None;
        return Hr::Drop;
    }
    std::uint32_t dropEffect = drag.allowedEffects;
    drag.target->Drop(drag.data, keyState, drag.point, &dropEffect);
    drag.target->Release();
    drag.target = nullptr;
    *effect = ReadEffect(dropEffect);
    return Hr::Drop;
}

// One piece of input: the source decides whether the drag goes on. Hr::Ok while it does.
HResult Step(CDrag& drag, bool isEscapePressed, std::uint32_t* effect)
{
    const std::uint32_t keyState = GetDragKeyState();
    const HResult answer = drag.source->QueryContinueDrag(isEscapePressed, keyState);
    if (answer == Hr::Ok)
    {
        Track(drag, keyState);
        return Hr::Ok;
    }
    if (answer == Hr::Drop)
        return Finish(drag, keyState, effect);
    LeaveTarget(drag);
    return Hr::Cancel;
}

// Hands the message to the drag when it is input (isInput set), else to its window. Hr::Ok while
// the drag goes on.
HResult Handle(CDrag& drag, WindowHandle tracker, const CMessage& message, std::uint32_t* effect,
    bool& isInput)
{
    isInput = true;
    if (IsMouseMessage(message.id) && message.window == tracker)
    {
        drag.point = {SignedLowWord(message.lParam), SignedHighWord(message.lParam)};
        ClientToScreen(tracker, drag.point);
        return Step(drag, false, effect);
    }
    if (IsKeyMessage(message.id))
    {
        const bool isEscape = (message.id == Msg::KeyDown || message.id == Msg::SysKeyDown) &&
            message.wParam == Vk::Escape;
        return Step(drag, isEscape, effect);
    }
    isInput = false;
    DispatchMessage(message);
    return Hr::Ok;
}

HResult RunLoop(CDrag& drag, WindowHandle tracker, std::uint32_t* effect)
{
    std::int64_t lastInputMs = GetClockMs();
    while (true)
    {
        CMessage message;
        if (GetMessage(message, kNoWindow, 0, 0) == 0)
        {
            // A quit request ends the drag; the thread's loop must still see it.
            PostQuitMessage(static_cast<int>(message.wParam));
            LeaveTarget(drag);
            return Hr::Cancel;
        }
        bool isInput = false;
        const HResult result = Handle(drag, tracker, message, effect, isInput);
        if (result != Hr::Ok)
            return result;
        if (drag.isCaptureLost)
        {
            LeaveTarget(drag);
            return Hr::Cancel;
        }
        if (isInput || !GetBackend().IsClockVirtual())
            lastInputMs = GetClockMs();
        else if (GetClockMs() - lastInputMs > kVirtualStallMs)
        {
            GetBackend().OnStall("DoDragDrop");
            lastInputMs = GetClockMs();
        }
    }
}

} // namespace

HResult DoDragDrop(IDataObject* data, IDropSource* source, std::uint32_t allowedEffects,
    std::uint32_t* effect)
{
    if (data == nullptr || source == nullptr || effect == nullptr)
        return Hr::InvalidArgument;
    // One drag at a time on a thread: a drag started from inside a drag has no input of its own.
    if (runningDrag != nullptr)
        return Hr::Unexpected;
    const WindowHandle tracker = MakeTracker();
    if (tracker == kNoWindow)
        return Hr::Fail;
    CDrag drag;
    drag.data = data;
    drag.source = source;
    drag.allowedEffects = allowedEffects;
    {
        // Until the first mouse input of the drag, the pointer is where the button went down.
        CInputState& state = GetInputState();
        const std::lock_guard lock(state.mutex);
        drag.point = state.lastPressPoint;
    }
    data->AddRef();
    source->AddRef();
    runningDrag = &drag;
    SetCapture(tracker);
    const HResult result = RunLoop(drag, tracker, effect);
    runningDrag = nullptr;
    if (GetCapture() == tracker)
        ReleaseCapture();
    DestroyWindow(tracker);
    source->Release();
    data->Release();
    return result;
}

} // namespace Platform

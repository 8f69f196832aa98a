// Inside the window system: the state of input shared by the keyboard, mouse and focus calls and
// the routing of input messages, and the raw input that waits in a thread's queue. Not for use
// outside Platform.
#pragma once

#include "Platform/Types.h"

#include <array>
#include <cstdint>
#include <mutex>

namespace Platform
{

class CThreadQueue;
struct CMessageFilter;

// One piece of input as it arrived, before it is routed to a window.
struct CInputEvent
{
    enum class Kind
    {
        MouseMove,
        MouseButton,
        Wheel,
        Key,
        Char,
    };
    Kind kind = Kind::MouseMove;
    // Mouse events: the pointer, physical screen pixels.
    CPoint point;
    // MouseButton: the logical button's virtual key; Key: the key as injected.
    unsigned virtualKey = 0;
    unsigned scanCode = 0;
    bool isDown = false;
    int wheelDelta = 0;
    // Char: one UTF-16 unit.
    char16_t unit = 0;
    std::uint32_t timeMs = 0;
    // Given by the queue, in arrival order.
    std::uint64_t sequence = 0;
};

// The bits of a key's byte in the key state tables below and in a copy of them.
constexpr std::uint8_t kKeyDownBit = 0x80;
constexpr std::uint8_t kKeyToggledBit = 0x01;

// The process's input state. Everything is guarded by mutex, which is never held while a
// message is delivered.
struct CInputState
{
    std::mutex mutex;
    // 0x80: down. async follows input as it arrives (physical buttons); keys follows it as it
    // is retrieved (logical buttons, 0x01 toggled).
    std::array<std::uint8_t, 256> async{};
    std::array<std::uint8_t, 256> keys{};
    WindowHandle focus = kNoWindow;
    WindowHandle active = kNoWindow;
    WindowHandle capture = kNoWindow;
    // SetFocus activates the top-level window of the window it gives the focus to; meanwhile
    // the activated window's default procedure leaves the focus to it.
    WindowHandle pendingFocus = kNoWindow;
    // The window the pointer was last routed over (without capture).
    WindowHandle pointerWindow = kNoWindow;
    // Tracking (TrackMouseEvent).
    WindowHandle tracked = kNoWindow;
    bool isTrackingLeave = false;
    bool isTrackingHover = false;
    unsigned hoverMs = 0;
    CPoint hoverOrigin;
    std::int64_t hoverStartMs = 0;
    // The last press, for double clicks.
    WindowHandle lastPressWindow = kNoWindow;
    unsigned lastPressButton = 0;
    std::int64_t lastPressMs = 0;
    CPoint lastPressPoint;
    bool wasLastPressDouble = false;
};

[[nodiscard]] CInputState& GetInputState();

// The generic key a side key stands for (Shift for both Shift keys...); other keys themselves.
[[nodiscard]] unsigned GetGenericKey(unsigned virtualKey);
// The Mk bit of a mouse button's virtual key; 0 for other keys.
[[nodiscard]] WParam GetMouseKeyFlag(unsigned virtualKey);
// Presses or releases the key in a state table: the side key (an injected generic key stands for
// its left side, the right Shift by its scan code), its generic key, down while either side is,
// and the toggle of a press.
void ApplyKey(std::array<std::uint8_t, 256>& table, unsigned virtualKey, unsigned scanCode,
    bool isDown);

// Whether the window is the other or lies below it. Takes the desktop lock.
[[nodiscard]] bool IsSelfOrChildOf(WindowHandle window, WindowHandle ancestor);

// On a queue's thread, from its retrieval: the next input message for the filter, routed now
// (Msg::NcHitTest is sent then; Msg::SetCursor, activation by a click, leave tracking and the key
// state follow when it is removed). Input that finds no window is dropped; input for a window of
// another thread is posted to it. False when there is none, or the next does not pass the
// filter.
[[nodiscard]] bool TakeInputMessage(CThreadQueue& queue, const CMessageFilter& filter,
    bool remove, CMessage& message);
// Msg::MouseHover for a window of the queue's thread once it is due.
[[nodiscard]] bool TakeHoverMessage(const CThreadQueue& queue, const CMessageFilter& filter,
    bool remove, CMessage& message);
// The window under the screen point (physical pixels) that takes mouse input, asked with
// Msg::NcHitTest, and its answer; null when none takes it.
[[nodiscard]] WindowHandle FindWindowUnder(CPoint point, long& hitCode);
// The clock count at which Msg::MouseHover falls due for a window of the queue's thread; -1
// without one.
[[nodiscard]] std::int64_t GetHoverDueCount(const CThreadQueue& queue);
// A window is being destroyed: the focus, activation, capture and tracking that name it go
// (without messages).
void ForgetWindowInput(WindowHandle window);
// Every key up, nothing focused, active, captured or tracked.
void ResetInputState();
// Activates the top-level window (null: none) as SetActiveWindow does, with how (Wa::Active or
// Wa::ClickActive) in the low word of the activated window's Msg::Activate.
WindowHandle ActivateWindow(WindowHandle topLevel, unsigned how);
// The Mk bits of the retrieved state. Caller holds the state's lock.
[[nodiscard]] WParam GetMouseKeyFlags(const CInputState& state);

} // namespace Platform

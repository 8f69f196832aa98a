// Drag and drop between the windows of this process: the drop source and drop target protocols,
// the registration of a window's drop target, and the drag loop that runs a drag by mouse and
// keyboard input. Drags to or from other programs do not exist here.
#pragma once

#include "Platform/RefObject.h"
#include "Platform/Types.h"

#include <cstdint>

namespace Platform
{

class IDataObject;

// What a drop does to the dragged data; a drag allows any combination of the three.
namespace DropEffect
{
inline constexpr std::uint32_t None = 0;
inline constexpr std::uint32_t Copy = 1;
inline constexpr std::uint32_t Move = 2;
inline constexpr std::uint32_t Link = 4;
} // namespace DropEffect

// The key state a drag passes to its source and targets: the Mk bits of mouse messages, and
// this bit while Alt is down.
namespace Mk
{
inline constexpr std::uint32_t Alt = 0x0020;
} // namespace Mk

// What a drag asks of the object it started from.
class IDropSource : public IRefObject
{
public:
    static constexpr CInterfaceId kId{0x00000121, 0x0000, 0x0000,
        {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

    // Asked at every input of the drag: Hr::Ok goes on, Hr::Drop drops where the pointer is,
    // Hr::Cancel ends the drag without a drop.
    virtual HResult QueryContinueDrag(bool isEscapePressed, std::uint32_t keyState) = 0;
    // The effect the target under the pointer answered (DropEffect::None without one);
    // Hr::UseDefaultCursors when the source leaves the cursor to the drag.
    virtual HResult GiveFeedback(std::uint32_t effect) = 0;

protected:
    ~IDropSource() override {}
};

// What a drag asks of a window that takes drops. point is in screen pixels; effect holds the
// allowed effects on the way in and receives the target's answer.
class IDropTarget : public IRefObject
{
public:
    static constexpr CInterfaceId kId{0x00000122, 0x0000, 0x0000,
        {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

    virtual HResult DragEnter(IDataObject* data, std::uint32_t keyState, CPoint point,
        std::uint32_t* effect) = 0;
    virtual HResult DragOver(std::uint32_t keyState, CPoint point, std::uint32_t* effect) = 0;
    virtual HResult DragLeave() = 0;
    virtual HResult Drop(IDataObject* data, std::uint32_t keyState, CPoint point,
        std::uint32_t* effect) = 0;

protected:
    ~IDropTarget() override {}
};

// Counts the calling thread's users of drag and drop: Hr::Ok for the first, Hr::False for the
// others. Nothing else depends on it.
HResult OleInitialize(void* reserved);
// Counts one user less; nothing when there is none.
void OleUninitialize();

// Registers the target (one reference more) for the window: drags over the window and over
// its children without a target of their own reach it. Hr::InvalidWindow for a dead handle,
// Hr::InvalidArgument for a null target, Hr::AlreadyRegistered when the window has one.
// Destroying the window revokes it.
HResult RegisterDragDrop(WindowHandle window, IDropTarget* target);
// Releases the window's target: Hr::NotRegistered when it has none, Hr::InvalidWindow for a
// dead handle.
HResult RevokeDragDrop(WindowHandle window);

// Runs a drag on the calling (GUI) thread until the source drops or cancels it. The loop takes
// the mouse and keyboard input of the thread (the pointer is captured meanwhile) and
// dispatches every other message, so that other windows keep painting and timers keep firing.
// At each input the source's QueryContinueDrag is asked with Escape (a key press of it) and
// the key state (Mk bits of the buttons, Shift, Control and Alt); while it goes on, the target
// registered on the window under the pointer or its nearest ancestor with one gets DragEnter,
// DragOver and DragLeave as the pointer moves between targets, with the allowed effects, and
// the source's GiveFeedback gets the effect the target answered. A target answers one
// DropEffect; any other value, combined bits included, is read as DropEffect::None.
// - A drop over a target whose last answer was an effect calls its Drop: Hr::Drop, effect =
//   Drop's answer.
// - A drop over a target whose last answer was none, or over no target: DragLeave where a
//   target was entered, Hr::Drop with DropEffect::None.
// - A cancel (also a quit request or the capture taken away): DragLeave where a target was
//   entered, Hr::Cancel, effect unchanged.
// Until the first mouse input the pointer counts as being where the button last went down.
// Hr::InvalidArgument for a null argument; Hr::Unexpected inside another drag of the thread.
HResult DoDragDrop(IDataObject* data, IDropSource* source, std::uint32_t allowedEffects,
    std::uint32_t* effect);

} // namespace Platform

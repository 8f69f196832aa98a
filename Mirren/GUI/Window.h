// A top-level window: a popup, frame, tool window or dialog that owns the widget tree shown in
// it, with its title, content widget, owner and modal loop.
#pragma once

#include "Mirren/GUI/ChildCreate.h"
#include "Mirren/GUI/Object.h"
#include "Mirren/GUI/SystemObject.h"

namespace Mirren::Core
{
class CCharString;
}

namespace Mirren::GUI
{

class CDefaultButtonManager;
class IWidget;

// Used on the window's thread, except SetVisible and SetEnabled, which any thread may call. The
// state (title, size, position, visibility, opacity, enabled state, content) may be set before a
// native window exists; creation applies it.
class IWindow : public virtual IObject, public virtual ISystemObject
{
public:
    // The native window; null when none.
    [[nodiscard]] virtual Platform::WindowHandle GetNativeHandle() const = 0;
    // Keeps the window above the windows that are not top-most; nothing clears it.
    virtual void SetTopMost() = 0;
    // Notified after the native window was destroyed because the user closed it.
    [[nodiscard]] virtual Core::IEventProvider& GetCloseEvents() = 0;
    // Notified after the native window moved.
    [[nodiscard]] virtual Core::IEventProvider& GetMoveEvents() = 0;
    // UTF-8.
    virtual void SetTitle(const char* title) = 0;
    // The native window's text when there is a native window, else the stored title.
    [[nodiscard]] virtual Core::CCharString GetTitle() = 0;
    // The widget that fills the window; null when none.
    [[nodiscard]] virtual IWidget* GetContentWidget() const = 0;
    // Replaces the content widget; with owned the window deletes it. A content with a native
    // window of its own sizes the client area and follows the client area's size.
    virtual void SetContentWidget(IWidget* widget, bool owned) = 0;
    // The window's default button, which Return presses.
    [[nodiscard]] virtual CDefaultButtonManager& GetDefaultButtonManager() = 0;
    // Whether Escape destroys the window as a close by the user (initially false).
    virtual void SetCloseOnEscape(bool closesOnEscape) = 0;
    virtual void SetOwner(Platform::WindowHandle owner) = 0;
    // Runs the thread's messages until EndModal, a hide-on-close close or the native window's
    // destruction; with disableOwner the owner window is disabled meanwhile, then given back its
    // state and the focus. Returns at once without a native window.
    virtual void RunModal(bool disableOwner) = 0;
    // Ends the running modal loop once the next message has come.
    virtual void EndModal() = 0;
    // True keeps the owner window disabled while this window is linked to it.
    virtual void SetOwnerLinked(bool isLinked) = 0;
    // A one-byte option kept for the dialogs that set it; nothing in the window reads it.
    virtual void SetOptionFlag(bool isSet) = 0;
};

// A top-level window that makes its own native window.
class ICreatableWindow : public virtual IWindow, public virtual IChildCreate
{
public:
    // Makes the native window, owned by owner (may be null); false when nothing was made.
    virtual bool Create(Platform::WindowHandle owner) = 0;
};

} // namespace Mirren::GUI

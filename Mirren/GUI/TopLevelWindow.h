// The creatable top-level window: native creation in one class of window with the owner checks,
// the class procedure that applies the stored state while the window is created, and the
// dispatch of life-cycle, focus and key messages to a widget-events target and a keyboard target,
// with Tab moving the focus and the keys the window does not take going to its owner.
#pragma once

#include "Mirren/GUI/KeyboardTarget.h"
#include "Mirren/GUI/NativeKeyboardTarget.h"
#include "Mirren/GUI/NativeWidgetEventsHandler.h"
#include "Mirren/GUI/WindowBase.h"
#include "Platform/GdiFlags.h"

#include <cstdint>

namespace Mirren::GUI
{

class IWidgetEventsTarget;

// What a kind of top-level window is made of: its class and the styles of its windows.
struct CTopLevelWindowKind
{
    // The class name without the per-module prefix.
    const char* classLiteral = nullptr;
    std::uint32_t classStyle = 0;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    // The system colour of the class background.
    int backgroundColour = Platform::SysColor::Window;
};

// Abstract: each kind of window implements Create through CreateNativeWindow. The window's thread
// only.
class CWindow : public CWindowBase, public virtual ICreatableWindow
{
public:
    CWindow();

    // Creation inside the window, parent or host that gives the owner.
    bool CreateInHost(IWidgetBase* host) override;
    bool CreateInWindow(IWindow* ownerWindow) override;
    bool CreateInParent(IWidget* parent) override;
    // Receives the create, destroy, size, move and enable events.
    [[nodiscard]] virtual IWidgetEventsTarget& GetWidgetEventsTarget() { return eventsHandler; }
    // Receives the key, hot-key and focus events.
    [[nodiscard]] virtual IKeyboardTarget& GetKeyboardTarget() { return keyboardTarget; }

    void HandleMessage(INativeEvent& event) override;

protected:
    // The steps every kind shares: the null-window owner refused, a message-only owner dropped,
    // the class registered once, the window made with the stored size converted to the DPI it
    // lands on. False when no native window was made (also when the create event was refused).
    bool CreateNativeWindow(Platform::WindowHandle owner, const CTopLevelWindowKind& kind);

private:
    // The procedure of every top-level class: applies position, size, title and opacity, attaches
    // the object and processes the creation, then shows the window when it is to be visible.
    static Platform::LResult ClassProcedure(Platform::WindowHandle window,
        Platform::MessageId message, Platform::WParam wParam, Platform::LParam lParam);

    // A key or character down: Tab moves the focus; a key the keyboard target takes goes to it;
    // in an owned window any other key-down goes to the owner (unless the target takes the
    // character it types); the rest gets the default processing.
    void HandleKeyDown(INativeEvent& event);
    // A key the keyboard target does not take goes to the owner, or without one to the default
    // processing.
    void HandleKeyUp(INativeEvent& event);
    // Gives the focus to the next enabled tab stop among the focused window's siblings (the
    // previous one with Shift), wrapping around; to the first candidate when none is a tab stop.
    void MoveFocusByTab();

    CNativeWidgetEventsHandler eventsHandler;
    CNativeKeyboardTarget keyboardTarget;
};

} // namespace Mirren::GUI

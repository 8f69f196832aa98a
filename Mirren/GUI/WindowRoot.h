// The state of a top-level window that exists with or without its native window (title, size,
// position, visibility, opacity, enabled state, content, close flags, event providers) and the
// object operations over the native window's handle.
#pragma once

#include "Mirren/Core/ArgEventProvider.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Ownership.h"
#include "Mirren/GUI/DefaultButtonManager.h"
#include "Mirren/GUI/Widget.h"
#include "Mirren/GUI/Window.h"
#include "Mirren/GUI/WindowProc.h"

namespace Mirren::GUI
{

// Abstract: the window base supplies the content, owner, modal, timer and invoker operations.
// Sizes and positions are logical units; positions are screen positions of the outer frame.
class CWindowRoot : public virtual IWindow, public virtual IWindowProc
{
public:
    CWindowRoot();
    CWindowRoot(const CWindowRoot&) = delete;
    CWindowRoot& operator=(const CWindowRoot&) = delete;
    // Clears the default button manager and notifies the deleted events.
    ~CWindowRoot() override;

    // Stores whether closing hides the window instead of destroying it (initially false).
    virtual void SetHideOnClose(bool hidesOnClose) { hideOnClose = hidesOnClose; }
    [[nodiscard]] virtual IWindow& GetWindowInterface() { return *this; }
    // Notified while the window object is being destroyed, after its native window is gone.
    [[nodiscard]] Core::IEventProvider& GetDeleteEvents() { return deletedEvents; }
    // Notified by SetOpacity when the value changes.
    [[nodiscard]] Core::IEventProvider& GetOpacityEvents() override { return opacityEvents; }

    [[nodiscard]] Platform::WindowHandle GetNativeHandle() const override { return window; }
    void SetTopMost() override;
    [[nodiscard]] Core::IEventProvider& GetCloseEvents() override { return closedEvents; }
    [[nodiscard]] Core::IEventProvider& GetMoveEvents() override { return movedEvents; }
    void SetTitle(const char* newTitle) override;
    [[nodiscard]] Core::CCharString GetTitle() override;
    [[nodiscard]] IWidget* GetContentWidget() const override { return content.GetObject(); }
    [[nodiscard]] CDefaultButtonManager& GetDefaultButtonManager() override
    {
        return defaultButtons;
    }
    void SetCloseOnEscape(bool closesOnEscape) override { closeOnEscape = closesOnEscape; }

    [[nodiscard]] Platform::WindowHandle GetOwnerWindowHandle() const override;
    void SetVisible(bool isVisible) override;
    [[nodiscard]] bool IsVisible() const override { return visible; }
    [[nodiscard]] bool IsShown() const override;
    [[nodiscard]] Core::IEventProvider& GetVisibilityEvents() override { return visibilityEvents; }
    void SetPosition(const Core::C2DPoint& newPosition) override;
    void MoveBy(const Core::C2DPoint& offset) override;
    [[nodiscard]] Core::C2DPoint GetPosition() const override;
    void BringToFront() override;
    [[nodiscard]] bool IsTranslucent() const override;
    void SetFocus(bool hasFocus) override;
    [[nodiscard]] bool HasFocus() const override;
    [[nodiscard]] Core::IEventProvider& GetFocusEvents() override { return focusEvents; }
    void SetOpacity(float newOpacity) override;
    [[nodiscard]] float GetOpacity() const override { return opacity; }
    [[nodiscard]] Core::TArgEventProvider<const IEvent&>& GetNativeEvents() override
    {
        return nativeEvents;
    }
    [[nodiscard]] bool IsEnabled() const override { return enabled; }
    [[nodiscard]] Core::IEventProvider& GetEnabledChangedEvent() override { return enabledEvents; }
    void SetEnabled(bool isEnabled) override;
    [[nodiscard]] Core::C2DSize GetSize() const override;
    [[nodiscard]] Core::IEventProvider& GetSizeEvents() override { return sizeEvents; }
    void SetSize(const Core::C2DSize& newSize) override;

    [[nodiscard]] Core::IEventProvider& GetCreateEvents() override { return createdEvents; }
    [[nodiscard]] Core::IEventProvider& GetDestroyEvents() override { return destroyedEvents; }
    [[nodiscard]] bool IsCreated() const override { return window != Platform::kNoWindow; }
    [[nodiscard]] Core::C2DSize GetClientSize() const override;
    [[nodiscard]] Core::C2DRectangle GetClientArea() const override;
    [[nodiscard]] double GetScaleFactor() const override;
    void SendNativeEvent(INativeEvent& event) override;
    void Destroy() override;

protected:
    // Sets the client area to the content widget's size; nothing without content or window.
    void FitToContent();

    Platform::WindowHandle window = Platform::kNoWindow;
    Core::CEventProvider createdEvents;
    Core::CEventProvider destroyedEvents;
    Core::CEventProvider deletedEvents;
    Core::CEventProvider sizeEvents;
    Core::CEventProvider focusEvents;
    Core::CEventProvider opacityEvents;
    Core::CEventProvider enabledEvents;
    Core::CEventProvider visibilityEvents;
    Core::CEventProvider closedEvents;
    Core::CEventProvider movedEvents;
    Core::TArgEventProvider<const IEvent&> nativeEvents;
    Core::CCharString title;
    bool enabled = true;
    // Read back from the native window by the const queries.
    mutable Core::C2DSize size{0, 0};
    bool visible = true;
    mutable Core::C2DPoint position{0, 0};
    float opacity = 1.0F;
    Core::TOwnership<IWidget> content;
    Core::TCommand<CWindowRoot> fitToContentCommand;
    CDefaultButtonManager defaultButtons;
    bool closeOnEscape = false;
    bool closedByUser = false;
    bool hideOnClose = false;
};

} // namespace Mirren::GUI

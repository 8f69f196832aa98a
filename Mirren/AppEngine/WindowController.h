// What a skin controls of one of its top-level windows: its visibility (creating, placing and
// showing it once the skin is open), its modality, its stored position and the open list of what
// is built inside it.
#pragma once

#include "Mirren/AppEngine/WidgetOpenList.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/Core/EventProvider.h"

namespace Mirren::GUI
{
class IWindow;
} // namespace Mirren::GUI

namespace Mirren::AppEngine
{

// A coordinate of a window position that is not set: the window is centred when it is placed.
inline constexpr double kUnsetWindowCoordinate = 9007199254740992.0;

// States: not ready (built, or the native window went): showing only hands the flag to the
// window; ready (its Open ran with the skin): showing creates, places and shows the window;
// placed (shown once with a native window): the stored position follows the window's moves;
// disconnected: no window. GUI thread only. The window must outlive the controller or its
// Disconnect.
class CWindowController final : public Core::IDisconnect
{
public:
    explicit CWindowController(GUI::IWindow& window);
    CWindowController(const CWindowController&) = delete;
    CWindowController& operator=(const CWindowController&) = delete;
    ~CWindowController() override;

    // The window's visibility; false without a window.
    [[nodiscard]] bool IsVisible() const;
    // Shows or hides the window (never compares); nothing without a window.
    void SetVisible(bool isVisible);
    [[nodiscard]] bool IsModal() const { return isModal; }
    // A modal window disables its owner window while it is shown.
    void SetModal(bool modal);
    // The stored coordinates; kUnsetWindowCoordinate when not set.
    [[nodiscard]] double GetHPosition() const { return hPosition; }
    [[nodiscard]] double GetVPosition() const { return vPosition; }
    // Stores a changed coordinate; a shown window of an open skin is placed there, otherwise the
    // coordinate's event is notified.
    void SetHPosition(double position);
    void SetVPosition(double position);
    // Whether hiding unsets both coordinates.
    void SetResetPositionOnClose(bool isReset) { isResetPositionOnClose = isReset; }
    // The window's title as its native window has it, valid until the next call; "" without a
    // window.
    [[nodiscard]] const char* GetTitle() const;
    void SetTitle(const char* title);

    // The open command: the controller becomes ready and applies the window's visibility, so that
    // a visible window is created, placed and shown. Whether the native window exists (true
    // without a window).
    bool Open();
    // The command that runs Open, for the open list of the enclosing skin or window.
    [[nodiscard]] IWidgetOpenCommand& GetOpenCommand() { return openCommand; }
    // Leaves the window's events and forgets the window.
    void Disconnect() override;

    [[nodiscard]] CWidgetOpenList& GetOpenList() { return openList; }
    [[nodiscard]] Core::IEventProvider& GetHPositionEvent() { return hPositionEvent; }
    [[nodiscard]] Core::IEventProvider& GetVPositionEvent() { return vPositionEvent; }
    [[nodiscard]] Core::IEventProvider& GetVisibilityEvent() { return visibilityEvent; }

private:
    class COpenCommand final : public IWidgetOpenCommand
    {
    public:
        explicit COpenCommand(CWindowController& controller) : controller(controller) {}
        bool Open() override { return controller.Open(); }
        void Close() override {}
        void Enable(bool) override {}

    private:
        CWindowController& controller;
    };

    [[nodiscard]] bool HasNativeWindow() const;
    void Show();
    void Hide();
    void UnsetPosition();
    void SetCoordinate(double& stored, double position, Core::CEventProvider& changedEvent);
    void Place();
    void KeepOnScreen();
    void OnNativeWindowGone();
    void OnVisibilityChanged();
    void OnMoved();

    GUI::IWindow* window;
    // Closed until the window is shown.
    CWidgetOpenList openList{false};
    double hPosition = kUnsetWindowCoordinate;
    double vPosition = kUnsetWindowCoordinate;
    bool isModal = false;
    bool isResetPositionOnClose = false;
    bool isReady = false;
    bool isPlaced = false;
    bool isVisibilityNotified = true;
    Core::CEventProvider hPositionEvent;
    Core::CEventProvider vPositionEvent;
    Core::CEventProvider visibilityEvent;
    Core::TCommand<CWindowController> nativeGoneCommand;
    Core::TCommand<CWindowController> visibilityCommand;
    Core::TCommand<CWindowController> movedCommand;
    COpenCommand openCommand{*this};
    mutable Core::CCharString title;
};

} // namespace Mirren::AppEngine

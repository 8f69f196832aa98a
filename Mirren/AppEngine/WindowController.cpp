// The window controller: showing, hiding, placing and following a skin's top-level window.
#include "Mirren/AppEngine/WindowController.h"

#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/GUI/Window.h"
#include "Mirren/GUI/WindowGeometry.h"

#include <cmath>
#include <cstdint>

namespace Mirren::AppEngine
{
namespace
{

// Every value from 2^53 up counts as unset, and so does NaN, which compares false. Negative
// coordinates count as set.
[[nodiscard]] bool IsCoordinateSet(double coordinate)
{
    return coordinate < kUnsetWindowCoordinate;
}

// Half away from zero: 100.5 gives 101, -100.5 gives -101.
[[nodiscard]] int32_t RoundCoordinate(double coordinate)
{
    return static_cast<int32_t>(coordinate >= 0.0 ? std::trunc(coordinate + 0.5)
                                                  : std::trunc(coordinate - 0.5));
}

} // namespace

CWindowController::CWindowController(GUI::IWindow& window)
    : window(&window), nativeGoneCommand(this, &CWindowController::OnNativeWindowGone),
      visibilityCommand(this, &CWindowController::OnVisibilityChanged),
      movedCommand(this, &CWindowController::OnMoved)
{
    // The three listeners are members of the controller, so they must leave the window's events
    // before the controller dies; the destructor sees to it through Disconnect.
    window.GetDestroyEvents().AddListener(nativeGoneCommand);
    window.GetVisibilityEvents().AddListener(visibilityCommand);
    window.GetMoveEvents().AddListener(movedCommand);
}

CWindowController::~CWindowController()
{
    Disconnect();
}

void CWindowController::Disconnect()
{
    // Makes a second call harmless, as when the destructor follows an explicit Disconnect.
    if (window == nullptr)
        return;
    window->GetDestroyEvents().RemoveListener(nativeGoneCommand);
    window->GetVisibilityEvents().RemoveListener(visibilityCommand);
    window->GetMoveEvents().RemoveListener(movedCommand);
    window = nullptr;
}

bool CWindowController::HasNativeWindow() const
{
    return window != nullptr && window->GetNativeHandle() != Platform::WindowHandle{};
}

bool CWindowController::IsVisible() const
{
    return window != nullptr && window->IsVisible();
}

void CWindowController::SetVisible(bool isVisible)
{
    if (window == nullptr)
        return;
    // There is no early return for an unchanged flag because Open passes the window's own flag
    // back in; with one, a window already marked visible would never be created and placed.
    if (isVisible)
        Show();
    else
        Hide();
}

void CWindowController::Show()
{
    if (isReady)
    {
        if (!HasNativeWindow())
        {
            // Created hidden, so that it shows only once placed.
            isVisibilityNotified = false;
            window->SetVisible(false);
            isVisibilityNotified = true;
        }
        // The first pending entry runs alone, and the rest follow only if a native window exists
        // afterwards. Results are ignored because a failed entry stays not done: OpenAll tries it
        // again at once, or a later Show does.
        openList.SetEnabled(true);
        (void)openList.OpenFirst();
        if (HasNativeWindow())
        {
            (void)openList.OpenAll();
            // Set before placing, so that moves reported during Place and KeepOnScreen reach the
            // stored position through OnMoved.
            isPlaced = true;
            Place();
            KeepOnScreen();
        }
    }
    if (HasNativeWindow())
        window->SetOwnerLinked(isModal);
    window->SetVisible(true);
}

void CWindowController::Hide()
{
    if (HasNativeWindow())
        window->SetOwnerLinked(false);
    window->SetVisible(false);
    // OnVisibilityChanged may already have unset the position during the call above; UnsetPosition
    // then finds nothing set and notifies nobody.
    if (isResetPositionOnClose)
        UnsetPosition();
}

void CWindowController::UnsetPosition()
{
    const bool isHChanged = IsCoordinateSet(hPosition);
    const bool isVChanged = IsCoordinateSet(vPosition);
    // Both coordinates are unset before either event goes out, so a listener to the first never
    // sees a half-reset position.
    hPosition = kUnsetWindowCoordinate;
    vPosition = kUnsetWindowCoordinate;
    if (isHChanged)
        hPositionEvent.Notify();
    if (isVChanged)
        vPositionEvent.Notify();
}

void CWindowController::Place()
{
    // Centring moves the window, which the stored position may follow: the coordinates to place
    // at are those stored now.
    const double h = hPosition;
    const double v = vPosition;
    // One unset coordinate is enough to centre; the set one then replaces its half. With h 100.5
    // and v unset, the window is centred, x becomes 101 and y keeps its centred value.
    if (!IsCoordinateSet(h) || !IsCoordinateSet(v))
        GUI::CenterWindow(*window);
    Core::C2DPoint position = window->GetPosition();
    if (IsCoordinateSet(h))
        position.x = RoundCoordinate(h);
    if (IsCoordinateSet(v))
        position.y = RoundCoordinate(v);
    window->SetPosition(position);
}

void CWindowController::KeepOnScreen()
{
    const Core::C2DRectangle rectangle(window->GetPosition(), window->GetSize());
    window->SetPosition(GUI::KeepOnVirtualScreen(rectangle));
}

void CWindowController::SetModal(bool modal)
{
    if (modal == isModal)
        return;
    isModal = modal;
    // A hidden window gets no owner link here; Show makes it from isModal later.
    if (HasNativeWindow())
        window->SetOwnerLinked(window->IsVisible() && isModal);
}

void CWindowController::SetHPosition(double position)
{
    SetCoordinate(hPosition, position, hPositionEvent);
}

void CWindowController::SetVPosition(double position)
{
    SetCoordinate(vPosition, position, vPositionEvent);
}

void CWindowController::SetCoordinate(double& stored, double position,
                                      Core::CEventProvider& changedEvent)
{
    if (position == stored)
        return;
    stored = position;
    // Placing raises no event here; that is left to OnMoved, which compares the window's position
    // with the stored one. A request for 100.5 puts the window at 101, and once that move is
    // reported, 101 is stored and notified.
    if (isReady && window != nullptr && window->IsCreated() && window->IsVisible())
        Place();
    else
        changedEvent.Notify();
}

const char* CWindowController::GetTitle() const
{
    title = window != nullptr ? window->GetTitle() : Core::CCharString();
    return title.c_str();
}

void CWindowController::SetTitle(const char* newTitle)
{
    if (window != nullptr)
        window->SetTitle(newTitle != nullptr ? newTitle : "");
}

bool CWindowController::Open()
{
    // Must come before SetVisible, or Show would only pass the flag to the window without creating
    // or placing it.
    isReady = true;
    if (window == nullptr)
        return true;
    SetVisible(window->IsVisible());
    // False while the window is not created, which keeps the entry pending in the enclosing list
    // for its next run.
    return window != nullptr && window->IsCreated();
}

void CWindowController::OnNativeWindowGone()
{
    // Clearing the marks lets the contents be opened again for a new native window, but only after
    // Open has made the controller ready. The stored coordinates are kept for that next placing.
    openList.CloseAll();
    openList.SetEnabled(false);
    isReady = false;
    isPlaced = false;
}

void CWindowController::OnVisibilityChanged()
{
    // The quiet hide before the native window is made is no closing: the position stays.
    if (!isVisibilityNotified)
        return;
    if (!window->IsVisible() && isResetPositionOnClose)
        UnsetPosition();
    visibilityEvent.Notify();
}

void CWindowController::OnMoved()
{
    // Until the window is placed, its moves must not overwrite a position that was set but not yet
    // applied.
    if (!isPlaced)
        return;
    const Core::C2DPoint position = window->GetPosition();
    if (position.x != hPosition)
    {
        hPosition = position.x;
        hPositionEvent.Notify();
    }
    if (position.y != vPosition)
    {
        vPosition = position.y;
        vPositionEvent.Notify();
    }
}

} // namespace Mirren::AppEngine

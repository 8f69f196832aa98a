// The base behaviour of light widgets: the child list and the parent handshake, hosting,
// invalidation up the tree, the state value, focus and drag-and-drop registration.
#include "Mirren/GUI/LightWidgetBase.h"

#include "Mirren/Containers/Iterator.h"
#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/DataModel/2DGraphics.h"
#include "Mirren/GUI/DragDrop.h"
#include "Mirren/GUI/InputManager.h"
#include "Mirren/GUI/LightKeyboardTarget.h"
#include "Mirren/GUI/LightMouseTarget.h"
#include "Mirren/GUI/RecursiveGraphics.h"
#include "Mirren/GUI/SharedCursor.h"
#include "Mirren/GUI/Widget.h"
#include "Mirren/GUI/WindowGeometry.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Mirren::GUI
{

namespace LightWidgetBaseLocal
{

// Walks the child records of one widget by index, forward from the first or backward from the
// last; a change of the list invalidates it.
class CChildIterator final : public Containers::I2WaysIterator<ILightWidget>
{
public:
    using CRecords = std::vector<Core::TOwnership<ILightWidget>*>;

    // Starts at the first record, so a walk that calls only IsDone and Next needs no First. An
    // empty list is done at once.
    explicit CChildIterator(const CRecords& records) : records(records) {}

    [[nodiscard]] bool IsDone() const override { return index >= records.size(); }
    void MoveToEnd() override { index = records.size(); }
    void First() override { index = 0; }
    void Next() override
    {
        if (index < records.size())
            ++index;
    }
    // Past the end is records.size(), so stepping back from the first record ends the walk.
    void Last() override { index = records.empty() ? 0 : records.size() - 1; }
    // Backward walks begin with Last: from the past-the-end position this stays put. With 3
    // records the index goes 2, 1, 0 and then 3, where IsDone is true.
    void Previous() override
    {
        if (index < records.size())
            index = index == 0 ? records.size() : index - 1;
    }
    [[nodiscard]] const ILightWidget* GetCurrent() const override
    {
        // The index is not checked, so callers test IsDone before each read.
        return records[index]->GetObject();
    }
    [[nodiscard]] ILightWidget* GetCurrent() override { return records[index]->GetObject(); }

private:
    // A reference to the widget's own list, not a copy: the iterator must not outlive the widget.
    const CRecords& records;
    std::size_t index = 0;
};

// Calls add or remove on the input manager for each data type of the target.
void RegisterTargetTypes(IInputManager& manager, IDragDropTarget& target, bool isAdded)
{
    // The target hands over a new iterator, which is deleted here. The list is read afresh on each
    // call, so a target must report the same types on release as it did on registration.
    std::unique_ptr<Containers::IConstValueIterator<const char*>> types(
        target.GetSupportedTypes());
    if (!types)
        return;
    for (types->First(); !types->IsDone(); types->Next())
        manager.RegisterDropType(types->GetCurrent(), isAdded);
}

// The newest registered source or target that accepts the point; null when none does.
template<class TEntry>
TEntry* FindNewestAccepting(const std::vector<TEntry*>& entries, const Core::C2DPoint& point)
{
    // Entries are appended as they register, so the walk from the back meets the newest first.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if ((*it)->AcceptsPoint(point))
            return *it;
    return nullptr;
}

} // namespace LightWidgetBaseLocal

// The graphics is not touched here: the concrete widget that supplies it is not built yet, so its
// own constructor calls ConnectGraphics.
CLightWidget::CLightWidget()
    : cursor(CreateSystemCursor(0)),
      mouseTarget(std::make_unique<CLightMouseTarget>(*this)),
      keyboardTarget(std::make_unique<CLightKeyboardTarget>(*this)),
      invalidateCommand(this, &IWidgetBase::Invalidate),
      sizeCommand(this, &CLightWidget::OnGraphicsSizeChanged),
      recursiveGraphics(std::make_unique<CRecursiveGraphics>(*this))
{
}

CLightWidget::~CLightWidget()
{
    // The concrete widget and its graphics are gone: nothing below may reach them.
    destroying = true;
    RemoveAllChildren();
    // The widget owns its cursor: the one made by the constructor or the copy made by SetCursor,
    // null after SetCursor(null).
    delete cursor;
}

Core::IEventProvider& CLightWidget::GetRedrawEvent()
{
    return redrawEvent;
}

Core::TArgEventProvider<const Core::C2DRectangle&>& CLightWidget::GetRedrawRectEvent()
{
    return redrawRectEvent;
}

IKeyboardTarget& CLightWidget::GetKeyboardHandler()
{
    return keyboardHandler;
}

IMouseTarget& CLightWidget::GetMouseHandler()
{
    return mouseHandler;
}

IKeyboardTarget* CLightWidget::GetKeyboardTarget()
{
    return keyboardTarget.get();
}

IMouseTarget* CLightWidget::GetMouseTarget()
{
    return mouseTarget.get();
}

// The order of the tests is the priority: disabled hides everything else, and the mouse outranks
// the focus. A focused widget under the mouse reads kMouseOver and becomes kFocused at the first
// update after the mouse has left.
void CLightWidget::UpdateState()
{
    if (!enabled)
        state.SetValue(kDisabled);
    else if (mouseTarget->IsMouseOver())
        state.SetValue(kMouseOver);
    else if (HasFocus())
        state.SetValue(kFocused);
    else
        state.SetValue(kNormal);
}

void CLightWidget::ConnectGraphics()
{
    Graphics::I2DGraphics* graphics = GetGraphics();
    // The flag keeps a second call from adding the listeners twice. Without a graphics it stays
    // false, so a later call can still connect.
    if (graphics == nullptr || graphicsConnected)
        return;
    graphicsConnected = true;
    graphics->GetRedrawEvents().AddListener(invalidateCommand);
    graphics->GetSizeEvents().AddListener(sizeCommand);
    // OnGraphicsSizeChanged needs the size from before a change, which the graphics no longer has
    // by then.
    lastSize = graphics->GetSize();
}

void CLightWidget::DisconnectGraphics()
{
    Graphics::I2DGraphics* graphics = GetGraphics();
    if (graphics == nullptr || !graphicsConnected)
        return;
    graphicsConnected = false;
    graphics->GetRedrawEvents().RemoveListener(invalidateCommand);
    graphics->GetSizeEvents().RemoveListener(sizeCommand);
}

// ---- the tree ----

IInputManager* CLightWidget::GetInputManager()
{
    // Only the root of a tree holds the manager; the others climb to it through their parents. The
    // answer therefore changes with the parent link, and code that needs the old manager must ask
    // before it alters that link.
    return parent != nullptr ? parent->GetInputManager() : inputManager;
}

// One half of the handshake with AddChild: either may be called first and each calls the other.
// The early return for an unchanged parent and the parent's childListBusy flag end the recursion.
// A null parent detaches the widget from its parent or its host.
void CLightWidget::SetParent(ILightWidget* newParent, int owned, ILightWidget* after)
{
    // A null parent is no change only for a widget without a host: a hosted root also has no
    // parent, yet SetParent(null) must still take it off its host.
    if (newParent == parent && (newParent != nullptr || hostWidget == nullptr))
        return;
    // The old window and manager are both found through the present parent or host, so they are
    // read before the links change.
    IWidget* const oldWindow = GetParentWidget();
    if (IInputManager* manager = GetInputManager())
        ForgetSubtreeInput(*this, *manager);
    if (parent != nullptr)
        parent->RemoveChild(this);
    parent = newParent;
    if (newParent != nullptr)
        newParent->AddChild(this, owned, after);
    // A widget hangs either from a parent or from a host. With a parent set, the window and the
    // manager come from the ancestors.
    hostWidget = nullptr;
    inputManager = nullptr;
    if (IInputManager* manager = GetInputManager())
    {
        RegisterDragAndDrop(*manager, true);
        if (LiesUnderMouse())
            manager->FocusWidgetUnderMouse();
    }
    ApplyWindowScaleFactor(oldWindow);
}

// Makes the widget the root of a tree in the given window, taking it out of its parent first. Two
// nulls take it off its host.
void CLightWidget::SetHost(IWidget* newHostWidget, IInputManager* newInputManager)
{
    IWidget* const oldWindow = GetParentWidget();
    IInputManager* oldManager = GetInputManager();
    if (oldManager != nullptr)
        ForgetSubtreeInput(*this, *oldManager);
    if (parent != nullptr)
    {
        parent->RemoveChild(this);
        parent = nullptr;
    }
    hostWidget = newHostWidget;
    inputManager = newInputManager;
    IInputManager* newManager = GetInputManager();
    // With an unchanged manager the drag-and-drop registrations stay as they are; otherwise they
    // are released from the old one and made with the new one.
    if (newManager != oldManager)
    {
        if (oldManager != nullptr)
            RegisterDragAndDrop(*oldManager, false);
        if (newManager != nullptr)
            RegisterDragAndDrop(*newManager, true);
    }
    ApplyWindowScaleFactor(oldWindow);
}

void CLightWidget::RegisterDragAndDrop(IInputManager& manager, bool isAdded)
{
    // A widget counts once with the manager however many sources it has, matching AddDragSource
    // and RemoveDragSource, which report only the first and the last. Drop targets are registered
    // one by one.
    if (!dragSources.empty())
        manager.EnableDragSource(isAdded);
    for (IDragDropTarget* target : dropTargets)
        LightWidgetBaseLocal::RegisterTargetTypes(manager, *target, isAdded);
}

// Reports the widget first and then its descendants, depth first. The child iterators are owned
// here, and the child lists must not change during the walk.
void CLightWidget::ForgetSubtreeInput(ILightWidget& widget, IInputManager& manager)
{
    manager.OnWidgetRemoved(&widget);
    std::unique_ptr<Containers::IIterator<ILightWidget>> it(widget.GetChildren());
    for (; it && !it->IsDone(); it->Next())
        ForgetSubtreeInput(*it->GetCurrent(), manager);
}

Core::C2DPoint& CLightWidget::GetScreenPosition(Core::C2DPoint& screenPosition)
{
    screenPosition = Core::C2DPoint();
    IWidget* window = GetParentWidget();
    if (window == nullptr)
        return screenPosition;
    // Converted in a separate variable, so that a failed conversion leaves the result at the
    // origin instead of at window coordinates.
    Core::C2DPoint point = GetPositionInWindow();
    if (ClientToScreenPoint(window->GetNativeHandle(), point))
        screenPosition = point;
    return screenPosition;
}

Core::IEventProvider& CLightWidget::GetShownChangedEvent()
{
    return shownChangedEvent;
}

// Runs down the whole subtree, since IsShown of a descendant depends on its ancestors. Children
// that are hidden themselves are notified too.
void CLightWidget::NotifyShownChanged()
{
    shownChangedEvent.Notify();
    // Walked by index with the size read again each time, so a listener that adds a child does not
    // leave the loop with a dead iterator.
    for (std::size_t i = 0; i < children.size(); ++i)
        children[i]->GetObject()->NotifyShownChanged();
}

void CLightWidget::NotifyWindowPositionChanged()
{
    windowPositionChangedEvent.Notify();
    for (std::size_t i = 0; i < children.size(); ++i)
        children[i]->GetObject()->NotifyWindowPositionChanged();
}

ILightWidget* CLightWidget::GetParent()
{
    return parent;
}

// Adds the child, or changes only its ownership when it is already in the list: its place then
// stays the same and after is ignored. A new child goes directly behind after, or to the end when
// after is null or not found.
void CLightWidget::AddChild(ILightWidget* child, int owned, ILightWidget* after)
{
    // While the list is being changed, further changes are ignored. This stops the call that comes
    // back from SetParent, and also drops a change that a listener requests meanwhile.
    if (childListBusy || child == nullptr)
        return;
    childListBusy = true;
    // Only a child of this widget already (added again, to change its ownership) can be among
    // the children: looking for any other would make adding a skin's thousands of children to
    // one parent quadratic.
    const bool wasChild = child->GetParent() == this;
    child->SetParent(this, owned, after);
    auto present = children.rend();
    if (wasChild)
        present = std::find_if(children.rbegin(), children.rend(),
                               [child](CChildRecord* r) { return r->GetObject() == child; });
    if (present != children.rend())
    {
        (*present)->Reset(child, owned != 0);
    }
    else
    {
        auto at = children.end();
        // After the last child is where a new one goes anyway: no search for it.
        const bool isAfterLast = !children.empty() && children.back()->GetObject() == after;
        if (after != nullptr && after != child && !isAfterLast)
        {
            auto anchor = std::find_if(children.begin(), children.end(),
                                       [after](CChildRecord* r) { return r->GetObject() == after; });
            if (anchor != children.end())
                at = anchor + 1;
        }
        children.insert(at, new CChildRecord(child, owned != 0));
        child->InvalidateAll();
    }
    childListBusy = false;
}

// Returns 1 when this widget owned the child and 0 when it did not, when the child is not in the
// list or when the list is busy. After a 1 the caller is responsible for deleting the child.
int CLightWidget::RemoveChild(ILightWidget* child)
{
    if (childListBusy)
        return 0;
    auto found = std::find_if(children.begin(), children.end(),
                              [child](CChildRecord* r) { return r->GetObject() == child; });
    if (found == children.end())
        return 0;
    childListBusy = true;
    CChildRecord* record = *found;
    const int result = record->IsOwned() ? 1 : 0;
    // Ownership is given up first, so that deleting the record below leaves the child alive.
    record->Reset(child, false);
    children.erase(found);
    const Core::C2DRectangle rect(child->GetPosition(), child->GetSize());
    // The child calls RemoveChild again from here; the busy flag makes that call return at once.
    child->SetParent(nullptr, 1, nullptr);
    Invalidate(rect);
    delete record;
    childListBusy = false;
    return result;
}

void CLightWidget::RemoveAllChildren()
{
    // The list is emptied before the first child goes, so code that comes back during the loop
    // finds no children rather than half-deleted records.
    std::vector<CChildRecord*> records;
    records.swap(children);
    IInputManager* manager = GetInputManager();
    for (CChildRecord* record : records)
    {
        ILightWidget* child = record->GetObject();
        // During destruction the area goes with the widget, and the ancestors' sizes may no
        // longer be reachable.
        if (!destroying)
            Invalidate(Core::C2DRectangle(child->GetPosition(), child->GetSize()));
        // A removed widget must not stay the focus, capture or hover of the input manager.
        if (manager != nullptr)
            ForgetSubtreeInput(*child, *manager);
        // An owned child is deleted with its record, so the repaint and the input clean-up above
        // must come first.
        delete record;
    }
}

Containers::I2WaysIterator<ILightWidget>* CLightWidget::GetChildren()
{
    // The caller owns the iterator and deletes it.
    return new LightWidgetBaseLocal::CChildIterator(children);
}

Graphics::I2DGraphics* CLightWidget::GetGraphics() const
{
    // The cast selects the writable overload, which the concrete widget implements; without it
    // this method would call itself.
    return const_cast<CLightWidget*>(this)->GetGraphics();
}

IDragDropSource* CLightWidget::FindDragSource(const Core::C2DPoint& point)
{
    // The point is in the widget's own coordinates, and outside the widget's shape no source is
    // asked.
    return HitTest(point) ? LightWidgetBaseLocal::FindNewestAccepting(dragSources, point) : nullptr;
}

IDragDropTarget* CLightWidget::FindDropTarget(const Core::C2DPoint& point)
{
    return HitTest(point) ? LightWidgetBaseLocal::FindNewestAccepting(dropTargets, point) : nullptr;
}

Core::TIValue<IWidgetBase::EWidgetState>& CLightWidget::GetState()
{
    return state;
}

void CLightWidget::SetBlendMode(int newBlendMode)
{
    if (newBlendMode == blendMode)
        return;
    blendMode = newBlendMode;
    InvalidateAll();
}

int CLightWidget::GetBlendMode() const
{
    return blendMode;
}

// ---- the object ----

Platform::WindowHandle CLightWidget::GetOwnerWindowHandle() const
{
    IWidget* window = const_cast<CLightWidget*>(this)->GetParentWidget();
    return window != nullptr ? window->GetOwnerWindowHandle() : Platform::WindowHandle{};
}

void CLightWidget::FocusUnderMouse()
{
    if (IInputManager* manager = GetInputManager(); manager != nullptr && LiesUnderMouse())
        manager->FocusWidgetUnderMouse();
}

bool CLightWidget::LiesUnderMouse()
{
    IWidget* const window = GetParentWidget();
    Core::C2DPoint point;
    // Without a window the result is false. With a window but no readable cursor position it is
    // true, so the focus search runs rather than being missed.
    if (window == nullptr || !GetCursorPosition(point) ||
        !ScreenToClientPoint(window->GetNativeHandle(), point))
        return window != nullptr;
    const Core::C2DPoint origin = GetPositionInWindow();
    const Core::C2DSize size = GetSize();
    // The right and bottom edges lie outside: a widget at x 10 with width 20 covers 10 to 29. Only
    // the rectangle counts here, not visibility or the shape tested by HitTest.
    return point.x >= origin.x && point.x < origin.x + size.width && point.y >= origin.y &&
           point.y < origin.y + size.height;
}

void CLightWidget::SetVisible(bool isVisible)
{
    if (isVisible == visible)
        return;
    // Hiding asks for the repaint while the flag is still set, and showing does so after setting
    // it, because InvalidateArea passes nothing upward for a hidden widget.
    if (visible)
        InvalidateOwnArea();
    visible = isVisible;
    if (visible)
        InvalidateOwnArea();
    visibilityChangedEvent.Notify();
    NotifyShownChanged();
    FocusUnderMouse();
}

bool CLightWidget::IsVisible() const
{
    return visible;
}

bool CLightWidget::IsShown() const
{
    if (!visible)
        return false;
    // A widget is shown only when it and its ancestors are visible and the window is shown. A tree
    // without a window is not shown.
    if (parent != nullptr)
        return parent->IsShown();
    IWidget* window = const_cast<CLightWidget*>(this)->GetParentWidget();
    return window != nullptr && window->IsShown();
}

Core::IEventProvider& CLightWidget::GetVisibilityEvents()
{
    return visibilityChangedEvent;
}

void CLightWidget::SetPosition(const Core::C2DPoint& newPosition)
{
    if (newPosition == position)
        return;
    const bool wasVisible = IsVisible();
    // InvalidateArea shifts by the current position, so the old area is requested before the
    // change and the new one after it. Moving a 10 wide widget from x 0 to 5 repaints 0 to 9 and
    // then 5 to 14.
    if (wasVisible)
        InvalidateOwnArea();
    position = newPosition;
    if (wasVisible)
        InvalidateOwnArea();
    positionChangedEvent.Notify();
    // The descendants keep their own positions but move within the window, so the whole subtree is
    // told.
    NotifyWindowPositionChanged();
    if (wasVisible)
        FocusUnderMouse();
}

void CLightWidget::MoveBy(const Core::C2DPoint& offset)
{
    if (offset == Core::C2DPoint())
        return;
    SetPosition(Core::C2DPoint(position.x + offset.x, position.y + offset.y));
}

Core::C2DPoint CLightWidget::GetPosition() const
{
    return position;
}

void CLightWidget::BringToFront()
{
    if (parent == nullptr)
        return;
    // RemoveChild clears the parent member, so it is kept here for adding the widget back. The end
    // of the list is the front, and the ownership returned by the removal is handed on unchanged.
    ILightWidget* currentParent = parent;
    const int owned = currentParent->RemoveChild(this);
    currentParent->AddChild(this, owned, nullptr);
}

bool CLightWidget::IsTranslucent() const
{
    Graphics::I2DGraphics* graphics = GetGraphics();
    // A widget without graphics counts as transparent, and so does any blend mode other than the
    // default 2.
    const bool transparent = graphics == nullptr || graphics->IsTransparent();
    return transparent || opacity < 1.0 || blendMode != 2;
}

void CLightWidget::SetFocus(bool hasFocus)
{
    IInputManager* manager = GetInputManager();
    if (!acceptFocus || manager == nullptr)
        return;
    if (hasFocus)
        manager->SetFocus(this);
    else if (manager->GetFocus() == this)
        manager->SetFocus(nullptr);
}

bool CLightWidget::HasFocus() const
{
    IInputManager* manager = const_cast<CLightWidget*>(this)->GetInputManager();
    return manager != nullptr && manager->GetFocus() == this;
}

Core::IEventProvider& CLightWidget::GetFocusEvents()
{
    return focusChangedEvent;
}

void CLightWidget::SetOpacity(float newOpacity)
{
    // A NaN has no place in 0 to 1 and would pass the clamp: the opacity stays as it was.
    if (std::isnan(newOpacity))
        return;
    // The comparison uses the clamped value: 1.5 on an opaque widget becomes 1.0 and changes
    // nothing.
    const double clamped = std::clamp(static_cast<double>(newOpacity), 0.0, 1.0);
    if (clamped == opacity)
        return;
    opacity = clamped;
    // Opacity changes how the widget is blended, so its area is repainted without the redraw
    // events that report a changed drawing.
    InvalidateOwnArea();
    opacityChangedEvent.Notify();
}

float CLightWidget::GetOpacity() const
{
    return static_cast<float>(opacity);
}

Core::IEventProvider& CLightWidget::GetOpacityEvents()
{
    return opacityChangedEvent;
}

Core::TArgEventProvider<const IEvent&>& CLightWidget::GetNativeEvents()
{
    return inputEvent;
}

// ---- the widget ----

void CLightWidget::SetAcceptFocus(bool acceptsFocus)
{
    acceptFocus = acceptsFocus;
}

bool CLightWidget::AcceptsFocus() const
{
    return acceptFocus;
}

void CLightWidget::SetAutoFocus(bool isAutoFocus)
{
    if (isAutoFocus == mouseTarget->IsAutoFocus())
        return;
    mouseTarget->SetAutoFocusFlag(isAutoFocus);
    // With the mouse already over the widget, the focus is taken now instead of at the next entry.
    if (isAutoFocus && mouseTarget->IsMouseOver())
        SetFocus(true);
}

bool CLightWidget::IsAutoFocus() const
{
    return mouseTarget->IsAutoFocus();
}

bool CLightWidget::IsMouseOver() const
{
    return mouseTarget->IsMouseOver();
}

bool CLightWidget::IsMouseCaptured() const
{
    IInputManager* manager = const_cast<CLightWidget*>(this)->GetInputManager();
    return manager != nullptr && manager->IsCapture(this);
}

// Takes a point in the widget's own coordinates. The cheap bounds test comes first, then the
// graphics decides by its shape; the visible, enabled and mouse-sensitive flags play no part.
bool CLightWidget::HitTest(const Core::C2DPoint& point) const
{
    Graphics::I2DGraphics* graphics = GetGraphics();
    if (graphics == nullptr)
        return false;
    const Core::C2DSize size = graphics->GetSize();
    if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height)
        return false;
    return graphics->HitTest(point);
}

Core::TArgEventProvider<const Core::C2DPoint&>& CLightWidget::GetMouseHoverEvents()
{
    return hoverEvent;
}

Core::IEventProvider& CLightWidget::GetMouseOverEvents()
{
    return mouseOverChangedEvent;
}

Core::TArgEventProvider<const Core::C2DPoint&>& CLightWidget::GetMouseMoveEvents()
{
    return moveEvent;
}

Core::TArgEventProvider<const IMouseEvent&>& CLightWidget::GetMouseButtonEvents()
{
    return buttonEvent;
}

Core::TArgEventProvider<const IMouseEvent&>& CLightWidget::GetMouseDoubleClickEvents()
{
    return doubleClickEvent;
}

Core::TArgEventProvider<const IMouseWheelEvent&>& CLightWidget::GetMouseWheelEvents()
{
    return wheelEvent;
}

void CLightWidget::SetMouseSensitive(bool isMouseSensitive)
{
    mouseSensitive = isMouseSensitive;
}

bool CLightWidget::IsMouseSensitive() const
{
    return mouseSensitive;
}

Core::TArgEventProvider<const IKeyEvent&>* CLightWidget::GetKeyDownEvents(IKeyEventFilter* filter)
{
    return keyDownEvents.GetKeyEvents(filter);
}

Core::TArgEventProvider<const IKeyEvent&>* CLightWidget::GetKeyUpEvents(IKeyEventFilter* filter)
{
    return keyUpEvents.GetKeyEvents(filter);
}

bool CLightWidget::AddDragSource(IDragDropSource* source)
{
    // The pointer is stored without ownership and duplicates are kept, each needing its own
    // RemoveDragSource.
    dragSources.push_back(source);
    IInputManager* manager = GetInputManager();
    if (dragSources.size() == 1 && manager != nullptr)
        manager->EnableDragSource(true);
    return true;
}

bool CLightWidget::RemoveDragSource(IDragDropSource* source)
{
    auto found = std::find(dragSources.begin(), dragSources.end(), source);
    if (found == dragSources.end())
        return false;
    dragSources.erase(found);
    IInputManager* manager = GetInputManager();
    if (dragSources.empty() && manager != nullptr)
        manager->EnableDragSource(false);
    return true;
}

bool CLightWidget::AddDropTarget(IDragDropTarget* target)
{
    dropTargets.push_back(target);
    // Without a manager nothing is registered yet: SetParent or SetHost does it once the widget
    // joins a tree that has one.
    if (IInputManager* manager = GetInputManager(); manager != nullptr && target != nullptr)
        LightWidgetBaseLocal::RegisterTargetTypes(*manager, *target, true);
    return true;
}

bool CLightWidget::RemoveDropTarget(IDragDropTarget* target)
{
    auto found = std::find(dropTargets.begin(), dropTargets.end(), target);
    if (found == dropTargets.end())
        return false;
    dropTargets.erase(found);
    if (IInputManager* manager = GetInputManager(); manager != nullptr && target != nullptr)
        LightWidgetBaseLocal::RegisterTargetTypes(*manager, *target, false);
    return true;
}

// Climbs the tree: each parent receives the area in its own coordinates and passes it on until the
// root reaches the host window. A hidden widget sends nothing up but still fires its events. An
// empty area does neither.
void CLightWidget::InvalidateArea(const Core::C2DRectangle& rect, bool fireEvents)
{
    if (rect.width <= 0 || rect.height <= 0)
        return;
    if (visible)
    {
        if (parent != nullptr)
        {
            const Core::C2DRectangle moved(rect.x + position.x, rect.y + position.y, rect.width,
                                           rect.height);
            // Clipped to the parent: a 20 by 10 area of a widget at (90, 10) in a 100 by 50 parent
            // becomes (90, 10) with size 10 by 10. The parent's Invalidate fires the parent's own
            // redraw events as well.
            parent->Invalidate(
                Core::Intersection(moved, Core::C2DRectangle(Core::C2DPoint(), parent->GetSize())));
        }
        else if (hostWidget != nullptr)
        {
            hostWidget->Invalidate(rect);
        }
    }
    if (fireEvents)
    {
        redrawRectEvent.Notify(rect);
        redrawEvent.Notify();
    }
}

void CLightWidget::InvalidateOwnArea()
{
    InvalidateArea(Core::C2DRectangle(Core::C2DPoint(), GetSize()), false);
}

void CLightWidget::Invalidate(const Core::C2DRectangle& rectangle)
{
    InvalidateArea(rectangle, true);
}

void CLightWidget::InvalidateAll()
{
    Invalidate(Core::C2DRectangle(Core::C2DPoint(), GetSize()));
}

void CLightWidget::OnGraphicsSizeChanged()
{
    // The old area is repainted as well as the new one: when the width shrinks from 100 to 60, the
    // uncovered strip from 60 to 99 would otherwise keep the old picture.
    Invalidate(Core::C2DRectangle(Core::C2DPoint(), lastSize));
    InvalidateAll();
    // Stored before the event, so a listener that resizes the widget again starts from the right
    // old size.
    lastSize = GetSize();
    sizeChangedEvent.Notify();
}

void CLightWidget::SetCursor(ICursor* newCursor)
{
    // The copy comes first: the given cursor may be the widget's own.
    ICursor* const copy = newCursor != nullptr ? newCursor->Clone() : nullptr;
    delete cursor;
    cursor = copy;
}

ICursor* CLightWidget::GetCursor() const
{
    return cursor;
}

IWidget* CLightWidget::GetParentWidget()
{
    return parent != nullptr ? parent->GetParentWidget() : hostWidget;
}

Core::C2DPoint CLightWidget::GetPositionInWindow() const
{
    // Positions are relative to the parent, so they add up: a widget at (5, 5) in a root at (10,
    // 20) lies at (15, 25).
    Core::C2DPoint sum = position;
    if (parent != nullptr)
        sum += parent->GetPositionInWindow();
    return sum;
}

Core::IEventProvider& CLightWidget::GetAuxiliaryEvents()
{
    // Fires when the widget or one of its ancestors moves, through NotifyWindowPositionChanged.
    return windowPositionChangedEvent;
}

bool CLightWidget::IsEnabled() const
{
    return enabled;
}

Core::IEventProvider& CLightWidget::GetEnabledChangedEvent()
{
    return enabledChangedEvent;
}

void CLightWidget::SetEnabled(bool isEnabled)
{
    if (isEnabled == enabled)
        return;
    enabled = isEnabled;
    // The state is updated first, so listeners of the event already see kDisabled or its
    // successor.
    UpdateState();
    enabledChangedEvent.Notify();
    FocusUnderMouse();
}

Core::C2DSize CLightWidget::GetSize() const
{
    Graphics::I2DGraphics* graphics = GetGraphics();
    // The graphics holds the size; the widget keeps no current size of its own. Without a graphics
    // the size is empty, and InvalidateAll then does nothing.
    return graphics != nullptr ? graphics->GetSize() : Core::C2DSize();
}

Core::IEventProvider& CLightWidget::GetSizeEvents()
{
    return sizeChangedEvent;
}

void CLightWidget::SetSize(const Core::C2DSize& size)
{
    if (Graphics::I2DGraphics* graphics = GetGraphics())
        graphics->SetSize(size);
}

} // namespace Mirren::GUI

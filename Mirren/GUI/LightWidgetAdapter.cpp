// The light widget host: painting through the root, size and enabled state in step with it,
// input routed into the tree.
#include "Mirren/GUI/LightWidgetAdapter.h"

#include "Mirren/Containers/Iterator.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/LightWidget.h"
#include "Mirren/GUI/LightWidgetAdapterInputManager.h"
#include "Mirren/GUI/LightWidgetAdapterKeyboardTarget.h"
#include "Mirren/GUI/LightWidgetAdapterMouseTarget.h"
#include "Mirren/GUI/LightWidgetSearch.h"

#include <memory>

namespace Mirren::GUI
{

namespace LightWidgetAdapterLocal
{

// A shown widget that is enabled and mouse sensitive, or that has such a descendant.
bool HoldsMouseSensitiveWidget(ILightWidget& widget)
{
    // A hidden widget closes its whole branch, while a disabled one only rules out itself: a
    // disabled panel holding an enabled, mouse sensitive button still gives true.
    if (!widget.IsShown())
        return false;
    if (widget.IsEnabled() && widget.IsMouseSensitive())
        return true;
    // The iterator belongs to the caller, hence the unique_ptr. A null one counts as no children.
    std::unique_ptr<Containers::IIterator<ILightWidget>> it(widget.GetChildren());
    for (; it && !it->IsDone(); it->Next())
        if (HoldsMouseSensitiveWidget(*it->GetCurrent()))
            return true;
    return false;
}

} // namespace LightWidgetAdapterLocal

// The helpers are built in the order they need each other: the input manager takes the mouse
// target and the keyboard target takes the input manager. The declaration order of the members in
// the header decides this, so it must stay the same.
CLightWidgetAdapter::CLightWidgetAdapter(ILightWidget* rootWidget, int owned)
    : CWidgetEventsTarget(CWidgetBase::GetWidgetEventsTarget()),
      root(rootWidget, owned != 0),
      mouseTarget(std::make_unique<CMouseTarget>(*this, *rootWidget)),
      inputManager(std::make_unique<CInputManager>(*this, *rootWidget, *mouseTarget)),
      keyboardTarget(std::make_unique<CKeyboardTarget>(*inputManager)),
      sizeCommand(this, &CLightWidgetAdapter::OnRootSizeChanged),
      enableCommand(this, &CLightWidgetAdapter::OnRootEnabledChanged)
{
    // The mouse target is built before the input manager exists and gets its pointer here, which
    // closes the circle between the two.
    mouseTarget->SetInputManager(inputManager.get());
    rootWidget->SetHost(this, inputManager.get());
    rootWidget->GetEnabledChangedEvent().AddListener(enableCommand);
    rootWidget->GetSizeEvents().AddListener(sizeCommand);
    // The first copy goes from the root to the window. Later changes run both ways: OnSize and
    // OnEnable push the window's state into the root, and the two commands bring the root's state
    // back.
    SetSize(rootWidget->GetSize());
    SetEnabled(rootWidget->IsEnabled());
}

CLightWidgetAdapter::~CLightWidgetAdapter()
{
    // The commands are members of the adapter, so they are taken off the root first: a root that
    // is not owned can outlive them.
    ILightWidget* rootWidget = root.GetObject();
    rootWidget->GetEnabledChangedEvent().RemoveListener(enableCommand);
    rootWidget->GetSizeEvents().RemoveListener(sizeCommand);
    // This must run in the body, while the input manager the root was hosted with is still alive;
    // the members are destroyed only afterwards.
    rootWidget->SetParent(nullptr, 1, nullptr);
    // The owned root goes now, while the window it was hosted by still exists.
    root.Reset(nullptr, false);
}

IMouseTarget& CLightWidgetAdapter::GetMouseTarget()
{
    return *mouseTarget;
}

IKeyboardTarget& CLightWidgetAdapter::GetKeyboardTarget()
{
    return *keyboardTarget;
}

bool CLightWidgetAdapter::CreateInParent(IWidget* parent)
{
    return CreateChildWindow(parent, true, true, 0);
}

Graphics::I2DGraphics* CLightWidgetAdapter::GetGraphics() const
{
    return root.GetObject()->GetRecursiveGraphics();
}

bool CLightWidgetAdapter::HitTestPoint(const Core::C2DPoint& point)
{
    // The own flag is not enough: with it set, a point over no mouse target of the tree still
    // gives false.
    return IsMouseSensitive() && FindMouseTarget(*root.GetObject(), point) != nullptr;
}

void CLightWidgetAdapter::OnCaptureLost()
{
    inputManager->SetCapture(nullptr);
}

void CLightWidgetAdapter::RemoveAllLightWidgets()
{
    // The focus ends while its widget still exists, because SetFocus calls that widget's
    // OnKillFocus.
    inputManager->SetFocus(nullptr);
    // The capture too: the removed widgets must not receive the rest of a press.
    inputManager->SetCapture(nullptr);
    mouseTarget->ClearHover();
    root.GetObject()->RemoveAllChildren();
}

void CLightWidgetAdapter::SetMouseSensitive(bool isMouseSensitive)
{
    root.GetObject()->SetMouseSensitive(isMouseSensitive);
    CWidget::SetMouseSensitive(isMouseSensitive);
}

bool CLightWidgetAdapter::IsMouseSensitive() const
{
    // The own flag is asked first and spares the walk through the tree, which otherwise runs on
    // each call.
    return CWidget::IsMouseSensitive() ||
           LightWidgetAdapterLocal::HoldsMouseSensitiveWidget(*root.GetObject());
}

void CLightWidgetAdapter::SetCursor(ICursor* newCursor)
{
    root.GetObject()->SetCursor(newCursor);
}

ICursor* CLightWidgetAdapter::GetCursor() const
{
    // The answer comes from the hovered widget, while SetCursor writes to the root, so reading the
    // cursor back need not give the one just set.
    ILightWidget* hover = mouseTarget->GetHover();
    return hover != nullptr ? hover->GetCursor() : nullptr;
}

void CLightWidgetAdapter::OnSize(const ISizeEvent& event)
{
    // The root is resized before the event is passed on, so the tree already has the new size when
    // the base handler runs.
    root.GetObject()->SetSize(event.GetSize());
    CWidgetEventsTarget::OnSize(event);
}

void CLightWidgetAdapter::OnEnable(const IEnableEvent& event)
{
    root.GetObject()->SetEnabled(event.IsEnabled());
    CWidgetEventsTarget::OnEnable(event);
}

void CLightWidgetAdapter::OnDestroy(const IEvent& event)
{
    // The focus widget is told and the hover dropped before the base handler sees the destruction.
    inputManager->SetFocus(nullptr);
    mouseTarget->ClearHover();
    CWidgetEventsTarget::OnDestroy(event);
}

void CLightWidgetAdapter::OnRootSizeChanged()
{
    // The command brings no size with it, so the current one is read from the root.
    SetSize(root.GetObject()->GetSize());
}

void CLightWidgetAdapter::OnRootEnabledChanged()
{
    SetEnabled(root.GetObject()->IsEnabled());
}

} // namespace Mirren::GUI

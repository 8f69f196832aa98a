// The child-widget walk over the native z-order of a parent window.
#include "Mirren/GUI/WidgetIterator.h"

#include "Mirren/GUI/Widget.h"
#include "Mirren/GUI/WidgetAdapter.h"
#include "Mirren/GUI/WindowProperties.h"

#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

namespace Mirren::GUI
{

namespace WidgetIteratorDetail
{
IWidget* GetFrameworkWidget(Platform::WindowHandle window)
{
    // Null both for a window with no widget and for a widget that is not an IWidget; Choose steps
    // past either.
    return dynamic_cast<IWidget*>(GetWidgetFromHandle(window));
}

Platform::WindowHandle GetWindowOf(const IWidget* widget)
{
    return widget == nullptr ? Platform::kNoWindow : widget->GetNativeHandle();
}
} // namespace WidgetIteratorDetail

CWidgetIterator::CWidgetIterator(IWidget* parent, bool includeForeign)
    : parent(parent), includeForeign(includeForeign)
{
}

IWidget* CWidgetIterator::Choose(Platform::WindowHandle window, unsigned relation) const
{
    // The window is taken as it is, without stepping on, so relation plays no part here.
    if (includeForeign)
        return GetWidgetForWindow(window);
    while (window != Platform::kNoWindow && Platform::IsWindow(window))
    {
        if (IWidget* const widget = WidgetIteratorDetail::GetFrameworkWidget(window))
            return widget;
        window = Platform::GetWindow(window, relation);
    }
    return nullptr;
}

void CWidgetIterator::FirstFromTop()
{
    // A null parent, or one without a window, gives a walk that is done at once.
    const Platform::WindowHandle parentWindow = WidgetIteratorDetail::GetWindowOf(parent);
    current = parentWindow == Platform::kNoWindow
                  ? nullptr
                  : Choose(Platform::GetWindow(parentWindow, Platform::Gw::Child),
                           Platform::Gw::HwndNext);
}

void CWidgetIterator::NextDown()
{
    if (current == nullptr)
        return;
    current = Choose(Platform::GetWindow(current->GetNativeHandle(), Platform::Gw::HwndNext),
                     Platform::Gw::HwndNext);
}

void CWidgetIterator::First()
{
    // Any child serves as the starting point, as HwndLast leads from every sibling to the bottom
    // one. With A on top, then B and C, where only A and B have widgets, this finds A, jumps to C
    // and steps up to B.
    FirstFromTop();
    if (current == nullptr)
        return;
    current = Choose(Platform::GetWindow(current->GetNativeHandle(), Platform::Gw::HwndLast),
                     Platform::Gw::HwndPrev);
}

void CWidgetIterator::Next()
{
    if (current == nullptr)
        return;
    // HwndPrev is the sibling above. The step starts from the current widget's window, so that
    // window must still exist, and restacking it during the walk changes what comes next.
    current = Choose(Platform::GetWindow(current->GetNativeHandle(), Platform::Gw::HwndPrev),
                     Platform::Gw::HwndPrev);
}

} // namespace Mirren::GUI

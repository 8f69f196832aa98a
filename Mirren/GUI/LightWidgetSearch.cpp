// The tree searches of the light widget host.
#include "Mirren/GUI/LightWidgetSearch.h"

#include "Mirren/Containers/Iterator.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/GUI/LightWidget.h"

#include <memory>
#include <vector>

namespace Mirren::GUI
{

namespace LightWidgetSearchLocal
{

bool ContainsPoint(const ILightWidget& child, const Core::C2DPoint& point)
{
    const Core::C2DPoint position = child.GetPosition();
    const Core::C2DSize size = child.GetSize();
    return point.x >= position.x && point.x < position.x + size.width && point.y >= position.y &&
           point.y < position.y + size.height;
}

// The deepest, top-most shown widget under the point that qualifies; point in w's coordinates.
template<class TQualifies>
ILightWidget* Search(ILightWidget& widget, const Core::C2DPoint& point, TQualifies& qualifies)
{
    if (!widget.IsShown())
        return nullptr;
    std::vector<ILightWidget*> children;
    std::unique_ptr<Containers::IIterator<ILightWidget>> it(widget.GetChildren());
    for (; it && !it->IsDone(); it->Next())
        children.push_back(it->GetCurrent());
    // Where the point lies first: whether a child is shown asks every widget above it (and the
    // window), which a search run for each widget a skin adds must not do for every sibling.
    for (auto child = children.rbegin(); child != children.rend(); ++child)
    {
        if (!ContainsPoint(**child, point) || !(*child)->IsShown())
            continue;
        const Core::C2DPoint position = (*child)->GetPosition();
        const Core::C2DPoint inside(point.x - position.x, point.y - position.y);
        if (ILightWidget* found = Search(**child, inside, qualifies))
            return found;
    }
    return qualifies(widget, point) ? &widget : nullptr;
}

} // namespace LightWidgetSearchLocal

ILightWidget* FindMouseTarget(ILightWidget& root, const Core::C2DPoint& point)
{
    auto qualifies = [](ILightWidget& w, const Core::C2DPoint& p)
    { return w.IsEnabled() && w.IsMouseSensitive() && w.HitTest(p); };
    return LightWidgetSearchLocal::Search(root, point, qualifies);
}

ILightWidget* FindFocusTarget(ILightWidget& root, const Core::C2DPoint& point)
{
    auto qualifies = [](ILightWidget& w, const Core::C2DPoint& p)
    { return w.IsEnabled() && w.IsMouseSensitive() && w.AcceptsFocus() && w.HitTest(p); };
    return LightWidgetSearchLocal::Search(root, point, qualifies);
}

ILightWidget* FindDragSourceAt(ILightWidget& root, const Core::C2DPoint& point,
    IDragDropSource*& source)
{
    source = nullptr;
    auto qualifies = [&source](ILightWidget& w, const Core::C2DPoint& p)
    { return w.IsEnabled() && (source = w.FindDragSource(p)) != nullptr; };
    return LightWidgetSearchLocal::Search(root, point, qualifies);
}

ILightWidget* FindDropTargetAt(ILightWidget& root, const Core::C2DPoint& point,
    IDragDropTarget*& target)
{
    target = nullptr;
    auto qualifies = [&target](ILightWidget& w, const Core::C2DPoint& p)
    { return w.IsEnabled() && (target = w.FindDropTarget(p)) != nullptr; };
    return LightWidgetSearchLocal::Search(root, point, qualifies);
}

} // namespace Mirren::GUI

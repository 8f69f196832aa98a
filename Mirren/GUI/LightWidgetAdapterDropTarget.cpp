// Drops on the light widgets of a host, through one drop target of the host's window.
#include "Mirren/GUI/LightWidgetAdapterDropTarget.h"

#include "Mirren/GUI/LightWidget.h"
#include "Mirren/GUI/LightWidgetSearch.h"
#include "Mirren/GUI/TranslatedMouseEvent.h"
#include "Mirren/GUI/TypeNamesIterator.h"

#include <vector>

namespace Mirren::GUI
{

using Private::CTranslatedMouseEvent;

// Spreads one window-level drag over the drop targets of a tree with two pairs of widget and
// target. LookUp fills cached with what lies under the pointer, while current is the pair that was
// last sent DragEnter. DragOver and QueryDrop compare the two and call Switch when they differ, so
// the old target leaves before the new one is entered. DragLeave and Drop end the drag and clear
// both pairs. The counted type names are kept apart from this and outlast a drag.
void CLightWidgetAdapterDropTarget::AddType(const char* typeName)
{
    // A name not yet in the map starts at 0, so its first registration makes the count 1.
    ++types[typeName];
}

void CLightWidgetAdapterDropTarget::RemoveType(const char* typeName)
{
    // An unknown name is ignored. A type added twice stays listed after one removal, with count 1,
    // and is erased by the second.
    auto found = types.find(typeName);
    if (found != types.end() && --found->second <= 0)
        types.erase(found);
}

void CLightWidgetAdapterDropTarget::LookUp(const Core::C2DPoint& point)
{
    // Only a hit inside a drag is reused. A miss is searched again even on the same point, and
    // outside a drag each question searches the tree.
    const bool isCached = inDrag && cached.widget != nullptr && cached.target != nullptr &&
                          point == cachedPoint;
    if (isCached)
        return;
    cached.widget = FindDropTargetAt(root, point, cached.target);
    cachedPoint = point;
}

DragDropOperation CLightWidgetAdapterDropTarget::Switch(System::IClipboard& data,
    const IMouseEvent& event, std::int32_t allowed)
{
    if (current.target != nullptr)
        current.target->DragLeave();
    // The pair is taken over even when it is empty: moving off all targets makes the old one leave
    // and answers kDragDropNone.
    current = cached;
    if (current.target == nullptr || current.widget == nullptr)
        return kDragDropNone;
    const auto translated = CTranslatedMouseEvent::ForWidget(event, *current.widget);
    return current.target->DragEnter(data, translated, allowed);
}

void CLightWidgetAdapterDropTarget::ForgetWidget(const ILightWidget* widget)
{
    if (widget == nullptr)
        return;
    // With the cache emptied, the next event searches again even if the pointer has not moved, and
    // the removed widget is not found through it.
    if (cached.widget == widget)
        cached = CPair();
    if (current.widget != widget)
        return;
    // Forgotten first: a target that looks at the drag while it leaves finds none here.
    IDragDropTarget* const left = current.target;
    current = CPair();
    if (left != nullptr)
        left->DragLeave();
}

void CLightWidgetAdapterDropTarget::Clear()
{
    // The type counts stay, since registrations belong to the widgets and not to one drag.
    current = CPair();
    cached = CPair();
    inDrag = false;
}

bool CLightWidgetAdapterDropTarget::AcceptsPoint(const Core::C2DPoint& point)
{
    // This changes cached only. Current stays as it was, so a following DragOver still notices the
    // new target and enters it.
    LookUp(point);
    return cached.target != nullptr;
}

Containers::IConstValueIterator<const char*>* CLightWidgetAdapterDropTarget::GetSupportedTypes()
{
    // The names are copied out, each type once and in the map's order, so the iterator does not
    // walk the map while registrations change. Nothing here keeps the iterator: the caller has to
    // delete it.
    std::vector<std::string> names;
    for (const auto& entry : types)
        names.push_back(entry.first);
    return new CTypeNamesIterator(std::move(names));
}

DragDropOperation CLightWidgetAdapterDropTarget::DragEnter(System::IClipboard& data,
    const IMouseEvent& event, std::int32_t allowed)
{
    inDrag = true;
    const Core::C2DPoint point = event.GetPosition();
    // The search is made directly, not through LookUp, so a pair cached before the drag entered is
    // not reused.
    cached.widget = FindDropTargetAt(root, point, cached.target);
    cachedPoint = point;
    current = cached;
    if (current.target == nullptr || current.widget == nullptr)
        return kDragDropNone;
    const auto translated = CTranslatedMouseEvent::ForWidget(event, *current.widget);
    return current.target->DragEnter(data, translated, allowed);
}

DragDropOperation CLightWidgetAdapterDropTarget::DragOver(System::IClipboard& data,
    const IMouseEvent& event, std::int32_t allowed)
{
    LookUp(event.GetPosition());
    // Widget and target are both compared. On a change the new target gets only DragEnter for this
    // event; its DragOver calls begin with the next one.
    if (!(current == cached))
        return Switch(data, event, allowed);
    if (current.target == nullptr || current.widget == nullptr)
        return kDragDropNone;
    const auto translated = CTranslatedMouseEvent::ForWidget(event, *current.widget);
    return current.target->DragOver(data, translated, allowed);
}

void CLightWidgetAdapterDropTarget::DragLeave()
{
    if (current.target != nullptr)
        current.target->DragLeave();
    Clear();
}

DragDropOperation CLightWidgetAdapterDropTarget::QueryDrop(System::IClipboard& data,
    const IMouseEvent& event, std::int32_t allowed)
{
    LookUp(event.GetPosition());
    // Unlike in DragOver, the answer of DragEnter is dropped here: the target just entered is
    // asked QueryDrop as well, and that answer counts.
    if (!(current == cached))
        Switch(data, event, allowed);
    if (current.target == nullptr || current.widget == nullptr)
        return kDragDropNone;
    const auto translated = CTranslatedMouseEvent::ForWidget(event, *current.widget);
    return current.target->QueryDrop(data, translated, allowed);
}

DragDropOperation CLightWidgetAdapterDropTarget::Drop(System::IClipboard& data,
    const IMouseEvent& event, std::int32_t allowed)
{
    LookUp(event.GetPosition());
    DragDropOperation result = kDragDropNone;
    // The drop goes to current, a target that has already been entered, and not to the pair just
    // looked up.
    if (current.target != nullptr && current.widget != nullptr)
    {
        const auto translated = CTranslatedMouseEvent::ForWidget(event, *current.widget);
        result = current.target->Drop(data, translated, allowed);
    }
    // The target gets no DragLeave after a drop; Drop is the last call it receives for this drag.
    Clear();
    return result;
}

} // namespace Mirren::GUI

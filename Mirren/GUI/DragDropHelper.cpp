// The registry of a widget's drag sources and drop targets.
#include "Mirren/GUI/DragDropHelper.h"

#include "Mirren/Core/Geometry.h"
#include "Mirren/GUI/DragDrop.h"

#include <algorithm>

namespace Mirren::GUI
{

namespace DragDropRegistry
{

template<class T>
bool RemoveFirst(std::vector<T*>& list, T* object)
{
    // One entry goes and the others keep their order, which the newest-first search depends on.
    // With A, B, A registered, removing A leaves B, A, so A is still asked before B.
    const auto found = std::find(list.begin(), list.end(), object);
    if (found == list.end())
        return false;
    list.erase(found);
    return true;
}

// The newest entry first: a later registration covers an earlier one.
template<class T>
T* FindNewestAccepting(const std::vector<T*>& list, const Core::C2DPoint& point)
{
    // The walk uses iterators into the live list, so AcceptsPoint must not add or remove
    // registrations of the same kind.
    for (auto entry = list.rbegin(); entry != list.rend(); ++entry)
    {
        // A null entry can occur, since the add methods store whatever they are given; it is
        // passed over.
        if (*entry != nullptr && (*entry)->AcceptsPoint(point))
            return *entry;
    }
    return nullptr;
}

} // namespace DragDropRegistry

void CDragDropHelper::AddDragSource(IDragDropSource* source)
{
    sources.push_back(source);
}

bool CDragDropHelper::RemoveDragSource(IDragDropSource* source)
{
    return DragDropRegistry::RemoveFirst(sources, source);
}

void CDragDropHelper::AddDropTarget(IDragDropTarget* target)
{
    targets.push_back(target);
}

bool CDragDropHelper::RemoveDropTarget(IDragDropTarget* target)
{
    return DragDropRegistry::RemoveFirst(targets, target);
}

IDragDropSource* CDragDropHelper::FindDragSource(const Core::C2DPoint& point) const
{
    return DragDropRegistry::FindNewestAccepting(sources, point);
}

IDragDropTarget* CDragDropHelper::FindDropTarget(const Core::C2DPoint& point) const
{
    return DragDropRegistry::FindNewestAccepting(targets, point);
}

} // namespace Mirren::GUI

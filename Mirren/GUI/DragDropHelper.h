// The drag sources and drop targets registered with one widget, found by point: the newest
// registration that accepts a point answers for it.
#pragma once

#include <vector>

namespace Mirren::Core
{
struct C2DPoint;
}

namespace Mirren::GUI
{

class IDragDropSource;
class IDragDropTarget;

// A registry of sources and targets in registration order. Nothing registered is owned: whoever
// adds an object removes it before destroying it. GUI thread only.
class CDragDropHelper
{
public:
    // Appends; the same source may be added twice.
    void AddDragSource(IDragDropSource* source);
    // Removes the first entry equal to source; false when there is none.
    bool RemoveDragSource(IDragDropSource* source);
    void AddDropTarget(IDragDropTarget* target);
    bool RemoveDropTarget(IDragDropTarget* target);

    // The most recently added non-null object whose AcceptsPoint(point) is true; null for none.
    [[nodiscard]] IDragDropSource* FindDragSource(const Core::C2DPoint& point) const;
    [[nodiscard]] IDragDropTarget* FindDropTarget(const Core::C2DPoint& point) const;

    [[nodiscard]] bool HasDragSources() const { return !sources.empty(); }
    [[nodiscard]] bool HasDropTargets() const { return !targets.empty(); }

private:
    std::vector<IDragDropSource*> sources;
    std::vector<IDragDropTarget*> targets;
};

} // namespace Mirren::GUI

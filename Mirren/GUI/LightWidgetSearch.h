// The searches of a light widget tree for the widget under a point: the one taking the mouse,
// the focus, a drag or a drop.
#pragma once

namespace Mirren::Core
{
struct C2DPoint;
}

namespace Mirren::GUI
{

class IDragDropSource;
class IDragDropTarget;
class ILightWidget;

// Each search walks from the root with a point in the root's coordinates: hidden widgets are
// skipped with their subtrees, children are tried top-most first, and a child covers its parent.
// A child holds the points from its position up to, not including, its position plus its size.
// Null when no widget qualifies. GUI thread.

// An enabled, mouse-sensitive widget whose hit test takes the point.
[[nodiscard]] ILightWidget* FindMouseTarget(ILightWidget& root, const Core::C2DPoint& point);
// The same, also accepting the focus.
[[nodiscard]] ILightWidget* FindFocusTarget(ILightWidget& root, const Core::C2DPoint& point);
// An enabled widget with a drag source (drop target) for the point, which source (target)
// receives; left null with the widget.
[[nodiscard]] ILightWidget* FindDragSourceAt(ILightWidget& root, const Core::C2DPoint& point,
    IDragDropSource*& source);
[[nodiscard]] ILightWidget* FindDropTargetAt(ILightWidget& root, const Core::C2DPoint& point,
    IDragDropTarget*& target);

} // namespace Mirren::GUI

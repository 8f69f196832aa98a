// The layout properties that a skin reads and writes by id as parameters: margins, alignments,
// sizes and limits, display, scaling, position and offset of its layout cells, the placement of a
// cell in its parent group, and the visibility of a placed widget. The skin UI builder calls these
// operations while it builds each layout and widget element.
#pragma once

namespace Mirren::Containers
{
class IConstNamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::Layout
{
class CGroupLayoutCell;
class IGroupLayoutCell;
class ILayoutOptions;
} // namespace Mirren::Layout

namespace Mirren::GUI
{
class CBaseWidgetLayoutCell;
} // namespace Mirren::GUI

namespace Mirren::AppEngine
{

class CSkinModelFactory;

// What the operations below share. Values are made only for ids the skin refers to (the factory's
// required ids), each "<id>.<suffix>" with the element's "id" attribute; they are registered with
// the factory's model, which owns them, and hold the cell or options by plain pointer: the layout
// tree must outlive the model's values. An element without id (or with an empty one) exposes
// nothing, but its layout attributes still apply. A description attribute that cannot be read or
// a registration the model refuses (an id taken) makes the result false and ends the exposure:
// no value after it is made. GUI thread only.

// The values of every group cell (groups, tables and widget cells): applies "internal_h_align"
// and "internal_v_align" ("left"/"top" 0, "right"/"bottom" 2, else 1), "display", "h_offset",
// "v_offset", "scaling" (a number or a constant formula), "min_width", "min_height", "max_width"
// and "max_height" to cell, then exposes h_margin, v_margin, internal_h_align, internal_v_align,
// display, scaling, width, height, min_width, min_height, max_width, max_height, h_position,
// v_position (read-only), h_offset and v_offset, and the actions "BeginLayoutChange" and
// "EndLayoutChange", which bracket changes to be laid out once. An invalid "scaling" is reported
// by the parser; the cell keeps its scaling, nothing is exposed and the result is false.
bool ExposeGroupCellValues(CSkinModelFactory& factory, Layout::IGroupLayoutCell& cell,
                           const Containers::IConstNamedAttributes& attributes);

// The values of a group cell that arranges its children (every group but a table, and every
// widget cell): the group-cell values first, then applies "reflow", "flip" and "spacing_flex" and
// exposes layout_type, spacing and reflow. The result of both steps.
bool ExposeGroupLayoutValues(CSkinModelFactory& factory, Layout::CGroupLayoutCell& cell,
                             const Containers::IConstNamedAttributes& attributes);

// The placement of a cell in its parent group, given the options the parent returned when the
// cell was added (null, for a cell without parent, does nothing and succeeds): applies "h_align",
// "v_align", "h_position", "v_position", "width" and "height" given in percent, and "flex", then
// exposes h_align, v_align and flex.
bool ExposePlacementValues(CSkinModelFactory& factory, Layout::ILayoutOptions* options,
                           const Containers::IConstNamedAttributes& attributes);

// "visible" of the cell just made for a widget (described by its own id, "Hide;Show", range 0..1
// whatever the element says): reads and writes the visibility the cell keeps for its widget.
bool ExposeWidgetVisibleValue(CSkinModelFactory& factory, GUI::CBaseWidgetLayoutCell& cell,
                              const Containers::IConstNamedAttributes& attributes);

} // namespace Mirren::AppEngine

// The values of the graph elements' drawers that skins read and write by id, one operation per
// element kind; the skin UI builder calls them after it set the drawer up from the element.
#pragma once

namespace Mirren::Containers
{
class IConstNamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::DataModel::GUIWidgets
{
class CCurveGraphics;
class CGUICurveOverTimeColorMapDrawer;
class CGridGraphics;
class CGUISurfaceColorMapDrawer;
class CXYCurvesGraphics;
} // namespace Mirren::DataModel::GUIWidgets

namespace Mirren::AppEngine
{

class CSkinModelFactory;

// As the templates of GraphExposure.h say: values only for referred ids of an element with an id,
// owned by the factory's model, holding the drawer by plain pointer; false when an attribute read
// or a registration failed, the other values made all the same. GUI thread only.

// CURVE_GRAPH: x_extra_pixels, y_extra_pixels, anti_alias.
bool ExposeCurveGraphValues(CSkinModelFactory& factory,
                            DataModel::GUIWidgets::CCurveGraphics& drawer,
                            const Containers::IConstNamedAttributes& attributes);
// GRID: x_extra_pixels, y_extra_pixels, x_subdiv_count, y_subdiv_count.
bool ExposeGridValues(CSkinModelFactory& factory, DataModel::GUIWidgets::CGridGraphics& drawer,
                      const Containers::IConstNamedAttributes& attributes);
// CURVE_GRID: x_extra_pixels, y_extra_pixels.
bool ExposeCurveGridValues(CSkinModelFactory& factory, DataModel::GUIWidgets::CGridGraphics& drawer,
                           const Containers::IConstNamedAttributes& attributes);
// SURFACE_COLORMAP_2DPLOT: x_extra_pixels, y_extra_pixels.
bool ExposeSurfaceColorMapValues(CSkinModelFactory& factory,
                                 DataModel::GUIWidgets::CGUISurfaceColorMapDrawer& drawer,
                                 const Containers::IConstNamedAttributes& attributes);
// CURVE_OVER_TIME_COLOR_MAP: x_extra_pixels, y_extra_pixels, paused.
bool ExposeCurveOverTimeColorMapValues(
    CSkinModelFactory& factory, DataModel::GUIWidgets::CGUICurveOverTimeColorMapDrawer& drawer,
    const Containers::IConstNamedAttributes& attributes);
// XY_CURVES_GRAPH: x_extra_pixels, y_extra_pixels, anti_alias, graph_style, positions_count.
bool ExposeXYCurvesGraphValues(CSkinModelFactory& factory,
                               DataModel::GUIWidgets::CXYCurvesGraphics& drawer,
                               const Containers::IConstNamedAttributes& attributes);

} // namespace Mirren::AppEngine

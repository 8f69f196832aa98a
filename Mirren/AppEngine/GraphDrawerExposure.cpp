// The graph drawer values of the curve graph, grid, curve grid, surface colour map,
// curve-over-time colour map and XY curves graph elements, in the order of their elements: extra
// pixels first, then the writable values.
#include "Mirren/AppEngine/GraphDrawerExposure.h"

#include "Mirren/AppEngine/GraphExposure.h"
#include "Mirren/DataModel/GUIWidgets/CurveGraph.h"
#include "Mirren/DataModel/GUIWidgets/CurveOverTimeColorMap.h"
#include "Mirren/DataModel/GUIWidgets/Grid.h"
#include "Mirren/DataModel/GUIWidgets/SurfaceColorMap.h"
#include "Mirren/DataModel/GUIWidgets/XYCurvesGraph.h"

namespace Mirren::AppEngine
{

// Picks, for each graph element, which drawer properties a skin can reach by id, by instantiating
// the shared exposure templates for that element's drawer class. Each operation starts with the
// extra pixels; where the drawer has writable values too, they are registered after that, and the
// results are joined into one. Nothing is kept between calls: the factory carries the model and
// the referred ids, and the drawer is used as it was set up before the call.
bool ExposeCurveGraphValues(CSkinModelFactory& factory,
                            DataModel::GUIWidgets::CCurveGraphics& drawer,
                            const Containers::IConstNamedAttributes& attributes)
{
    const bool isExtraExposed = ExposeGraphExtraPixels(factory, drawer, attributes);
    // The second exposure stands left of && so that it runs even when the extra pixels failed;
    // with the operands swapped, one refused id would also drop anti_alias.
    return ExposeGraphAntiAlias(factory, drawer, attributes) && isExtraExposed;
}

bool ExposeGridValues(CSkinModelFactory& factory, DataModel::GUIWidgets::CGridGraphics& drawer,
                      const Containers::IConstNamedAttributes& attributes)
{
    const bool isExtraExposed = ExposeGraphExtraPixels(factory, drawer, attributes);
    return ExposeGridSubdivisionCounts(factory, drawer, attributes) && isExtraExposed;
}

bool ExposeCurveGridValues(CSkinModelFactory& factory, DataModel::GUIWidgets::CGridGraphics& drawer,
                           const Containers::IConstNamedAttributes& attributes)
{
    // Shares the drawer class of the plain grid, but leaves out its subdivision counts, so a skin
    // that refers to them on this element gets no value from here.
    return ExposeGraphExtraPixels(factory, drawer, attributes);
}

bool ExposeSurfaceColorMapValues(CSkinModelFactory& factory,
                                 DataModel::GUIWidgets::CGUISurfaceColorMapDrawer& drawer,
                                 const Containers::IConstNamedAttributes& attributes)
{
    return ExposeGraphExtraPixels(factory, drawer, attributes);
}

bool ExposeCurveOverTimeColorMapValues(
    CSkinModelFactory& factory, DataModel::GUIWidgets::CGUICurveOverTimeColorMapDrawer& drawer,
    const Containers::IConstNamedAttributes& attributes)
{
    const bool isExtraExposed = ExposeGraphExtraPixels(factory, drawer, attributes);
    return ExposeColorMapPause(factory, drawer, attributes) && isExtraExposed;
}

bool ExposeXYCurvesGraphValues(CSkinModelFactory& factory,
                               DataModel::GUIWidgets::CXYCurvesGraphics& drawer,
                               const Containers::IConstNamedAttributes& attributes)
{
    const bool isExtraExposed = ExposeGraphExtraPixels(factory, drawer, attributes);
    // Kept in its own variable so that a failure here does not stop the style and count below.
    const bool isAntiAliasExposed = ExposeGraphAntiAlias(factory, drawer, attributes);
    return ExposeXYCurvesStyleAndCount(factory, drawer, attributes) && isExtraExposed &&
           isAntiAliasExposed;
}

} // namespace Mirren::AppEngine

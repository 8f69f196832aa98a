// The values of two 3D plot objects that skins read and write by id: a colour surface's draw
// style and the positions count of a pair of curves in 3D.
#pragma once

namespace Mirren::Containers
{
class IConstNamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::DataModel::GUIWidgets
{
class C3DColorSurface;
class C3DXYZCurves;
} // namespace Mirren::DataModel::GUIWidgets

namespace Mirren::AppEngine
{

class CSkinModelFactory;

// Ids, referral, ownership, results and thread as for the parameter widget values
// (ParamWidgetExposure.h).

// "draw_style": integer 1 to 2 shown as "wireframe;solid", telling only its own writes.
bool ExposeColorSurfaceDrawStyle(CSkinModelFactory& factory,
                                 const Containers::IConstNamedAttributes& attributes,
                                 DataModel::GUIWidgets::C3DColorSurface& surface);

// Applies the element's "positions_count" to the curves, then exposes "positions_count"
// (integer 0 to 2147483647, with range attributes).
bool ExposeXYZCurvesPositionsCount(CSkinModelFactory& factory,
                                   const Containers::IConstNamedAttributes& attributes,
                                   DataModel::GUIWidgets::C3DXYZCurves& curves);

} // namespace Mirren::AppEngine

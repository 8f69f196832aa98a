// The draw style of 3D colour surfaces and the positions count of 3D curves as model values.
// Not RT: skin build time and GUI thread only.
#include "Mirren/AppEngine/Plot3DExposure.h"

#include "Mirren/AppEngine/ExposedValueIds.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/GUIWidgets/3DColorSurface.h"
#include "Mirren/DataModel/GUIWidgets/3DXYZCurves.h"
#include "Mirren/DataModel/ValueWrapperForms.h"

#include <limits>

namespace Mirren::AppEngine
{
namespace
{

using DataModel::GUIWidgets::C3DColorSurface;
using DataModel::GUIWidgets::C3DXYZCurves;
using DataModel::Objects::CParamInfo;

using CDrawStyleWrapper = DataModel::TParamValueWrapper<C3DColorSurface, int>;
using CCurvesCountWrapper = DataModel::TParamValueWrapper<C3DXYZCurves, int>;

} // namespace

// Once the id is referred to, the parameter joins the model even if its attributes could not be
// read; such a read failure only turns the result false.
bool ExposeColorSurfaceDrawStyle(CSkinModelFactory& factory,
                                 const Containers::IConstNamedAttributes& attributes,
                                 C3DColorSurface& surface)
{
    const Core::CCharString id = GetExposedValueId(attributes, "draw_style");
    // An id that nothing refers to counts as success, and no wrapper is built for it.
    if (!IsExposedValueReferred(factory, id))
        return true;
    CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0, id.c_str());
    const bool isRead = factory.ReadSubObjectInfo(info, attributes, "draw_style");
    // Range, default and type are set after the attributes are read, so whatever the read left in
    // them is replaced and the skin cannot widen the range beyond the two styles.
    info.SetMin(C3DColorSurface::kWireframe);
    info.SetMax(C3DColorSurface::kSolid);
    // The default is the style the surface has at this moment, so a later reset returns to it.
    info.SetDefault(surface.GetDrawStyle());
    info.SetType(DataModel::Objects::kParamTypeInteger);
    // The names count up from kWireframe, which is 1: value 1 shows as "wireframe" and 2 as
    // "solid".
    info.SetValueToText(
        new DataModel::Objects::CEnumToText("wireframe;solid", C3DColorSurface::kWireframe, false),
        true);
    auto* const wrapper = DataModel::CreateCaptureValueWrapper<CDrawStyleWrapper>(
        &surface, info, &C3DColorSurface::GetDrawStyle, &C3DColorSurface::SetDrawStyle, nullptr,
        nullptr);
    // AddParam stands before isRead so that the && cannot skip it when the read failed.
    return factory.GetModel()->AddParam(id.c_str(), wrapper, factory.GetRequiredIds(), true) &&
           isRead;
}

bool ExposeXYZCurvesPositionsCount(CSkinModelFactory& factory,
                                   const Containers::IConstNamedAttributes& attributes,
                                   C3DXYZCurves& curves)
{
    // This runs before the referral check, so the attribute takes effect even when nothing refers
    // to the exposed value. Without the attribute the curves are not written at all.
    if (attributes.GetValue("positions_count") != nullptr)
        curves.SetPositionsCount(
            attributes.GetIntValue("positions_count", curves.GetPositionsCount()));
    const Core::CCharString id = GetExposedValueId(attributes, "positions_count");
    if (!IsExposedValueReferred(factory, id))
        return true;
    CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0, id.c_str());
    // Unlike the draw style, the limit and default are set before the read, so they are only
    // starting values that the element's range attributes can replace.
    info.SetMax(std::numeric_limits<int32_t>::max());
    // Taken after the attribute was applied: if the curves accepted a "positions_count" of 500,
    // the read starts with a default of 500.
    info.SetDefault(curves.GetPositionsCount());
    const bool isRead = factory.ReadSubParamInfo(info, attributes, "positions_count");
    // Set after the read, so the value is an integer whatever type the read left in info.
    info.SetType(DataModel::Objects::kParamTypeInteger);
    auto* const wrapper = DataModel::CreateCaptureValueWrapper<CCurvesCountWrapper>(
        &curves, info, &C3DXYZCurves::GetPositionsCount, &C3DXYZCurves::SetPositionsCount,
        nullptr, nullptr);
    return factory.GetModel()->AddParam(id.c_str(), wrapper, factory.GetRequiredIds(), true) &&
           isRead;
}

} // namespace Mirren::AppEngine

// The properties of the graph drawers of parameter widgets (curve graphs, grids, XY curves,
// colour maps) that skins read and write by id: the pixels the zoom adds to the drawing, anti-
// aliasing, graph style, counts, subdivisions and the pause of a colour map. One instance per
// drawer class; the skin UI builder calls them while it builds each graph element, after the
// drawer was set up from the element's attributes.
#pragma once

#include "Mirren/AppEngine/ExposedValueIds.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/ValueWrapperForms.h"

namespace Mirren::AppEngine
{

// What the operations below share. Each value is "<id>.<suffix>" with the element's "id"
// attribute, made only when the skin refers to it and registered with the factory's model, which
// owns it; an element without id (or with an empty one) exposes nothing. The values hold the
// drawer by plain pointer: the model's values must go before the widgets and their drawers. The
// result is false when a description attribute could not be read or the model refused a
// registration (an id taken); the other values are made all the same. GUI thread only.
namespace GraphExposure
{

// The descriptions, each named by the value's id. Extra pixels: whole numbers from 0 to the
// largest int, default current. A switch or a style: the attributes of the sub-object prefix
// right after the name (so a skin renames it but keeps its range), 0 to 1, the names
// (";"-separated, 0 first), default current. A count: from 0 to the largest int at current, then
// the sub-parameter attributes of prefix, whose range and default win.
[[nodiscard]] DataModel::Objects::CParamInfo DescribeExtraPixels(const char* id, double current);
bool DescribeChoice(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes,
                    const char* prefix, const char* names, bool isSwitch, double current,
                    DataModel::Objects::CParamInfo& info);
bool DescribeCount(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes,
                   const char* prefix, double current, DataModel::Objects::CParamInfo& info);

// The value a getter returns and the argument a setter takes, whichever class declares them (a
// drawer's base may).
template<typename Getter>
struct TGetterTraits;
template<typename Class, typename Value>
struct TGetterTraits<Value (Class::*)() const>
{
    using ValueType = Value;
};
template<typename Setter>
struct TSetterTraits;
template<typename Class, typename Arg>
struct TSetterTraits<void (Class::*)(Arg)>
{
    using ArgType = Arg;
};

// Registers a writable value of drawer described by info under id; the model's result.
template<typename Drawer, typename Getter, typename Setter>
bool AddWritableValue(CSkinModelFactory& factory, const Core::CCharString& id, Drawer& drawer,
                      const DataModel::Objects::CParamInfo& info, Getter getter, Setter setter)
{
    using Value = typename TGetterTraits<Getter>::ValueType;
    using Arg = typename TSetterTraits<Setter>::ArgType;
    using Wrapper =
        DataModel::TCaptureValueWrapper<Drawer, DataModel::Objects::IConstParamInfo,
                                        DataModel::Objects::CParamInfo, Value, Arg,
                                        DataModel::DefaultGetValueConverter<Value, double, Arg>>;
    return factory.GetModel()->AddParam(id.c_str(),
                                        DataModel::CreateCaptureValueWrapper<Wrapper>(
                                            &drawer, info, getter, setter, nullptr, nullptr),
                                        factory.GetRequiredIds(), true);
}

// A switch (names for off and on) over getter and setter of drawer.
template<typename Drawer, typename Getter, typename Setter>
bool ExposeSwitch(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes,
                  Drawer& drawer, const char* suffix, const char* names, Getter getter,
                  Setter setter)
{
    const Core::CCharString id = GetExposedValueId(attributes, suffix);
    if (!IsExposedValueReferred(factory, id))
        return true;
    DataModel::Objects::CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0,
                                        id.c_str());
    const bool isRead = DescribeChoice(factory, attributes, suffix, names, true,
                                       (drawer.*getter)() ? 1.0 : 0.0, info);
    return AddWritableValue(factory, id, drawer, info, getter, setter) && isRead;
}

// A count over getter and setter of drawer, with the sub-parameter attributes of suffix.
template<typename Drawer, typename Getter, typename Setter>
bool ExposeCount(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes,
                 Drawer& drawer, const char* suffix, Getter getter, Setter setter)
{
    const Core::CCharString id = GetExposedValueId(attributes, suffix);
    if (!IsExposedValueReferred(factory, id))
        return true;
    DataModel::Objects::CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0,
                                        id.c_str());
    const bool isRead = DescribeCount(factory, attributes, suffix, (drawer.*getter)(), info);
    return AddWritableValue(factory, id, drawer, info, getter, setter) && isRead;
}

} // namespace GraphExposure

// "<id>.x_extra_pixels" and "<id>.y_extra_pixels": read-only, how many pixels the zoom of the
// drawer's horizontal (vertical) axis adds to its drawing, told by the drawer's extra-pixels
// event (shared by both). Every graph drawer has them.
template<typename Drawer>
bool ExposeGraphExtraPixels(CSkinModelFactory& factory, Drawer& drawer,
                            const Containers::IConstNamedAttributes& attributes)
{
    using Wrapper = DataModel::TConstParamValueWrapper<Drawer, double>;
    bool result = true;
    for (const bool isX : {true, false})
    {
        const Core::CCharString id =
            GetExposedValueId(attributes, isX ? "x_extra_pixels" : "y_extra_pixels");
        if (!IsExposedValueReferred(factory, id))
            continue;
        const auto getter = isX ? &Drawer::GetXExtraPixels : &Drawer::GetYExtraPixels;
        const DataModel::Objects::CParamInfo info =
            GraphExposure::DescribeExtraPixels(id.c_str(), (drawer.*getter)());
        result = factory.GetModel()->AddConstParam(
                     id.c_str(),
                     DataModel::CreateConstCaptureValueWrapper<Wrapper>(
                         &drawer, info, getter, &drawer.GetExtraPixelsChangedEvent(), nullptr),
                     factory.GetRequiredIds(), true) &&
                 result;
    }
    return result;
}

// "<id>.anti_alias", "Off;On", of a curve graph or an XY curves graph.
template<typename Drawer>
bool ExposeGraphAntiAlias(CSkinModelFactory& factory, Drawer& drawer,
                          const Containers::IConstNamedAttributes& attributes)
{
    return GraphExposure::ExposeSwitch(factory, attributes, drawer, "anti_alias", "Off;On",
                                       &Drawer::GetAntiAlias, &Drawer::SetAntiAlias);
}

// "<id>.x_subdiv_count" and "<id>.y_subdiv_count" of a grid.
template<typename Drawer>
bool ExposeGridSubdivisionCounts(CSkinModelFactory& factory, Drawer& drawer,
                                 const Containers::IConstNamedAttributes& attributes)
{
    const bool isXExposed =
        GraphExposure::ExposeCount(factory, attributes, drawer, "x_subdiv_count",
                                   &Drawer::GetXSubdivCount, &Drawer::SetXSubdivCount);
    const bool isYExposed =
        GraphExposure::ExposeCount(factory, attributes, drawer, "y_subdiv_count",
                                   &Drawer::GetYSubdivCount, &Drawer::SetYSubdivCount);
    return isXExposed && isYExposed;
}

// "<id>.graph_style" ("Dots;Curve") and "<id>.positions_count" of an XY curves graph.
template<typename Drawer>
bool ExposeXYCurvesStyleAndCount(CSkinModelFactory& factory, Drawer& drawer,
                                 const Containers::IConstNamedAttributes& attributes)
{
    bool result = true;
    const Core::CCharString id = GetExposedValueId(attributes, "graph_style");
    if (IsExposedValueReferred(factory, id))
    {
        using Style = decltype(drawer.GetGraphStyle());
        DataModel::Objects::CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0,
                                            id.c_str());
        const double style = DataModel::DefaultGetValueConverter<Style, double, double>::Read(
            drawer.GetGraphStyle());
        const bool isRead = GraphExposure::DescribeChoice(factory, attributes, "graph_style",
                                                          "Dots;Curve", false, style, info);
        result = GraphExposure::AddWritableValue(factory, id, drawer, info, &Drawer::GetGraphStyle,
                                                 &Drawer::SetGraphStyle) &&
                 isRead;
    }
    return GraphExposure::ExposeCount(factory, attributes, drawer, "positions_count",
                                      &Drawer::GetPositionsCount, &Drawer::SetPositionsCount) &&
           result;
}

// "<id>.paused" ("running;paused") of a curve-over-time colour map: pausing stops it, resuming
// starts it over with an empty history.
template<typename Drawer>
bool ExposeColorMapPause(CSkinModelFactory& factory, Drawer& drawer,
                         const Containers::IConstNamedAttributes& attributes)
{
    return GraphExposure::ExposeSwitch(factory, attributes, drawer, "paused", "running;paused",
                                       &Drawer::IsPaused, &Drawer::SetPaused);
}

} // namespace Mirren::AppEngine

// The layout properties of skin elements as parameters: the element's layout attributes applied
// to its cell, then one wrapper per referenced property, described and registered with the skin
// model, and the two actions that bracket layout changes. Not RT: skin build time only.
#include "Mirren/AppEngine/LayoutExposure.h"

#include "Mirren/AppEngine/ExposedValueIds.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/NumberText.h"
#include "Mirren/DataModel/ActionWrapper.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/DataModel/ValueWrapperForms.h"
#include "Mirren/GUI/BaseWidgetLayoutCell.h"
#include "Mirren/Layout/GroupLayoutCell.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace Mirren::AppEngine
{
namespace
{

using Containers::IConstNamedAttributes;
using Core::CCharString;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::ParamType;
using Layout::IGroupLayoutCell;
using Layout::ILayoutCell;

// The wrapper classes of the layout values, one per target and value kind.
template<typename Target, typename Enum>
using TLayoutEnumWrapper =
    DataModel::TCaptureValueWrapper<Target, IConstParamInfo, CParamInfo, Enum, Enum,
                                    DataModel::DefaultGetValueConverter<Enum, double, Enum>>;
using CLayoutMarginWrapper = DataModel::TParamValueWrapper<IGroupLayoutCell, int32_t>;
using CLayoutInternalHAlignWrapper = TLayoutEnumWrapper<IGroupLayoutCell, Core::Align::EHAlign>;
using CLayoutInternalVAlignWrapper = TLayoutEnumWrapper<IGroupLayoutCell, Core::Align::EVAlign>;
using CLayoutDisplayWrapper = DataModel::TParamValueWrapper<ILayoutCell, bool>;
using CLayoutScalingWrapper = DataModel::TParamValueWrapper<ILayoutCell, double>;
// The current size is read through the size interface, a virtual base of the cell.
using CLayoutSizeWrapper =
    DataModel::TParamSubStructWrapper<ILayoutCell, Core::C2DSize, int32_t, Graphics::IConst2DSize>;
using CLayoutLimitWrapper = DataModel::TParamSubStructWrapper<ILayoutCell, Core::C2DSize, int32_t>;
using CLayoutPositionWrapper =
    DataModel::TConstParamSubStructWrapper<ILayoutCell, Core::C2DPoint, int32_t>;
using CLayoutOffsetWrapper =
    DataModel::TParamSubStructWrapper<ILayoutCell, Core::C2DVector, int32_t>;
using CLayoutTypeWrapper = TLayoutEnumWrapper<Layout::CGroupLayoutCell, Layout::ELayoutType>;
using CLayoutSpacingWrapper = DataModel::TParamValueWrapper<Layout::CGroupLayoutCell, int32_t>;
using CLayoutReflowWrapper = DataModel::TParamValueWrapper<Layout::CGroupLayoutCell, bool>;
using CLayoutHAlignWrapper = TLayoutEnumWrapper<Layout::ILayoutOptions, Core::Align::EHAlign>;
using CLayoutVAlignWrapper = TLayoutEnumWrapper<Layout::ILayoutOptions, Core::Align::EVAlign>;
using CLayoutFlexWrapper = DataModel::TParamValueWrapper<Layout::ILayoutOptions, float>;
using CLayoutCellAction = DataModel::Objects::TActionWrapper<ILayoutCell>;

// Each exposure function works on a cell, or its placement options, in two stages: attributes are
// written to it first, then values are described from what its getters return, so the defaults
// reflect the skin's own settings. CLayoutValueExposer carries the success flag through the second
// stage; once a step fails, its IsWanted refuses every later value, and the caller learns of it
// from IsOk at the end. The group layout variant runs the group cell variant first and hands its
// result on, so a failure there also stops the layout's own values.
constexpr double kLayoutLargestInt = std::numeric_limits<int32_t>::max();
// Margins and spacing range from -100 to 100 unless the element's min and max attributes say
// otherwise.
constexpr int32_t kLayoutDefaultMarginLimit = 100;
// Upper end of the scaling range, raised when the cell's scaling is already larger.
constexpr double kLayoutMaxScaling = 100.0;
constexpr double kLayoutMaxFlex = 100.0;
// Rounds to a whole number, so 1.6 is shown as "2"; values that need their decimals must be
// described with isOwnText.
constexpr const char* kLayoutWholeNumberFormat = "%.0f";
constexpr const char* kLayoutValueTemplate = "{value}";
// The position of a name is the number of the alignment, matching ReadLayoutAlign: 0 is left, 2 is
// right, and 1 between them is center.
constexpr const char* kHAlignNames = "left;center;right";
constexpr const char* kVAlignNames = "top;center;bottom";

// "left" 0 and "right" 2 (or "top" and "bottom"); any other text or none gives fallback.
[[nodiscard]] int32_t ReadLayoutAlign(const IConstNamedAttributes& attributes, const char* name,
                                      const char* first, const char* last, int32_t fallback)
{
    // The fallback decides what "center" or a missing attribute means: callers pass 1 to get the
    // middle, or -1 to learn that neither end was named.
    if (attributes.IsValue(name, first))
        return 0;
    if (attributes.IsValue(name, last))
        return 2;
    return fallback;
}

// A number written with one "%" at its end, as a fraction; false for anything else.
[[nodiscard]] bool ReadLayoutPercent(const char* text, float& fraction)
{
    // A missing attribute arrives here as null and simply counts as no percentage.
    if (text == nullptr || *text == 0)
        return false;
    const char* end = nullptr;
    const double percent = Core::ParseDoubleInCLocale(text, &end);
    // The rest after the number must be exactly "%": "50%" gives 0.5, while "50", "50 %" and
    // "50%x" are refused and leave fraction as it was. The range is not checked, so "150%" gives
    // 1.5.
    if (end == text || std::strcmp(end, "%") != 0)
        return false;
    fraction = static_cast<float>(percent / 100.0);
    return true;
}

// The common steps of one value: whether it is wanted, its description, its registration; the
// first failure ends the exposure.
class CLayoutValueExposer
{
public:
    // isOk carries the outcome of earlier work: starting with false makes the exposer register
    // nothing and report the failure.
    CLayoutValueExposer(CSkinModelFactory& factory, const IConstNamedAttributes& attributes,
                        bool isOk)
        : factory(factory), attributes(attributes), isOk(isOk)
    {
    }

    [[nodiscard]] bool IsOk() const { return isOk; }
    [[nodiscard]] const IConstNamedAttributes& GetAttributes() const { return attributes; }

    // The value's id when it is to be made: only while nothing failed, and only when the skin
    // refers to it.
    [[nodiscard]] bool IsWanted(const char* suffix, CCharString& id) const
    {
        // Callers get the same false for a failed exposer and for an id nobody refers to, so they
        // must ask IsOk at the end to tell the two apart.
        if (!isOk)
            return false;
        // Overwrites the caller's id before the reference is checked, which lets one string serve
        // several values in turn, as long as it is used only after a true result.
        id = GetExposedValueId(attributes, suffix);
        return IsExposedValueReferred(factory, id);
    }

    // A number with the full attribute set: the range and default, then the element's
    // "<suffix>.name" ... "<suffix>.default", then the text (whole numbers unless isOwnText) and
    // the type.
    [[nodiscard]] CParamInfo DescribeNumber(const char* suffix, const char* name, ParamType type,
                                            double min, double max, double current,
                                            bool isOwnText = false)
    {
        CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0, name);
        info.SetMin(min);
        info.SetMax(max);
        // The default is the value at build time, so it stays in place when the element has no
        // default attribute for this suffix.
        info.SetDefault(current);
        // A failed read is only noted. The description is still returned and the caller still
        // registers this value; the values after it are the ones left out.
        Note(factory.ReadSubParamInfo(info, attributes, suffix));
        // Set after the attributes, so the whole-number text takes the place of any text form they
        // gave. With isOwnText the description keeps what it has from the read.
        if (!isOwnText)
            info.SetValueToText(new DataModel::Objects::CParamValueToText(
                                    kLayoutWholeNumberFormat, false, kLayoutValueTemplate),
                                true);
        // The type comes last in both describing methods: until then the description is a real
        // one, whatever kind of value it is for.
        info.SetType(type);
        return info;
    }

    // A choice among names (";"-separated, 0 first) with the common attribute set, which comes
    // right after the name, so that a skin renames it but keeps its range.
    [[nodiscard]] CParamInfo DescribeNames(const char* suffix, const char* name, ParamType type,
                                           const char* names, int32_t lastValue, double current)
    {
        CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0, name);
        // Reading first lets the range, names and default below replace anything the attributes
        // set, because values outside the list of names would have no text.
        Note(factory.ReadSubObjectInfo(info, attributes, suffix));
        info.SetMin(0.0);
        // lastValue is the index of the last name, not their number: three names need 2, and an
        // on/off pair needs 1.
        info.SetMax(lastValue);
        info.SetValueToText(new DataModel::Objects::CEnumToText(names, 0, false), true);
        info.SetDefault(current);
        info.SetType(type);
        return info;
    }

    // Does not look at isOk itself; callers are expected to have passed IsWanted first. A refusal
    // by the model, for example for an id already taken, turns the exposer to failed.
    void AddParam(const CCharString& id, ISkinModel::Param* value)
    {
        Note(factory.GetModel()->AddParam(id.c_str(), value, factory.GetRequiredIds(), true));
    }
    void AddConstParam(const CCharString& id, ISkinModel::ConstParam* value)
    {
        Note(factory.GetModel()->AddConstParam(id.c_str(), value, factory.GetRequiredIds(), true));
    }

    // The action "<id>.<suffix>" that runs member on cell, when referenced.
    void AddCellAction(ILayoutCell& cell, const char* suffix, CLayoutCellAction::Run member)
    {
        // The wrapper is created only after this check, so an action no skin refers to allocates
        // nothing.
        CCharString id;
        if (!IsWanted(suffix, id))
            return;
        Note(factory.GetModel()->AddConstAction(id.c_str(), new CLayoutCellAction(&cell, member),
                                                factory.GetRequiredIds(), true));
    }

    // Failure sticks: a later success cannot set the flag back to true. The argument is evaluated
    // before the call, so the step itself has run whatever the flag was.
    void Note(bool isStepOk) { isOk = isOk && isStepOk; }

private:
    // Factory and attributes are held by reference, so an exposer must not outlive the call that
    // made it; the functions below keep it as a local.
    CSkinModelFactory& factory;
    const IConstNamedAttributes& attributes;
    bool isOk;
};

// Applies the element's layout attributes to the cell; false when "scaling" is invalid.
bool ApplyGroupCellAttributes(CSkinModelFactory& factory, IGroupLayoutCell& cell,
                              const IConstNamedAttributes& attributes)
{
    // The fallback 1 centers the content on an axis whose attribute is missing or names neither
    // end.
    const int32_t hAlign = ReadLayoutAlign(attributes, "internal_h_align", "left", "right", 1);
    const int32_t vAlign = ReadLayoutAlign(attributes, "internal_v_align", "top", "bottom", 1);
    cell.SetInternalAlign(static_cast<Core::Align::EHAlign>(hAlign),
                          static_cast<Core::Align::EVAlign>(vAlign));
    // Displayed is the normal state: only an attribute that reads as false hides the cell.
    cell.SetDisplayed(!attributes.IsFalse("display"));
    // Each axis without an attribute gets 0, so an offset the cell had before is overwritten.
    cell.SetOffset(Core::C2DVector(attributes.GetIntValue("h_offset", 0),
                                   attributes.GetIntValue("v_offset", 0)));
    double scaling = 1.0;
    bool isScalingRead = true;
    // With a parser the attribute goes through it and may fail; without one it is read as a plain
    // number, and this function then returns true.
    if (CSkinParser* const parser = factory.GetParser(); parser != nullptr)
        isScalingRead = parser->GetDoubleAttribute(attributes, "scaling", scaling);
    else
        scaling = attributes.GetDoubleValue("scaling", scaling);
    // An invalid formula leaves the cell at scaling 1, whatever it had before.
    cell.SetScaling(isScalingRead ? scaling : 1.0);
    // -1 stands for no limit. Both sizes are written even when the attributes are missing, which
    // clears limits set earlier; ExposeSize relies on the negative value to choose its range.
    cell.SetMinSize(Core::C2DSize(attributes.GetIntValue("min_width", -1),
                                  attributes.GetIntValue("min_height", -1)));
    cell.SetMaxSize(Core::C2DSize(attributes.GetIntValue("max_width", -1),
                                  attributes.GetIntValue("max_height", -1)));
    // Reported only after all attributes were applied, so a bad scaling does not cost the cell its
    // alignment, offset or limits.
    return isScalingRead;
}

void ExposeMargin(CLayoutValueExposer& exposer, IGroupLayoutCell& cell, bool isHorizontal)
{
    // One function serves both axes. The margin itself is not set here, so the cell must already
    // have it: it becomes the default of the description.
    const IConstNamedAttributes& attributes = exposer.GetAttributes();
    // With min_h_margin="-10" and no max_h_margin the range is -10 to 100. Attributes of the
    // suffix itself are read later, in DescribeNumber, and come on top of this range.
    const int32_t min = attributes.GetIntValue(isHorizontal ? "min_h_margin" : "min_v_margin",
                                               -kLayoutDefaultMarginLimit);
    const int32_t max = attributes.GetIntValue(isHorizontal ? "max_h_margin" : "max_v_margin",
                                               kLayoutDefaultMarginLimit);
    const char* const suffix = isHorizontal ? "h_margin" : "v_margin";
    CCharString id;
    if (!exposer.IsWanted(suffix, id))
        return;
    // The getters of both axes share one type, as do the setters, so a single wrapper class fits
    // either choice.
    const auto getter =
        isHorizontal ? &IGroupLayoutCell::GetHMargin : &IGroupLayoutCell::GetVMargin;
    const auto setter =
        isHorizontal ? &IGroupLayoutCell::SetHMargin : &IGroupLayoutCell::SetVMargin;
    const CParamInfo info =
        exposer.DescribeNumber(suffix, isHorizontal ? "H Margin" : "V Margin",
                               DataModel::Objects::kParamTypeInteger, min, max, (cell.*getter)());
    exposer.AddParam(id, DataModel::CreateCaptureValueWrapper<CLayoutMarginWrapper>(
                             &cell, info, getter, setter, nullptr, nullptr));
}

void ExposeInternalAlign(CLayoutValueExposer& exposer, IGroupLayoutCell& cell)
{
    // One string is enough for both alignments: IsWanted refills it, and each use follows its own
    // check.
    CCharString id;
    if (exposer.IsWanted("internal_h_align", id))
    {
        const CParamInfo info = exposer.DescribeNames("internal_h_align", "Internal H-Align",
                                                      DataModel::Objects::kParamTypeInteger,
                                                      kHAlignNames, 2, cell.GetInternalHAlign());
        exposer.AddParam(id, DataModel::CreateCaptureValueWrapper<CLayoutInternalHAlignWrapper>(
                                 &cell, info, &IGroupLayoutCell::GetInternalHAlign,
                                 &IGroupLayoutCell::SetInternalHAlign, nullptr, nullptr));
    }
    if (exposer.IsWanted("internal_v_align", id))
    {
        const CParamInfo info = exposer.DescribeNames("internal_v_align", "Internal V-Align",
                                                      DataModel::Objects::kParamTypeInteger,
                                                      kVAlignNames, 2, cell.GetInternalVAlign());
        exposer.AddParam(id, DataModel::CreateCaptureValueWrapper<CLayoutInternalVAlignWrapper>(
                                 &cell, info, &IGroupLayoutCell::GetInternalVAlign,
                                 &IGroupLayoutCell::SetInternalVAlign, nullptr, nullptr));
    }
}

void ExposeDisplayAndScaling(CLayoutValueExposer& exposer, ILayoutCell& cell)
{
    CCharString id;
    if (exposer.IsWanted("display", id))
    {
        // The wrapper works on a bool while the description counts in numbers, hence the explicit
        // 1.0 and 0.0 for the default.
        const CParamInfo info =
            exposer.DescribeNames("display", "Display", DataModel::Objects::kParamTypeBoolean,
                                  "false;true", 1, cell.IsDisplayed() ? 1.0 : 0.0);
        exposer.AddParam(id, DataModel::CreateCaptureValueWrapper<CLayoutDisplayWrapper>(
                                 &cell, info, &ILayoutCell::IsDisplayed, &ILayoutCell::SetDisplayed,
                                 nullptr, nullptr));
    }
    if (exposer.IsWanted("scaling", id))
    {
        const double scaling = cell.GetScaling();
        // The range must contain the current scaling, or the default would lie outside it: scaling
        // 2 gives 0 to 100, scaling 150 gives 0 to 150. The final true keeps the whole-number text
        // away, which would show 1.5 as "2".
        const CParamInfo info = exposer.DescribeNumber(
            "scaling", "Scaling", DataModel::Objects::kParamTypeReal, 0.0,
            scaling > kLayoutMaxScaling ? scaling : kLayoutMaxScaling, scaling, true);
        exposer.AddParam(id, DataModel::CreateCaptureValueWrapper<CLayoutScalingWrapper>(
                                 &cell, info, &ILayoutCell::GetScaling, &ILayoutCell::SetScaling,
                                 nullptr, nullptr));
    }
}

// width and height: the range follows the cell's limits; a write is a requested size, which the
// cell keeps within its limits and reports through its size event.
void ExposeSize(CLayoutValueExposer& exposer, ILayoutCell& cell, bool isWidth)
{
    const char* const suffix = isWidth ? "width" : "height";
    CCharString id;
    if (!exposer.IsWanted(suffix, id))
        return;
    // A pointer to the component getter selects width or height once; the limits, the default and
    // the wrapper then all use the same choice.
    const auto component = isWidth ? &Core::C2DSize::GetWidth : &Core::C2DSize::GetHeight;
    // The limits are read here, so they must have been applied to the cell before. A minimum of -1
    // becomes 0 and a negative maximum becomes the largest int: min_width 50 without max_width
    // gives 50 to 2147483647.
    const int32_t minimum = (cell.GetMinSize().*component)();
    const int32_t maximum = (cell.GetMaxSize().*component)();
    const CParamInfo info = exposer.DescribeNumber(
        suffix, isWidth ? "Width" : "Height", DataModel::Objects::kParamTypeInteger,
        minimum > 0 ? minimum : 0, maximum >= 0 ? maximum : kLayoutLargestInt,
        (cell.GetSize().*component)());
    // Reading and writing take different routes: the value comes from the current size, a write
    // goes to the fixed width or height. The cell's size events are passed along because layout
    // can change the size without a write to this value.
    exposer.AddParam(id,
                     DataModel::CreateCaptureValueSubStructWrapper<CLayoutSizeWrapper>(
                         &cell, info, &Graphics::IConst2DSize::GetSize,
                         isWidth ? &ILayoutCell::SetFixedWidth : &ILayoutCell::SetFixedHeight,
                         component, isWidth ? &Core::C2DSize::SetWidth : &Core::C2DSize::SetHeight,
                         &cell.GetSizeEvents(), nullptr));
}

// Covers the four limits: isMinimum selects which size of the cell is used, isWidth which part of
// it.
void ExposeLimit(CLayoutValueExposer& exposer, ILayoutCell& cell, const char* suffix,
                 const char* name, bool isMinimum, bool isWidth)
{
    CCharString id;
    if (!exposer.IsWanted(suffix, id))
        return;
    const auto getter = isMinimum ? &ILayoutCell::GetMinSize : &ILayoutCell::GetMaxSize;
    const auto component = isWidth ? &Core::C2DSize::GetWidth : &Core::C2DSize::GetHeight;
    // The range starts at -1 rather than 0 so that a skin can write "no limit", the same number a
    // missing attribute stores.
    const CParamInfo info =
        exposer.DescribeNumber(suffix, name, DataModel::Objects::kParamTypeInteger, -1.0,
                               kLayoutLargestInt, ((cell.*getter)().*component)());
    // The cell's setters take a whole size, so the wrapper also needs the component's getter and
    // setter to change one side of it. No event is passed for the limits.
    exposer.AddParam(
        id, DataModel::CreateCaptureValueSubStructWrapper<CLayoutLimitWrapper>(
                &cell, info, getter,
                isMinimum ? &ILayoutCell::SetMinSize : &ILayoutCell::SetMaxSize, component,
                isWidth ? &Core::C2DSize::SetWidth : &Core::C2DSize::SetHeight, nullptr, nullptr));
}

// Position is the one layout value here that skins can only read: it is registered as a const
// parameter and has no setter.
void ExposePosition(CLayoutValueExposer& exposer, ILayoutCell& cell, bool isHorizontal)
{
    const char* const suffix = isHorizontal ? "h_position" : "v_position";
    CCharString id;
    if (!exposer.IsWanted(suffix, id))
        return;
    const auto component = isHorizontal ? &Core::C2DPoint::GetX : &Core::C2DPoint::GetY;
    const CParamInfo info = exposer.DescribeNumber(
        suffix, isHorizontal ? "H Position" : "V Position", DataModel::Objects::kParamTypeInteger,
        0.0, kLayoutLargestInt, (cell.GetPosition().*component)());
    // The position events are passed so that the value can follow moves made by the layout, as no
    // write to this value ever causes one.
    exposer.AddConstParam(
        id,
        DataModel::CreateConstCaptureValueSubStructWrapper<CLayoutPositionWrapper>(
            &cell, info, &ILayoutCell::GetPosition, component, &cell.GetPositionEvents(), nullptr));
}

// The offsets are described from 0 whatever the cell's offset is.
void ExposeOffset(CLayoutValueExposer& exposer, ILayoutCell& cell, bool isHorizontal)
{
    const char* const suffix = isHorizontal ? "h_offset" : "v_offset";
    CCharString id;
    if (!exposer.IsWanted(suffix, id))
        return;
    // With h_offset="10" the cell starts at 10, yet the default is 0 unless the element has a
    // default attribute for this suffix.
    const CParamInfo info =
        exposer.DescribeNumber(suffix, isHorizontal ? "Horizontal Offset" : "Vertical Offset",
                               DataModel::Objects::kParamTypeInteger, 0.0, kLayoutLargestInt, 0.0);
    exposer.AddParam(id, DataModel::CreateCaptureValueSubStructWrapper<CLayoutOffsetWrapper>(
                             &cell, info, &ILayoutCell::GetOffset, &ILayoutCell::SetOffset,
                             isHorizontal ? &Core::C2DVector::GetX : &Core::C2DVector::GetY,
                             isHorizontal ? &Core::C2DVector::SetX : &Core::C2DVector::SetY,
                             nullptr, nullptr));
}

// Values that only a group layout cell has. Type and spacing are not set from attributes in this
// file, so their defaults are whatever the cell holds on entry.
void ExposeGroupLayoutOwnValues(CLayoutValueExposer& exposer, Layout::CGroupLayoutCell& cell)
{
    using Layout::CGroupLayoutCell;
    const IConstNamedAttributes& attributes = exposer.GetAttributes();
    CCharString id;
    if (exposer.IsWanted("layout_type", id))
    {
        // The order of the names has to match the numbers of the layout types, since the current
        // type is used directly as the index: 0 shows "horizontal", 2 shows "stack".
        const CParamInfo info =
            exposer.DescribeNames("layout_type", "Layout", DataModel::Objects::kParamTypeInteger,
                                  "horizontal;vertical;stack", 2, cell.GetLayoutType());
        exposer.AddParam(id, DataModel::CreateCaptureValueWrapper<CLayoutTypeWrapper>(
                                 &cell, info, &CGroupLayoutCell::GetLayoutType,
                                 &CGroupLayoutCell::SetLayoutType, nullptr, nullptr));
    }
    // The range from these attributes is a starting point; attributes under "spacing" itself are
    // read afterwards and can replace it.
    const int32_t minSpacing = attributes.GetIntValue("min_spacing", -kLayoutDefaultMarginLimit);
    const int32_t maxSpacing = attributes.GetIntValue("max_spacing", kLayoutDefaultMarginLimit);
    if (exposer.IsWanted("spacing", id))
    {
        const CParamInfo info =
            exposer.DescribeNumber("spacing", "Spacing", DataModel::Objects::kParamTypeInteger,
                                   minSpacing, maxSpacing, cell.GetSpacing());
        exposer.AddParam(id, DataModel::CreateCaptureValueWrapper<CLayoutSpacingWrapper>(
                                 &cell, info, &CGroupLayoutCell::GetSpacing,
                                 &CGroupLayoutCell::SetSpacing, nullptr, nullptr));
    }
    if (exposer.IsWanted("reflow", id))
    {
        // The default comes from the cell, so the reflow attribute must be applied first, as
        // ExposeGroupLayoutValues does.
        const CParamInfo info =
            exposer.DescribeNames("reflow", "Reflow", DataModel::Objects::kParamTypeBoolean,
                                  "Off;On", 1, cell.GetReflow() ? 1.0 : 0.0);
        exposer.AddParam(id, DataModel::CreateCaptureValueWrapper<CLayoutReflowWrapper>(
                                 &cell, info, &CGroupLayoutCell::GetReflow,
                                 &CGroupLayoutCell::SetReflow, nullptr, nullptr));
    }
}

void ApplyPlacementAttributes(Layout::ILayoutOptions& options,
                              const IConstNamedAttributes& attributes)
{
    // -1 is no alignment but a mark for a text other than the two ends. The options then keep what
    // they have, unlike the group cell, where the fallback is written.
    const int32_t hAlign = ReadLayoutAlign(attributes, "h_align", "left", "right", -1);
    if (hAlign >= 0)
        options.SetHAlign(static_cast<Core::Align::EHAlign>(hAlign));
    const int32_t vAlign = ReadLayoutAlign(attributes, "v_align", "top", "bottom", -1);
    if (vAlign >= 0)
        options.SetVAlign(static_cast<Core::Align::EVAlign>(vAlign));
    // Presence is tested apart from the number, because 0 is a valid position: h_position="0" sets
    // 0, while a missing attribute leaves the position alone.
    if (attributes.GetValue("h_position") != nullptr)
        options.SetX(attributes.GetIntValue("h_position", 0));
    if (attributes.GetValue("v_position") != nullptr)
        options.SetY(attributes.GetIntValue("v_position", 0));
    float fraction = 0.0f;
    // Only percentages are taken here: "50%" sets the fraction 0.5, and a plain "200" is passed
    // over. The shared variable is used only after a successful read, so a leftover width never
    // reaches the height.
    if (ReadLayoutPercent(attributes.GetValue("width"), fraction))
        options.SetWidthFraction(fraction);
    if (ReadLayoutPercent(attributes.GetValue("height"), fraction))
        options.SetHeightFraction(fraction);
    // Written in any case: without the attribute, flex goes back to 0.
    options.SetFlex(attributes.GetFloatValue("flex", 0.0f));
}

} // namespace

bool ExposeGroupCellValues(CSkinModelFactory& factory, IGroupLayoutCell& cell,
                           const IConstNamedAttributes& attributes)
{
    // Must come before the exposures, which take defaults and ranges from the cell.
    const bool isApplied = ApplyGroupCellAttributes(factory, cell, attributes);
    // An invalid scaling therefore leaves the cell set up but registers none of its values or
    // actions.
    CLayoutValueExposer exposer(factory, attributes, isApplied);
    ExposeMargin(exposer, cell, true);
    ExposeMargin(exposer, cell, false);
    ExposeInternalAlign(exposer, cell);
    ExposeDisplayAndScaling(exposer, cell);
    ExposeSize(exposer, cell, true);
    ExposeSize(exposer, cell, false);
    // Registered after width and height, but the order does not affect their ranges, which come
    // from the cell and not from these values.
    ExposeLimit(exposer, cell, "min_width", "Min Width", true, true);
    ExposeLimit(exposer, cell, "min_height", "Min Height", true, false);
    ExposeLimit(exposer, cell, "max_width", "Max Width", false, true);
    ExposeLimit(exposer, cell, "max_height", "Max Height", false, false);
    ExposePosition(exposer, cell, true);
    ExposePosition(exposer, cell, false);
    ExposeOffset(exposer, cell, true);
    ExposeOffset(exposer, cell, false);
    // The pair lets a skin open and close a layout change itself. Each action is registered on its
    // own reference, so a skin that uses one has to refer to the other as well to get both.
    exposer.AddCellAction(cell, "BeginLayoutChange", &ILayoutCell::BeginLayoutChange);
    exposer.AddCellAction(cell, "EndLayoutChange", &ILayoutCell::EndLayoutChange);
    return exposer.IsOk();
}

bool ExposeGroupLayoutValues(CSkinModelFactory& factory, Layout::CGroupLayoutCell& cell,
                             const IConstNamedAttributes& attributes)
{
    // Runs first because it applies the shared attributes; its result is kept and not returned at
    // once, so the settings below reach the cell even after a failure.
    const bool isGroupCellOk = ExposeGroupCellValues(factory, cell, attributes);
    // All three are written whether or not the attribute exists, so a missing one means off or 0.
    // The "flip" attribute drives the reverse setting; it and spacing_flex are applied here
    // without becoming parameters.
    cell.SetReflow(attributes.IsTrue("reflow"));
    cell.SetReverse(attributes.IsTrue("flip"));
    cell.SetSpacingFlex(attributes.GetDoubleValue("spacing_flex", 0.0));
    // A new exposer continues from the earlier result: if the group cell part failed, none of the
    // layout's own values are registered and the function returns false.
    CLayoutValueExposer exposer(factory, attributes, isGroupCellOk);
    ExposeGroupLayoutOwnValues(exposer, cell);
    return exposer.IsOk();
}

bool ExposePlacementValues(CSkinModelFactory& factory, Layout::ILayoutOptions* options,
                           const IConstNamedAttributes& attributes)
{
    // A cell without placement options is a normal case, not an error: there is nothing to apply
    // or expose.
    if (options == nullptr)
        return true;
    ApplyPlacementAttributes(*options, attributes);
    // Starts as true because applying the placement attributes reports no failure; only
    // descriptions and registrations can make the result false.
    CLayoutValueExposer exposer(factory, attributes, true);
    CCharString id;
    if (exposer.IsWanted("h_align", id))
    {
        // The default is the alignment after the attributes were applied, so it also covers one
        // that was already set and that the element did not name.
        const CParamInfo info =
            exposer.DescribeNames("h_align", "H Align", DataModel::Objects::kParamTypeInteger,
                                  kHAlignNames, 2, options->GetHAlign());
        exposer.AddParam(id, DataModel::CreateCaptureValueWrapper<CLayoutHAlignWrapper>(
                                 options, info, &Layout::ILayoutOptions::GetHAlign,
                                 &Layout::ILayoutOptions::SetHAlign, nullptr, nullptr));
    }
    if (exposer.IsWanted("v_align", id))
    {
        const CParamInfo info =
            exposer.DescribeNames("v_align", "V Align", DataModel::Objects::kParamTypeInteger,
                                  kVAlignNames, 2, options->GetVAlign());
        exposer.AddParam(id, DataModel::CreateCaptureValueWrapper<CLayoutVAlignWrapper>(
                                 options, info, &Layout::ILayoutOptions::GetVAlign,
                                 &Layout::ILayoutOptions::SetVAlign, nullptr, nullptr));
    }
    if (exposer.IsWanted("flex", id))
    {
        // A real value shown without decimals.
        const CParamInfo info =
            exposer.DescribeNumber("flex", "Flex", DataModel::Objects::kParamTypeReal, 0.0,
                                   kLayoutMaxFlex, options->GetFlex());
        exposer.AddParam(id, DataModel::CreateCaptureValueWrapper<CLayoutFlexWrapper>(
                                 options, info, &Layout::ILayoutOptions::GetFlex,
                                 &Layout::ILayoutOptions::SetFlex, nullptr, nullptr));
    }
    return exposer.IsOk();
}

// Differs from the other exposures in that it applies no attribute: it only registers the
// visibility the widget's cell has now.
bool ExposeWidgetVisibleValue(CSkinModelFactory& factory, GUI::CBaseWidgetLayoutCell& cell,
                              const IConstNamedAttributes& attributes)
{
    CLayoutValueExposer exposer(factory, attributes, true);
    CCharString id;
    // True is right here since the exposer has just been made and cannot have failed; the value is
    // simply not referred to.
    if (!exposer.IsWanted("visible", id))
        return true;
    // Named by the full id, where the layout values use fixed names such as "Width".
    CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0, id.c_str());
    // The current visibility goes in as the flag's default. If the read fails, the value is still
    // registered below and the function returns false.
    exposer.Note(
        factory.ReadFlagInfo(info, attributes, "visible", "Hide;Show", cell.IsWidgetVisible()));
    using Wrapper = DataModel::TParamValueWrapper<GUI::CBaseWidgetLayoutCell, bool>;
    exposer.AddParam(id, DataModel::CreateCaptureValueWrapper<Wrapper>(
                             &cell, info, &GUI::CBaseWidgetLayoutCell::IsWidgetVisible,
                             &GUI::CBaseWidgetLayoutCell::SetWidgetVisible, nullptr, nullptr));
    return exposer.IsOk();
}

} // namespace Mirren::AppEngine

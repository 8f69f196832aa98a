// The values of parameter widgets as model values. Not RT: skin build time and GUI thread only.
#include "Mirren/AppEngine/ParamWidgetExposure.h"

#include "Mirren/AppEngine/ExposedValueIds.h"
#include "Mirren/AppEngine/FlagSubObject.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/Controls/CurveViewer.h"
#include "Mirren/DataModel/Controls/ParamControlInterfaces.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamButton.h"
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamButton.h"
#include "Mirren/DataModel/GUIWidgets/ParamScratchPad.h"
#include "Mirren/DataModel/ValueWrapperForms.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace Mirren::AppEngine
{
namespace
{

using Containers::IConstNamedAttributes;
using DataModel::Controls::IParamControl;
using DataModel::Controls::IParamViewer;
using DataModel::Controls::IParamViewerConfig;
using DataModel::Objects::CParamInfo;

using CControlPositionWrapper = DataModel::TParamValueWrapper<IParamControl, double, IParamViewer>;
using CViewerPositionWrapper = DataModel::TConstParamValueWrapper<IParamViewer, double>;
using CConfigCountWrapper = DataModel::TParamValueWrapper<IParamViewerConfig, int>;
using CConfigNumberWrapper = DataModel::TParamValueWrapper<IParamViewerConfig, double>;
using CCurveOrientationWrapper =
    DataModel::TParamValueWrapper<DataModel::Controls::ICurveViewer, bool>;
using CScratchPadRangeWrapper =
    DataModel::TParamValueWrapper<DataModel::GUIWidgets::CParamScratchPad, int>;

// Makes widget properties available to the skin as model values, each along the same path: build
// the id, stop with success when the skin does not refer to it, fill a description, wrap the
// getter and setter, and register the wrapper with the model. Attributes that also configure the
// widget are applied before the id is checked, so they work without an id and the described
// default already reflects them. Failures are gathered into the result and do not stop the steps
// that follow.
constexpr double kWidgetMaxCount = std::numeric_limits<int32_t>::max();
constexpr double kWidgetDefaultMaxZoom = 10.0;

// The element's id, a dot, prefix and name; empty when the element has no id.
Core::CCharString ParamWidgetValueId(const IConstNamedAttributes& attributes, const char* prefix,
                                     const char* name)
{
    // A null prefix counts as empty. For an element "pad" with prefix "x_" and name "value", the
    // suffix is "x_value" and the id "pad.x_value".
    const std::string suffix = std::string(prefix != nullptr ? prefix : "") + name;
    return GetExposedValueId(attributes, suffix.c_str());
}

// A description of the given range and type, first read from the sub-object attributes of
// attributeName (the name and other object attributes only). The result of the read.
bool DescribeObjectValue(CSkinModelFactory& factory, const IConstNamedAttributes& attributes,
                         const char* attributeName, DataModel::Objects::ParamType type, double min,
                         double max, double defaultValue, CParamInfo& info)
{
    // The read comes first so that the lines below overwrite whatever it did to range, default and
    // type. The order is the reverse of DescribeRangedValue, where the skin may change the range.
    const bool isRead = factory.ReadSubObjectInfo(info, attributes, attributeName);
    info.SetMin(min);
    info.SetMax(max);
    info.SetDefault(defaultValue);
    info.SetType(type);
    return isRead;
}

// A description of the given range, which the sub-object attributes of attributeName (with
// "max", "min" and "default") may change, then of the type. The result of the read.
bool DescribeRangedValue(CSkinModelFactory& factory, const IConstNamedAttributes& attributes,
                         const char* attributeName, DataModel::Objects::ParamType type, double min,
                         double max, double defaultValue, CParamInfo& info)
{
    // Set before the read, so these values stand wherever the skin gives no attribute of its own.
    info.SetMin(min);
    info.SetMax(max);
    info.SetDefault(defaultValue);
    const bool isRead = factory.ReadSubParamInfo(info, attributes, attributeName);
    // Set after the read, so the attributes cannot change the type the caller asked for.
    info.SetType(type);
    return isRead;
}

// The last step for the writable values. Callers put it to the left of "&& isRead", because the
// other order would skip the registration after a failed description read.
bool AddWidgetParam(CSkinModelFactory& factory, const Core::CCharString& id,
                    ISkinModel::Param* wrapper)
{
    return factory.GetModel()->AddParam(id.c_str(), wrapper, factory.GetRequiredIds(), true);
}

// The described default is the effective count, while the wrapper reads and writes the plain
// positions count, so the two may differ. No change event of the configuration is handed to the
// wrapper.
bool ExposeConfigCount(CSkinModelFactory& factory, const IConstNamedAttributes& attributes,
                       const std::string& prefix, IParamViewerConfig& config)
{
    const std::string name = prefix + "positions_count";
    const Core::CCharString id = GetExposedValueId(attributes, name.c_str());
    if (!IsExposedValueReferred(factory, id))
        return true;
    // Type and range are only placeholders here, as DescribeRangedValue sets them. What matters is
    // the id, which serves as the name unless the attributes give another.
    CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0, id.c_str());
    const bool isRead =
        DescribeRangedValue(factory, attributes, name.c_str(), DataModel::Objects::kParamTypeInteger,
                            0.0, kWidgetMaxCount, config.GetEffectivePositionsCount(), info);
    auto* const wrapper = DataModel::CreateCaptureValueWrapper<CConfigCountWrapper>(
        &config, info, &IParamViewerConfig::GetPositionsCount,
        &IParamViewerConfig::SetPositionsCount, nullptr, nullptr);
    return AddWidgetParam(factory, id, wrapper) && isRead;
}

bool ExposeConfigZoom(CSkinModelFactory& factory, const IConstNamedAttributes& attributes,
                      const std::string& prefix, IParamViewerConfig& config)
{
    const std::string name = prefix + "zoom";
    const Core::CCharString id = GetExposedValueId(attributes, name.c_str());
    if (!IsExposedValueReferred(factory, id))
        return true;
    CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0, id.c_str());
    // The prefix applies to this attribute too: with "x_" it is "x_max_zoom". It only supplies the
    // starting maximum, which the sub-object attributes of the zoom value can still replace.
    const double maxZoom = attributes.GetDoubleValue((prefix + "max_zoom").c_str(), kWidgetDefaultMaxZoom);
    const bool isRead = DescribeRangedValue(factory, attributes, name.c_str(),
                                            DataModel::Objects::kParamTypeReal, 1.0, maxZoom,
                                            config.GetZoom(), info);
    auto* const wrapper = DataModel::CreateCaptureValueWrapper<CConfigNumberWrapper>(
        &config, info, &IParamViewerConfig::GetZoom, &IParamViewerConfig::SetZoom,
        &config.GetZoomChangedEvent(), nullptr);
    return AddWidgetParam(factory, id, wrapper) && isRead;
}

bool ExposeConfigOffset(CSkinModelFactory& factory, const IConstNamedAttributes& attributes,
                        const std::string& prefix, IParamViewerConfig& config)
{
    const std::string name = prefix + "offset";
    const Core::CCharString id = GetExposedValueId(attributes, name.c_str());
    if (!IsExposedValueReferred(factory, id))
        return true;
    CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0, id.c_str());
    // Unlike the zoom, the offset keeps its range of 0 to 1 whatever the skin's attributes say.
    const bool isRead = DescribeObjectValue(factory, attributes, name.c_str(),
                                            DataModel::Objects::kParamTypeReal, 0.0, 1.0,
                                            config.GetOffset(), info);
    auto* const wrapper = DataModel::CreateCaptureValueWrapper<CConfigNumberWrapper>(
        &config, info, &IParamViewerConfig::GetOffset, &IParamViewerConfig::SetOffset,
        &config.GetOffsetChangedEvent(), nullptr);
    return AddWidgetParam(factory, id, wrapper) && isRead;
}

// A template because it needs nothing from the button but GetLoop and SetLoop, which both button
// classes provide.
template<typename Button>
bool ExposeButtonLoop(CSkinModelFactory& factory, const IConstNamedAttributes& attributes,
                      Button& button)
{
    // There are three cases: a true flag, a false flag, and neither, which leaves the button's own
    // mode untouched. That is why the value is not simply assigned from one test.
    if (attributes.IsTrue("loop"))
        button.SetLoop(true);
    else if (attributes.IsFalse("loop"))
        button.SetLoop(false);
    const Core::CCharString id = GetExposedValueId(attributes, "loop");
    if (!IsExposedValueReferred(factory, id))
        return true;
    CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0, "Loop");
    // GetLoop is read after the attribute was applied, so the default is the mode the button
    // really starts with.
    const bool isRead = factory.ReadFlagInfo(info, attributes, "loop", "false;true", button.GetLoop());
    auto* const wrapper =
        DataModel::CreateCaptureValueWrapper<DataModel::TParamValueWrapper<Button, bool>>(
            &button, info, &Button::GetLoop, &Button::SetLoop, nullptr, nullptr);
    return AddWidgetParam(factory, id, wrapper) && isRead;
}

} // namespace

// The prefix goes into the id only; the description is read from "value" without it, so controls
// of one element with different prefixes share those attributes. The current position becomes the
// default.
bool ExposeParamControlValue(CSkinModelFactory& factory, const IConstNamedAttributes& attributes,
                             const char* prefix, IParamControl& control)
{
    const Core::CCharString id = ParamWidgetValueId(attributes, prefix, "value");
    if (!IsExposedValueReferred(factory, id))
        return true;
    CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0, id.c_str());
    const bool isRead =
        DescribeObjectValue(factory, attributes, "value", DataModel::Objects::kParamTypeInteger,
                            0.0, 1.0, control.GetPosition(), info);
    // The getter belongs to the viewer interface and the setter to the control interface, which is
    // why the wrapper type names both. The control is passed a second time as the capture.
    auto* const wrapper = DataModel::CreateCaptureValueWrapper<CControlPositionWrapper>(
        &control, info, &IParamViewer::GetPosition, &IParamControl::SetPosition,
        &control.GetPositionChangedEvent(), &control);
    return AddWidgetParam(factory, id, wrapper) && isRead;
}

// The description is complete when constructed and no attributes are read for it, so the result
// depends on the registration alone. The wrapper has no setter and therefore goes in through
// AddConstParam.
bool ExposeParamViewerValue(CSkinModelFactory& factory, const IConstNamedAttributes& attributes,
                            IParamViewer& viewer)
{
    const Core::CCharString id = GetExposedValueId(attributes, "value");
    if (!IsExposedValueReferred(factory, id))
        return true;
    const CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 1.0, viewer.GetPosition(),
                          id.c_str());
    auto* const wrapper = DataModel::CreateConstCaptureValueWrapper<CViewerPositionWrapper>(
        &viewer, info, &IParamViewer::GetPosition, &viewer.GetPositionChangedEvent(), &viewer);
    return factory.GetModel()->AddConstParam(id.c_str(), wrapper, factory.GetRequiredIds(), true);
}

bool ExposeViewerConfigValues(CSkinModelFactory& factory, const IConstNamedAttributes& attributes,
                              const char* prefix, IParamViewerConfig& config)
{
    const std::string start(prefix != nullptr ? prefix : "");
    // Each outcome is stored before they are combined, and the offset call stands first in the
    // final expression. Chaining the calls directly with && would leave out the later values after
    // the first failure.
    const bool isCountDone = ExposeConfigCount(factory, attributes, start, config);
    const bool isZoomDone = ExposeConfigZoom(factory, attributes, start, config);
    return ExposeConfigOffset(factory, attributes, start, config) && isCountDone && isZoomDone;
}

bool ExposeCurveOrientation(CSkinModelFactory& factory, const IConstNamedAttributes& attributes,
                            const char* prefix, DataModel::Controls::ICurveViewer& viewer)
{
    // Vertical only when asked for by the exact word: a graph draws its input across by default.
    const char* const orientation = attributes.GetValue("orientation");
    // Set on every call, so an orientation the viewer had before is replaced even when the
    // attribute is absent. The attribute is read without the prefix, whereas the id and the
    // description below use it.
    viewer.SetVertical(orientation != nullptr && std::string(orientation) == "vertical");
    const std::string name = std::string(prefix != nullptr ? prefix : "") + "orientation";
    const Core::CCharString id = GetExposedValueId(attributes, name.c_str());
    if (!IsExposedValueReferred(factory, id))
        return true;
    // The flag helper takes over both description and registration here. The order of the words
    // matters: the first, "horizontal", stands for false and the second, "vertical", for true.
    return RegisterFlagSubObject<CCurveOrientationWrapper>(
        factory, id.c_str(), attributes, name.c_str(), "horizontal;vertical", viewer,
        &DataModel::Controls::ICurveViewer::IsVertical,
        &DataModel::Controls::ICurveViewer::SetVertical, nullptr);
}

// The two overloads keep the shared template private to this source, so the header needs only
// forward declarations of the buttons.
bool ExposeParamButtonLoop(CSkinModelFactory& factory, const IConstNamedAttributes& attributes,
                           DataModel::GUIWidgets::CGUIImageParamButton& button)
{
    return ExposeButtonLoop(factory, attributes, button);
}

bool ExposeParamButtonLoop(CSkinModelFactory& factory, const IConstNamedAttributes& attributes,
                           DataModel::GUIWidgets::CGUIInvisibleParamButton& button)
{
    return ExposeButtonLoop(factory, attributes, button);
}

bool ExposeScratchPadPixelRanges(CSkinModelFactory& factory,
                                 const IConstNamedAttributes& attributes, double scale,
                                 DataModel::GUIWidgets::CParamScratchPad& pad)
{
    using Pad = DataModel::GUIWidgets::CParamScratchPad;
    // Pairs each attribute name with its accessors as member pointers, so one loop body serves the
    // three axes and a name cannot drift apart from its getter and setter.
    const struct
    {
        const char* name;
        int (Pad::*getter)() const;
        void (Pad::*setter)(int);
    } kAxes[] = {
        {"x_pixel_range", &Pad::GetXPixelRange, &Pad::SetXPixelRange},
        {"y_pixel_range", &Pad::GetYPixelRange, &Pad::SetYPixelRange},
        {"z_pixel_range", &Pad::GetZPixelRange, &Pad::SetZPixelRange},
    };
    bool result = true;
    for (const auto& axis : kAxes)
    {
        // -1 keeps the pad's own range.
        const double skinPixels = attributes.GetDoubleValue(axis.name, -1.0);
        // The comparison uses the unscaled number, so -1 keeps its special meaning at any scale:
        // at scale 2 it is skipped, not applied as -2.
        if (attributes.GetValue(axis.name) != nullptr && skinPixels != -1.0)
        {
            const double limit = kMaxSkinPixelLength;
            const double pixels = skinPixels * scale;
            // NaN would pass through the clamp unchanged, and converting it to int is undefined.
            // Infinite products are dropped here as well, leaving the pad's range as it was.
            if (std::isfinite(pixels))
            {
                // Clamping precedes the conversion because a double outside the range of int must
                // not be cast. The cast cuts towards zero, so half is added away from zero first:
                // 12.5 becomes 13.0 and gives 13, -12.5 gives -13, and 100000 is held to 65536.
                const double held = std::clamp(pixels, -limit, limit);
                (pad.*axis.setter)(static_cast<int>(held >= 0.0 ? held + 0.5 : held - 0.5));
            }
        }
        const Core::CCharString id = GetExposedValueId(attributes, axis.name);
        // An axis the skin does not refer to leaves the result alone, and the loop goes on with
        // the next one.
        if (!IsExposedValueReferred(factory, id))
            continue;
        CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0, id.c_str());
        // The default is read back from the pad after the attribute was applied, so it is already
        // scaled. The wrapper calls the pad's accessors directly, so values passed through the
        // model are in the pad's own pixels and the scale is not applied to them.
        const bool isRead =
            DescribeRangedValue(factory, attributes, axis.name, DataModel::Objects::kParamTypeInteger,
                                0.0, kWidgetMaxCount, (pad.*axis.getter)(), info);
        auto* const wrapper = DataModel::CreateCaptureValueWrapper<CScratchPadRangeWrapper>(
            &pad, info, axis.getter, axis.setter, nullptr, nullptr);
        // The registration stands first so that it runs even after an earlier axis failed, and the
        // old result at the end keeps that failure.
        result = AddWidgetParam(factory, id, wrapper) && isRead && result;
    }
    return result;
}

} // namespace Mirren::AppEngine

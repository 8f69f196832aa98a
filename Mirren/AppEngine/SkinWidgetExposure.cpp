// The sub-skin and skin-window exposures. Not RT: skin build time only.
#include "Mirren/AppEngine/SkinWidgetExposure.h"

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/ExposedValueIds.h"
#include "Mirren/AppEngine/GUISubSkinLightWidget.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinWidget.h"
#include "Mirren/AppEngine/WidgetExposure.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/ValueWrapperForms.h"

namespace Mirren::AppEngine
{
namespace
{

using Containers::IConstNamedAttributes;
using Core::CCharString;
using DataModel::Objects::CParamInfo;

using CSubSkinSourceWrapper = DataModel::TStringValueWrapper<CGUISubSkinLightWidget>;
using CSubSkinLoadEnabledWrapper = DataModel::TParamValueWrapper<CGUISubSkinLightWidget, bool>;
using CSubSkinAliveWrapper = DataModel::TConstParamValueWrapper<CGUISubSkinLightWidget, bool>;
using CSkinLoadedWrapper = DataModel::TConstParamValueWrapper<ISkinWidget, bool>;
using CSkinWindowOpacityWrapper = DataModel::TParamValueWrapper<ISkinWidget, double>;

// A boolean description named name, 0 to 1, default 0, with the names of its two values.
[[nodiscard]] CParamInfo DescribeSwitch(const char* name, const char* names)
{
    // The three zeros leave an empty range, which the calls below widen to 0 to 1.
    CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0, name);
    info.SetMin(0.0);
    info.SetMax(1.0);
    // The names are separated by semicolons in value order: with "Disabled;Enabled", 0 shows as
    // "Disabled" and 1 as "Enabled".
    info.SetValueToText(new DataModel::Objects::CEnumToText(names, 0, false), true);
    info.SetDefault(0.0);
    info.SetType(DataModel::Objects::kParamTypeBoolean);
    return info;
}

// The value follows IsAlive, whether the skin is started, and not IsLoaded. Getter and event must
// come from the same pair, or listeners would be notified of the wrong change.
bool AddLoadedValue(CSkinModelFactory& factory, const CCharString& id, ISkinWidget& skinWidget,
                    const char* name)
{
    // The wrapper is given the widget's address, so the widget must outlive the value in the
    // model. Added as a constant parameter with no setter, it can be read but not written by the
    // skin.
    return factory.GetModel()->AddConstParam(
        id.c_str(),
        DataModel::CreateConstCaptureValueWrapper<CSkinLoadedWrapper>(
            &skinWidget, DescribeSwitch(name, "Not loaded;Loaded"), &ISkinWidget::IsAlive,
            &skinWidget.GetAliveChangedEventProvider(), nullptr),
        factory.GetRequiredIds(), true);
}

// The suffix does double duty: it forms the id of the exposed value and names the attribute that
// holds its default text.
bool AddSourceValue(CSkinModelFactory& factory, const IConstNamedAttributes& attributes,
                    CGUISubSkinLightWidget& subSkin, const char* suffix,
                    CSubSkinSourceWrapper::Getter getter, CSubSkinSourceWrapper::Setter setter,
                    Core::IEventProvider& changedEvent)
{
    const CCharString id = GetExposedValueId(attributes, suffix);
    // A value that nothing refers to is not created, and that counts as success.
    if (!IsExposedValueReferred(factory, id))
        return true;
    DataModel::Objects::CStringInfo info(id.c_str());
    const char* const text = attributes.GetValue(suffix);
    // A missing attribute becomes an empty default, so a null pointer is never passed on.
    info.SetDefault(text != nullptr ? text : "");
    return factory.GetModel()->AddString(
        id.c_str(),
        DataModel::CreateCaptureValueWrapper<CSubSkinSourceWrapper>(&subSkin, info, getter, setter,
                                                                    &changedEvent, nullptr),
        factory.GetRequiredIds(), true);
}

} // namespace

// Adds up to four values, each only if the skin refers to it. One failure makes the result false
// without keeping the others from being added.
bool ExposeSubSkinValues(CSkinModelFactory& factory, CGUISubSkinLightWidget& subSkin,
                         const IConstNamedAttributes& attributes)
{
    // Without an id of its own the element exposes nothing, which is no error.
    if (const char* const id = attributes.GetValue("id"); id == nullptr || *id == 0)
        return true;

    bool result =
        AddSourceValue(factory, attributes, subSkin, "src", &CGUISubSkinLightWidget::GetSourceFile,
                       &CGUISubSkinLightWidget::SetSourceFile, subSkin.GetSourceFileEvent());
    // The call stands before "&& result" on purpose: the other way round, a failed "src" would
    // skip this value.
    result =
        AddSourceValue(factory, attributes, subSkin, "innerTAVML",
                       &CGUISubSkinLightWidget::GetInlineSource,
                       &CGUISubSkinLightWidget::SetInlineSource, subSkin.GetInlineSourceEvent()) &&
        result;
    // Readable and writable, but no change event is given, unlike for the two sources above.
    if (const CCharString id = GetExposedValueId(attributes, "load_enabled");
        IsExposedValueReferred(factory, id))
        result = factory.GetModel()->AddParam(
                     id.c_str(),
                     DataModel::CreateCaptureValueWrapper<CSubSkinLoadEnabledWrapper>(
                         &subSkin, DescribeSwitch("Load Enabled", "Disabled;Enabled"),
                         &CGUISubSkinLightWidget::IsLoadEnabled,
                         &CGUISubSkinLightWidget::SetLoadEnabled, nullptr, nullptr),
                     factory.GetRequiredIds(), true) &&
                 result;
    // Constant for the skin: it reflects IsAlive and is announced through the matching event,
    // while "load_enabled" is the switch that can be set.
    if (const CCharString id = GetExposedValueId(attributes, "loaded");
        IsExposedValueReferred(factory, id))
        result = factory.GetModel()->AddConstParam(
                     id.c_str(),
                     DataModel::CreateConstCaptureValueWrapper<CSubSkinAliveWrapper>(
                         &subSkin, DescribeSwitch("Loaded", "Not loaded;Loaded"),
                         &CGUISubSkinLightWidget::IsAlive, &subSkin.GetAliveChangedEventProvider(),
                         nullptr),
                     factory.GetRequiredIds(), true) &&
                 result;
    return result;
}

// Does two separate things: it applies the "window.opacity" attribute in every case, and adds the
// window values to the model only when the build goes into the skin widget itself.
bool ExposeSkinWindowValues(CSkinModelFactory& factory, ISkinWidget& skinWidget,
                            const IConstNamedAttributes& attributes, bool isBuildingIntoSkinWidget)
{
    // Used again below as the default of the exposed value, so that default agrees with the
    // opacity applied here: an attribute read as 0.5 gives a default of 0.5.
    double opacity = 1.0;
    if (ReadOpacityText(attributes.GetValue("window.opacity"), opacity))
        skinWidget.SetWindowOpacity(opacity);
    if (!isBuildingIntoSkinWidget)
        return true;
    bool result = true;
    // This id is fixed and does not depend on the element's "id", so a second call could meet it
    // again; the lookup below keeps an object already in the model from being added twice.
    const CCharString opacityId("window.opacity");
    if (IsExposedValueReferred(factory, opacityId) &&
        factory.GetModel()->GetObjects().GetObject(opacityId.c_str()) == nullptr)
    {
        CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0, "Window Opacity");
        // The range, default and type are set after this read, so they win over whatever it put
        // there. If the read fails the value is still added, but the result becomes false.
        const bool isRead = factory.ReadSubObjectInfo(info, attributes, "window.opacity");
        info.SetMin(0.0);
        info.SetMax(1.0);
        info.SetDefault(opacity);
        info.SetType(DataModel::Objects::kParamTypeReal);
        // Skins read and write the opacity through the widget itself; no change event is passed,
        // so the wrapper has none to listen to.
        result = factory.GetModel()->AddParam(
                     opacityId.c_str(),
                     DataModel::CreateCaptureValueWrapper<CSkinWindowOpacityWrapper>(
                         &skinWidget, info, &ISkinWidget::GetWindowOpacity,
                         &ISkinWidget::SetWindowOpacity, nullptr, nullptr),
                     factory.GetRequiredIds(), true) &&
                 isRead;
    }
    // AddLoadedValue runs even if the opacity step failed, since it stands left of the &&.
    if (const CCharString loadedId("window.loaded"); IsExposedValueReferred(factory, loadedId))
        result = AddLoadedValue(factory, loadedId, skinWidget, "Window Loaded") && result;
    return result;
}

} // namespace Mirren::AppEngine

// The values of 3D views and objects as model values. Not RT: skin build time and GUI thread
// only.
#include "Mirren/AppEngine/View3DExposure.h"

#include "Mirren/AppEngine/ExposedValueIds.h"
#include "Mirren/AppEngine/FlagSubObject.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/Capture.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/ValueWrapperForms.h"
#include "Mirren/GUI/OpenGL/3DObject.h"
#include "Mirren/GUI/OpenGL/OpenGLWidget.h"

#include <cmath>
#include <string>

namespace Mirren::AppEngine
{
namespace
{

using Containers::IConstNamedAttributes;
using DataModel::Objects::CParamInfo;
using GUI::OpenGL::COpenGLWidget;
using GUI::OpenGL::COpenGLWidgetBase;
using GUI::OpenGL::I3DObject;

using C3DObjectOpacityWrapper = DataModel::TParamValueWrapper<I3DObject, float>;
using C3DObjectVisibleWrapper = DataModel::TParamValueWrapper<I3DObject, bool>;
using CCameraValueWrapper = DataModel::TParamValueWrapper<COpenGLWidget, float>;
using CDriverTextWrapper = DataModel::TConstStringValueWrapper<COpenGLWidgetBase>;

// The number the attribute begins with, when it is present and finite.
bool Read3DNumber(const IConstNamedAttributes& attributes, const char* name, double& number)
{
    // Presence is tested apart from the conversion, so an attribute that is missing can be told
    // from one that reads as 0.
    if (attributes.GetValue(name) == nullptr)
        return false;
    const double value = attributes.GetDoubleValue(name, number);
    if (!std::isfinite(value))
        return false;
    // Written only once the value is known to be finite, so a caller's starting value survives a
    // missing or infinite attribute.
    number = value;
    return true;
}

// One row per camera value. The same row drives both applying the element's attribute and exposing
// the value, so a new camera value needs only a new row in kCameraValues.
struct CCameraValue
{
    // Serves as the attribute name and as the suffix of the exposed id. IsTranslation also looks
    // at its beginning, so renaming a row can change how its range is read.
    const char* name;
    float (COpenGLWidget::*getter)() const;
    void (COpenGLWidget::*setter)(float);
    // Null for a value that the view has no event for; such a value gets no gesture capture
    // either.
    Core::IEventProvider& (COpenGLWidget::*event)();
    double min;
    double max;
};

constexpr CCameraValue kCameraValues[] = {
    {"x_ratio", &COpenGLWidget::GetRatioX, &COpenGLWidget::SetRatioX, nullptr, 0.0, 1.0},
    {"y_ratio", &COpenGLWidget::GetRatioY, &COpenGLWidget::SetRatioY, nullptr, 0.0, 1.0},
    {"z_ratio", &COpenGLWidget::GetRatioZ, &COpenGLWidget::SetRatioZ, nullptr, 0.0, 1.0},
    {"transform.rx", &COpenGLWidget::GetRotationX, &COpenGLWidget::SetRotationX,
     &COpenGLWidget::GetRotationXEvent, -180.0, 180.0},
    {"transform.ry", &COpenGLWidget::GetRotationY, &COpenGLWidget::SetRotationY,
     &COpenGLWidget::GetRotationYEvent, -180.0, 180.0},
    {"transform.rz", &COpenGLWidget::GetRotationZ, &COpenGLWidget::SetRotationZ,
     &COpenGLWidget::GetRotationZEvent, -180.0, 180.0},
    {"transform.tx", &COpenGLWidget::GetTranslationX, &COpenGLWidget::SetTranslationX,
     &COpenGLWidget::GetTranslationXEvent, -10.0, 10.0},
    {"transform.ty", &COpenGLWidget::GetTranslationY, &COpenGLWidget::SetTranslationY,
     &COpenGLWidget::GetTranslationYEvent, -10.0, 10.0},
    {"transform.tz", &COpenGLWidget::GetTranslationZ, &COpenGLWidget::SetTranslationZ,
     &COpenGLWidget::GetTranslationZEvent, -20.0, 0.0},
};

// The translations read their range attributes; the ratios and rotations only the object ones.
bool IsTranslation(const CCameraValue& value)
{
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test: "transform.tx" passes, "transform.rx" and "x_ratio" do not.
    return std::string(value.name).rfind("transform.t", 0) == 0;
}

bool ExposeCameraValue(CSkinModelFactory& factory, const IConstNamedAttributes& attributes,
                       const CCameraValue& value, COpenGLWidget& view)
{
    const Core::CCharString id = GetExposedValueId(attributes, value.name);
    // A value that the skin does not refer to is no failure; nothing is created for it.
    if (!IsExposedValueReferred(factory, id))
        return true;
    CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0, id.c_str());
    const double current = (view.*value.getter)();
    bool isRead = true;
    if (IsTranslation(value))
    {
        // For a translation the table's range and the current value are set before the attributes
        // are read, so they are the starting point that the element can change.
        info.SetMin(value.min);
        info.SetMax(value.max);
        info.SetDefault(current);
        isRead = factory.ReadSubParamInfo(info, attributes, value.name);
    }
    else
    {
        // Here the order is reversed: range and default are set after reading, so whatever the
        // attributes say, a ratio stays within 0 to 1 and a rotation within -180 to 180.
        isRead = factory.ReadSubObjectInfo(info, attributes, value.name);
        info.SetMin(value.min);
        info.SetMax(value.max);
        info.SetDefault(current);
    }
    const bool hasEvent = value.event != nullptr;
    // The event getter is called only when the row has one, since calling through a null member
    // pointer is undefined. The cast gives null when the view's capture object is not an ICapture.
    auto* const wrapper = DataModel::CreateCaptureValueWrapper<CCameraValueWrapper>(
        &view, info, value.getter, value.setter, hasEvent ? &(view.*value.event)() : nullptr,
        hasEvent ? dynamic_cast<Core::ICapture*>(&view.GetCapture()) : nullptr);
    // AddParam stands on the left so that the value is registered even when its attributes failed
    // to read; the failure still reaches the result.
    return factory.GetModel()->AddParam(id.c_str(), wrapper, factory.GetRequiredIds(), true) &&
           isRead;
}

// Registers the driver texts as read-only strings, passing neither an event nor a capture, so the
// wrappers have no source that announces a change. A text that fails to register does not stop the
// ones after it.
bool ExposeDriverTexts(CSkinModelFactory& factory, const IConstNamedAttributes& attributes,
                       COpenGLWidget& view)
{
    const struct
    {
        const char* name;
        const char* (COpenGLWidgetBase::*getter)() const;
    } kDriverTexts[] = {
        {"vendor", &COpenGLWidgetBase::GetVendor},
        {"renderer", &COpenGLWidgetBase::GetRenderer},
        {"version", &COpenGLWidgetBase::GetVersion},
    };
    bool result = true;
    for (const auto& text : kDriverTexts)
    {
        const Core::CCharString id = GetExposedValueId(attributes, text.name);
        if (!IsExposedValueReferred(factory, id))
            continue;
        const DataModel::Objects::CStringInfo info(id.c_str());
        auto* const wrapper = DataModel::CreateConstCaptureValueWrapper<CDriverTextWrapper>(
            &view, info, text.getter, nullptr, nullptr);
        // The call comes before the earlier result in the condition; the other way round, one
        // failure would skip every later registration.
        result = factory.GetModel()->AddConstString(id.c_str(), wrapper, factory.GetRequiredIds(),
                                                    true) &&
                 result;
    }
    return result;
}

} // namespace

// Works in two passes: the attributes are first written to the object, then the values are
// exposed. The order matters because the exposed opacity takes its default from the object as it
// stands after the first pass.
bool Expose3DObjectValues(CSkinModelFactory& factory, const IConstNamedAttributes& attributes,
                          I3DObject& object)
{
    double opacity = 0.0;
    if (Read3DNumber(attributes, "opacity", opacity))
        object.SetOpacity(static_cast<float>(opacity));
    // An attribute that is neither true nor false, or is absent, leaves the object's visibility as
    // it was.
    if (attributes.IsTrue("visible"))
        object.SetVisible(true);
    else if (attributes.IsFalse("visible"))
        object.SetVisible(false);
    double position[3] = {0.0, 0.0, 0.0};
    bool hasPosition = false;
    const char* const positionNames[] = {"x_position", "y_position", "z_position"};
    // The read comes before the or, so every axis is read even after one was found. With only
    // y_position="2" the object is placed at 0, 2, 0.
    for (int axis = 0; axis < 3; ++axis)
        hasPosition = Read3DNumber(attributes, positionNames[axis], position[axis]) || hasPosition;
    if (hasPosition)
        object.SetPosition(static_cast<float>(position[0]), static_cast<float>(position[1]),
                           static_cast<float>(position[2]));

    bool result = true;
    const Core::CCharString opacityId = GetExposedValueId(attributes, "opacity");
    if (IsExposedValueReferred(factory, opacityId))
    {
        CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0, opacityId.c_str());
        const bool isRead = factory.ReadSubObjectInfo(info, attributes, "opacity");
        // Set after the attributes are read, so the element cannot widen the range beyond 0 to 1.
        info.SetMin(0.0);
        info.SetMax(1.0);
        info.SetDefault(object.GetOpacity());
        auto* const wrapper = DataModel::CreateCaptureValueWrapper<C3DObjectOpacityWrapper>(
            &object, info, &I3DObject::GetOpacity, &I3DObject::SetOpacity, nullptr, nullptr);
        result = factory.GetModel()->AddParam(opacityId.c_str(), wrapper,
                                              factory.GetRequiredIds(), true) &&
                 isRead && result;
    }
    const Core::CCharString visibleId = GetExposedValueId(attributes, "visible");
    // Registration stands to the left of the earlier result, so a failed opacity does not keep the
    // visibility from being exposed.
    if (IsExposedValueReferred(factory, visibleId))
        result = RegisterFlagSubObject<C3DObjectVisibleWrapper>(
                     factory, visibleId.c_str(), attributes, "visible", "false;true", object,
                     &I3DObject::IsVisible, &I3DObject::SetVisible, nullptr) &&
                 result;
    return result;
}

// All camera attributes are applied before the first value is exposed, because each exposed value
// takes its default from the view's getter. With transform.tx="3" the view is moved to 3 first,
// and the translation is then described with default 3 in a range that starts out as -10 to 10.
bool ExposeView3DValues(CSkinModelFactory& factory, const IConstNamedAttributes& attributes,
                        COpenGLWidget& view)
{
    for (const CCameraValue& value : kCameraValues)
    {
        double number = 0.0;
        // An absent or non-finite attribute leaves the view's own value alone; the 0 in number is
        // never written to it.
        if (Read3DNumber(attributes, value.name, number))
            (view.*value.setter)(static_cast<float>(number));
    }
    bool result = true;
    for (const CCameraValue& value : kCameraValues)
        result = ExposeCameraValue(factory, attributes, value, view) && result;
    // The driver texts are exposed even when a camera value failed, since the call precedes the
    // earlier result.
    return ExposeDriverTexts(factory, attributes, view) && result;
}

} // namespace Mirren::AppEngine

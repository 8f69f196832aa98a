// The catalogue of what the skin model enters with each registered object, by kind: the
// description views first, then its derived values, the metadata entries, the capture and reset
// actions of the writable kinds and the object's change event. Included only by the
// registrations, which instantiate it for every kind they take.
#pragma once

#include "Mirren/AppEngine/ResetCommand.h"
#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/ObjectsGroup.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"

#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>

namespace Mirren::AppEngine
{
namespace SubObjects
{

// The face of a registered object that its catalogue is read from: the first value kind (or the
// objects group) it converts to, or null for the kinds without a value (actions, collections).
template<class Face>
[[nodiscard]] auto* AsCatalogued(Face* face)
{
    if constexpr (std::is_convertible_v<Face*, ISkinModel::ConstParam*>)
        return static_cast<ISkinModel::ConstParam*>(face);
    else if constexpr (std::is_convertible_v<Face*, ISkinModel::ConstString*>)
        return static_cast<ISkinModel::ConstString*>(face);
    else if constexpr (std::is_convertible_v<Face*, ISkinModel::ConstCurve*>)
        return static_cast<ISkinModel::ConstCurve*>(face);
    else if constexpr (std::is_convertible_v<Face*, ISkinModel::ConstSurface*>)
        return static_cast<ISkinModel::ConstSurface*>(face);
    else if constexpr (std::is_convertible_v<Face*, ISkinModel::ConstProperty*>)
        return static_cast<ISkinModel::ConstProperty*>(face);
    else if constexpr (std::is_convertible_v<Face*, DataModel::IConstObjectsGroup*>)
        return static_cast<DataModel::IConstObjectsGroup*>(face);
    else
        return static_cast<std::nullptr_t*>(nullptr);
}

// The writable face that a registered object is reset through, or null for the read-only kinds
// and the kinds without a value.
template<class Face>
[[nodiscard]] auto* AsResettable(Face* face)
{
    if constexpr (std::is_convertible_v<Face*, ISkinModel::Param*>)
        return static_cast<ISkinModel::Param*>(face);
    else if constexpr (std::is_convertible_v<Face*, ISkinModel::String*>)
        return static_cast<ISkinModel::String*>(face);
    else if constexpr (std::is_convertible_v<Face*, ISkinModel::Curve*>)
        return static_cast<ISkinModel::Curve*>(face);
    else if constexpr (std::is_convertible_v<Face*, ISkinModel::Surface*>)
        return static_cast<ISkinModel::Surface*>(face);
    else if constexpr (std::is_convertible_v<Face*, ISkinModel::Property*>)
        return static_cast<ISkinModel::Property*>(face);
    else if constexpr (std::is_convertible_v<Face*, DataModel::IObjectsGroup*>)
        return static_cast<DataModel::IObjectsGroup*>(face);
    else
        return static_cast<std::nullptr_t*>(nullptr);
}

template<class Face>
inline constexpr bool kIsCatalogued =
    !std::is_same_v<decltype(AsCatalogued(static_cast<Face*>(nullptr))), std::nullptr_t*>;

template<class Face>
inline constexpr bool kIsResettable =
    !std::is_same_v<decltype(AsResettable(static_cast<Face*>(nullptr))), std::nullptr_t*>;

} // namespace SubObjects

template<class Face>
bool CSkinModel::RegisterViews(const char* id, Face* face, const Filter* filter)
{
    // The first view refused ends the step: the later ones are not tried.
    if constexpr (std::is_convertible_v<Face*, ConstParam*>)
        return AddInfoView(id, ".info", static_cast<ConstParam*>(face)->GetInfo(), filter);
    else if constexpr (std::is_convertible_v<Face*, ConstCurve*>)
    {
        const DataModel::Objects::IConstCurveInfo& info = static_cast<ConstCurve*>(face)->GetInfo();
        return AddInfoView(id, ".x_info", info.GetInputInfo(), filter) &&
               AddInfoView(id, ".y_info", info.GetValueInfo(), filter);
    }
    else if constexpr (std::is_convertible_v<Face*, ConstSurface*>)
    {
        const DataModel::Objects::IConstSurfaceInfo& info =
            static_cast<ConstSurface*>(face)->GetInfo();
        return AddInfoView(id, ".x_info", info.GetXInfo(), filter) &&
               AddInfoView(id, ".y_info", info.GetYInfo(), filter) &&
               AddInfoView(id, ".z_info", info.GetZInfo(), filter);
    }
    else
        return true;
}

template<class Resettable>
bool CSkinModel::RegisterResetAction(const char* id, Resettable* resettable, const Filter* filter)
{
    const std::string name = std::string(id) + ".ResetValue";
    if (filter != nullptr && !filter->IsExposed(name.c_str()))
        return true;
    return AddDerivedAction(name, std::make_unique<TResetCommand<Resettable>>(resettable), "Reset",
                            "Reset To Default Value");
}

template<class Face>
bool CSkinModel::RegisterSubObjects(const char* id, Face* face, const Filter* filter)
{
    if constexpr (SubObjects::kIsCatalogued<Face>)
    {
        auto* const value = SubObjects::AsCatalogued(face);
        // Every entry is tried even after one was refused.
        bool result = true;
        constexpr bool kIsEditable = std::is_same_v<Face, DataModel::Objects::CCaptureParam>;
        if constexpr (kIsEditable)
            result = RegisterEditableParamSubObjects(id, *face, filter);
        else if constexpr (std::is_convertible_v<Face*, ConstParam*>)
            result = RegisterParamSubObjects(id, *value, filter);
        else if constexpr (std::is_convertible_v<Face*, ConstString*>)
            result = RegisterStringSubObjects(id, *value, filter);
        else
            result = RegisterCapturingState(id, *value, filter);
        // An editable parameter's actions come before its metadata, the others' after it.
        if constexpr (!kIsEditable)
            result = AddMetadataObjects(id, value->GetInfo().GetMetadata(), filter) && result;
        if constexpr (SubObjects::kIsResettable<Face>)
        {
            auto* const resettable = SubObjects::AsResettable(face);
            result = RegisterCaptureActions(id, *resettable, filter) && result;
            result = RegisterResetAction(id, resettable, filter) && result;
        }
        if constexpr (kIsEditable)
            result = AddMetadataObjects(id, value->GetInfo().GetMetadata(), filter) && result;
        result = AddValueChangedEvent(id, *value, filter) && result;
        return result;
    }
    else if constexpr (std::is_convertible_v<Face*, DataModel::Objects::IConstAction*>)
        return RegisterActionSubObjects(id, *face, filter);
    else
        return true;
}

} // namespace Mirren::AppEngine

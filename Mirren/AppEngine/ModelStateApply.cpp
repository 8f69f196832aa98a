// Applying a model state to the live objects of a model: collection counts first, so that the
// items they create receive their values, then metadata, groups, the reset of what the state
// does not hold, and the values.
#include "Mirren/AppEngine/ModelState.h"

#include "Mirren/AppEngine/ModelStateObjects.h"
#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/DataModel/Collection.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/DataModelPersistencyPolicy.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/DataModel/ObjectsGroup.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/PostCreateCallBack.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"
#include "Mirren/Runtime/DynamicObjectsDictionary.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

using namespace ModelStateObjects;

// The lengths of the suffixes of count and meta entry names.
constexpr int kCountSuffixLength = 6;
constexpr int kMetaSuffixLength = 5;

// The entry's name without its suffix.
template<typename Entry>
[[nodiscard]] Core::CCharString ObjectNameOf(const Entry& entry, int suffixLength)
{
    Core::CCharString name(entry.GetName());
    name.Truncate(name.GetLength() - suffixLength);
    return name;
}

// Whether the policy lets the object so described be loaded; an object without description is.
[[nodiscard]] bool IsLoadable(const Containers::IConstNamedAttributes& attributes,
                              const DataModel::IConstObjectInfo* description)
{
    return description == nullptr || GetPolicy().CanLoad(&attributes, description);
}

template<typename Entries>
void ForgetNames(std::unordered_set<std::string>& names, const Entries& entries)
{
    for (const auto& entry : entries)
        names.erase(entry.GetName());
}

// Sets every kind of value the object has to its description's default.
void ResetToDefault(Runtime::IDynamicObject* object)
{
    if (auto* param = Runtime::QueryInterface<Param>(object))
        param->SetValue(param->GetInfo().GetDefault());
    if (auto* curve = Runtime::QueryInterface<Curve>(object))
        curve->SetValue(curve->GetInfo().GetDefault());
    if (auto* surface = Runtime::QueryInterface<Surface>(object))
        surface->SetValue(surface->GetInfo().GetDefault());
    if (auto* text = Runtime::QueryInterface<String>(object))
        text->SetValue(text->GetInfo().GetDefault());
    if (auto* property = Runtime::QueryInterface<Property>(object))
        property->SetValue(property->GetInfo().GetDefault());
}

} // namespace

bool CModelState::Apply(const Runtime::IConstDynamicObjectsDictionary& objects)
{
    const DataModel::IDataModelPersistencyPolicy& policy = GetPolicy();

    // A new count may create or remove objects, other collections among them, so the walk
    // starts over after each count it sets. Each entry is set at most once: a collection that
    // keeps its count within bounds of its own never reaches a stored count outside them.
    std::vector<bool> isCountSet(collectionCounts.size(), false);
    for (size_t index = 0; index < collectionCounts.size(); ++index)
    {
        if (isCountSet[index])
            continue;
        const CCountEntry& entry = collectionCounts[index];
        Runtime::IDynamicObject* const object =
            objects.GetObject(ObjectNameOf(entry, kCountSuffixLength).c_str());
        auto* const collection = Runtime::QueryInterface<DataModel::ICollection>(object);
        if (collection == nullptr || collection->GetCount() == entry.GetValue() ||
            !IsLoadable(contextAttributes,
                        Runtime::QueryInterface<DataModel::IConstObjectInfo>(object)))
            continue;
        collection->SetCount(entry.GetValue());
        isCountSet[index] = true;
        // The loop's increment brings the walk back to the first entry.
        index = static_cast<size_t>(-1);
    }

    for (CStateEntry& entry : meta)
    {
        const auto* const info = Runtime::QueryInterface<DataModel::IConstObjectInfo>(
            objects.GetObject(ObjectNameOf(entry, kMetaSuffixLength).c_str()));
        if (info == nullptr || info->GetMetadata() == nullptr)
            continue;
        Runtime::CDynamicObjectsDictionary items;
        if (AddMetadataProxies(items, *info->GetMetadata(), &contextAttributes, false))
            entry.GetValue().Apply(items);
    }

    for (CStateEntry& entry : groups)
    {
        auto* const group =
            Runtime::QueryInterface<DataModel::IObjectsGroup>(objects.GetObject(entry.GetName()));
        if (group != nullptr && policy.CanLoad(&contextAttributes, &group->GetInfo()))
            entry.GetValue().Apply(group->GetObjects());
    }

    if (!isIncremental)
    {
        std::unordered_set<std::string> unnamed;
        const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
            objects.CreateNamesIterator());
        if (names != nullptr)
        {
            for (names->First(); !names->IsDone(); names->Next())
                unnamed.insert(names->GetCurrent());
        }
        ForgetNames(unnamed, params);
        ForgetNames(unnamed, curves);
        ForgetNames(unnamed, surfaces);
        ForgetNames(unnamed, strings);
        ForgetNames(unnamed, properties);
        ForgetNames(unnamed, collectionCounts);
        for (const std::string& name : unnamed)
        {
            Runtime::IDynamicObject* const object = objects.GetObject(name.c_str());
            if (IsLoadable(contextAttributes,
                           Runtime::QueryInterface<DataModel::IConstObjectInfo>(object)))
                ResetToDefault(object);
        }
    }

    for (const CParamEntry& entry : params)
    {
        auto* const param = Runtime::QueryInterface<Param>(objects.GetObject(entry.GetName()));
        if (param != nullptr && policy.CanLoad(&contextAttributes, &param->GetInfo()))
            param->SetValue(entry.GetValue());
    }
    for (const CCurveEntry& entry : curves)
    {
        auto* const curve = Runtime::QueryInterface<Curve>(objects.GetObject(entry.GetName()));
        if (entry.GetValue() != nullptr && curve != nullptr &&
            policy.CanLoad(&contextAttributes, &curve->GetInfo()))
            curve->SetValue(*entry.GetValue());
    }
    for (const CSurfaceEntry& entry : surfaces)
    {
        auto* const surface = Runtime::QueryInterface<Surface>(objects.GetObject(entry.GetName()));
        if (entry.GetValue() != nullptr && surface != nullptr &&
            policy.CanLoad(&contextAttributes, &surface->GetInfo()))
            surface->SetValue(*entry.GetValue());
    }
    for (const CStringEntry& entry : strings)
    {
        auto* const text = Runtime::QueryInterface<String>(objects.GetObject(entry.GetName()));
        if (text != nullptr && policy.CanLoad(&contextAttributes, &text->GetInfo()))
            text->SetValue(entry.GetValue().c_str());
    }
    for (CPropertyEntry& entry : properties)
    {
        auto* const property =
            Runtime::QueryInterface<Property>(objects.GetObject(entry.GetName()));
        if (property == nullptr)
            continue;
        if (!areCallbacksDone && factory != nullptr)
        {
            if (DataModel::Objects::IPostCreateCallBack* const callback = factory->Create())
            {
                callback->Connect(&property->GetInfo());
                entry.SetPostCreateCommand(callback);
                callback->Execute(entry.GetValue());
            }
        }
        if (entry.GetValue() != nullptr && policy.CanLoad(&contextAttributes, &property->GetInfo()))
            property->SetValue(*entry.GetValue());
    }

    areCallbacksDone = factory != nullptr;
    return areCallbacksDone;
}

} // namespace Mirren::AppEngine

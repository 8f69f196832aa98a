// Filling a model state from the live objects of a model: every object the persistence policy
// lets be saved, the counts of collections, the nested states of groups and of metadata.
#include "Mirren/AppEngine/ModelState.h"

#include "Mirren/AppEngine/ModelStateObjects.h"
#include "Mirren/Containers/Iterator.h"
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

namespace Mirren::AppEngine
{
namespace
{

using namespace ModelStateObjects;

// Apply cuts these suffixes off by length alone, 6 characters for this one and 5 for the next, so
// changing either text means changing its constant in ModelStateApply.cpp. "voices.count" has 12
// characters and is cut to 6, which leaves "voices".
constexpr char kCountSuffix[] = ".count";
constexpr char kMetaSuffix[] = ".meta";

[[nodiscard]] Core::CCharString WithSuffix(const char* name, const char* suffix)
{
    Core::CCharString text(name);
    text.Append(suffix);
    return text;
}

// Calls visit(name, object) for every entry of objects, walking names and objects in step.
template<typename Visitor>
void ForEachObject(const Runtime::IConstDynamicObjectsDictionary& objects, Visitor&& visit)
{
    // The two iterators are paired by position only, so they must go through the dictionary in the
    // same order. If either is missing nothing is visited, and the walk ends as soon as one of
    // them runs out.
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
        objects.CreateNamesIterator());
    const std::unique_ptr<Containers::IIterator<Runtime::IDynamicObject>> items(
        objects.CreateIterator());
    if (names == nullptr || items == nullptr)
        return;
    names->First();
    items->First();
    for (; !names->IsDone() && !items->IsDone(); names->Next(), items->Next())
        visit(names->GetCurrent(), items->GetCurrent());
}

} // namespace

// Goes over the objects twice, first for counts and then for everything else, and calls itself for
// metadata and groups, each of which fills a state of its own. The result tells only whether a
// factory was there to supply callbacks, not whether anything was captured.
bool CModelState::Capture(const Runtime::IConstDynamicObjectsDictionary& objects,
                          const Containers::IConstNamedAttributes* attributes, bool incremental)
{
    // The passes below only append, so entries from an earlier capture have to go first.
    Clear();
    // Apply asks the policy about loading with these kept attributes, so both directions are
    // judged in the same context.
    if (attributes != nullptr)
        contextAttributes.CopyFrom(*attributes);
    // The flag does not change which entries are taken here. It matters in Apply, which resets
    // objects the state does not name only when the flag is false.
    isIncremental = incremental;
    const DataModel::IDataModelPersistencyPolicy& policy = GetPolicy();

    // Counts first and whatever the policy says: applying them creates the items that the
    // other entries may name.
    ForEachObject(objects, [&](const char* name, Runtime::IDynamicObject* object) {
        if (const auto* collection = Runtime::QueryInterface<DataModel::ICollection>(object))
            collectionCounts.emplace_back(WithSuffix(name, kCountSuffix).c_str(),
                                          collection->GetCount());
    });

    ForEachObject(objects, [&](const char* name, Runtime::IDynamicObject* object) {
        // The tests below are independent of each other, so an object with several faces leaves an
        // entry in each matching list.
        const auto* const info = Runtime::QueryInterface<DataModel::IConstObjectInfo>(object);
        if (info != nullptr && info->GetMetadata() != nullptr)
        {
            Runtime::CDynamicObjectsDictionary items;
            // The proxies belong to items and go with it at the end of this block, so the nested
            // capture has to finish inside it. An object without any admitted item gets no meta
            // entry.
            if (AddMetadataProxies(items, *info->GetMetadata(), attributes, true))
            {
                CStateEntry& entry = meta.emplace_back();
                entry.SetName(WithSuffix(name, kMetaSuffix).c_str());
                // Must come before the nested Capture, which reads factory for its property
                // callbacks and for its own result.
                entry.GetValue().factory = factory;
                entry.GetValue().Capture(items, attributes, incremental);
            }
        }
        if (const auto* param = Runtime::QueryInterface<Param>(object);
            param != nullptr && policy.CanSave(attributes, &param->GetInfo()))
            params.emplace_back(name, param->GetValue());
        if (const auto* curve = Runtime::QueryInterface<Curve>(object);
            curve != nullptr && policy.CanSave(attributes, &curve->GetInfo()))
        {
            CCurveEntry& entry = curves.emplace_back();
            entry.SetName(name);
            // GetValue gives a reference to the live function. The clone keeps the stored curve
            // apart from later edits of the model.
            entry.SetValue(curve->GetValue().Clone());
        }
        if (const auto* surface = Runtime::QueryInterface<Surface>(object);
            surface != nullptr && policy.CanSave(attributes, &surface->GetInfo()))
        {
            CSurfaceEntry& entry = surfaces.emplace_back();
            entry.SetName(name);
            entry.SetValue(surface->GetValue().Clone());
        }
        if (const auto* text = Runtime::QueryInterface<String>(object);
            text != nullptr && policy.CanSave(attributes, &text->GetInfo()))
            strings.emplace_back(name, Core::CCharString(text->GetValue()));
        if (const auto* property = Runtime::QueryInterface<Property>(object);
            property != nullptr && policy.CanSave(attributes, &property->GetInfo()))
        {
            CPropertyEntry& entry = properties.emplace_back();
            entry.SetName(name);
            entry.SetValue(property->GetValue().Clone());
            // The callback is connected and stored here but not executed. Without a factory, or
            // when it creates nothing, a null command is stored.
            DataModel::Objects::IPostCreateCallBack* const callback =
                factory != nullptr ? factory->Create() : nullptr;
            if (callback != nullptr)
                callback->Connect(&property->GetInfo());
            entry.SetPostCreateCommand(callback);
        }
        if (const auto* group = Runtime::QueryInterface<DataModel::IObjectsGroup>(object);
            group != nullptr && policy.CanSave(attributes, &group->GetInfo()))
        {
            // The reference stays valid during the nested capture, because that call appends to
            // the lists of the entry's own state and not to this one's.
            CStateEntry& entry = groups.emplace_back();
            entry.SetName(name);
            entry.GetValue().factory = factory;
            entry.GetValue().Capture(group->GetObjects(), attributes, incremental);
        }
    });

    SortEntries();
    // With a factory the callbacks are already in place, so a later Apply does not create them
    // again. Without one the flag stays false, and an Apply that finds a factory set makes up for
    // it.
    areCallbacksDone = factory != nullptr;
    return areCallbacksDone;
}

} // namespace Mirren::AppEngine

// The COLLECTION and FOREACH elements of the MODEL section: the collection object, its count
// parameter ("<id>.count"), its initial count and its sources, and the maker of the model item
// factories that the elements' ends hand their recordings to. Not RT: parse time only.
#include "Mirren/AppEngine/ConnectCommand.h"
#include "Mirren/AppEngine/ModelFactoryOperations.h"
#include "Mirren/AppEngine/SkinCollection.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelCollectionItem.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinModelFactoryHooks.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/MetadataKeys.h"
#include "Mirren/DataModel/ModelObjectWrappers.h"
#include "Mirren/DataModel/ParamValueToText.h"

#include <algorithm>
#include <climits>
#include <string>

namespace Mirren::AppEngine
{
namespace ModelCollectionElements
{

using Containers::IConstNamedAttributes;
using DataModel::Objects::CParamInfo;

inline constexpr char kPriorityTexts[] = "Off;On";

// Applies a COLLECTION's initial count in the build's "Setting up collections count..." step.
class CInitialCountCommand final : public Core::TIReturnCommand<bool>
{
public:
    // Holds a reference, so the command must run while the model still keeps the collection.
    CInitialCountCommand(CSkinCollection& collection, int count)
        : collection(collection), count(count)
    {
    }
    bool Execute() override
    {
        // The count is passed on as computed by CreateCollection, and the answer is true whatever
        // the collection makes of it.
        collection.SetCount(count);
        return true;
    }

private:
    CSkinCollection& collection;
    const int count;
};

// Without a message log the text is dropped silently; callers still report failure through their
// results.
void LogMessage(const CSkinModelFactory& factory, int32_t type, const char* text)
{
    if (Core::IMessageLog* const log = factory.GetMessageLog())
        log->Log(type, text, Core::kMessageLevelEssential);
}

// A null list means that no selection was made, so every id counts as referenced.
[[nodiscard]] bool IsReferenced(const CSkinModelFactory& factory, const std::string& id)
{
    const ISkinModelExposure* const required = factory.GetRequiredIds();
    return required == nullptr || required->IsExposed(id.c_str());
}

// The largest count a collection with this "max_count" can reach.
[[nodiscard]] int EffectiveMaxCount(int maxCount)
{
    // A negative limit means no limit: -1 gives kMaxCollectionItems, as does the INT_MAX that
    // stands for an absent max_count.
    return maxCount < 0 ? kMaxCollectionItems : std::min(maxCount, kMaxCollectionItems);
}

// Warns of an initial count above what any collection holds.
void WarnAboveCeiling(const CSkinModelFactory& factory, const char* id, int requested)
{
    if (requested > kMaxCollectionItems)
        LogMessage(factory, Core::kMessageTypeWarning, MakeCeilingWarning(id, requested).c_str());
}

// The count parameter's "persistence_priority" entry: the collection's count is applied before
// the values of its items.
void AddPersistencePriority(CParamInfo& info)
{
    DataModel::Objects::CMTSharedMetadata metadata;
    // Takes over what the "count." attributes stored before, such as a lock or file loaders, so
    // that these entries are part of the object set below.
    if (info.GetMetadata() != nullptr)
        metadata.AddObjectsFactory(info.GetMetadata());
    // The numbers are min 0, max 1 and default 1, so the priority is "On".
    const CParamInfo priority(DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 1.0, "Priority",
                              nullptr, nullptr,
                              new DataModel::Objects::CEnumToText(kPriorityTexts, 0, false));
    (void)metadata.AddParam(DataModel::kMetadataPersistencePriority, &priority);
    info.SetMetadata(&metadata);
}

// An unreferenced count costs nothing: no parameter is made and the answer is true. Otherwise the
// parameter writes straight to the collection and is notified by its items-changed event, so
// counts set by other means show up as well.
bool RegisterCollectionCount(CSkinModelFactory& factory, CSkinCollection& collection,
                             const IConstNamedAttributes& attributes, int initial)
{
    const std::string id = std::string(collection.GetId()) + ".count";
    if (!IsReferenced(factory, id))
        return true;
    // Brings a negative min_count up to 0 and an excessive one down to the ceiling, for the
    // description only; the collection keeps the range it was given.
    const int minCount = std::clamp(collection.GetMinCount(), 0, kMaxCollectionItems);
    CParamInfo info(DataModel::Objects::kParamTypeInteger, minCount,
                    EffectiveMaxCount(collection.GetMaxCount()),
                    ClampCollectionCount(initial, collection.GetMinCount(),
                                         collection.GetMaxCount()),
                    id.c_str());
    // Read after the description has its computed range, so "count.min", "count.max" and
    // "count.default" can override it.
    bool result = factory.ReadSubParamInfo(info, attributes, "count");
    info.SetValueToText(new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"), true);
    // Has to follow ReadSubParamInfo, whose metadata it extends, and precede the wrapper, which is
    // created from the finished description.
    AddPersistencePriority(info);
    auto* const value = DataModel::CreateCaptureValueWrapper<DataModel::CCountWrapper>(
        static_cast<Containers::ICount*>(&collection), info, &Containers::IConstCount::GetCount,
        &Containers::ICount::SetCount, &collection.GetItemsChangedEvent(), nullptr);
    const bool isAdded =
        factory.GetModel()->AddParam(id.c_str(), value, factory.GetRequiredIds(), true);
    result = isAdded && result;
    // The collection learns of the parameter only when both its description and its registration
    // succeeded.
    if (result)
        collection.SetCountValue(value);
    return result;
}

// The count of a FOREACH follows from its sources, so the parameter is read-only and takes no
// "count." attributes. Its default is the count at this moment, before the queued link commands
// have added any source.
bool RegisterForEachCount(CSkinModelFactory& factory, CForEachSkinCollection& forEach)
{
    const std::string id = std::string(forEach.GetId()) + ".count";
    if (!IsReferenced(factory, id))
        return true;
    CParamInfo info(DataModel::Objects::kParamTypeInteger, 0.0, kMaxCollectionItems,
                    forEach.GetCount(), id.c_str());
    auto* const value = DataModel::CreateConstCaptureValueWrapper<DataModel::CConstCountWrapper>(
        static_cast<Containers::IConstCount*>(&forEach), info, &Containers::IConstCount::GetCount,
        &forEach.GetItemsChangedEvent(), nullptr);
    return factory.GetModel()->AddConstParam(id.c_str(), value, factory.GetRequiredIds(), true);
}

// The element's start in the full pass: the content up to the end tag is recorded for the
// items, whatever becomes of the element.
void StartElement(CSkinModelFactory& factory, const IConstNamedAttributes& attributes)
{
    factory.GetParser()->StartRecording(nullptr);
    // Both are cleared before anything can fail, so an element that returns early does not leave
    // the previous element's collection pending.
    factory.SetPendingCollection(nullptr);
    factory.SetPendingForEach(nullptr);
    factory.SetImportFlags(ReadImportFlags(attributes));
}

// Makes the collection, registers it and its count, and queues the rest. Only a missing id stops
// it early; a refused registration makes the result false, but the remaining steps still run.
bool CreateCollection(CSkinModelFactory& factory, const IConstNamedAttributes& attributes)
{
    StartElement(factory, attributes);
    const char* const id = attributes.GetValue("id");
    if (id == nullptr || id[0] == 0)
    {
        LogMessage(factory, Core::kMessageTypeError,
                   "Cannot create collection, id field is empty.");
        return false;
    }
    auto* const collection = new CSkinCollection(id);
    // Made pending before the registration, so a refusal by the model does not change which
    // collection is pending.
    factory.SetPendingCollection(collection);
    collection->SetItemName(attributes.GetValue("item_name"));
    // The model owns the collection whatever the registration answers.
    bool result = factory.GetModel()->AddCollectionDisconnect(id, collection, nullptr, true);
    factory.RegisterObjectFlags(id, attributes);
    if (attributes.IsTrue("exposed") && !factory.IsPreParsed() && factory.GetExposedIds())
        factory.GetExposedIds()->Add((std::string(id) + ".count").c_str());

    const int count = attributes.GetIntValue("count", 0);
    const int minCount = attributes.GetIntValue("min_count", 0);
    const int maxCount = attributes.GetIntValue("max_count", INT_MAX);
    collection->SetCountRange(minCount, maxCount);
    // max_count wins over min_count: count 2 with min 4 gives 4, but with max 3 as well it gives
    // 3. The ceiling is not applied here, so the warning below can name the requested number.
    const int initial = std::min(maxCount, std::max(count, minCount));
    WarnAboveCeiling(factory, id, initial);
    result = RegisterCollectionCount(factory, *collection, attributes, initial) && result;

    factory.AddPendingCollection(collection);
    // Nothing has set the count yet; until this command runs, the initial number exists only in
    // the parameter's default.
    factory.AddCountCommand(new CInitialCountCommand(*collection, initial));
    return result;
}

// Unlike a COLLECTION, a FOREACH may lack an id: it then has no count parameter, but the model
// still takes it over and disconnects it. Only a missing collection_id attribute is an error.
bool CreateForEach(CSkinModelFactory& factory, const IConstNamedAttributes& attributes)
{
    StartElement(factory, attributes);
    const char* const sources = attributes.GetValue("collection_id");
    // An empty list is a FOREACH without sources, which has no items.
    if (sources == nullptr)
    {
        LogMessage(factory, Core::kMessageTypeError,
                   "Cannot create \"foreach\" collection, collection_id field is empty.");
        return false;
    }
    const char* const value = attributes.GetValue("id");
    const char* const id = value != nullptr ? value : "";
    auto* const forEach = new CForEachSkinCollection(id);
    factory.SetPendingForEach(forEach);
    forEach->SetItemName(attributes.GetValue("item_name"));
    bool result = true;
    if (id[0] != 0)
    {
        result = factory.GetModel()->AddConstCollectionDisconnect(id, forEach, nullptr, true);
        // Also while exposure is suspended: scripts follow a FOREACH through its count.
        if (attributes.IsTrue("exposed") && factory.GetExposedIds() != nullptr)
            factory.GetExposedIds()->Add((std::string(id) + ".count").c_str());
        result = RegisterForEachCount(factory, *forEach) && result;
    }
    else
        factory.GetModel()->AddDisconnect(forEach, true);

    using CBindSource = TConnectByRefWithIdCommand<CForEachSkinCollection, DataModel::IConstCollection>;
    int declared = 0;
    for (const Core::CCharString& source : SplitIdList(sources))
    {
        // Empty entries are neither linked nor counted, so a list with two ids and a gap between
        // them declares 2 sources.
        if (source.IsEmpty())
            continue;
        ++declared;
        // The source is looked up by id when the command runs, not here, so it need not have been
        // created yet.
        factory.AddLinkCommand(new CBindSource(factory.GetObjects(), forEach,
                                               &CForEachSkinCollection::AddSource, source.c_str(),
                                               nullptr));
    }
    // Counts the ids written in the element, not the sources found, which are unknown until the
    // link commands have run.
    forEach->SetDeclaredSourcesCount(declared);
    factory.AddPendingCollection(forEach);
    return result;
}

// Model item factories for every model factory of the program.
class CItemFactoryMakerRegistration
{
public:
    CItemFactoryMakerRegistration()
    {
        (void)SetCollectionItemFactoryMaker(&MakeSkinModelCollectionItemFactory);
    }
};

// These objects do their work in their constructors during static initialization, which makes the
// two element names and the item factory maker available without a call from elsewhere in this
// code.
const CModelElementCreatorRegistration kCollection("COLLECTION", &CreateCollection);
const CModelElementCreatorRegistration kForEach("FOREACH", &CreateForEach);
const CItemFactoryMakerRegistration kItemFactoryMaker;

} // namespace ModelCollectionElements
} // namespace Mirren::AppEngine

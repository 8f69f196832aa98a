// Model collection items: each built by a parser and model factory of its own that replay the
// collection's recording into a child model of the owner, with the item's messages kept out of
// the skin's log. Not RT: the model's thread only.
#include "Mirren/AppEngine/SkinModelCollectionItem.h"

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/ParsedTemplate.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/SkinParserContext.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/AppEngine/ModelImport.h"

#include <algorithm>
#include <string>

namespace Mirren::AppEngine
{

CSkinModelCollectionItem::CSkinModelCollectionItem(ISkinModel& owner, const char* itemId)
    : owner(owner),
      model(std::make_unique<CSkinModel>(owner.GetTimerProvider(), owner.GetThreadInvoker(),
                                         owner.GetPropertyInitFactory(), nullptr))
{
    model->SetId(itemId);
}

CSkinModelCollectionItem::~CSkinModelCollectionItem()
{
    Disconnect();
    // The objects go before the model: what the owner's dictionary held of them is gone.
    model.reset();
}

void CSkinModelCollectionItem::Disconnect()
{
    if (isDisconnected)
        return;
    isDisconnected = true;
    RemoveObjectsOf(owner, *model);
    model->Clear();
}

Runtime::IDynamicObject* CSkinModelCollectionItem::GetObject(const char* name) const
{
    return FindCollectionItemObject(*model, name);
}

void CSkinModelCollectionItem::SetBuildLog(Core::IMessageLog* log)
{
    (void)model->SetMessageLog(log);
}

CSkinModelCollectionItemFactory::CSkinModelCollectionItemFactory(ISkinModel& owner,
                                                                 IParsedTemplate* content,
                                                                 CSkinParserContext* context,
                                                                 const CSkinModelFactory& source)
    : owner(owner), content(content), context(context)
{
    actionFactories.CopyFrom(source.GetApplicationRegistry());
}

CSkinModelCollectionItemFactory::~CSkinModelCollectionItemFactory() = default;

bool CSkinModelCollectionItemFactory::CreateItem(
    int index, const char* itemId, const Containers::IConstNamedAttributes& parameters)
{
    return BuildItem(index, itemId, parameters, false);
}

bool CSkinModelCollectionItemFactory::CreatePrecompiledItem(
    int index, const char* itemId, const Containers::IConstNamedAttributes& parameters)
{
    return BuildItem(index, itemId, parameters, true);
}

bool CSkinModelCollectionItemFactory::BuildItem(int index, const char* itemId,
                                                const Containers::IConstNamedAttributes& parameters,
                                                bool isPrototype)
{
    // A slot is built once; a filled slot keeps its item.
    if (!items.IsFree(index))
        return false;
    auto* const item = new CSkinModelCollectionItem(owner, itemId);
    items.Put(index, item);
    if (content == nullptr)
        return true;
    CoreUtilities::CMemMessageLog log;
    item->SetBuildLog(&log);
    // Lookups and merges report to the owner's dictionary: the item's messages stay its own.
    Core::IMessageLog* const ownerLog = owner.GetObjects().SetMessageLog(&log);
    bool isBuilt = true;
    {
        CSkinParser parser(&log);
        if (context != nullptr)
            parser.RestoreContext(*context);
        CSkinModelFactory factory(&log, &parser, &item->GetModel(), &owner);
        actionFactories.RegisterInto(factory);
        factory.SetPrototypeBuild(isPrototype);
        const Containers::CNamedAttributes noAttributes;
        isBuilt = factory.ApplyModelAttributes(noAttributes, isPrototype);
        isBuilt = parser.PlayRecordedContent(*content, parameters) && isBuilt;
        isBuilt = factory.BuildModel() && isBuilt;
    }
    (void)owner.GetObjects().SetMessageLog(ownerLog);
    item->SetBuildLog(nullptr);
    return isBuilt && log.GetCount(Core::kMessageTypeError) == 0;
}

ISkinCollectionItemFactory* MakeSkinModelCollectionItemFactory(ISkinModel& owner,
                                                               IParsedTemplate* content,
                                                               CSkinParserContext* context,
                                                               CSkinModelFactory& source)
{
    return new CSkinModelCollectionItemFactory(owner, content, context, source);
}

} // namespace Mirren::AppEngine

// The items of collections in the MODEL section: each item is a child model built by a parser and
// model factory of its own from the collection's recorded content, its objects entered into the
// owner's dictionary under the item id ("coll[2].gain") until the item goes.
#pragma once

#include "Mirren/AppEngine/CustomActionFactoryRegistry.h"
#include "Mirren/AppEngine/PendingSkinCollection.h"
#include "Mirren/AppEngine/SkinCollectionItemSlots.h"
#include "Mirren/DataModel/Collection.h"

#include <memory>
#include <vector>

namespace Mirren::Core
{
class IMessageLog;
} // namespace Mirren::Core

namespace Mirren::AppEngine
{

class CSkinModel;
class CSkinModelFactory;
class IParsedTemplate;
struct CSkinParserContext;

// One item: a model made with the owner's timers, invoker and property callbacks, whose id is
// the item id. Its objects are reachable in the owner's dictionary as "<item id>.<name>" while
// the item is connected.
class CSkinModelCollectionItem final : public DataModel::ICollectionItem
{
public:
    // owner (borrowed) outlives the item.
    CSkinModelCollectionItem(ISkinModel& owner, const char* itemId);
    CSkinModelCollectionItem(const CSkinModelCollectionItem&) = delete;
    CSkinModelCollectionItem& operator=(const CSkinModelCollectionItem&) = delete;
    // Disconnects, then releases the item's model.
    ~CSkinModelCollectionItem() override;

    // Takes the item's objects out of the owner's dictionary (and its persistent and exposed
    // objects), then clears the item's model. Harmless twice.
    void Disconnect() override;
    // The model's object "<item id>.<name>"; name alone when the item id is empty.
    [[nodiscard]] Runtime::IDynamicObject* GetObject(const char* name) const override;

    [[nodiscard]] CSkinModel& GetModel() const { return *model; }
    // The log the item's model reports taken ids to while it is built; null afterwards.
    void SetBuildLog(Core::IMessageLog* log);

private:
    ISkinModel& owner;
    std::unique_ptr<CSkinModel> model;
    bool isDisconnected = false;
};

// Builds model items into owner from content; holds them in slots.
class CSkinModelCollectionItemFactory final : public ISkinCollectionItemFactory
{
public:
    // Takes content and context (null: the item parsers start from nothing); copies the host's
    // custom action factories of source.
    CSkinModelCollectionItemFactory(ISkinModel& owner, IParsedTemplate* content,
                                    CSkinParserContext* context, const CSkinModelFactory& source);
    CSkinModelCollectionItemFactory(const CSkinModelCollectionItemFactory&) = delete;
    CSkinModelCollectionItemFactory& operator=(const CSkinModelCollectionItemFactory&) = delete;
    // Frees the slots; the items in them are the collection's to delete before.
    ~CSkinModelCollectionItemFactory() override;

    [[nodiscard]] int GetCount() const override { return items.GetCount(); }
    void BeginUpdate() override {}
    void EndUpdate(bool) override {}
    void Grow(int delta) override { items.Grow(delta); }
    void Shrink(int delta) override { items.Shrink(delta); }
    bool CreateItem(int index, const char* itemId,
                    const Containers::IConstNamedAttributes& parameters) override;
    bool CreatePrecompiledItem(int index, const char* itemId,
                               const Containers::IConstNamedAttributes& parameters) override;
    [[nodiscard]] DataModel::ICollectionItem* DetachItem(int index) override
    {
        return items.Detach(index);
    }
    [[nodiscard]] DataModel::ICollectionItem* GetItem(int index) const override
    {
        return items.Get(index);
    }
    [[nodiscard]] ISkinModel* GetOwner() const override { return &owner; }

private:
    bool BuildItem(int index, const char* itemId,
                   const Containers::IConstNamedAttributes& parameters, bool isPrototype);

    ISkinModel& owner;
    std::unique_ptr<IParsedTemplate> content;
    std::unique_ptr<CSkinParserContext> context;
    TCustomActionFactoryRegistry<CSkinModelFactory> actionFactories;
    CSkinCollectionItemSlots items;
};

// The maker of model item factories that the model factory calls at the end of a COLLECTION or
// FOREACH (SetCollectionItemFactoryMaker); registered while the program runs.
[[nodiscard]] ISkinCollectionItemFactory*
MakeSkinModelCollectionItemFactory(ISkinModel& owner, IParsedTemplate* content,
                                   CSkinParserContext* context, CSkinModelFactory& source);

} // namespace Mirren::AppEngine

// The items of collections in the UI part of a skin: each item is a small skin of its own, built
// from the collection's recorded content by a UI builder of its own, whose widgets and cells go
// where the COLLECTION or FOREACH element stood, each item right after the previous one. Its
// model objects are reachable in the owner's dictionary under the item id ("tracks[1].label")
// while the item is connected. GUI thread only.
#pragma once

#include "Mirren/AppEngine/CustomActionFactoryRegistry.h"
#include "Mirren/AppEngine/PendingSkinCollection.h"
#include "Mirren/AppEngine/SkinCollectionItemSlots.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/DataModel/Collection.h"

#include <memory>
#include <utility>
#include <vector>

namespace Mirren::GUI
{
class IResourcesManager;
} // namespace Mirren::GUI

namespace Mirren::AppEngine
{

class CGUISkinData;
class ICustomWidgetFactory;
class IParsedTemplate;
class ISkinUI;
struct CSkinParserContext;

// One item: a skin data that is a child skin of the owner (it follows the owner's alive state
// and its native windows go with the owner's), whose model id is the item id.
class CSkinUICollectionItem final : public DataModel::ICollectionItem
{
public:
    // owner (borrowed) outlives the item.
    CSkinUICollectionItem(ISkinUI& owner, const char* itemId);
    CSkinUICollectionItem(const CSkinUICollectionItem&) = delete;
    CSkinUICollectionItem& operator=(const CSkinUICollectionItem&) = delete;
    // Disconnects, then unloads the item's skin (its widgets, cells and windows).
    ~CSkinUICollectionItem() override;

    // Ends every gesture the item's skin still has open, takes its objects out of the owner's
    // dictionary and disconnects the item's skin (its widgets leave their parents, its cells
    // their groups). Harmless twice.
    void Disconnect() override;
    // The model's object "<item id>.<name>"; name alone when the item id is empty.
    [[nodiscard]] Runtime::IDynamicObject* GetObject(const char* name) const override;

    [[nodiscard]] CGUISkinData& GetSkinData() const { return *skinData; }

private:
    ISkinUI& owner;
    std::unique_ptr<CGUISkinData> skinData;
    bool isDisconnected = false;
};

// Builds UI items into owner from content; holds them in slots. Entry i of the builder states is
// where item i starts: entry 0 is the state at the collection's element, and each item built
// leaves where it ended in the next entry.
class CSkinUICollectionItemFactory final : public ISkinCollectionItemFactory
{
public:
    // Takes content and context (null: the item parsers start from nothing); copies the custom
    // action factories of source. owner, resources and the factories of the custom element types
    // (which every item's builder knows) are borrowed and outlive the items.
    CSkinUICollectionItemFactory(
        ISkinUI& owner, IParsedTemplate* content, CSkinParserContext* context,
        GUI::IResourcesManager* resources, const CSkinUIElementsHandler::CHandlerState& state,
        const CSkinModelFactory& source,
        std::vector<std::pair<Core::CCharString, ICustomWidgetFactory*>> customWidgetTypes);
    CSkinUICollectionItemFactory(const CSkinUICollectionItemFactory&) = delete;
    CSkinUICollectionItemFactory& operator=(const CSkinUICollectionItemFactory&) = delete;
    // Frees the slots; the items in them are the collection's to delete before.
    ~CSkinUICollectionItemFactory() override;

    [[nodiscard]] int GetCount() const override { return items.GetCount(); }
    // Holds back the layout of the collection's group while items come and go.
    void BeginUpdate() override;
    // The group's layout as it was, laid out again with refresh.
    void EndUpdate(bool refresh) override;
    void Grow(int delta) override;
    void Shrink(int delta) override;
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
    // The owner's model.
    [[nodiscard]] ISkinModel* GetOwner() const override;

    // Where item index starts (entry 0: the collection's element); null past the entries.
    [[nodiscard]] const CSkinUIElementsHandler::CHandlerState* GetBuilderState(int index) const;

private:
    bool BuildItem(int index, const char* itemId,
                   const Containers::IConstNamedAttributes& parameters, bool isPrototype);

    ISkinUI& owner;
    std::unique_ptr<IParsedTemplate> content;
    std::unique_ptr<CSkinParserContext> context;
    GUI::IResourcesManager* resources;
    TCustomActionFactoryRegistry<CSkinModelFactory> actionFactories;
    std::vector<std::pair<Core::CCharString, ICustomWidgetFactory*>> customWidgetTypes;
    std::vector<CSkinUIElementsHandler::CHandlerState> builderStates;
    CSkinCollectionItemSlots items;
    bool wasAutoLayout = false;
    bool isLayoutHeld = false;
};

} // namespace Mirren::AppEngine

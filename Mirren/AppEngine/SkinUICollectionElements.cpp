// COLLECTION and FOREACH in the UI part of a skin: the model factory's creators record the
// element's content; the end turns the recording into a UI item factory that builds every item
// where the element stood. Parse thread only.
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/AppEngine/ParsedTemplate.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/SkinParserContext.h"
#include "Mirren/AppEngine/SkinUI.h"
#include "Mirren/AppEngine/SkinUICollectionItem.h"
#include "Mirren/AppEngine/SkinUICustomWidgetEntry.h"

namespace Mirren::AppEngine
{

bool CSkinUIElementsHandler::OnCollectionEnd()
{
    return AttachUICollectionItems(false);
}

bool CSkinUIElementsHandler::OnForEachEnd()
{
    return AttachUICollectionItems(true);
}

bool CSkinUIElementsHandler::AttachUICollectionItems(bool isForEach)
{
    if (parser == nullptr)
        return true;
    const Containers::IConstNamedAttributes* attributes = nullptr;
    IParsedTemplate* const content = parser->StopRecording(&attributes);
    if (content == nullptr)
        return true;
    // Items live in the enclosing skin when there is one, as the collection's model items do.
    ISkinUI* const owner = parentSkinUI != nullptr ? parentSkinUI : skinUI;
    if (owner == nullptr || owner->GetSkinModel() == nullptr)
    {
        delete content;
        return true;
    }
    CHandlerState state;
    GetCurrentState(state);
    auto* const items = new CSkinUICollectionItemFactory(
        *owner, content, parser->SaveContext(static_cast<int>(modelFactory.GetImportFlags())),
        resources, state, modelFactory, GetCustomWidgetTypes());
    return isForEach ? modelFactory.AttachForEachBuilder(items)
                     : modelFactory.AttachCollectionBuilder(items);
}

std::vector<std::pair<Core::CCharString, ICustomWidgetFactory*>>
CSkinUIElementsHandler::GetCustomWidgetTypes() const
{
    std::vector<std::pair<Core::CCharString, ICustomWidgetFactory*>> types;
    types.reserve(customWidgets.size());
    for (const auto& entry : customWidgets)
        types.emplace_back(entry->record.name, &entry->factory);
    return types;
}

bool CSkinUIElementsHandler::PreParseCustomWidgetAttributes(const CAttributes& attributes)
{
    return OnPrePassDragDrop(attributes);
}

} // namespace Mirren::AppEngine

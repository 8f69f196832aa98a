// UI collection items: each built by a parser and UI builder of their own that replay the
// collection's recording into a child skin of the owner, starting where the previous item ended.
// Not RT: the GUI thread only.
#include "Mirren/AppEngine/SkinUICollectionItem.h"

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/GUISkinData.h"
#include "Mirren/AppEngine/ParsedTemplate.h"
#include "Mirren/AppEngine/SkinLoadingReportQueue.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/SkinParserContext.h"
#include "Mirren/AppEngine/SkinUICustomWidgetBuilder.h"
#include "Mirren/AppEngine/SkinUI.h"
#include "Mirren/AppEngine/WidgetOpenList.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/AppEngine/ModelImport.h"
#include "Mirren/Layout/BaseGroupLayoutCell.h"

#include <algorithm>
#include <string>

namespace Mirren::AppEngine
{

// Requires an owner that already has a skin model, since it is dereferenced unchecked. The item's
// skin shares the timer, thread invoker and property init factory of that model.
CSkinUICollectionItem::CSkinUICollectionItem(ISkinUI& owner, const char* itemId) : owner(owner)
{
    ISkinModel& ownerModel = *owner.GetSkinModel();
    skinData =
        std::make_unique<CGUISkinData>(ownerModel.GetTimerProvider(), ownerModel.GetThreadInvoker(),
                                       &owner, ownerModel.GetPropertyInitFactory(), nullptr);
    // Zoom, scale and refresh priority are copied while the skin is still empty, so the content
    // that BuildItem plays later is built with the owner's values.
    skinData->SetZoom(owner.GetZoom());
    skinData->SetDefaultScale(owner.GetDefaultScale());
    skinData->SetRefreshPriority(owner.GetRefreshPriority());
    // GetObject and the removal in Disconnect pass only the model, so this id is what ties the
    // item's names to it.
    skinData->GetSkinModel()->SetId(itemId);
}

// Disconnect still uses the skin data, so it has to run before the reset. If the item was
// disconnected earlier, the call does nothing.
CSkinUICollectionItem::~CSkinUICollectionItem()
{
    Disconnect();
    skinData.reset();
}

void CSkinUICollectionItem::Disconnect()
{
    if (isDisconnected)
        return;
    // Set before the work starts, so a call that comes back here while gestures end or widgets
    // leave returns at once.
    isDisconnected = true;
    // Gestures nest: a gesture still open on a control of the item ends with it.
    while (skinData->IsCaptured())
        skinData->EndCapture();
    // Taken out of the owner's dictionary first, so lookups there stop finding these objects
    // before the skin is disconnected.
    RemoveObjectsOf(*owner.GetSkinModel(), *skinData->GetSkinModel());
    skinData->Disconnect();
}

Runtime::IDynamicObject* CSkinUICollectionItem::GetObject(const char* name) const
{
    return FindCollectionItemObject(*skinData->GetSkinModel(), name);
}

CSkinUICollectionItemFactory::CSkinUICollectionItemFactory(
    ISkinUI& owner, IParsedTemplate* content, CSkinParserContext* context,
    GUI::IResourcesManager* resources, const CSkinUIElementsHandler::CHandlerState& state,
    const CSkinModelFactory& source,
    std::vector<std::pair<Core::CCharString, ICustomWidgetFactory*>> customWidgetTypes)
    : owner(owner), content(content), context(context), resources(resources),
      customWidgetTypes(std::move(customWidgetTypes)), builderStates(1, state)
{
    // Copied now so that BuildItem can register them in each item's own model factory without
    // needing source again.
    actionFactories.CopyFrom(source.GetApplicationRegistry());
}

CSkinUICollectionItemFactory::~CSkinUICollectionItemFactory() = default;

ISkinModel* CSkinUICollectionItemFactory::GetOwner() const
{
    return owner.GetSkinModel();
}

const CSkinUIElementsHandler::CHandlerState*
CSkinUICollectionItemFactory::GetBuilderState(int index) const
{
    // The sign is checked before the cast, which would turn -1 into a huge index. With 3 slots, 0
    // to 3 are valid, and 3 is where a fourth item would start.
    if (index < 0 || static_cast<size_t>(index) >= builderStates.size())
        return nullptr;
    return &builderStates[static_cast<size_t>(index)];
}

void CSkinUICollectionItemFactory::BeginUpdate()
{
    Layout::IGroupLayoutCell* const group = builderStates.front().groupCell;
    // A second BeginUpdate must not read the group again: it would store the switched-off state as
    // the original one, and EndUpdate would never turn the layout back on.
    if (group == nullptr || isLayoutHeld)
        return;
    wasAutoLayout = group->IsAutoLayout();
    isLayoutHeld = true;
    group->SetAutoLayout(false, false);
}

void CSkinUICollectionItemFactory::EndUpdate(bool refresh)
{
    Layout::IGroupLayoutCell* const group = builderStates.front().groupCell;
    if (group == nullptr || !isLayoutHeld)
        return;
    isLayoutHeld = false;
    // Restores the remembered setting rather than turning layout on, so a group that had automatic
    // layout off keeps it off.
    group->SetAutoLayout(wasAutoLayout, refresh);
}

void CSkinUICollectionItemFactory::Grow(int delta)
{
    // Growing from 2 to 5 slots gives 6 state entries. The new ones are default states until the
    // item before each is built, so items have to be built in index order.
    items.Grow(delta);
    // Entry 0, the collection's own place, always stays: one entry more than there are slots.
    builderStates.resize(static_cast<size_t>(items.GetCount()) + 1);
}

void CSkinUICollectionItemFactory::Shrink(int delta)
{
    items.Shrink(delta);
    // Shrinking from 5 slots to 2 keeps entries 0 to 2, so a later item 2 still starts where item
    // 1 ended.
    builderStates.resize(static_cast<size_t>(items.GetCount()) + 1);
}

bool CSkinUICollectionItemFactory::CreateItem(int index, const char* itemId,
                                              const Containers::IConstNamedAttributes& parameters)
{
    return BuildItem(index, itemId, parameters, false);
}

bool CSkinUICollectionItemFactory::CreatePrecompiledItem(
    int index, const char* itemId, const Containers::IConstNamedAttributes& parameters)
{
    return BuildItem(index, itemId, parameters, true);
}

// Replays the recording into a new child skin, using a parser and builder that live only for this
// call. Returns false for a filled slot, a failed step or any logged error.
bool CSkinUICollectionItemFactory::BuildItem(int index, const char* itemId,
                                             const Containers::IConstNamedAttributes& parameters,
                                             bool isPrototype)
{
    // A slot is built once; a filled slot keeps its item.
    if (!items.IsFree(index))
        return false;
    auto* const item = new CSkinUICollectionItem(owner, itemId);
    // Stored before the build, so an item whose build fails stays in its slot and can still be
    // detached.
    items.Put(index, item);
    if (content == nullptr)
        return true;
    CGUISkinData& skin = item->GetSkinData();
    CoreUtilities::CMemMessageLog log;
    // Lookups and merges report to the owner's dictionary: the item's messages stay its own.
    IAppObjectsDictionary& ownerObjects = owner.GetSkinModel()->GetObjects();
    // The previous log is kept because this one is a local: it must be put back before the
    // function returns.
    Core::IMessageLog* const ownerLog = ownerObjects.SetMessageLog(&log);
    bool isBuilt = true;
    {
        // The inner block destroys the builder and parser before the owner's log is restored and
        // the messages are counted.
        CSkinParser parser(&log);
        if (context != nullptr)
            parser.RestoreContext(*context);
        CSkinUIElementsHandler builder(&log, &parser, &skin, resources, &owner);
        CSkinUICustomWidgetBuilder customWidgets(builder);
        if (!customWidgetTypes.empty())
        {
            builder.SetCustomWidgetBuilder(&customWidgets);
            for (const auto& [name, widgets] : customWidgetTypes)
                (void)builder.AddCustomWidget(name.c_str(), widgets, false);
            // The custom types are added first and the handlers registered after them, all before
            // the recording is played.
            builder.RegisterElementHandlers();
        }
        CSkinModelFactory& factory = builder.GetModelFactory();
        actionFactories.RegisterInto(factory);
        factory.SetPrototypeBuild(isPrototype);
        // For index 0 this is the place of the collection's element; for any other index it is
        // what building the previous item left.
        builder.SetBaseState(builderStates[static_cast<size_t>(index)]);
        // The collection's group is laid out once every item is in (EndUpdate).
        builder.SetFinalRelayoutFlag(false);
        const Containers::CNamedAttributes noAttributes;
        // The item's model has no attributes of its own here; the item's parameters go to the
        // playback instead.
        isBuilt = factory.ApplyModelAttributes(noAttributes, isPrototype);
        // What the item opens waits in its own list, which joins the owner's when built.
        ISkinWidgetOpenList* const openList = skin.GetWidgetOpenList();
        openList->SetOpen(false);
        builder.PushOpenList(openList);
        isBuilt = parser.PlayRecordedContent(*content, parameters) && isBuilt;
        isBuilt = builder.ExecutePostOpenCommands() && isBuilt;
        // Enabled and set alive only after playback and the post-open commands, so the skin is not
        // live while half built.
        skin.GetSkinModel()->SetEnabled(true);
        skin.SetAlive(true);
        // Building item 1 fills entry 2, the start of item 2. It has to be read while the builder
        // still exists.
        if (static_cast<size_t>(index) + 1 < builderStates.size())
            builder.GetContinuationState(builderStates[static_cast<size_t>(index) + 1]);
    }
    (void)ownerObjects.SetMessageLog(ownerLog);
    // Errors make the build fail even if every step returned true. Warnings never do, and they
    // trigger a report on their own only for a prototype.
    const bool hasErrors = log.GetCount(Core::kMessageTypeError) != 0;
    if (hasErrors || (isPrototype && log.GetCount(Core::kMessageTypeWarning) != 0))
        PostSkinLoadingReport(owner.GetLoadingReports(), log, true, false, nullptr);
    return isBuilt && !hasErrors;
}

} // namespace Mirren::AppEngine

// The books of one loaded skin.
#include "Mirren/AppEngine/GUISkinData.h"

#include "Mirren/GUI/LightWidget.h"
#include "Mirren/GUI/SystemObject.h"
#include "Mirren/GUI/Widget.h"
#include "Mirren/Layout/BaseGroupLayoutCell.h"
#include "Mirren/Layout/LayoutCell.h"
#include "Mirren/Layout/TableLayoutCell.h"

#include <algorithm>

namespace Mirren::AppEngine
{

namespace
{

// Removes all occurrences, since the same pointer can be registered more than once.
template<class T>
void EraseEveryGUISkinDataEntry(std::vector<T*>& list, const T* entry)
{
    list.erase(std::remove(list.begin(), list.end(), entry), list.end());
}

// The entries that are not null, each once, in the list's order.
template<class T>
std::vector<T*> DistinctGUISkinDataEntries(const std::vector<T*>& list)
{
    std::vector<T*> distinct;
    for (T* const entry : list)
    {
        if (entry != nullptr &&
            std::find(distinct.begin(), distinct.end(), entry) == distinct.end())
            distinct.push_back(entry);
    }
    return distinct;
}

// Deletes the entries, the last registered first, and empties the list.
template<class T>
void DeleteGUISkinDataEntriesBackwards(std::vector<T*>& list)
{
    while (!list.empty())
    {
        T* entry = list.back();
        // Taken off the list before the delete, so the list never holds a pointer to an object
        // being destroyed.
        list.pop_back();
        delete entry;
    }
}

} // namespace

CGUISkinData::CGUISkinData(System::ITimerProvider* timerProvider, System::IThreadInvoker* invoker,
                           ISkinUI* parent,
                           DataModel::Objects::IPostCreateCallBackFactory* modelContext,
                           Core::IMessageLog* log)
    : skinModel(timerProvider, invoker, modelContext, log), parent(parent)
{
    // A skin without a parent is a root: its liveness is its own flag alone, and its GUI thread
    // invoker has to come from SetGUIThreadInvoker.
    if (parent == nullptr)
        return;
    parent->GetAliveChangedEventProvider().AddListener(parentAliveListener);
    parent->AddChildSkin(&destroyCommand);
    guiThreadInvoker = parent->GetGUIThreadInvoker();
    loadingReports = parent->GetLoadingReports();
}

CGUISkinData::~CGUISkinData()
{
    // The parent is left first, so it can no longer notify this skin or run its destroy command
    // during Unload. The parent must outlive this object, because IsAlive still asks it while
    // Unload runs.
    if (parent != nullptr)
    {
        parent->GetAliveChangedEventProvider().RemoveListener(parentAliveListener);
        parent->RemoveChildSkin(&destroyCommand);
    }
    Unload();
}

void CGUISkinData::SetGUIThreadInvoker(System::IThreadInvoker* invoker)
{
    guiThreadInvoker = invoker;
}

void CGUISkinData::AddFontFile(const char* path)
{
    fontFiles.emplace_back(path);
}

void CGUISkinData::AddOwnedSystemObject(GUI::ISystemObjectDestroy* object)
{
    ownedSystemObjects.push_back(object);
}

void CGUISkinData::AddOwnedWidget(GUI::IWidget* widget)
{
    ownedWidgets.push_back(widget);
}

void CGUISkinData::AddOwnedLightWidget(GUI::ILightWidget* widget)
{
    ownedLightWidgets.push_back(widget);
}

void CGUISkinData::AddWindow(Layout::ILayoutCell* cell)
{
    topLevelCells.push_back(cell);
}

void CGUISkinData::AddTableRow(Layout::ITableLayoutRow* row)
{
    tableRows.push_back(row);
}

void CGUISkinData::AddConnection(Core::IDisconnect* connection)
{
    connections.push_back(connection);
}

void CGUISkinData::AddCaptureSource(Core::IConstCapture* capture)
{
    AddBeginCaptureSource(capture);
    AddEndCaptureSource(capture);
}

void CGUISkinData::UnhookCaptureSource(Core::IConstCapture& capture)
{
    capture.GetBeginCaptureEvent().RemoveListener(sourceBeginListener);
    capture.GetEndCaptureEvent().RemoveListener(sourceEndListener);
}

// An open source has added one to captureCount. Once it is unhooked its end is no longer heard, so
// that one is given back here.
void CGUISkinData::DropShareOf(const Core::IConstCapture& capture)
{
    if (capture.IsCaptured())
        EndCapture();
}

void CGUISkinData::RemoveCaptureSource(Core::IConstCapture* capture)
{
    if (capture == nullptr)
        return;
    // Each registration hooked a listener and counts a begin of the source once.
    const auto registrations = std::count(captureSources.begin(), captureSources.end(), capture);
    EraseEveryGUISkinDataEntry(captureSources, capture);
    // Done even when the count is 0, because a source added through AddEndCaptureSource alone is
    // not in the list. The loop then covers the further registrations: with two, it runs once, and
    // the loop after it gives back two shares if the source is open.
    UnhookCaptureSource(*capture);
    for (auto registration = registrations; registration > 1; --registration)
        UnhookCaptureSource(*capture);
    for (auto registration = registrations; registration > 0; --registration)
        DropShareOf(*capture);
}

void CGUISkinData::EndOpenCaptures()
{
    // Ending a source runs listeners that may change the list: a copy, each source once.
    for (Core::IConstCapture* const capture : DistinctGUISkinDataEntries(captureSources))
    {
        // An earlier end may have removed this source, so its address is looked up again before
        // the pointer is used. The order of the two tests matters.
        if (std::find(captureSources.begin(), captureSources.end(), capture) ==
                captureSources.end() ||
            !capture->IsCaptured())
            continue;
        // A nested skin is ended through its own sources. Its EndCapture would take just one from
        // its count and leave the sources open.
        if (auto* const child = dynamic_cast<CGUISkinData*>(capture))
            child->EndOpenCaptures();
        else if (auto* const control = dynamic_cast<Core::ICapture*>(capture))
            control->EndCapture();
    }
}

void CGUISkinData::AddBeginCaptureSource(Core::IConstCapture* capture)
{
    if (capture == nullptr)
        return;
    // This is the one place that enters a source in the list; AddEndCaptureSource only hooks a
    // listener. A source added through both therefore counts once.
    captureSources.push_back(capture);
    capture->GetBeginCaptureEvent().AddListener(sourceBeginListener);
}

void CGUISkinData::AddEndCaptureSource(Core::IConstCapture* capture)
{
    if (capture != nullptr)
        capture->GetEndCaptureEvent().AddListener(sourceEndListener);
}

void CGUISkinData::SetParentOpenList(ISkinWidgetOpenList* list)
{
    parentOpenList = list;
    if (list == nullptr)
    {
        (void)openList.Execute();
        return;
    }
    // The state is copied before joining, so this list agrees with its parent list from the start.
    openList.SetOpen(list->IsOpen());
    list->AddChildList(&openList);
}

void CGUISkinData::AddChildSkin(Core::ICommand* command)
{
    childSkins.push_back(command);
}

void CGUISkinData::RemoveChildSkin(Core::ICommand* command)
{
    EraseEveryGUISkinDataEntry(childSkins, command);
}

// Alive means that this skin's flag is set and, with a parent, that the parent is alive too. A
// cleared flag settles it without asking the parent.
bool CGUISkinData::IsAlive() const
{
    if (parent == nullptr || !isAliveFlag)
        return isAliveFlag;
    return parent->IsAlive();
}

// Counts overlapping gestures so that listeners see one. Two sources that overlap take the count
// through 1, 2, 1, 0, which gives one begin event and one end event.
void CGUISkinData::BeginCapture()
{
    ++captureCount;
    if (captureCount == 1)
        beginCaptureEvent.Notify();
}

void CGUISkinData::EndCapture()
{
    // An end without a begin is ignored; it must not take the count below zero or send an end
    // event.
    if (captureCount == 0)
        return;
    --captureCount;
    if (captureCount == 0)
        endCaptureEvent.Notify();
}

void CGUISkinData::SetAlive(bool isAlive)
{
    if (isAlive == isAliveFlag)
        return;
    // Compares the effective state, not the flag. Under a parent that is not alive, changing the
    // flag leaves IsAlive false, so no event is sent.
    const bool wasAlive = IsAlive();
    isAliveFlag = isAlive;
    if (IsAlive() != wasAlive)
        aliveChangedEvent.Notify();
}

void CGUISkinData::OnParentAliveChanged()
{
    // With the flag cleared this skin is not alive whatever the parent does, so the parent's
    // change alters nothing here.
    if (isAliveFlag)
        aliveChangedEvent.Notify();
}

// The GUI thread's invoker is used only while the skin is alive; otherwise, or when none was set,
// commands go through the model's invoker.
System::IThreadInvoker* CGUISkinData::GetCommandInvoker() const
{
    if (IsAlive() && guiThreadInvoker != nullptr)
        return guiThreadInvoker;
    return skinModel.GetThreadInvoker();
}

// Destroys the system side only. The C++ objects stay in their lists until Unload deletes them.
void CGUISkinData::DestroySystemObjects()
{
    for (GUI::ISystemObjectDestroy* object : ownedSystemObjects)
    {
        if (object != nullptr)
            object->Destroy();
    }
    for (GUI::IWidget* widget : ownedWidgets)
    {
        if (widget != nullptr)
            widget->Destroy();
    }
    // A child's command reaches its own children, so the whole tree below is covered.
    const std::vector<Core::ICommand*> children = childSkins;
    // Walks a copy, because a child may take itself off childSkins through RemoveChildSkin while
    // its command runs.
    for (Core::ICommand* child : children)
    {
        if (child != nullptr)
            child->Execute();
    }
}

void CGUISkinData::DetachTopLevelCells()
{
    if (topLevelCells.empty())
        return;
    // Automatic layout is switched off on all cells before the first one is detached, so that no
    // cell lays itself out in a half-dismantled tree.
    for (auto at = topLevelCells.rbegin(); at != topLevelCells.rend(); ++at)
    {
        if (*at != nullptr)
            (*at)->SetAutoLayout(false, false);
    }
    // The cells of a skin built into a cell of another skin share one group: it is laid out once,
    // after every cell left it.
    Layout::IGroupLayoutCell* group = nullptr;
    bool wasAutoLayout = false;
    if (topLevelCells.front() != nullptr)
        group = dynamic_cast<Layout::IGroupLayoutCell*>(topLevelCells.front()->GetParent());
    if (group != nullptr)
    {
        wasAutoLayout = group->IsAutoLayout();
        group->SetAutoLayout(false, false);
    }
    for (auto at = topLevelCells.rbegin(); at != topLevelCells.rend(); ++at)
    {
        if (*at != nullptr)
            (*at)->Detach();
    }
    // Restored only when it was on before; a group that was not laying out automatically is left
    // that way.
    if (group != nullptr && wasAutoLayout)
        group->SetAutoLayout(true, true);
}

void CGUISkinData::DetachLightWidgets()
{
    for (GUI::ILightWidget* widget : ownedLightWidgets)
    {
        if (widget == nullptr)
            continue;
        // Unload deletes these widgets later, so their holders must let go of them now.
        if (GUI::ILightWidget* holder = widget->GetParent(); holder != nullptr)
            (void)holder->RemoveChild(widget);
    }
}

void CGUISkinData::DisconnectConnections()
{
    std::vector<Core::IDisconnect*> disconnected;
    // Swapped out first, so the walk is unaffected by changes to the member while connections are
    // being closed, and the member is already empty for the next load.
    disconnected.swap(connections);
    for (Core::IDisconnect* connection : disconnected)
    {
        if (connection == nullptr)
            continue;
        connection->Disconnect();
        delete connection;
    }
}

void CGUISkinData::Disconnect()
{
    std::vector<Core::IConstCapture*> sources;
    sources.swap(captureSources);
    // All sources are unhooked before any share is dropped, so no source can change the count in
    // between. A source registered twice appears twice, so an open one gives back both of its
    // shares.
    for (Core::IConstCapture* capture : sources)
    {
        if (capture != nullptr)
            UnhookCaptureSource(*capture);
    }
    for (const Core::IConstCapture* capture : sources)
    {
        if (capture != nullptr)
            DropShareOf(*capture);
    }
    if (parentOpenList != nullptr)
    {
        parentOpenList->RemoveChildList(&openList);
        parentOpenList = nullptr;
    }
    openList.Clear();
    skinModel.Clear();
    if (isAliveFlag)
    {
        // Follows the rule of SetAlive: listeners are told only if the effective state changes.
        // The flag stays cleared until SetAlive sets it again.
        const bool wasAlive = IsAlive();
        isAliveFlag = false;
        if (IsAlive() != wasAlive)
            aliveChangedEvent.Notify();
    }
    DetachTopLevelCells();
    DetachLightWidgets();
    DisconnectConnections();
}

// The order matters: system objects are destroyed first, then listeners, layout and connections
// are taken apart, and only then are objects deleted. The owned lists end up empty, so the
// destructor can call this again after an explicit Unload without deleting anything twice.
void CGUISkinData::Unload()
{
    DestroySystemObjects();
    Disconnect();
    // The model's objects go while the widgets their listeners watch still exist; afterwards the
    // model is empty, so that the next load can register the same ids again.
    skinModel.ReleaseObjects();
    DeleteGUISkinDataEntriesBackwards(topLevelCells);
    // Rows leave through Remove instead of a delete here, the last added first, and each is off
    // the list before its call.
    while (!tableRows.empty())
    {
        Layout::ITableLayoutRow* row = tableRows.back();
        tableRows.pop_back();
        if (row != nullptr)
            row->Remove();
    }
    DeleteGUISkinDataEntriesBackwards(ownedSystemObjects);
    DeleteGUISkinDataEntriesBackwards(ownedWidgets);
    DeleteGUISkinDataEntriesBackwards(ownedLightWidgets);
    RemoveSkinFontFiles(fontFiles);
}

} // namespace Mirren::AppEngine

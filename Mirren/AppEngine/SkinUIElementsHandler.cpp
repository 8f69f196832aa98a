/*
 * Tracks, while a skin is parsed, where the next element goes and what it inherits. Creators push
 * cells, tables, levels, text state and 3D objects onto separate stacks, and the end handlers pop
 * what their element pushed, so the two sides must match or later elements land in the wrong
 * parent. With an empty stack the getters for cells, text state and 3D parent answer from
 * baseState, which is how a sub-skin or collection item resumes from a snapshot taken elsewhere.
 * Once the pass is over, ExecutePostOpenCommands builds the model, runs the deferred commands and
 * lays out the cells before widgets are opened.
 */
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/AppEngine/OpenCommandQueueing.h"
#include "Mirren/AppEngine/SkinUI.h"
#include "Mirren/AppEngine/SkinUICustomWidgetEntry.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/Graphics/FontManager.h"
#include "Mirren/GUI/Widget.h"
#include "Mirren/GUI/Window.h"
#include "Mirren/GUI/WindowAttributes.h"
#include "Mirren/Layout/BaseGroupLayoutCell.h"
#include "Mirren/Layout/LayoutOptions.h"
#include "Mirren/Layout/TableLayoutCell.h"

namespace Mirren::AppEngine
{

namespace
{

constexpr int kWindowTextColorKind = 0;

// Packs red into the low byte, the order textColor uses: red 0x12, green 0x34 and blue 0x56 give
// 0x563412.
uint32_t SkinHandlerWindowTextColor()
{
    const Core::CColor color = GUI::GetSystemColor(kWindowTextColorKind);
    return uint32_t(color.red) | (uint32_t(color.green) << 8) | (uint32_t(color.blue) << 16);
}

// Tolerates an empty stack, since calling pop_back on an empty deque is undefined behaviour.
template<typename T>
void PopIfAny(std::deque<T>& stack)
{
    if (!stack.empty())
        stack.pop_back();
}

} // namespace

CSkinUIElementsHandler::CHandlerState::CHandlerState()
    : font(&Graphics::CFontManager::GetInstance(), Graphics::GetDefaultFontDescription()),
      textColor(SkinHandlerWindowTextColor())
{
    font.GetDescription().SetWeight(Graphics::CFontDescription::kDefaultWeight);
}

CSkinUIElementsHandler::CHandlerState::CHandlerState(const CHandlerState& other) = default;

// Written out by hand because the font is carried over through Set. A field added to the class
// must be added here too: the defaulted copy constructor picks it up by itself, but SetBaseState
// and GetContinuationState go through this operator and would silently drop it.
CSkinUIElementsHandler::CHandlerState&
CSkinUIElementsHandler::CHandlerState::operator=(const CHandlerState& other)
{
    if (this == &other)
        return *this;
    groupCell = other.groupCell;
    groupInsertionPoint = other.groupInsertionPoint;
    table = other.table;
    tableRow = other.tableRow;
    level = other.level;
    anchors = other.anchors;
    parent3D = other.parent3D;
    current3D = other.current3D;
    openList = other.openList;
    font.Set(other.font);
    fontSizeMode = other.fontSizeMode;
    fontEscapement = other.fontEscapement;
    textColor = other.textColor;
    isLightWidgets = other.isLightWidgets;
    return *this;
}

CSkinUIElementsHandler::CSkinUIElementsHandler(Core::IMessageLog* log, CSkinParser* parser,
                                               ISkinUI* skinUI, GUI::IResourcesManager* resources,
                                               ISkinUI* parentSkinUI)
    : parser(parser), log(log), resources(resources), skinUI(skinUI), parentSkinUI(parentSkinUI),
      modelFactory(log, parser, skinUI != nullptr ? skinUI->GetSkinModel() : nullptr,
                   parentSkinUI != nullptr ? parentSkinUI->GetSkinModel() : nullptr)
{
    Reset();
    RegisterGUIActionFactories();
    RegisterElementHandlers();
}

// Defaulted here rather than in the header because customWidgets holds unique_ptrs to
// CCustomWidgetEntry, which the header only declares; destroying them needs the full type from
// SkinUICustomWidgetEntry.h.
CSkinUIElementsHandler::~CSkinUIElementsHandler() = default;

// The cell, table, 3D and menu stacks hold plain pointers, so clearing them destroys none of those
// objects. Font entries and pending commands are held by unique_ptr and are deleted here.
void CSkinUIElementsHandler::Reset()
{
    groupStack.clear();
    tableStack.clear();
    widgetLevels.Clear();
    fontStack.clear();
    escapementStack.clear();
    textColorStack.clear();
    parent3DStack.clear();
    menuStack.clear();
    postOpenCommands.clear();
    topLevelCells.clear();
    modelFactory.Reset();
}

void CSkinUIElementsHandler::SetBaseState(const CHandlerState& state)
{
    baseState = state;
    widgetLevels.SetBase(state.level, state.anchors);
    // The insertion points live in the cell and the table themselves, so copying the state is not
    // enough: without handing them back, new children would go wherever the group's and table's
    // own positions happen to be.
    if (state.groupCell != nullptr)
        state.groupCell->SetCurrentCell(state.groupInsertionPoint);
    if (state.table != nullptr)
        state.table->SetCurrentRow(state.tableRow);
    widgetLevels.PushAnchors(state.anchors);
    // Needs an explicit copy because current3D is a plain member without a fallback, whereas
    // GetCurrent3DParent finds the base parent by itself while its stack is empty.
    current3D = state.current3D;
}

void CSkinUIElementsHandler::GetCurrentState(CHandlerState& state) const
{
    state = CHandlerState();
    state.groupCell = GetCurrentGroupCell();
    state.table = GetCurrentTable();
    state.level = GetCurrentLevel();
    // Tooltip elements join the current tooltip when there is one, so a snapshot that kept it
    // would let elements built later add their tips to the enclosing widget's tooltip.
    state.level.tooltip = nullptr;
    FillAnchorsAnd3D(state);
    state.parent3D = GetCurrent3DParent();
    state.openList = IsWorkerModel() ? nullptr : GetCurrentOpenList();
    state.textColor = GetCurrentTextColor();
    state.font.Set(GetCurrentFont());
    state.fontSizeMode = GetCurrentFontSizeMode();
    state.fontEscapement = GetCurrentFontEscapement();
    state.isLightWidgets = baseState.isLightWidgets;
    // Has to follow the assignments of groupCell and table, because it asks those two objects for
    // their positions.
    ReadInsertionPoints(state);
}

// The insertion points are read from the base group and base table, not from the innermost ones,
// so a later build continues behind whatever this pass added at the base level.
void CSkinUIElementsHandler::GetContinuationState(CHandlerState& state) const
{
    state = baseState;
    FillAnchorsAnd3D(state);
    ReadInsertionPoints(state);
}

void CSkinUIElementsHandler::FillAnchorsAnd3D(CHandlerState& state) const
{
    state.anchors = GetCurrentAnchors();
    state.current3D = current3D;
}

void CSkinUIElementsHandler::ReadInsertionPoints(CHandlerState& state) const
{
    if (state.groupCell != nullptr)
        state.groupInsertionPoint = state.groupCell->GetCurrentCell();
    if (state.table != nullptr)
        state.tableRow = state.table->GetCurrentRow();
}

bool CSkinUIElementsHandler::PopCellAndText()
{
    PopText();
    PopIfAny(groupStack);
    return false;
}

void CSkinUIElementsHandler::PopText()
{
    PopIfAny(fontStack);
    PopIfAny(escapementStack);
    PopIfAny(textColorStack);
}

// The stack holds the object that was current before each push, not the one pushed. With A
// current, Push3DParent(B) stores A and makes B current, so GetCurrent3DParent answers A; this pop
// makes A current again.
void CSkinUIElementsHandler::Pop3DParent()
{
    if (parent3DStack.empty())
        return;
    current3D = parent3DStack.back();
    parent3DStack.pop_back();
}

void CSkinUIElementsHandler::PopTable()
{
    PopIfAny(tableStack);
}

void CSkinUIElementsHandler::PopMenu()
{
    PopIfAny(menuStack);
}

void CSkinUIElementsHandler::PopOpenList()
{
    PopIfAny(openListStack);
}

bool CSkinUIElementsHandler::OnWidgetEnd()
{
    PopWidget();
    PopCellAndText();
    return true;
}

bool CSkinUIElementsHandler::OnCellEnd()
{
    PopCellAndText();
    return true;
}

bool CSkinUIElementsHandler::OnTableEnd()
{
    PopTable();
    PopCellAndText();
    return true;
}

// Leaves the group stack alone: popping it here would take off an enclosing cell while the table
// is still open.
bool CSkinUIElementsHandler::OnTableRowEnd()
{
    PopText();
    return true;
}

bool CSkinUIElementsHandler::OnWindowEnd()
{
    if (!IsWorkerModel())
        PopOpenList();
    OnWidgetEnd();
    // The second call removes the window's own level, text state and the empty group that
    // OpenWindow pushed; the first removed those of the content.
    return OnWidgetEnd();
}

bool CSkinUIElementsHandler::OnView3DEnd()
{
    Pop3DParent();
    return OnWidgetEnd();
}

bool CSkinUIElementsHandler::On3DObjectEnd()
{
    Pop3DParent();
    return true;
}

bool CSkinUIElementsHandler::OnMenuItemEnd()
{
    PopMenu();
    return true;
}

bool CSkinUIElementsHandler::OnPopupMenuEnd()
{
    currentPopupMenu = nullptr;
    return true;
}

double CSkinUIElementsHandler::GetCurrentWindowScale() const
{
    if (const GUI::IWindow* window = GetCurrentLevel().window;
        window != nullptr && window->IsCreated())
        return window->GetScaleFactor();
    if (const GUI::IWidget* widget = baseState.level.widget;
        widget != nullptr && widget->IsCreated())
        return widget->GetScaleFactor();
    if (hostingWidget != nullptr && hostingWidget->IsCreated())
        return hostingWidget->GetScaleFactor();
    return skinUI != nullptr ? skinUI->GetDefaultScale() : 1.0;
}

Layout::ILayoutOptions* CSkinUIElementsHandler::PlaceCell(Layout::IGroupLayoutCell* cell)
{
    Layout::IGroupLayoutCell* group = GetCurrentGroupCell();
    Layout::ILayoutOptions* options = nullptr;
    if (group != nullptr)
        options = group->AddCell(cell, Layout::CLayoutOptions(), 1);
    // Only cells at the root of this build are handed to the skin UI; a cell in a nested group is
    // reached through its parent.
    if (cell != nullptr && (group == nullptr || group == baseState.groupCell))
    {
        if (skinUI != nullptr)
            skinUI->AddWindow(cell);
        if (group == nullptr)
        {
            // The zoom is applied once, at the root, and reaches descendants through
            // GetGlobalScaling. A cell with scaling 1.5 under zoom 2 becomes 3.0; multiplying
            // nested cells as well would apply the zoom twice.
            cell->SetScaling(cell->GetScaling() * (skinUI != nullptr ? skinUI->GetZoom() : 1.0));
            AddTopLevelCell(cell);
        }
    }
    // A null entry counts too: the stack is then not empty, so GetCurrentGroupCell answers null
    // instead of the base group and the next cell becomes a top-level one.
    PushGroupCell(cell);
    return options;
}

void CSkinUIElementsHandler::QueueOpenWidget(GUI::IWidget* widget)
{
    if (!IsWorkerModel())
        QueueOpenWidgetCommand(GetCurrentOpenList(), widgetLevels, widget);
}

void CSkinUIElementsHandler::QueueOpenWindow(GUI::IWindow* window)
{
    if (!IsWorkerModel())
        QueueOpenWindowCommand(GetCurrentOpenList(), widgetLevels, window);
}

// The three stacks grow together here and shrink together in PopText, so their depths stay in
// step. Each entry owns its own CSharedFont object, made from the one passed in.
void CSkinUIElementsHandler::PushText(const Graphics::CSharedFont& font, int32_t sizeMode,
                                      double escapement, uint32_t color)
{
    fontStack.push_back({std::make_unique<Graphics::CSharedFont>(font), sizeMode});
    escapementStack.push_back(escapement);
    textColorStack.push_back(color);
}

void CSkinUIElementsHandler::Push3DParent(GUI::OpenGL::I3DObject* object)
{
    parent3DStack.push_back(current3D);
    current3D = object;
}

Layout::IGroupLayoutCell* CSkinUIElementsHandler::GetCurrentGroupCell() const
{
    return groupStack.empty() ? baseState.groupCell : groupStack.back();
}

Layout::CTableLayoutCell* CSkinUIElementsHandler::GetCurrentTable() const
{
    return tableStack.empty() ? baseState.table : tableStack.back();
}

GUI::OpenGL::I3DObject* CSkinUIElementsHandler::GetCurrent3DParent() const
{
    return parent3DStack.empty() ? baseState.parent3D : parent3DStack.back();
}

// The innermost pushed list wins, then the base state's, then the skin UI's. A null list on top of
// the stack is returned as it is, without trying the others.
ISkinWidgetOpenList* CSkinUIElementsHandler::GetCurrentOpenList() const
{
    if (!openListStack.empty())
        return openListStack.back();
    if (baseState.openList != nullptr)
        return baseState.openList;
    return skinUI != nullptr ? skinUI->GetWidgetOpenList() : nullptr;
}

// The reference may point into the top stack entry, so it must not be kept beyond the PopText or
// Reset that removes that entry.
const Graphics::CSharedFont& CSkinUIElementsHandler::GetCurrentFont() const
{
    return fontStack.empty() ? baseState.font : *fontStack.back().font;
}

int32_t CSkinUIElementsHandler::GetCurrentFontSizeMode() const
{
    return fontStack.empty() ? baseState.fontSizeMode : fontStack.back().sizeMode;
}

double CSkinUIElementsHandler::GetCurrentFontEscapement() const
{
    return escapementStack.empty() ? baseState.fontEscapement : escapementStack.back();
}

uint32_t CSkinUIElementsHandler::GetCurrentTextColor() const
{
    return textColorStack.empty() ? baseState.textColor : textColorStack.back();
}

double CSkinUIElementsHandler::GetPixelScaleFactor() const
{
    if (const Layout::IGroupLayoutCell* group = GetCurrentGroupCell())
        return scaling * group->GetGlobalScaling();
    return scaling * (skinUI != nullptr ? skinUI->GetZoom() : 1.0);
}

void CSkinUIElementsHandler::AddTopLevelCell(Layout::ILayoutCell* cell)
{
    if (cell != nullptr)
        topLevelCells.push_back(cell);
}

void CSkinUIElementsHandler::Report(const char* text) const
{
    if (log != nullptr)
        log->Log(Core::kMessageTypeInformation, text, Core::kMessageLevelEssential);
}

bool CSkinUIElementsHandler::ExecutePostOpenCommands()
{
    hostingWidget = nullptr;
    SetLightRoot(nullptr, nullptr);
    bool result = modelFactory.BuildModel();
    // A worker model has no windows: no layout and no opening.
    const bool isLaidOut = !IsWorkerModel();

    Layout::IGroupLayoutCell* baseGroup = baseState.groupCell;
    if (isLaidOut)
    {
        if (baseGroup != nullptr)
            baseGroup->UpdateVisibility();
        for (Layout::ILayoutCell* cell : topLevelCells)
            cell->UpdateVisibility();
    }

    Report("Executing Post Open Commands");
    // Taken out first: a command may queue further work on this handler.
    std::vector<std::unique_ptr<ICommand>> commands;
    // Commands queued while these run land in the emptied member list; they are not run by this
    // call and wait for the next one, or for Reset to delete them.
    commands.swap(postOpenCommands);
    for (const auto& command : commands)
        result = command->Execute() && result;
    commands.clear();

    if (isLaidOut)
    {
        if (baseGroup != nullptr)
            baseGroup->SetAutoLayout(isFinalRelayout, true);
        for (Layout::ILayoutCell* cell : topLevelCells)
            if (cell != static_cast<Layout::ILayoutCell*>(baseGroup))
                cell->SetAutoLayout(true, true);
        PopOpenList();
    }
    // The skin UI owns these cells, so only the list is emptied, which keeps the next pass from
    // laying them out again.
    topLevelCells.clear();

    Report("Building widgets...");
    if (isLaidOut && skinUI != nullptr)
        skinUI->SetParentOpenList(baseState.openList);
    return result;
}

void CSkinUIElementsHandler::AddPostOpenCommand(ICommand* command)
{
    if (command != nullptr)
        postOpenCommands.emplace_back(command);
}

// Used to compare depths before and after a build, so a newly added stack needs a field in CDepths
// and a line here, or an unbalanced push on it goes unnoticed.
CSkinUIElementsHandler::CDepths CSkinUIElementsHandler::GetDepths() const
{
    CDepths depths;
    depths.group = groupStack.size();
    depths.table = tableStack.size();
    depths.widget = widgetLevels.GetDepth();
    depths.anchor = widgetLevels.GetAnchorDepth();
    depths.font = fontStack.size();
    depths.escapement = escapementStack.size();
    depths.color = textColorStack.size();
    depths.parent3D = parent3DStack.size();
    depths.menu = menuStack.size();
    depths.openList = openListStack.size();
    return depths;
}

} // namespace Mirren::AppEngine

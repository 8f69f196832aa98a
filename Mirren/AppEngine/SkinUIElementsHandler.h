// The state the skin UI builder shares while one skin is read: where the next element goes (the
// current group cell, table, widget level, 3D parent, menu, open list), the text state an
// element inherits (font, escapement, colour), the base state that answers while a stack is
// empty, the commands run once the pass has ended, and the embedded model factory that handles
// the MODEL part in the same pass. Parse thread only.
#pragma once

#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinWidgetLevels.h"
#include "Mirren/Graphics/SharedFont.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace Mirren::Layout
{
class IGroupLayoutCell;
class ILayoutCell;
class ILayoutOptions;
class CTableLayoutCell;
class ITableLayoutRow;
} // namespace Mirren::Layout

namespace Mirren::GUI
{
class IResourcesManager;
namespace OpenGL
{
class I3DObject;
}
} // namespace Mirren::GUI

namespace Mirren::AppEngine
{

class ISkinUI;
class ISkinWidgetOpenList;

class CSkinUIElementsHandler
{
public:
    using ICommand = Core::TIReturnCommand<bool>;

    // Where the next element goes and what it inherits; the base state of a build, of a UI
    // collection item and of a sub-skin. The group insertion point and the table row are the
    // group's child and the table's row after which the next one is inserted.
    class CHandlerState
    {
    public:
        // The shared default GUI font at weight 400, character-height size mode, the system
        // window-text colour, windowless widgets inside light parents.
        CHandlerState();
        CHandlerState(const CHandlerState& other);
        CHandlerState& operator=(const CHandlerState& other);
        ~CHandlerState() = default;

        Layout::IGroupLayoutCell* groupCell = nullptr;
        Layout::ILayoutCell* groupInsertionPoint = nullptr;
        Layout::CTableLayoutCell* table = nullptr;
        Layout::ITableLayoutRow* tableRow = nullptr;
        CSkinWidgetLevel level;
        CSkinZOrderAnchors anchors;
        GUI::OpenGL::I3DObject* parent3D = nullptr;
        GUI::OpenGL::I3DObject* current3D = nullptr;
        ISkinWidgetOpenList* openList = nullptr;
        Graphics::CSharedFont font;
        int32_t fontSizeMode = 1;
        double fontEscapement = 0.0;
        // 24-bit RGB, red in the low byte.
        uint32_t textColor = 0;
        bool isLightWidgets = true;
    };

    // With a parent skin UI, its skin model is the model factory's parent model.
    CSkinUIElementsHandler(Core::IMessageLog* log, CSkinParser* parser, ISkinUI* skinUI,
                           GUI::IResourcesManager* resources, ISkinUI* parentSkinUI);
    CSkinUIElementsHandler(const CSkinUIElementsHandler&) = delete;
    CSkinUIElementsHandler& operator=(const CSkinUIElementsHandler&) = delete;
    ~CSkinUIElementsHandler();

    // Empties every stack (the open lists excepted), deletes the pending post-open commands and
    // resets the model factory. The base state stays.
    void Reset();

    // The snapshots. SetBaseState hands the insertion point back to the group and the row back
    // to the table, pushes the state's anchors and makes its 3D object current. GetCurrentState
    // takes the current values (the escapement included);
    // GetContinuationState is the base state with the current anchors and 3D object.
    void SetBaseState(const CHandlerState& state);
    void GetCurrentState(CHandlerState& state) const;
    void GetContinuationState(CHandlerState& state) const;
    [[nodiscard]] const CHandlerState& GetBaseState() const { return baseState; }

    // The pops of the end handlers; each does nothing on an empty stack.
    void PopWidget() { widgetLevels.Pop(); }
    // Font, escapement, colour, then the group; false, which callers ignore.
    bool PopCellAndText();
    // Font, escapement and colour only (the end of a table row).
    void PopText();
    void Pop3DParent();
    void PopTable();
    void PopMenu();
    void PopOpenList();

    // The end handlers built from the pops; each answers true. A widget ends with its level and
    // its cell and text; a window with its open list and its two levels (window and content).
    bool OnWidgetEnd();
    bool OnCellEnd();
    bool OnTableEnd();
    bool OnTableRowEnd();
    bool OnWindowEnd();
    bool OnView3DEnd();
    bool On3DObjectEnd();
    bool OnMenuItemEnd();
    bool OnPopupMenuEnd();
    // Elements that leave the stacks as they found them.
    bool OnPassiveEnd() { return true; }

    void SetCurrentPopupMenu(void* menu) { currentPopupMenu = menu; }
    [[nodiscard]] void* GetCurrentPopupMenu() const { return currentPopupMenu; }

    // The display scale of the current window when it has a native window, else of the base
    // windowed widget, else of the hosting widget, each only with a native window; else the
    // skin's default scale.
    [[nodiscard]] double GetCurrentWindowScale() const;

    // The placing half of adding a cell (which the layout attributes then complete): with a
    // current group cell, the group takes the cell (owned) with default options, which it
    // returns; a cell of the base group cell, or any cell without a current group, is also
    // handed to the skin UI; without a group the cell is scaled by the skin's zoom and laid out
    // as a top-level cell. The cell (null too) becomes the current group entry. Null options
    // without a group or a cell.
    Layout::ILayoutOptions* PlaceCell(Layout::IGroupLayoutCell* cell);

    // Queue the opening of a widget or window that has no native window yet on the current open
    // list, at the current level, after the level's last windowed widget; nothing without a
    // list or a place.
    void QueueOpenWidget(GUI::IWidget* widget);
    void QueueOpenWindow(GUI::IWindow* window);

    // Pushes of the creators.
    void PushGroupCell(Layout::IGroupLayoutCell* cell) { groupStack.push_back(cell); }
    void PushTable(Layout::CTableLayoutCell* table) { tableStack.push_back(table); }
    void PushMenu(void* menu) { menuStack.push_back(menu); }
    void PushOpenList(ISkinWidgetOpenList* list) { openListStack.push_back(list); }
    void PushWidgetLevel(const CSkinWidgetLevel& level, const CSkinZOrderAnchors& anchors)
    {
        widgetLevels.Push(level, anchors);
    }
    void PushText(const Graphics::CSharedFont& font, int32_t sizeMode, double escapement,
                  uint32_t color);
    // Saves the current 3D object and makes object current.
    void Push3DParent(GUI::OpenGL::I3DObject* object);

    // Current values: the top of each stack, else the base state's.
    [[nodiscard]] Layout::IGroupLayoutCell* GetCurrentGroupCell() const;
    [[nodiscard]] Layout::CTableLayoutCell* GetCurrentTable() const;
    [[nodiscard]] const CSkinWidgetLevel& GetCurrentLevel() const
    {
        return widgetLevels.GetCurrent();
    }
    [[nodiscard]] const CSkinZOrderAnchors& GetCurrentAnchors() const
    {
        return widgetLevels.GetCurrentAnchors();
    }
    [[nodiscard]] GUI::OpenGL::I3DObject* GetCurrent3DParent() const;
    [[nodiscard]] GUI::OpenGL::I3DObject* GetCurrent3DObject() const { return current3D; }
    // Else the skin UI's own list.
    [[nodiscard]] ISkinWidgetOpenList* GetCurrentOpenList() const;
    // Null when no menu is open.
    [[nodiscard]] void* GetCurrentMenu() const
    {
        return menuStack.empty() ? nullptr : menuStack.back();
    }
    [[nodiscard]] const Graphics::CSharedFont& GetCurrentFont() const;
    [[nodiscard]] int32_t GetCurrentFontSizeMode() const;
    [[nodiscard]] double GetCurrentFontEscapement() const;
    [[nodiscard]] uint32_t GetCurrentTextColor() const;

    // The scaling attribute of the element being started.
    void SetScaling(double value) { scaling = value; }
    [[nodiscard]] double GetScaling() const { return scaling; }
    // Scaling times the current group cell's scaling from the root down, or times the skin's
    // zoom without a current group cell.
    [[nodiscard]] double GetPixelScaleFactor() const;

    // A cell added while no group cell was current (the skin UI owns it); laid out on its own by
    // the post-open step.
    void AddTopLevelCell(Layout::ILayoutCell* cell);
    [[nodiscard]] const std::vector<Layout::ILayoutCell*>& GetTopLevelCells() const
    {
        return topLevelCells;
    }
    // The object a skin model names "mirrenUI.widget"; forgotten by the post-open step.
    void SetHostingWidget(GUI::IWidget* widget) { hostingWidget = widget; }
    [[nodiscard]] GUI::IWidget* GetHostingWidget() const { return hostingWidget; }

    // Run once the pass has read the whole skin: the model build (its linking step runs the
    // queued bindings), the cells' visibility, the post-open commands in order, the layout of the
    // base group cell (with the final relayout flag) and of the top-level cells, and last the
    // opening of the widgets: the skin UI's open list joins the base state's list, or runs now
    // without one. False when the build or any command failed; everything still runs.
    bool ExecutePostOpenCommands();

    // Owned; run once by the post-open step, deleted unrun by Reset.
    void AddPostOpenCommand(ICommand* command);
    [[nodiscard]] size_t GetPostOpenCommandCount() const { return postOpenCommands.size(); }
    void SetFinalRelayoutFlag(bool isFinal) { isFinalRelayout = isFinal; }
    [[nodiscard]] bool GetFinalRelayoutFlag() const { return isFinalRelayout; }

    [[nodiscard]] CSkinModelFactory& GetModelFactory() { return modelFactory; }
    [[nodiscard]] ISkinUI* GetSkinUI() const { return skinUI; }
    [[nodiscard]] ISkinUI* GetParentSkinUI() const { return parentSkinUI; }
    [[nodiscard]] GUI::IResourcesManager* GetResources() const { return resources; }
    [[nodiscard]] CSkinParser* GetParser() const { return parser; }

    // Stack depths, for checking that a build leaves them where it found them.
    struct CDepths
    {
        size_t group = 0, table = 0, widget = 0, anchor = 0, font = 0, escapement = 0, color = 0,
               parent3D = 0, menu = 0, openList = 0;
        bool operator==(const CDepths&) const = default;
    };
    [[nodiscard]] CDepths GetDepths() const;

private:
    struct CFontEntry
    {
        std::unique_ptr<Graphics::CSharedFont> font;
        int32_t sizeMode = 1;
    };

    void FillAnchorsAnd3D(CHandlerState& state) const;
    void ReadInsertionPoints(CHandlerState& state) const;

    void Report(const char* text) const;

    double scaling = 1.0;
    CSkinParser* parser;
    Core::IMessageLog* log;
    GUI::IResourcesManager* resources;
    ISkinUI* skinUI;
    ISkinUI* parentSkinUI;
    std::deque<Layout::IGroupLayoutCell*> groupStack;
    std::deque<Layout::CTableLayoutCell*> tableStack;
    std::deque<GUI::OpenGL::I3DObject*> parent3DStack;
    CSkinWidgetLevels widgetLevels;
    GUI::OpenGL::I3DObject* current3D = nullptr;
    std::deque<CFontEntry> fontStack;
    std::deque<double> escapementStack;
    std::deque<uint32_t> textColorStack;
    void* currentPopupMenu = nullptr;
    std::deque<void*> menuStack;
    std::deque<ISkinWidgetOpenList*> openListStack;
    CSkinModelFactory modelFactory;
    bool isFinalRelayout = true;
    CHandlerState baseState;
    GUI::IWidget* hostingWidget = nullptr;
    std::vector<std::unique_ptr<ICommand>> postOpenCommands;
    std::vector<Layout::ILayoutCell*> topLevelCells;
};

} // namespace Mirren::AppEngine

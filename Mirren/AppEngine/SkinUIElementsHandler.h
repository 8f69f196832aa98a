// The state the skin UI builder shares while one skin is read: where the next element goes (the
// current group cell, table, widget level, 3D parent, menu, open list), the text state an
// element inherits (font, escapement, colour), the base state that answers while a stack is
// empty, the commands run once the pass has ended, and the embedded model factory that handles
// the MODEL part in the same pass. Parse thread only.
#pragma once

#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinWidgetLevels.h"
#include "Mirren/Core/CharString.h"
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

namespace Mirren::Core
{
template<typename T>
class TIConstValue;
} // namespace Mirren::Core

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

class ICustomWidgetBuilder;
class ICustomWidgetFactory;
class ISkinUI;
class ISkinWidgetOpenList;
} // namespace Mirren::AppEngine

// Text, font, size and 3D object attributes; bindings and control sub-objects
namespace Mirren::Graphics
{
class CTextDrawer;
class IFont;
} // namespace Mirren::Graphics
namespace Mirren::GUI
{
class IObject;
namespace Widgets
{
class CTextEditBoxBase;
class CTooltipBase;
} // namespace Widgets
} // namespace Mirren::GUI
namespace Mirren::DataModel::Controls
{
class CActionControl;
class CCurveViewer;
class CParamControl;
class CParamTextControl;
class CParamTextViewer;
class CParamViewer;
class CParamViewerConfig;
class CStringControl;
class CStringViewer;
class CSurfaceViewer;
} // namespace Mirren::DataModel::Controls
namespace Mirren::DataModel::GUIWidgets
{
class CPushableWidgetState;
class CGUICurveRuler;
} // namespace Mirren::DataModel::GUIWidgets

// Layout attributes, widget cells, images and windows
namespace Mirren::Layout
{
class CGroupLayoutCell;
} // namespace Mirren::Layout
namespace Mirren::GUI
{
class CGenericWindow;
class CLightWidgetLayoutCell;
class CWidgetLayoutCell;
class ILightWidget;
class IWidget;
class IWindow;
} // namespace Mirren::GUI
namespace Mirren::Graphics
{
class I2DDrawer;
class ISharedImageResource;
} // namespace Mirren::Graphics
namespace Mirren::DataModel::GUIWidgets
{
class CPushableImageWidgetGraphics;
} // namespace Mirren::DataModel::GUIWidgets

// Attributes common to every widget, keys, cursors, blend modes, drag and drop
namespace Mirren::GUI
{
class CDragDropSourceBase;
class CDragDropTargetBase;
class ICursor;
class IWidgetBase;
} // namespace Mirren::GUI
namespace Mirren::Graphics
{
class I2DGraphics;
} // namespace Mirren::Graphics

// Menu elements
namespace Mirren::AppEngine
{
class CPopupMenuWidget;
} // namespace Mirren::AppEngine

// Parameter control attributes
namespace Mirren::DataModel::Controls
{
class ICurveViewer;
class IParamViewer;
class IParamViewerConfig;
class ISurfaceViewer;
} // namespace Mirren::DataModel::Controls

namespace Mirren::AppEngine
{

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
    // The skin's light root, which takes no pointer where it is empty, and the widget beneath it
    // that the pointer reaches there instead (the skin widget's own, whose right click opens the
    // editor's menu); both null when the skin has no such root. Forgotten by the post-open step.
    void SetLightRoot(GUI::ILightWidget* root, GUI::ILightWidget* beneath)
    {
        lightRoot = root;
        lightRootBeneath = beneath;
    }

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

    // Text, font, size and 3D object attributes; bindings, control sub-objects and pre-pass ids
    using CAttributes = Containers::IConstNamedAttributes;
    // The text drawer of text widgets and rulers: the current font and text colour, the
    // background, case transform, fitting and format, then its font and colour sub-objects. A
    // ruler exposes its font through its own graphics: isFontExposed false leaves the drawer's.
    bool ApplyTextDrawerAttributes(Graphics::CTextDrawer& drawer, const CAttributes& attributes,
                                   bool isFontExposed = true);
    // "width" and "height" of a text widget, scaled; an absent one sizes the drawer to its text.
    void ApplyTextWidgetSize(Graphics::CTextDrawer& drawer, const CAttributes& attributes,
                             bool& isWidthGiven, bool& isHeightGiven);
    // Each given dimension scaled, the other kept.
    void ApplyWidgetSize(GUI::IObject& widget, const CAttributes& attributes);
    // Each given dimension scaled, and the other one too.
    void ApplyNativeControlSize(GUI::IObject& control, const CAttributes& attributes);
    bool ApplyTextEditBoxAttributes(GUI::Widgets::CTextEditBoxBase& box,
                                    const CAttributes& attributes);
    // The font attributes of an element applied to font; sizeMode is the size mode last used
    // with it (0 cell height, 1 character height) and becomes the element's.
    void ApplyFontAttributes(Graphics::IFont& font, int32_t& sizeMode,
                             const CAttributes& attributes);
    // "show_on_click", "max_width" (skin pixels, 400 when absent: a tip breaks its lines within
    // it) and the font attributes over the window system's tooltip font.
    void ApplyTooltipAttributes(GUI::Widgets::CTooltipBase& tooltip,
                                const CAttributes& attributes);
    // The window system's tooltip font, made on first use and kept for the handler's life.
    [[nodiscard]] Graphics::IFont& GetDefaultFont();
    bool Apply3DObjectAttributes(GUI::OpenGL::I3DObject& object, const CAttributes& attributes);
    // Queue the binding of target to the object named by prefix + baseName (for "action_id":
    // prefix + "action", else prefix + "action_id"); it runs when the model is linked. The
    // target's disconnection goes to the skin UI.
    void AddConnectCommand(const char* baseName, DataModel::Controls::CParamControl* target,
                           const CAttributes& attributes, const char* prefix);
    void AddConnectCommand(const char* baseName, DataModel::Controls::CParamTextControl* target,
                           const CAttributes& attributes, const char* prefix);
    void AddConnectCommand(const char* baseName, DataModel::Controls::CStringControl* target,
                           const CAttributes& attributes, const char* prefix);
    void AddConnectCommand(const char* baseName, DataModel::Controls::CSurfaceViewer* target,
                           const CAttributes& attributes, const char* prefix);
    void AddConnectCommand(const char* baseName, DataModel::Controls::CCurveViewer* target,
                           const CAttributes& attributes, const char* prefix);
    void AddConnectCommand(const char* baseName, DataModel::Controls::CParamTextViewer* target,
                           const CAttributes& attributes, const char* prefix);
    void AddConnectCommand(const char* baseName, DataModel::Controls::CParamViewer* target,
                           const CAttributes& attributes, const char* prefix);
    void AddConnectCommand(const char* baseName, DataModel::Controls::CStringViewer* target,
                           const CAttributes& attributes, const char* prefix);
    void AddConnectCommand(const char* baseName, DataModel::Controls::CActionControl* target,
                           const CAttributes& attributes, const char* prefix);
    // The parameter description named by prefix + "param_info_id", bound at link time.
    void BindParamInfo(DataModel::Controls::CParamViewerConfig* config,
                       const CAttributes& attributes, const char* prefix);
    // "<id>.<prefix>value" and "<id>.<prefix>capturing" of a parameter control.
    bool ExposeControlState(DataModel::Controls::CParamControl& control,
                            const CAttributes& attributes, const char* prefix);
    // "<id>.pushed" of a pushable widget.
    bool ExposePushedState(DataModel::GUIWidgets::CPushableWidgetState& state,
                           const CAttributes& attributes);
    [[nodiscard]] static int ReadPenStyle(const CAttributes& attributes, const char* name);
    [[nodiscard]] static int ReadGraphStyle(const CAttributes& attributes, const char* name);
    [[nodiscard]] static int Read3DDrawStyle(const CAttributes& attributes, const char* prefix);
    [[nodiscard]] static int ReadImportFlags(const CAttributes& attributes);
    // The UI elements' pre-pass handlers (after the model factory's, before custom widgets').
    void RegisterUIPreParseHandlers();

    // Layout attributes, widget cells, images and windows
    // The placement of a cell in its group (null options, for a cell without group, succeed):
    // alignment, fixed position, per-cent size and flex, then their values.
    bool ApplyLayoutOptions(Layout::ILayoutOptions* options,
                            const Containers::IConstNamedAttributes& attributes);
    // The cell attributes, then direction, spacing, reflow and flip with their values.
    bool ApplyGroupCellAttributes(Layout::CGroupLayoutCell& cell,
                                  const Containers::IConstNamedAttributes& attributes);
    // Internal alignment, display, offset, scaling and limits, then margins, sizes, position,
    // offset and the layout-change actions as values. False for an invalid "scaling".
    bool ApplyCellAttributes(Layout::IGroupLayoutCell& cell,
                             const Containers::IConstNamedAttributes& attributes);
    // The layout cell of a new widget, added to the current group with the element's layout
    // attributes and its "visible" value; null when a step failed (the cell stays added).
    GUI::CLightWidgetLayoutCell*
    CreateLightWidgetCell(GUI::ILightWidget* widget,
                          const Containers::IConstNamedAttributes& attributes, bool isAutoSize,
                          bool isInitialWidth, bool isInitialHeight);
    GUI::CWidgetLayoutCell* CreateWidgetCell(GUI::IWidget* widget,
                                             const Containers::IConstNamedAttributes& attributes,
                                             bool isAutoSize, bool isInitialWidth,
                                             bool isInitialHeight);
    // The picture named by the concatenated name parts with its mask file, and its mouse mask;
    // each output (may be null) receives a new object owned by the caller, or null.
    void LoadImageAndMasks(const Containers::IConstNamedAttributes& attributes,
                           const char* const* nameParts, int namePartCount,
                           Graphics::ISharedImageResource** image, Graphics::I2DDrawer** mouseMask);
    // The five state pictures of "image" ("_disabled", "_hover", "_focus", "_pushed"); true.
    bool LoadStateImages(DataModel::GUIWidgets::CPushableImageWidgetGraphics& button,
                         const Containers::IConstNamedAttributes& attributes);
    // The window's controller, attributes and values; its open list becomes current.
    bool ApplyWindowAttributes(GUI::IWindow& window,
                               const Containers::IConstNamedAttributes& attributes);
    // The frame, boxes and resizing of a window not created yet; true.
    bool ApplyWindowFlags(GUI::CGenericWindow& window,
                          const Containers::IConstNamedAttributes& attributes);

    // Attributes common to every widget, keys, cursors, blend modes, drag and drop
    // A windowless widget: buffering and blend mode, then the object attributes with the
    // widget's own graphics as drag image.
    bool ApplyLightWidgetAttributes(GUI::ILightWidget& widget,
                                    const Containers::IConstNamedAttributes& attributes,
                                    bool isInteractive);
    // A windowed widget or native control: offscreen mode, buffering, redraw priority, a drag
    // image of the whole widget when it is a drag source, then the object attributes.
    bool ApplyWidgetAttributes(GUI::IWidget& widget,
                               const Containers::IConstNamedAttributes& attributes,
                               bool isInteractive);
    // Cursor, visibility, focus, mouse sensitivity, enabled state, opacity, drag source, drop
    // target, then the input-state values of an element with an id. isInteractive: the widget
    // reacts to the mouse (the default of "mouse_sensitive"); dragImage (may be null) is drawn
    // under the pointer while the widget is dragged. False when a value or link failed.
    bool ApplyObjectAttributes(GUI::IWidgetBase& widget,
                               const Containers::IConstNamedAttributes& attributes,
                               bool isInteractive, Graphics::I2DGraphics* dragImage);
    // The cursor the "cursor" attribute names, owned by the caller; null for the default one
    // (absent, or not made, with a warning).
    [[nodiscard]] GUI::ICursor* CreateCursor(const Containers::IConstNamedAttributes& attributes);
    // The compositing operator of a blend mode name; source over for any other text or null.
    [[nodiscard]] static int GetBlendMode(const char* text);

    // Registration, the element prologue and the add steps
    // The model factory's worker-model flag: no layout, open-list or window work while set.
    [[nodiscard]] bool IsWorkerModel() const { return modelFactory.IsWorkerModel(); }
    // The full pass: the model factory's creators (which switch the unknown-element report on),
    // then the UI elements that have a creator, each with its end handler, then the custom
    // widgets in the order they were added. A later registration replaces an earlier one.
    void RegisterElementHandlers();
    // The pre-pass: the model factory's handlers (which switch that report off), the UI's, then
    // the custom widgets'. They only record ids.
    void RegisterPreParseHandlers();
    // Adds an element type of the application (owned: the handler deletes the factory); it takes
    // effect at the next registration. True.
    bool AddCustomWidget(const char* name, ICustomWidgetFactory* factory, bool owned);
    // What the custom widgets' handlers build through (borrowed); their elements are registered
    // only while one is set.
    void SetCustomWidgetBuilder(ICustomWidgetBuilder* builder) { customWidgetBuilder = builder; }
    [[nodiscard]] size_t GetCustomWidgetCount() const { return customWidgets.size(); }
    // The window flag the SKIN root handling passes to its prologue (a top-level skin).
    void SetPrologueWindowFlag(bool isWindow) { prologueWindowFlag = isWindow; }
    [[nodiscard]] bool GetPrologueWindowFlag() const { return prologueWindowFlag; }
    // The element prologue, run first by every creator: the element's scaling (and the
    // PIXEL_SCALE_FACTOR variable it gives), then a copy of the current font (with the window
    // flag the default GUI font at the pixel scale) scaled and changed by the element's font
    // attributes, its text colour and its escapement, each pushed.
    void PushTextState(const Containers::IConstNamedAttributes& attributes, bool isWindow);
    // Adds cell (null too) to the current group with default options and the element's layout
    // attributes, or makes it a top-level cell of the skin without a group; pushes it. False
    // when the layout attributes failed.
    bool AddCell(Layout::IGroupLayoutCell* cell, const Containers::IConstNamedAttributes& attributes);
    // A windowless widget inside the current light parent after its last sibling, or, without a
    // light parent, with light widgets off or as a system widget, inside an adapter window of
    // its own. isSkinOwned: the skin UI (or the adapter) owns the widget. Pushes its level.
    // False when no cell was made or an attribute step failed.
    bool AddLightWidget(GUI::ILightWidget* widget,
                        const Containers::IConstNamedAttributes& attributes, bool isInteractive,
                        bool isAutoSize, bool isInitialWidth, bool isInitialHeight,
                        bool isSkinOwned);
    // A windowed widget showing content (may be null) at the current place; with isQueued its
    // opening is queued when it has no native window yet. Pushes its level. False when no cell
    // was made.
    bool AddWidgetWithContent(GUI::IWidget* widget, GUI::ILightWidget* content,
                              const Containers::IConstNamedAttributes& attributes,
                              bool isAutoSize, bool isInitialWidth, bool isInitialHeight,
                              bool isQueued, bool isResizable);
    // The same without content; a queued widget is also handed to the skin UI.
    bool AddWidget(GUI::IWidget* widget, const Containers::IConstNamedAttributes& attributes,
                   bool isAutoSize, bool isInitialWidth, bool isInitialHeight, bool isQueued,
                   bool isResizable);
    // A window: its attributes (and open list), an empty group so that its content starts a new
    // top-level layout, its queued opening, and its level. True.
    bool OpenWindow(GUI::IWindow* window, const Containers::IConstNamedAttributes& attributes);

    // Parameter control attributes
    // The settings of a parameter control, each attribute read under prefix: positions count
    // (at least minimumPositions), response curve, reverse, zoom, offset, positions zoom,
    // logarithmic scale, the parameter's own curve. The result of the reverse step.
    bool ApplyParamControlSettings(DataModel::Controls::IParamViewerConfig& control,
                                   const CAttributes& attributes, const char* prefix,
                                   int minimumPositions);
    // The settings, then "<id>.<prefix>positions_count", "zoom" and "offset" when referred to.
    bool ApplyParamControlAttributes(DataModel::Controls::IParamViewerConfig& control,
                                     const CAttributes& attributes, const char* prefix,
                                     int minimumPositions);
    // The control attributes and fine ratio of a widget's control, then its "value" and
    // "capturing" between the skin's begin- and end-capture registrations of the control.
    bool ApplyParamWidgetAttributes(DataModel::Controls::CParamControl& control,
                                    const CAttributes& attributes, const char* prefix,
                                    int minimumPositions);
    // The control attributes of a meter's viewer, then "<id>.value".
    bool ApplyMeterAttributes(DataModel::Controls::IParamViewer& meter,
                              const CAttributes& attributes);
    // The x, y and z axes under prefix + "x_", "y_" and "z_".
    bool ApplyXYZParamControlAttributes(DataModel::Controls::ISurfaceViewer& view,
                                        const CAttributes& attributes, const char* prefix);
    // The input and value axes under prefix + "x_" and "y_", then the orientation.
    bool ApplyCurveAxesAttributes(DataModel::Controls::ICurveViewer& view,
                                  const CAttributes& attributes, const char* prefix);

    // Menu elements
    // POPUP_MENU: the current popup, "<id>.Popup" and "<id>.item_selected". False inside another.
    bool StartPopupMenu(const CAttributes& attributes);
    // MENU_ITEM and MENU_SEPARATOR: an item filled in when the model is linked. False outside a
    // menu.
    bool StartMenuItem(const CAttributes& attributes);
    bool StartMenuSeparator(const CAttributes& attributes);
    // FILE_SELECT_MENU: a menu of the files of folders, a submenu inside a menu, else a popup of
    // its own.
    bool StartFileSelectMenu(const CAttributes& attributes);
    // The deferred filling of one menu item.
    class CMenuItemConnect;

    // Parameter widget elements
    bool StartImageParamKnob(const CAttributes& attributes);
    bool StartInvisibleParamKnob(const CAttributes& attributes);
    bool StartImageParamMeter(const CAttributes& attributes);
    bool StartImageParamButton(const CAttributes& attributes);
    bool StartInvisibleParamButton(const CAttributes& attributes);
    bool StartImageParamToggleSwitch(const CAttributes& attributes);
    bool StartInvisibleParamToggleSwitch(const CAttributes& attributes);
    bool StartImageParamSlider(const CAttributes& attributes);
    bool StartInvisibleParamSlider(const CAttributes& attributes);
    bool StartImageParamLinearMeter(const CAttributes& attributes);
    // Menu buttons: a button that opens a menu of its parameter's positions.
    bool StartImageParamMenuButton(const CAttributes& attributes);
    bool StartInvisibleParamMenuButton(const CAttributes& attributes);
    // "reset_modifier_key": 3 (Ctrl) for exactly "ctrl", else 0.
    [[nodiscard]] static int ReadResetModifierKey(const CAttributes& attributes);
    // "image_scaling" is held to these, so that every image keeps a size it can be drawn at.
    static constexpr double kMinImageScaling = 1.0 / 16.0;
    static constexpr double kMaxImageScaling = 16.0;
    // An integer attribute in skin pixels, times the pixel scale factor, rounded half away from
    // zero, held to +-kMaxSkinPixelLength.
    [[nodiscard]] int ReadPixelLength(const CAttributes& attributes, const char* name,
                                      int defaultValue);

    // Graph, scale and 3D view elements
    // Read-only views of curves, surfaces and parameter ranges, added as light widgets.
    bool StartCurveGraph(const CAttributes& attributes);
    bool StartXYCurvesGraph(const CAttributes& attributes);
    bool StartCurveOverTimeColorMap(const CAttributes& attributes);
    bool StartSurfaceColorMap(const CAttributes& attributes);
    bool StartGrid(const CAttributes& attributes);
    bool StartCurveGrid(const CAttributes& attributes);
    bool StartRuler(const CAttributes& attributes);
    bool StartColorScale(const CAttributes& attributes);
    bool StartCurveXScale(const CAttributes& attributes);
    bool StartCurveYScale(const CAttributes& attributes);
    // VIEW_3D: an OpenGL viewer over a new scene root, which becomes the current 3D container.
    bool StartView3D(const CAttributes& attributes);
    // The 3D objects, added to the current 3D container in document order.
    bool StartColorSurface3D(const CAttributes& attributes);
    bool StartGrid3D(const CAttributes& attributes);
    bool StartXYCurves3D(const CAttributes& attributes);
    bool StartGLObject3D(const CAttributes& attributes);

    // Layout containers, plain widgets and windows
    // COLUMN, ROW, LAYER_STACK and CELL: a group cell of that direction made current.
    bool StartColumn(const CAttributes& attributes);
    bool StartRow(const CAttributes& attributes);
    bool StartLayerStack(const CAttributes& attributes);
    bool StartCell(const CAttributes& attributes);
    // TABLE: a table cell, current for its rows; TABLE_ROW: a row of the current table.
    bool StartTable(const CAttributes& attributes);
    bool StartTableRow(const CAttributes& attributes);
    // WIDGET: a light widget drawing its background colour, or nothing.
    bool StartWidget(const CAttributes& attributes);
    // WINDOW: a top-level window whose content is a WIDGET of the element's attributes.
    bool StartWindow(const CAttributes& attributes);

    // Parameter texts, action buttons and system controls
    bool StartParamText(const CAttributes& attributes);
    bool StartParamTextControl(const CAttributes& attributes);
    bool StartParamTextEditBox(const CAttributes& attributes);
    // A tip showing a parameter's text: one more tip of the current tooltip when there is one
    // (unless "shared" is false), else a tooltip of its own that becomes current. No widget level.
    bool StartParamTooltip(const CAttributes& attributes);
    bool StartImageActionButton(const CAttributes& attributes);
    bool StartInvisibleActionButton(const CAttributes& attributes);
    bool StartSystemActionButton(const CAttributes& attributes);
    bool StartSystemParamCheckBox(const CAttributes& attributes);
    bool StartSystemParamDropDownList(const CAttributes& attributes);
    // XY_PARAM_PAD and XY_ZOOM_SELECT_PAD: one control per axis, bound when its id is present.
    bool StartXYParamPad(const CAttributes& attributes);
    bool StartXYZoomSelectPad(const CAttributes& attributes);
    // The three-axis pads; an unnamed z axis is switched off.
    bool StartXYZParamClickPad(const CAttributes& attributes);
    bool StartXYZImageParamJoystick(const CAttributes& attributes);
    bool StartXYZParamScratchPad(const CAttributes& attributes);

    // Texts, images and fonts
    // TEXT: a literal "value", or the model string "string_id" (bound at link time) when it is
    // given and not empty.
    bool StartText(const CAttributes& attributes);
    // TEXT_FIELD: the model string "string_id", editable, counted as a capture source of the skin.
    bool StartTextField(const CAttributes& attributes);
    // TEXT_EDIT_BOX: a native edit box writing the model string "string_id".
    bool StartTextEditBox(const CAttributes& attributes);
    // TOOLTIP: the model string "string_id" or the literal "text" as one more tip of the current
    // tooltip (unless "shared" is false), else a tooltip of its own that becomes current.
    bool StartTooltip(const CAttributes& attributes);
    // Takes a tooltip text and makes it one more tip of the current widget's tooltip (unless
    // "shared" is false), else the text of a tooltip of its own that the skin owns, queued to
    // open and made current.
    void AttachTooltipText(Core::TIConstValue<const char*>* text, const CAttributes& attributes);
    // IMAGE: the picture of "image", natural, tiled ("repeat") or stretched ("stretch").
    bool StartImage(const CAttributes& attributes);
    // LOAD_FONT: the font file "file" (relative to the skin) for this process while the skin is
    // loaded. No widget level.
    bool StartLoadFont(const CAttributes& attributes);

    // Nine-slice boxes, inline SVG pictures and script canvases
    // IMAGE_GROUP_BOX: a frame of the nine pictures "image" + "_top_left" ... "_bottom_right";
    // "stretch" stretches the edges and the centre instead of tiling them.
    bool StartImageGroupBox(const CAttributes& attributes);
    // svg: records the element's content and keeps its attributes for OnSvgEnd. No prologue.
    bool StartSvg(const CAttributes& attributes);
    // The end of svg: the recorded markup drawn by a light widget, with "<id>.innerSVG" and
    // "<id>.currentcolor" when referred to. False when nothing was recorded.
    bool OnSvgEnd();
    // CANVAS: a light widget drawn by the script "render_script" of the skin's script engine.
    // Without an engine, a message and nothing built (true).
    bool StartCanvas(const CAttributes& attributes);

    // UI collections and custom elements
    // The ends of COLLECTION and FOREACH in the UI (their starts are the model factory's, which
    // record the content): a UI item factory over the recording, starting from the current
    // state, handed to the collection the start opened. True.
    bool OnCollectionEnd();
    bool OnForEachEnd();
    // The pre-pass of a custom element's widget attributes: the ids they refer to. True.
    bool PreParseCustomWidgetAttributes(const CAttributes& attributes);
    // The custom element types added so far, by name, in order; the factories stay this
    // handler's (or whoever lent them to it).
    [[nodiscard]] std::vector<std::pair<Core::CCharString, ICustomWidgetFactory*>>
    GetCustomWidgetTypes() const;

    // Sub-skins
    // TAVML_WIDGET: the WIDGET steps, then a sub-skin widget that loads "src" (else
    // "innerTAVML") at the end of the pass, its model objects and, when "persistent", its
    // persistent value "<id>.persistent_data". TAVML_WINDOW: the same inside a window of its own.
    bool StartSubSkinWidget(const CAttributes& attributes);
    bool StartSubSkinWindow(const CAttributes& attributes);
    // Their pre-pass: the drag and drop ids, then the ids the sub-skin refers to, which the
    // enclosing model builds. False when the sub-skin's pre-pass failed.
    bool OnPrePassSubSkinWidget(const CAttributes& attributes);
    bool OnPrePassSubSkinWindow(const CAttributes& attributes);
    // The first steps of WINDOW and TAVML_WINDOW: the prologue of a window, a generic window
    // that hides on close, with the window flags, opened; content receives the attributes of
    // the window's content.
    void OpenElementWindow(const CAttributes& attributes, Containers::CNamedAttributes& content);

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
    GUI::ILightWidget* lightRoot = nullptr;
    GUI::ILightWidget* lightRootBeneath = nullptr;
    std::vector<std::unique_ptr<ICommand>> postOpenCommands;
    std::vector<Layout::ILayoutCell*> topLevelCells;
    // Registration and custom widgets
    struct CCustomWidgetEntry;
    void RegisterCustomWidgets(bool isPrePass);
    std::vector<std::unique_ptr<CCustomWidgetEntry>> customWidgets;
    ICustomWidgetBuilder* customWidgetBuilder = nullptr;
    bool prologueWindowFlag = false;
    // Text attributes and pre-pass ids
    // Hands the drag and drop ids, then the named single-id attributes (null-terminated).
    void ExposePrePassIds(const CAttributes& attributes, const char* const* names);
    bool OnPrePassDragDrop(const CAttributes& attributes);
    bool OnPrePassStringId(const CAttributes& attributes);
    bool OnPrePassParamId(const CAttributes& attributes);
    bool OnPrePassParamInfoId(const CAttributes& attributes);
    bool OnPrePassCurveId(const CAttributes& attributes);
    bool OnPrePassSurfaceId(const CAttributes& attributes);
    bool OnPrePassMenuButton(const CAttributes& attributes);
    bool OnPrePassActionIds(const CAttributes& attributes);
    bool OnPrePassMenuItem(const CAttributes& attributes);
    bool OnPrePassFileSelectMenu(const CAttributes& attributes);
    bool OnPrePassCurveList(const CAttributes& attributes);
    bool OnPrePassGrid(const CAttributes& attributes);
    bool OnPrePassPad(const CAttributes& attributes);
    bool OnPrePassZoomPad(const CAttributes& attributes);
    bool OnPrePassView3D(const CAttributes& attributes);
    bool OnPrePassCanvas(const CAttributes& attributes);
    bool OnPrePassRequires(const CAttributes& attributes);
    std::unique_ptr<Graphics::IFont> defaultTooltipFont;
    // Attributes common to every widget, keys, cursors, blend modes, drag and drop
    // Registers the GUI actions of every skin with the model factory; the constructor calls it.
    void RegisterGUIActionFactories();
    // The drag source and drop target parts of the object attributes; each gives the capture it
    // made (null for none) for the values that follow.
    bool ApplyDragSourceAttributes(GUI::IWidgetBase& widget,
                                   const Containers::IConstNamedAttributes& attributes,
                                   Graphics::I2DGraphics* dragImage,
                                   GUI::CDragDropSourceBase*& source);
    bool ApplyDropTargetAttributes(GUI::IWidgetBase& widget,
                                   const Containers::IConstNamedAttributes& attributes,
                                   GUI::CDragDropTargetBase*& target);
    // Menu elements
    // A popup menu widget owned by the skin model, opened with the current window and counted
    // as a capture source of the skin; "<id>.Popup" when referred to.
    CPopupMenuWidget* CreatePopupMenuWidget(const CAttributes& attributes);
    // Parameter widget elements
    // "pixel_range" (-1 keeps), the reset key, the wheel and "orientation" of a knob.
    template<typename TKnob>
    void ApplyKnobGestureAttributes(TKnob& knob, const CAttributes& attributes);
    // "fine_edit_dialog_enabled" on the knob's mouse and keyboard controls.
    template<typename TKnob>
    void ApplyFineEditAttribute(TKnob& knob, const CAttributes& attributes);
    // Graph, scale and 3D view elements
    // CURVE_XSCALE (isXScale) and CURVE_YSCALE over their new scale (owned by the skin).
    bool StartCurveScale(DataModel::GUIWidgets::CGUICurveRuler* scale,
                         const CAttributes& attributes, bool isXScale);
    // An error of severity 0 in the log.
    void Report3DError(const char* text) const;
    // Adds object to the current 3D container after its last child and makes it current; without
    // a container, reports it, deletes object and answers false (the end handler still pops).
    bool Add3DObject(GUI::OpenGL::I3DObject* object);
    // Parameter pads
    // The warning of a pad bound to no parameter, naming the axes it could have.
    void ReportPadNotConnected(const char* axes) const;
    // Parameter menu buttons
    // What both menu buttons read before their pictures or size: control attributes, default
    // keys, the item texts, the wheel, the binding and the display description.
    template<typename TMenuButton>
    bool ApplyParamMenuButtonAttributes(TMenuButton& button, const CAttributes& attributes);
    // Nine-slice boxes, inline SVG pictures and script canvases
    // The attributes svg keeps for its end, recorded with its content.
    Containers::CNamedAttributes svgAttributes;
    // UI collections and custom elements
    // The recording of the element just ended turned into a UI item factory for the pending
    // COLLECTION (or FOREACH with isForEach).
    bool AttachUICollectionItems(bool isForEach);
};

} // namespace Mirren::AppEngine

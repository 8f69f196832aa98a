// The context menus of a skin: popup menus, their items and separators, submenus, and menus of
// the files of folders. The elements are read in the UI pass; the menus are filled when the model
// is linked, once every action and parameter the items name exists.
#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/ConnectCommand.h"
#include "Mirren/AppEngine/DirectoryMenuBuilder.h"
#include "Mirren/AppEngine/ExposedValueIds.h"
#include "Mirren/AppEngine/PopupMenuWidget.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelExposure.h"
#include "Mirren/AppEngine/SkinUI.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/AppEngine/WidgetOpenList.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/CoreUtilities/DestroyAdapter.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/Controls/ParamControlInterfaces.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/GUI/LightWidget.h"
#include "Mirren/GUI/Menu.h"
#include "Mirren/GUI/Widget.h"
#include "Mirren/GUI/Window.h"

#include <memory>

namespace Mirren::AppEngine
{

namespace
{

using ConstParamObject = DataModel::Controls::ConstParam;

// Checks the item of a menu while the parameter is not 0.
class CMenuItemCheckListener final : public virtual Core::ICommand,
                                     public virtual Core::IDisconnect
{
public:
    // The parameter must not be null here, as it is used at once. Neither it nor the menu is
    // owned, so Disconnect has to run before either of them goes.
    CMenuItemCheckListener(ConstParamObject* param, GUI::IMenu* menu, int index)
        : param(param), menu(menu), index(index)
    {
        param->GetValueChangedEvent().AddListener(*this);
        // Runs once by hand so that the item shows the current value without waiting for the first
        // change.
        Execute();
    }
    // The event is given this object's own address, so a copy would not be registered and would
    // remove a listener it never added.
    CMenuItemCheckListener(const CMenuItemCheckListener&) = delete;
    CMenuItemCheckListener& operator=(const CMenuItemCheckListener&) = delete;
    // Disconnecting twice is harmless, because the first call sets the parameter to null.
    ~CMenuItemCheckListener() override { Disconnect(); }

    void Execute() override
    {
        // Both pointers are null after Disconnect, so a late call does nothing. Any nonzero value
        // checks the item, negative or fractional ones too.
        if (param != nullptr && menu != nullptr)
            menu->SetItemState(index, param->GetValue() != 0.0);
    }

    void Disconnect() override
    {
        if (param != nullptr)
            param->GetValueChangedEvent().RemoveListener(*this);
        param = nullptr;
        menu = nullptr;
    }

private:
    ConstParamObject* param;
    GUI::IMenu* menu;
    // The index the menu returned when the item was added; it is not updated afterwards.
    int index;
};

// Shows a popup menu; the command behind "<id>.Popup".
class CPopupMenuCommand final : public virtual Core::ICommand
{
public:
    explicit CPopupMenuCommand(CPopupMenuWidget* widget) : widget(widget) {}
    void Execute() override { widget->Popup(); }

private:
    CPopupMenuWidget* widget;
};

// Gives a popup menu widget the parent its element sits in once that has a native window.
template<typename TParent>
class TPopupMenuParentCommand final : public virtual Core::TIReturnCommand<bool>
{
public:
    // Only stores the pointers. The parent must still exist when the open list runs the command.
    TPopupMenuParentCommand(CPopupMenuWidget* widget, TParent* parent)
        : widget(widget), parent(parent)
    {
    }
    bool Execute() override { return Set(parent); }

private:
    // Overloads pick the creation call from the type of the parent, so the template needs no
    // branches.
    bool Set(GUI::IWindow* window) { return widget->CreateInWindow(window); }
    bool Set(GUI::IWidget* widgetParent) { return widget->CreateInParent(widgetParent); }
    bool Set(GUI::ILightWidget* host) { return widget->CreateInHost(host); }

    CPopupMenuWidget* widget;
    TParent* parent;
};

// A menu of the files of folders: the builder, and the submenu it fills when it has one of its
// own. Disconnecting empties the menu, whose items point into the builder.
class CFolderMenu final : public virtual Core::IDisconnect
{
public:
    // ownMenu null: fills menu, which belongs to another.
    CFolderMenu(GUI::IMenu& menu, std::unique_ptr<GUI::IMenu> ownMenu)
        : ownMenu(std::move(ownMenu)), builder(menu), menu(menu)
    {
    }
    ~CFolderMenu() override = default;

    // The builder is detached first, so that it no longer works on the menu while the items are
    // removed. The placements of the fake menu are forgotten last, once the items they describe
    // are gone from the real menu.
    void Disconnect() override
    {
        builder.Disconnect();
        menu.RemoveAll(true);
        builder.GetFakeMenu().ForgetPlacements();
    }

    [[nodiscard]] CDirectoryMenuBuilder& GetBuilder() noexcept { return builder; }

private:
    // Declared before the builder, and so destroyed after it, because the builder works on this
    // menu. Null when the menu belongs to a popup widget.
    std::unique_ptr<GUI::IMenu> ownMenu;
    CDirectoryMenuBuilder builder;
    GUI::IMenu& menu;
};

// The scan of the load, once the model is built.
class BuilderRefreshWrap final : public virtual Core::TIReturnCommand<bool>
{
public:
    explicit BuilderRefreshWrap(CDirectoryMenuBuilder* builder) : builder(builder) {}
    bool Execute() override
    {
        // Succeeds whatever the scan finds, so an empty folder does not fail the build.
        builder->Rebuild();
        return true;
    }

private:
    CDirectoryMenuBuilder* builder;
};

// The "Refresh" action's command.
class CFolderMenuRefreshCommand final : public virtual Core::ICommand
{
public:
    explicit CFolderMenuRefreshCommand(CDirectoryMenuBuilder* builder) : builder(builder) {}
    void Execute() override { builder->Rebuild(); }

private:
    CDirectoryMenuBuilder* builder;
};

// Without a log the text is dropped; callers still report the failure through their return value.
void ReportMenuError(Core::IMessageLog* log, const char* text)
{
    if (log != nullptr)
        log->Log(Core::kMessageTypeError, text, Core::kMessageLevelEssential);
}

// A missing attribute becomes "", which the link step reads as no action or no checked parameter.
const char* MenuAttribute(const Containers::IConstNamedAttributes& attributes, const char* name)
{
    const char* const value = attributes.GetValue(name);
    return value != nullptr ? value : "";
}

} // namespace

// One entry of a menu, described while the skin is read and added to its menu when the model is
// linked. Entries form a tree through their parents: a child asks its parent for the submenu,
// which is made on first request, so parent and child may be linked in either order.
class CSkinUIElementsHandler::CMenuItemConnect final : public virtual Core::TIReturnCommand<bool>
{
public:
    // An entry has either a popup or a parent as its target. With both null it adds nothing itself
    // and only supplies a submenu to the entries inside it.
    CMenuItemConnect(GUI::IMenu* popup, CMenuItemConnect* parent, CSkinModelFactory& factory)
        : popup(popup), parent(parent), factory(factory)
    {
    }

    bool Execute() override
    {
        GUI::IMenu* const target = parent != nullptr ? parent->GetSubMenu() : popup;
        // Not an error: this is the connect that only passes the items of a folder menu on to
        // their menu.
        if (target == nullptr)
            return true;
        bool result = true;
        int index = -1;
        const IAppObjectsDictionary* const objects = factory.GetObjects();
        // Tested first, so an item that contains others becomes a submenu and its action id is not
        // used.
        if (hasSubItems)
        {
            GUI::IMenu* const menu = GetSubMenu();
            // The second argument tells the target whether it takes the submenu over. A menu made
            // here is handed over and released; one set through SetSubMenu is passed with false
            // and keeps its owner. The raw pointer stays set, so children linked later still find
            // the menu.
            index = target->AddSubMenu(menu, ownedSubMenu != nullptr);
            (void)ownedSubMenu.release();
        }
        else if (!actionId.IsEmpty())
        {
            auto* const action =
                objects != nullptr
                    ? objects->GetTypedObject<DataModel::Objects::IConstAction>(actionId.c_str(),
                                                                                true)
                    : nullptr;
            if (action != nullptr)
                index = target->AddItem(action, false, nullptr);
            else
            {
                // A text item takes the place of the missing action, so the other entries keep
                // their positions, while the command still returns false.
                index = target->AddTextItem("Action Not Found", nullptr);
                result = false;
            }
        }
        else if (isSeparator)
            index = target->AddSeparator();
        else
            index = target->AddTextItem(name.c_str(), nullptr);

        // The check is set up after all the branches, so a submenu or a plain text item can be
        // checked as well as an action.
        if (checkedParamId.IsEmpty())
            return result;
        auto* const param = objects != nullptr
                                ? objects->GetTypedObject<ConstParamObject>(checkedParamId.c_str(),
                                                                            true)
                                : nullptr;
        // Without a parameter or a valid index there is nothing to check. The entry stays in the
        // menu, but the command returns false.
        if (param == nullptr || index == -1)
            return false;
        // Nothing else keeps this listener, so it is passed with true, whereas the popup widget
        // and the folder menu pass false and are registered as owned objects separately.
        factory.GetModel()->AddDisconnect(new CMenuItemCheckListener(param, target, index), true);
        return result;
    }

    // Made on first need: a menu labelled with the item's name.
    GUI::IMenu* GetSubMenu()
    {
        if (subMenu == nullptr)
        {
            // The name is read at this moment, so it must be set before the first call. That holds
            // because the submenu is requested only at link time.
            ownedSubMenu = std::make_unique<GUI::CMenu>(name.c_str());
            subMenu = ownedSubMenu.get();
        }
        return subMenu;
    }
    // A menu of another owner.
    void SetSubMenu(GUI::IMenu* menu)
    {
        // Drops a menu made here earlier, so that the submenu is never both owned and foreign.
        ownedSubMenu.reset();
        subMenu = menu;
    }

    Core::CCharString name;
    Core::CCharString actionId;
    Core::CCharString checkedParamId;
    bool isSeparator = false;
    // Set by the first entry created inside this one, or directly for a folder menu. It is final
    // only once the whole element has been read, which is why the branch is chosen at link time.
    bool hasSubItems = false;

private:
    GUI::IMenu* popup;
    CMenuItemConnect* parent;
    CSkinModelFactory& factory;
    // The menu in use, whoever owns it. It outlives ownedSubMenu's hold on the menu, which ends
    // when the target takes it over.
    GUI::IMenu* subMenu = nullptr;
    std::unique_ptr<GUI::IMenu> ownedSubMenu;
};

// Creates the widget, registers it with the model for disconnecting and destruction, and queues
// its attachment to a parent. The caller gets a pointer it must not delete.
CPopupMenuWidget* CSkinUIElementsHandler::CreatePopupMenuWidget(const CAttributes& attributes)
{
    auto* const widget = new CPopupMenuWidget();
    ISkinModel& model = *modelFactory.GetModel();
    // Disconnected with the model, before the actions its items run go.
    model.AddDisconnect(widget, false);
    model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<CPopupMenuWidget>(widget));
    // A worker model queues no parent, so its menu exists without being attached to a window.
    if (!IsWorkerModel())
    {
        ISkinWidgetOpenList* const list = GetCurrentOpenList();
        const CSkinWidgetLevel& level = widgetLevels.GetCurrent();
        if (list != nullptr)
        {
            // The first parent that is set wins, in the order light widget, widget, window. With
            // none of them, nothing is queued.
            if (level.lightParent != nullptr)
                list->AddCommand(new TPopupMenuParentCommand<GUI::ILightWidget>(
                    widget, level.lightParent));
            else if (level.widget != nullptr)
                list->AddCommand(
                    new TPopupMenuParentCommand<GUI::IWidget>(widget, level.widget));
            else if (level.window != nullptr)
                list->AddCommand(
                    new TPopupMenuParentCommand<GUI::IWindow>(widget, level.window));
        }
    }
    if (skinUI != nullptr)
        skinUI->AddCaptureSource(&widget->GetCapture());
    const Core::CCharString id = GetExposedValueId(attributes, "Popup");
    // The action is made only if the skin refers to the id, so unused menus add no objects to the
    // model.
    if (IsExposedValueReferred(modelFactory, id))
    {
        auto* const action = new DataModel::Objects::CAction(new CPopupMenuCommand(widget), true);
        action->GetWritableInfo().SetName(MenuAttribute(attributes, "name"));
        model.AddConstAction(id.c_str(), action, modelFactory.GetRequiredIds(), true);
    }
    return widget;
}

bool CSkinUIElementsHandler::StartPopupMenu(const CAttributes& attributes)
{
    // Checked before anything is created, so a refused menu leaves no widget behind and the outer
    // popup stays current.
    if (currentPopupMenu != nullptr)
    {
        ReportMenuError(log, "Cannot instantiate a popup menu within another");
        return false;
    }
    CPopupMenuWidget* const widget = CreatePopupMenuWidget(attributes);
    GUI::IMenu* const menu = &widget->GetMenu();
    // From here on, items with no enclosing item go into this menu.
    currentPopupMenu = menu;
    const Core::CCharString id = GetExposedValueId(attributes, "item_selected");
    if (IsExposedValueReferred(modelFactory, id))
        modelFactory.GetModel()->AddEvent(id.c_str(), &menu->GetSelectionEvents(),
                                          modelFactory.GetRequiredIds(), false);
    return true;
}

namespace
{

// The connect of a new item inside the current popup or the enclosing item; null outside any
// menu.
template<typename TConnect>
TConnect* NewMenuItemConnect(GUI::IMenu* popup, void* enclosing, CSkinModelFactory& factory)
{
    // The pointer comes back from the menu stack without its type, so only CMenuItemConnect
    // objects may be pushed there.
    auto* const parent = static_cast<TConnect*>(enclosing);
    if (parent == nullptr && popup == nullptr)
        return nullptr;
    // An enclosing item takes precedence over the popup. The new entry gets only the parent, and
    // the parent is marked so that it links as a submenu.
    if (parent != nullptr)
    {
        parent->hasSubItems = true;
        return new TConnect(nullptr, parent, factory);
    }
    return new TConnect(popup, nullptr, factory);
}

} // namespace

// Only records the attributes. The action and the parameter are looked up at link time, as they
// may be declared further on in the skin.
bool CSkinUIElementsHandler::StartMenuItem(const CAttributes& attributes)
{
    auto* const connect = NewMenuItemConnect<CMenuItemConnect>(
        static_cast<GUI::IMenu*>(currentPopupMenu), GetCurrentMenu(), modelFactory);
    if (connect == nullptr)
    {
        ReportMenuError(log, "Cannot instantiate a menu item outside of a menu");
        return false;
    }
    connect->name = MenuAttribute(attributes, "name");
    connect->actionId = MenuAttribute(attributes, "action_id");
    connect->checkedParamId = MenuAttribute(attributes, "checked_param_id");
    modelFactory.AddLinkCommand(connect);
    // Entries started from now on become children of this item. The connect is pushed only on
    // success, so a refused item leaves the stack as it was.
    PushMenu(connect);
    return true;
}

// Unlike an item, a separator is not pushed, so nothing can be placed inside it. It still turns an
// enclosing item into a submenu.
bool CSkinUIElementsHandler::StartMenuSeparator(const CAttributes&)
{
    auto* const connect = NewMenuItemConnect<CMenuItemConnect>(
        static_cast<GUI::IMenu*>(currentPopupMenu), GetCurrentMenu(), modelFactory);
    if (connect == nullptr)
    {
        ReportMenuError(log, "Cannot instantiate a menu item outside of a menu");
        return false;
    }
    connect->isSeparator = true;
    modelFactory.AddLinkCommand(connect);
    return true;
}

// Builds a menu that lists files. Outside any menu it gets a popup widget of its own; inside one
// it becomes a submenu entry. The builder then gets its settings, its links to strings and
// parameters, and a first scan once the model is built.
bool CSkinUIElementsHandler::StartFileSelectMenu(const CAttributes& attributes)
{
    auto* const popup = static_cast<GUI::IMenu*>(currentPopupMenu);
    void* const enclosing = GetCurrentMenu();
    ISkinModel& model = *modelFactory.GetModel();

    GUI::IMenu* menu = nullptr;
    std::unique_ptr<GUI::IMenu> ownMenu;
    // The popup widget owns the menu in this case, so ownMenu stays null. currentPopupMenu is left
    // alone; items inside reach the folder menu through the stack instead.
    if (popup == nullptr && enclosing == nullptr)
        menu = &CreatePopupMenuWidget(attributes)->GetMenu();
    else
    {
        ownMenu = std::make_unique<GUI::CMenu>(MenuAttribute(attributes, "name"));
        menu = ownMenu.get();
        auto* const connect =
            NewMenuItemConnect<CMenuItemConnect>(popup, enclosing, modelFactory);
        // Set by hand, because entries declared inside get a different parent below and would not
        // mark this one.
        connect->hasSubItems = true;
        connect->name = MenuAttribute(attributes, "name");
        connect->checkedParamId = MenuAttribute(attributes, "checked_param_id");
        // The folder menu keeps its menu: the item shows it without owning it.
        connect->SetSubMenu(menu);
        modelFactory.AddLinkCommand(connect);
    }

    // Moving ownMenu hands over the object without relocating it, so the menu pointer and the
    // reference passed here stay valid.
    auto* const folderMenu = new CFolderMenu(*menu, std::move(ownMenu));
    model.AddDisconnect(folderMenu, false);
    model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<CFolderMenu>(folderMenu));
    CDirectoryMenuBuilder& builder = folderMenu->GetBuilder();
    builder.Configure(attributes);
    builder.SetItemsBefore(attributes.IsTrue("show_subitems_before"));

    const IAppObjectsDictionary* const objects = modelFactory.GetObjects();
    // The strings and the parameter are connected at link time, as the objects they name may not
    // exist yet. An absent attribute queues nothing.
    if (const char* id = attributes.GetValue("file_path_string_id"); id != nullptr)
        modelFactory.AddLinkCommand(
            new TConnectCommand<CDirectoryMenuBuilder, DataModel::StringObject>(
                objects, &builder, &CDirectoryMenuBuilder::SetFilePathString, id, true));
    if (const char* id = attributes.GetValue("file_name_string_id"); id != nullptr)
        modelFactory.AddLinkCommand(
            new TConnectCommand<CDirectoryMenuBuilder, DataModel::StringObject>(
                objects, &builder, &CDirectoryMenuBuilder::SetFileNameString, id, true));
    if (const char* id = attributes.GetValue("root_path_index_param_id"); id != nullptr)
        modelFactory.AddLinkCommand(
            new TConnectCommand<CDirectoryMenuBuilder, DataModel::ParamObject>(
                objects, &builder, &CDirectoryMenuBuilder::SetRootIndexParam, id, true));

    const Core::CCharString refreshId = GetExposedValueId(attributes, "Refresh");
    // The action points into the folder menu's builder, so it works only while the folder menu
    // exists.
    if (IsExposedValueReferred(modelFactory, refreshId))
    {
        auto* const action =
            new DataModel::Objects::CAction(new CFolderMenuRefreshCommand(&builder), true);
        action->GetWritableInfo().SetName("Refresh");
        model.AddConstAction(refreshId.c_str(), action, modelFactory.GetRequiredIds(), true);
    }
    const Core::CCharString selectionId = GetExposedValueId(attributes, "selected_file_index");
    if (IsExposedValueReferred(modelFactory, selectionId))
    {
        auto* const selection = new DataModel::Objects::CCaptureParam();
        DataModel::Objects::CParamInfo& info = selection->GetWritableInfo();
        info.SetType(DataModel::Objects::kParamTypeInteger);
        // Range and value all start at -1, since no file is listed yet and 0 would already name
        // the first one.
        info.SetMin(-1.0);
        info.SetMax(-1.0);
        info.SetDefault(-1.0);
        info.SetName("Selection");
        selection->SetValue(-1.0);
        // The builder gets the parameter only if the model accepted it, so it is not left writing
        // to one the model refused.
        if (model.AddCaptureParam(selectionId.c_str(), selection, modelFactory.GetRequiredIds(),
                                  true))
            builder.SetSelectionParam(selection);
    }
    const Core::CCharString selectedId = GetExposedValueId(attributes, "item_selected");
    if (IsExposedValueReferred(modelFactory, selectedId))
        model.AddEvent(selectedId.c_str(), &menu->GetSelectionEvents(),
                       modelFactory.GetRequiredIds(), false);

    // The items declared inside go to the folder menu's own items, placed with the files at
    // each listing.
    auto* const itemsConnect = new CMenuItemConnect(nullptr, nullptr, modelFactory);
    // This connect has neither popup nor parent, so linking it adds nothing. The entries inside
    // use it only to reach the builder's fake menu through GetSubMenu.
    itemsConnect->hasSubItems = true;
    itemsConnect->SetSubMenu(&builder.GetFakeMenu());
    modelFactory.AddLinkCommand(itemsConnect);
    // Pushed even for a menu of its own, where currentPopupMenu is null: without it, items
    // declared inside would be refused as being outside a menu.
    PushMenu(itemsConnect);

    // After the links, so that the items declared inside are in the listing.
    if (!attributes.IsFalse("scan_on_load"))
        modelFactory.AddPostBuildCommand(new BuilderRefreshWrap(&builder));
    return true;
}

} // namespace Mirren::AppEngine

// The context menus of a skin through the builder: the elements are read in order, the model is
// linked (which fills the menus), the skin opens, and the menus are shown through "<id>.Popup"
// with the headless window system's scripted chooser.
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/AppEngine/WidgetOpenList.h"
#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/ActionInfo.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/GUI/GenericWindow.h"
#include "Platform/DialogProvider.h"
#include "Platform/Headless/Dialogs.h"
#include "Platform/Menu.h"
#include "tests/Mirren/AppEngine/SkinUIBuilderTestSupport.h"
#include "tests/Mirren/GUI/GuiTestSupport.h"
#include "tests/Mirren/System/FileTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

// Counts its runs.
class CMenuTestCounter final : public Core::ICommand
{
public:
    void Execute() override { ++runs; }
    int runs = 0;
};

class SkinUIMenuElementsTest : public GUI::Testing::CGuiTest,
                               protected Testing::CSkinUIBuilderTestBase
{
protected:
    // The object table is given the fixture's log, which is how messages about unknown identifiers
    // can be checked. The window is made without a parent and must exist before a popup can be
    // shown on it.
    void SetUp() override
    {
        CGuiTest::SetUp();
        Model().GetObjects().SetMessageLog(&log);
        ASSERT_TRUE(window.Create(Platform::kNoWindow));
    }
    void TearDown() override
    {
        // The skin is unloaded while the window and the counters still exist, because its menus
        // and actions refer to them. They are members of this class and would otherwise be
        // destroyed before the builder base that holds the skin.
        skinData.Unload();
        window.Destroy();
        CGuiTest::TearDown();
    }

    // The element's start handler, then (for an element given children) nothing until End.
    bool Start(const std::string& element, CAttributeList values)
    {
        const Containers::CNamedAttributes attributes = BuilderAttributes(values);
        if (element == "POPUP_MENU")
            return handler.StartPopupMenu(attributes);
        if (element == "MENU_ITEM")
            return handler.StartMenuItem(attributes);
        if (element == "MENU_SEPARATOR")
            return handler.StartMenuSeparator(attributes);
        if (element == "FILE_SELECT_MENU")
            return handler.StartFileSelectMenu(attributes);
        // False is also what a refused element returns, so a mistyped element name has to fail the
        // test by itself or it could pass for a refusal.
        ADD_FAILURE() << element;
        return false;
    }
    void End(const std::string& element)
    {
        // A menu item and a file menu share one end handler. A separator has none and falls
        // through without any effect.
        if (element == "POPUP_MENU")
            handler.OnPopupMenuEnd();
        else if (element == "MENU_ITEM" || element == "FILE_SELECT_MENU")
            handler.OnMenuItemEnd();
    }
    // A childless element.
    bool Element(const std::string& element, CAttributeList values)
    {
        // The end handler runs whatever the start returned. A test of a refusal therefore calls
        // Start alone.
        const bool result = Start(element, values);
        End(element);
        return result;
    }

    // The elements sit in the window.
    void EnterWindow()
    {
        // This has to come before the menu elements: a popup takes its parent window from the
        // level that is current when it starts, and without one it shows nothing.
        CSkinWidgetLevel level;
        level.window = &window;
        handler.PushWidgetLevel(level, CSkinZOrderAnchors());
    }

    // The model is linked, the menus filled, the skin opened.
    bool Finish() { return handler.ExecutePostOpenCommands(); }

    // The action runs the counter, which the caller must keep alive as long as the skin. The name
    // given here is also the text of a menu item that refers to the action.
    DataModel::Objects::CAction* AddAction(const char* id, const char* name,
                                           CMenuTestCounter& counter)
    {
        auto* const action = new DataModel::Objects::CAction(&counter, false);
        action->GetWritableInfo().SetName(name);
        EXPECT_TRUE(Model().AddConstAction(id, action, nullptr, true));
        return action;
    }
    // A switch from 0 to 1 that a menu item can follow through its checked_param_id.
    DataModel::Objects::CCaptureParam* AddFlag(const char* id)
    {
        auto* const param = new DataModel::Objects::CCaptureParam();
        DataModel::Objects::CParamInfo& info = param->GetWritableInfo();
        info.SetType(DataModel::Objects::kParamTypeBoolean);
        info.SetMax(1.0);
        EXPECT_TRUE(Model().AddCaptureParam(id, param, nullptr, true));
        return param;
    }

    // Runs "<id>.Popup" with the chooser picking the item of those labels (none: cancel); the
    // menu shown, or nothing when no menu was shown.
    std::vector<Platform::CMenuItemView> PopupChoosing(const char* popupId,
                                                       std::vector<std::string> labels,
                                                       bool* isShown = nullptr)
    {
        std::vector<Platform::CMenuItemView> shown;
        // Kept apart from the items because a menu may be shown and still be empty, which the
        // returned list alone cannot tell from no menu at all.
        bool wasShown = false;
        Platform::Headless::SetMenuChooser(
            [&shown, &wasShown, labels](const Platform::CMenuRequest& request)
            {
                shown = request.items;
                wasShown = true;
                // The labels are a path through the submenus: "More" then "Other" picks the item
                // "Other" inside "More". An empty path returns a default choice, which counts as
                // cancelling.
                return labels.empty() ? Platform::MenuChoice{}
                                      : Platform::Headless::FindMenuChoice(request.items, labels);
            });
        DataModel::Objects::IConstAction* const popup = FindAction(popupId);
        EXPECT_NE(popup, nullptr) << popupId;
        if (popup != nullptr)
            popup->Execute();
        // The chooser holds references to the locals of this function, so it is taken away before
        // they go out of scope. A missing popup is reported without leaving early for the same
        // reason.
        Platform::Headless::SetMenuChooser(nullptr);
        if (isShown != nullptr)
            *isShown = wasShown;
        return shown;
    }

    // The texts of one level only; the items of a submenu have to be passed in separately.
    static std::vector<std::string> Texts(const std::vector<Platform::CMenuItemView>& items)
    {
        std::vector<std::string> texts;
        for (const Platform::CMenuItemView& item : items)
            texts.push_back(item.text);
        return texts;
    }

    GUI::CGenericWindow window;
    CMenuTestCounter runCounter;
    CMenuTestCounter otherCounter;
};

TEST_F(SkinUIMenuElementsTest, MenusInTheWrongPlaceAreRefused)
{
    struct CCase
    {
        const char* what;
        // The elements opened around the tested one, outermost first.
        std::vector<std::string> enclosing;
        const char* element;
        const char* message;
    };
    const CCase cases[] = {
        {"popup in popup", {"POPUP_MENU"}, "POPUP_MENU",
         "Cannot instantiate a popup menu within another"},
        {"popup in item", {"POPUP_MENU", "MENU_ITEM"}, "POPUP_MENU",
         "Cannot instantiate a popup menu within another"},
        {"item alone", {}, "MENU_ITEM", "Cannot instantiate a menu item outside of a menu"},
        {"separator alone", {}, "MENU_SEPARATOR",
         "Cannot instantiate a menu item outside of a menu"},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The check below expects exactly one message, so those of the row before must be gone.
        log.Clear();
        for (const std::string& element : c.enclosing)
            ASSERT_TRUE(Start(element, {{"name", "outer"}}));
        EXPECT_FALSE(Start(c.element, {}));
        EXPECT_EQ(Messages(Core::kMessageTypeError), std::vector<std::string>{c.message});
        // Closed from the inside out: in the second row the item ends before its popup. The later
        // rows need every menu closed, or their items would no longer stand alone.
        for (auto element = c.enclosing.rbegin(); element != c.enclosing.rend(); ++element)
            End(*element);
    }
}

TEST_F(SkinUIMenuElementsTest, APopupShowsItsItemsAndRunsTheChosenAction)
{
    Refer({"ctx.Popup"});
    AddAction("run", "Run It", runCounter);
    AddAction("other", "Other", otherCounter);
    EnterWindow();
    ASSERT_TRUE(Start("POPUP_MENU", {{"id", "ctx"}, {"name", "Context"}}));
    // The name of the action wins over the name of the item, so this one is shown as "Run It".
    ASSERT_TRUE(Element("MENU_ITEM", {{"name", "ignored"}, {"action_id", "run"}}));
    // Children make a submenu named after the item; its own action is not used.
    ASSERT_TRUE(Start("MENU_ITEM", {{"name", "More"}, {"action_id", "other"}}));
    ASSERT_TRUE(Element("MENU_ITEM", {{"name", "Inner"}}));
    ASSERT_TRUE(Element("MENU_ITEM", {{"action_id", "other"}}));
    End("MENU_ITEM");
    ASSERT_TRUE(Element("MENU_SEPARATOR", {}));
    // Neither name nor action: an empty text item.
    ASSERT_TRUE(Element("MENU_ITEM", {}));
    ASSERT_TRUE(Element("MENU_ITEM", {{"name", "Last"}}));
    End("POPUP_MENU");
    // Items refer to actions by id, and these are looked up only when the model is linked. The
    // popup action is therefore sought after this call.
    ASSERT_TRUE(Finish());

    const DataModel::Objects::IConstAction* const popup = FindAction("ctx.Popup");
    ASSERT_NE(popup, nullptr);
    EXPECT_STREQ(popup->GetInfo()->GetName(), "Context");

    const std::vector<Platform::CMenuItemView> shown = PopupChoosing("ctx.Popup", {"Run It"});
    // The separator and the item without a name both have an empty text. The type flags checked
    // below are what tells the third entry from the fourth.
    EXPECT_EQ(Texts(shown), (std::vector<std::string>{"Run It", "More", "", "", "Last"}));
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_TRUE(shown[1].hasSubMenu);
    EXPECT_EQ(Texts(shown[1].subItems), (std::vector<std::string>{"Inner", "Other"}));
    EXPECT_NE(shown[2].type & Platform::Mft::Separator, 0u);
    EXPECT_EQ(shown[3].type & Platform::Mft::Separator, 0u);
    EXPECT_EQ(runCounter.runs, 1);
    EXPECT_EQ(otherCounter.runs, 0);

    (void)PopupChoosing("ctx.Popup", {"More", "Other"});
    // The first popup left this counter at 0, so the single run comes from the item inside the
    // submenu.
    EXPECT_EQ(otherCounter.runs, 1);
    EXPECT_FALSE(skinData.IsCaptured());
}

TEST_F(SkinUIMenuElementsTest, AnUnknownActionShowsNotFoundAndFailsAfterEveryItemRan)
{
    Refer({"ctx.Popup"});
    AddAction("run", "Run It", runCounter);
    EnterWindow();
    ASSERT_TRUE(Start("POPUP_MENU", {{"id", "ctx"}}));
    // The unknown action comes first on purpose: the item after it shows that linking goes on past
    // the failure.
    ASSERT_TRUE(Element("MENU_ITEM", {{"action_id", "missing"}}));
    ASSERT_TRUE(Element("MENU_ITEM", {{"action_id", "run"}}));
    End("POPUP_MENU");
    EXPECT_FALSE(Finish());
    EXPECT_TRUE(IsLogged(Core::kMessageTypeError,
                         "missing: Unknown identifier (object does not exist)."));
    // A failed load still leaves a usable menu. The unknown action keeps its place in it under a
    // substitute text.
    EXPECT_EQ(Texts(PopupChoosing("ctx.Popup", {})),
              (std::vector<std::string>{"Action Not Found", "Run It"}));
}

TEST_F(SkinUIMenuElementsTest, ACheckedItemFollowsItsParameter)
{
    Refer({"ctx.Popup"});
    DataModel::Objects::CCaptureParam* const flag = AddFlag("flag");
    flag->SetValue(1.0);
    EnterWindow();
    ASSERT_TRUE(Start("POPUP_MENU", {{"id", "ctx"}}));
    ASSERT_TRUE(Element("MENU_ITEM", {{"name", "Flag"}, {"checked_param_id", "flag"}}));
    ASSERT_TRUE(Element("MENU_ITEM", {{"name", "Lost"}, {"checked_param_id", "nothing"}}));
    End("POPUP_MENU");
    // The item without its parameter stays; the load fails.
    EXPECT_FALSE(Finish());
    std::vector<Platform::CMenuItemView> shown = PopupChoosing("ctx.Popup", {});
    ASSERT_EQ(Texts(shown), (std::vector<std::string>{"Flag", "Lost"}));
    // The state is a set of flags, so the checked bit is masked out instead of comparing the whole
    // state.
    EXPECT_NE(shown[0].state & Platform::Mfs::Checked, 0u);
    EXPECT_EQ(shown[1].state & Platform::Mfs::Checked, 0u);
    // The parameter changes after the load, and showing the menu again is enough for the check
    // mark to go; nothing is linked a second time.
    flag->SetValue(0.0);
    shown = PopupChoosing("ctx.Popup", {});
    EXPECT_EQ(shown[0].state & Platform::Mfs::Checked, 0u);
}

TEST_F(SkinUIMenuElementsTest, APopupWithoutWindowShowsNothingAndStillEndsItsCapture)
{
    Refer({"ctx.Popup"});
    // No window level: the popup never gets a parent.
    ASSERT_TRUE(Start("POPUP_MENU", {{"id", "ctx"}}));
    ASSERT_TRUE(Element("MENU_ITEM", {{"name", "Item"}}));
    End("POPUP_MENU");
    ASSERT_TRUE(Finish());
    // These count the start and the end of a capture. They are locals and would be gone before the
    // skin, so both are removed again at the end of the test.
    CMenuTestCounter begins;
    CMenuTestCounter ends;
    skinData.GetBeginCaptureEvent().AddListener(begins);
    skinData.GetEndCaptureEvent().AddListener(ends);
    // Starts as true, so the false expected below can only have been written by the helper.
    bool isShown = true;
    (void)PopupChoosing("ctx.Popup", {"Item"}, &isShown);
    EXPECT_FALSE(isShown);
    // The capture begins even though no menu can be shown, so it has to end as well, or the skin
    // would stay captured.
    EXPECT_EQ(begins.runs, 1);
    EXPECT_EQ(ends.runs, 1);
    EXPECT_FALSE(skinData.IsCaptured());
    skinData.GetBeginCaptureEvent().RemoveListener(begins);
    skinData.GetEndCaptureEvent().RemoveListener(ends);
}

TEST_F(SkinUIMenuElementsTest, AFolderMenuInsideAPopupIsASubmenuAndAloneItsOwnPopup)
{
    System::Testing::CTempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    System::Testing::MakeFile(folder / "kick.wav");
    System::Testing::MakeFile(folder / "notes.txt");
    Refer({"ctx.Popup", "files.Popup"});
    EnterWindow();
    ASSERT_TRUE(Start("POPUP_MENU", {{"id", "ctx"}}));
    ASSERT_TRUE(Element("MENU_ITEM", {{"name", "First"}}));
    // The popup is still open here, so the folder becomes an entry "Samples" with a submenu. Its
    // filter lets through kick.wav but not notes.txt.
    ASSERT_TRUE(Element("FILE_SELECT_MENU", {{"name", "Samples"},
                                             {"directories", folder.Path().c_str()},
                                             {"file_types", "*.wav"}}));
    End("POPUP_MENU");
    // Alone; ".*" after other types lists every file.
    ASSERT_TRUE(Start("FILE_SELECT_MENU", {{"id", "files"},
                                           {"name", "Files"},
                                           {"directories", folder.Path().c_str()},
                                           {"file_types", "*.wav;.*"}}));
    // An item inside a file menu is added after the files found, which gives "kick", "notes",
    // "Own". File names are listed without their extension.
    ASSERT_TRUE(Element("MENU_ITEM", {{"name", "Own"}}));
    End("FILE_SELECT_MENU");
    ASSERT_TRUE(Finish());

    const std::vector<Platform::CMenuItemView> inPopup = PopupChoosing("ctx.Popup", {});
    ASSERT_EQ(Texts(inPopup), (std::vector<std::string>{"First", "Samples"}));
    EXPECT_TRUE(inPopup[1].hasSubMenu);
    EXPECT_EQ(Texts(inPopup[1].subItems), (std::vector<std::string>{"kick"}));

    const std::vector<std::string> alone = Texts(PopupChoosing("files.Popup", {}));
    EXPECT_EQ(alone, (std::vector<std::string>{"kick", "notes", "Own"}));
}

TEST_F(SkinUIMenuElementsTest, AFolderMenuNotScannedOnLoadIsFilledByRefresh)
{
    System::Testing::CTempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    System::Testing::MakeFile(folder / "kick.wav");
    Refer({"files.Popup", "files.Refresh"});
    EnterWindow();
    // No file types are given, and the refresh below still finds kick.wav.
    ASSERT_TRUE(Element("FILE_SELECT_MENU", {{"id", "files"},
                                             {"directories", folder.Path().c_str()},
                                             {"scan_on_load", "false"}}));
    ASSERT_TRUE(Finish());
    // The folder already holds the file, so an empty menu here shows that loading did not scan it.
    EXPECT_TRUE(PopupChoosing("files.Popup", {}).empty());
    DataModel::Objects::IConstAction* const refresh = FindAction("files.Refresh");
    ASSERT_NE(refresh, nullptr);
    EXPECT_STREQ(refresh->GetInfo()->GetName(), "Refresh");
    // The scan fills the existing menu, and the next popup lists the file without the skin being
    // loaded again.
    refresh->Execute();
    EXPECT_EQ(Texts(PopupChoosing("files.Popup", {})), (std::vector<std::string>{"kick"}));
}

} // namespace
} // namespace Mirren::AppEngine

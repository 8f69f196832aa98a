// The editor's main menu, shown on the headless desktop and read by the scripted chooser: the
// skin-folder menus, the items that depend on the vendor, the manual and legal files, the
// global skin and the undo history, and what its openers hand to the desktop, or tell where the
// file is when the desktop has nothing to open it with.
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"

#include "Mirren/AppEngine/OpenUrlCommand.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/GUI/Menu.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Dialogs.h"

#include "tests/Mirren/Audio/PluginGUI/MenuViewTestSupport.h"
#include "tests/Mirren/Audio/PluginGUI/SkinGUITestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{

// Replaces the app shell launcher with one that records its arguments and answers canLaunch, so
// choosing a menu item starts no real program. A test changes the plug-in's connections or paths,
// calls ShowMenu, and then checks the returned lines and what was launched. In those lines two
// leading spaces mark a submenu entry, "-" a separator, "[x]" a tick and "(off)" a greyed item.
class AudioPluginSkinGUIMainMenuTest : public Testing::CSkinGUIFixture
{
protected:
    void SetUp() override
    {
        CSkinGUIFixture::SetUp();
        // The lambda captures this, so it must not stay installed longer than the fixture lives;
        // the launcher it displaces is kept for TearDown.
        previousLauncher = AppEngine::SetAppShellLauncher(
            [this](const std::vector<std::string>& arguments) {
                launched.push_back(arguments);
                return canLaunch;
            });
    }
    void TearDown() override
    {
        // Put back before the base class tears down, so that no later launch can reach the lambda
        // of a destroyed fixture.
        static_cast<void>(AppEngine::SetAppShellLauncher(previousLauncher));
        CSkinGUIFixture::TearDown();
    }
    // The choice is the label of the item to pick; with the default empty list a test just reads
    // the lines.
    std::vector<std::string> ShowMenu(const std::vector<std::string>& choice = {})
    {
        // Done on every call, even with the editor already open, because tests alter the
        // connections between two menus.
        gui.SetConnections(&plugin->connections);
        if (!isOpen)
        {
            // The editor is opened once and reused by later calls in the same test; after a failed
            // opening the next call tries again. EXPECT is used because a fatal ASSERT cannot
            // return from a function with a result.
            isOpen = OpenInHost();
            EXPECT_TRUE(isOpen);
        }
        return Testing::ShowMenuChoosing([this] { gui.ShowMainMenu(); }, choice);
    }
    // Compares whole lines, indent and state suffix included: "Undo" does not match "Undo (off)".
    static bool Has(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    System::ShellLauncher previousLauncher;
    // One full argument list for each launch, in order, so its size also shows that merely listing
    // a menu launched nothing.
    std::vector<std::vector<std::string>> launched;
    // Whether the desktop has a program to open things with.
    bool canLaunch = true;
    bool isOpen = false;
};

TEST_F(AudioPluginSkinGUIMainMenuTest, ASkinTreeListsSubFoldersFirstAndCountsEverySkin)
{
    // Two folders with one skin each and one skin at the root: 2 * 1 + 1 = 3 skins.
    SkinFolder tree;
    auto& folders = tree.GetFolderCollection();
    folders.SetCount(2, false);
    const char* const names[] = {"Dark", "Light"};
    for (int index = 0; index < 2; ++index)
    {
        folders.GetVector()[index].SetName(names[index]);
        auto& files = folders.GetVector()[index].GetItemCollection();
        files.SetCount(1, false);
        files.GetVector()[0].name = (std::string(names[index]) + " One").c_str();
        files.GetVector()[0].path = "/skins/one.xml";
    }
    tree.GetItemCollection().SetCount(1, false);
    tree.GetItemCollection().GetVector()[0].name = "Plain";
    tree.GetItemCollection().GetVector()[0].path = "/skins/plain.xml";

    ASSERT_TRUE(host.GetNativeHandle() != Platform::kNoWindow);
    GUI::CPopupMenu menu;
    // The result counts skins and not menu entries: 3 here, although the menu below shows 5 lines,
    // two of them folder names.
    EXPECT_EQ(gui.AddSkinFolderMenu(menu, tree), 3);
    std::vector<std::string> lines;
    // The chooser writes to the local lines by reference, so it is removed straight after Track.
    // It returns a default choice, as only the listing matters here.
    Platform::Headless::SetMenuChooser([&](const Platform::CMenuRequest& request) {
        Testing::DescribeMenuItems(request.items, "", lines);
        return Platform::MenuChoice{};
    });
    static_cast<void>(menu.Track(host.GetNativeHandle(), {0, 0}));
    Platform::Headless::SetMenuChooser(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"Dark", "  Dark One", "Light", "  Light One",
                                               "Plain"}));
}

// Only the maker's own plug-ins, and only while the maker has a page for their new versions.
TEST_F(AudioPluginSkinGUIMainMenuTest, CheckForUpdatesOnlyForTheExactVendorWithAnUpdatesPage)
{
    struct Case
    {
        const char* vendor;
        bool hasPage;
        bool hasUpdates;
    };
    // The first case is the only one with the item. The others each break one condition: letter
    // case, a trailing space, no product info, or no updates page.
    for (const Case& c : {Case{"Halvern Audio", true, true}, Case{"Halvern audio", true, false},
                          Case{"Halvern Audio ", true, false}, Case{nullptr, true, false},
                          Case{"Halvern Audio", false, false}})
    {
        const DSP::CFilterProductInfo info(c.vendor, "Corvex", "1", nullptr, nullptr, 0);
        // A null vendor stands for a plug-in without any product info, not for info whose vendor
        // is null.
        plugin->connections.productInfo = c.vendor != nullptr ? &info : nullptr;
        plugin->connections.options.updatesPageEnabled = c.hasPage;
        const std::vector<std::string> lines = ShowMenu();
        // Keeps count - 3 below from wrapping around, since the count is unsigned.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(Has(lines, "Check for Updates"), c.hasUpdates) << (c.vendor ? c.vendor : "");
        // The item brings its own separator; without it only the settings' separator is left.
        const std::size_t count = lines.size();
        EXPECT_EQ(lines[count - 1], "About");
        EXPECT_EQ(lines[count - 2], "-");
        EXPECT_EQ(lines[count - 3], c.hasUpdates ? "Check for Updates" : "Global Settings...");
        // The info dies with this pass of the loop, so the connections must not keep its address.
        // The page option is also set back, which the choice after the loop relies on.
        plugin->connections.productInfo = nullptr;
        plugin->connections.options.updatesPageEnabled = true;
    }
    const DSP::CFilterProductInfo info("Halvern Audio", "Corvex", "1", nullptr, nullptr, 0);
    plugin->connections.productInfo = &info;
    static_cast<void>(ShowMenu({"Check for Updates"}));
    // Exactly one, because the five menus of the loop were shown without a choice.
    ASSERT_EQ(launched.size(), 1u);
    const std::string url = launched[0].back();
    EXPECT_EQ(url.substr(0, 8), "https://");
    // Only the ends are compared: "/?plugin" has 8 characters and "/Skins/?plugin" below has 14.
    EXPECT_EQ(url.substr(url.size() - 8), "/?plugin");
    gui.OpenSkinsPage();
    ASSERT_EQ(launched.size(), 2u);
    EXPECT_EQ(launched[1].back().substr(launched[1].back().size() - 14), "/Skins/?plugin");
    // The info is a local of this test, so the pointer is cleared and the connections are handed
    // to the editor again before it goes out of scope.
    plugin->connections.productInfo = nullptr;
    gui.SetConnections(&plugin->connections);
}

TEST_F(AudioPluginSkinGUIMainMenuTest, ManualAndLegalOnlyWhenTheyExist)
{
    plugin->paths.manual = plugin->paths.data + "/manual.pdf";
    plugin->paths.legal = plugin->paths.data + "/Legal";
    // The paths are set but nothing exists there yet, so a path alone must not bring up the items.
    std::vector<std::string> lines = ShowMenu();
    EXPECT_FALSE(Has(lines, "User Manual"));
    EXPECT_FALSE(Has(lines, "Legal Information"));

    WriteFile(plugin->paths.manual, "%PDF");
    std::filesystem::create_directories(plugin->paths.legal);
    lines = ShowMenu({"User Manual"});
    EXPECT_TRUE(Has(lines, "User Manual"));
    EXPECT_TRUE(Has(lines, "Legal Information"));
    static_cast<void>(ShowMenu({"Legal Information"}));
    ASSERT_EQ(launched.size(), 2u);
    // The path is looked for among all arguments, so the test does not depend on its position in
    // the command.
    EXPECT_TRUE(std::find(launched[0].begin(), launched[0].end(), plugin->paths.manual) !=
                launched[0].end());
    EXPECT_TRUE(std::find(launched[1].begin(), launched[1].end(), plugin->paths.legal) !=
                launched[1].end());
}

// Where the desktop has no program to open the manual or the legal folder with, the editor says
// where the file is instead of doing nothing; where one opens it, it says nothing.
TEST_F(AudioPluginSkinGUIMainMenuTest, ManualAndLegalTellWhereTheyAreWhenNothingOpensThem)
{
    plugin->paths.manual = plugin->paths.data + "/manual.pdf";
    plugin->paths.legal = plugin->paths.data + "/Legal";
    WriteFile(plugin->paths.manual, "%PDF");
    std::filesystem::create_directories(plugin->paths.legal);
    std::vector<Platform::CMessageBoxRequest> boxes;
    Platform::Headless::CDialogResponder responder;
    // The responder holds a reference to the local boxes and is therefore replaced by an empty one
    // at the end of the test.
    responder.messageBox = [&boxes](const Platform::CMessageBoxRequest& request)
    {
        boxes.push_back(request);
        return 1;
    };
    Platform::Headless::SetDialogResponder(responder);
    struct CCase
    {
        const char* item;
        std::string path;
    };
    const CCase cases[] = {{"User Manual", plugin->paths.manual},
                           {"Legal Information", plugin->paths.legal}};
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.item);
        boxes.clear();
        // The previous pass left this false; without the reset the second item would bring up a
        // box here.
        canLaunch = true;
        static_cast<void>(ShowMenu({c.item}));
        EXPECT_TRUE(boxes.empty());
        canLaunch = false;
        static_cast<void>(ShowMenu({c.item}));
        // Since the boxes were cleared and the successful launch added none, this one comes from
        // the refused launch. Its caption is the item's own label.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, c.item);
        EXPECT_NE(boxes[0].text.find(c.path), std::string::npos) << boxes[0].text;
    }
    Platform::Headless::SetDialogResponder({});
}

TEST_F(AudioPluginSkinGUIMainMenuTest, TheGlobalSkinIsTickedAndGreyedWhileThePresetUsesIt)
{
    std::vector<std::string> lines = ShowMenu();
    ASSERT_TRUE(gui.GetSkinChoice().IsUsingDefaultSkin());
    // While the default skin is in use, choosing it or saving it as the global one is greyed, but
    // loading another stays possible.
    EXPECT_TRUE(Has(lines, "  Use Global Skin [x] (off)"));
    EXPECT_TRUE(Has(lines, "  Load..."));
    EXPECT_TRUE(Has(lines, "  Save As Global Skin (off)"));

    gui.GetSkinChoice().SetUsingDefaultSkin(false);
    lines = ShowMenu();
    EXPECT_TRUE(Has(lines, "  Use Global Skin"));
    EXPECT_TRUE(Has(lines, "  Save As Global Skin"));

    plugin->connections.options.skinChoiceEnabled = false;
    lines = ShowMenu();
    // With skin choice disabled the submenu's heading is gone altogether, not just greyed.
    EXPECT_FALSE(Has(lines, "Preset Skin"));
}

TEST_F(AudioPluginSkinGUIMainMenuTest, UndoAndRedoOnlyWithAHistoryAndPresetsOnlyWithAManager)
{
    std::vector<std::string> lines = ShowMenu();
    EXPECT_EQ(lines[0], "Presets");
    // With a history manager connected the items are listed even when greyed; without one they
    // disappear.
    EXPECT_TRUE(Has(lines, "Undo (off)"));
    EXPECT_TRUE(Has(lines, "Redo (off)"));
    plugin->connections.historyManager = nullptr;
    plugin->connections.presetsManager = nullptr;
    lines = ShowMenu();
    EXPECT_FALSE(Has(lines, "Undo (off)"));
    EXPECT_FALSE(Has(lines, "Presets"));
    // With the presets gone, the skin submenu moves up to the first line.
    EXPECT_EQ(lines[0], "Preset Skin");
}

} // namespace
} // namespace Mirren::Audio::Plugin

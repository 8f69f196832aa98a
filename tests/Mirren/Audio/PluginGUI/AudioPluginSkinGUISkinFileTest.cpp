// The skin file that another part of the system sets on an editor (the editor of a plug-in in a
// slot): the path is kept as given, the preset becomes modified with one history step, and the
// skin is not reloaded; another spelling of the same path changes nothing.
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"

#include "Mirren/Audio/PluginGUI/PluginSkinEditor.h"
#include "Platform/Headless/Desktop.h"

#include "tests/Mirren/Audio/PluginGUI/SkinGUITestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirren::Audio::Plugin
{
namespace
{

using AudioPluginSkinGUISkinFileTest = Testing::CSkinGUIFixture;

TEST_F(AudioPluginSkinGUISkinFileTest, ANewSkinFileMarksThePresetWithoutReloading)
{
    gui.SetConnections(&plugin->connections);
    ASSERT_TRUE(OpenInHost());
    ASSERT_TRUE(gui.GetSkinChoice().IsUsingDefaultSkin());
    const std::string shown = gui.GetSkinChoice().GetSkinFilePath().c_str();
    const std::string other = root + "/skins/./Other.xml";
    WriteFile(root + "/skins/Other.xml", "<SKIN width='60' height='30'/>");
    Testing::CSkinGUICounter modifiedChanges;
    gui.GetModifiedEvent().AddListener(modifiedChanges);
    const int builds = resizes.count;

    struct Case
    {
        const char* what;
        std::string path;
        std::string stored;
        int modifiedChanges;
        int steps;
    };
    const Case cases[] = {
        {"the shown skin, spelt otherwise", shown + "/", shown, 0, 0},
        {"another skin", other, other, 1, 1},
        {"the same again", other, other, 1, 1},
        {"its normal spelling", root + "/skins/Other.xml", other, 1, 1},
        {"back to the first one", shown, shown, 1, 2},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        gui.SetSkinFile(test.path.c_str());
        Platform::Headless::Pump();
        EXPECT_STREQ(gui.GetSkinChoice().GetSkinFilePath().c_str(), test.stored.c_str());
        EXPECT_EQ(modifiedChanges.count, test.modifiedChanges);
        EXPECT_EQ(plugin->history.steps, test.steps);
        EXPECT_EQ(gui.GetSkinChoice().IsUsingDefaultSkin(), test.steps == 0);
        EXPECT_EQ(resizes.count, builds);
    }
    EXPECT_TRUE(gui.IsPresetModified());
    gui.GetModifiedEvent().RemoveListener(modifiedChanges);
    EXPECT_TRUE(boxes.empty());
}

// The editor of a plug-in in a slot offers the operation as its own; without history no step
// is recorded.
TEST_F(AudioPluginSkinGUISkinFileTest, TheSlotEditorSetsItWithoutHistory)
{
    CPluginSkinEditor slotEditor(nullptr, 1.0);
    plugin->connections.historyManager = nullptr;
    slotEditor.SetConnections(&plugin->connections);
    slotEditor.SetSkinFile("/skins/Slot.xml");
    EXPECT_STREQ(slotEditor.GetSkinChoice().GetSkinFilePath().c_str(), "/skins/Slot.xml");
    EXPECT_TRUE(slotEditor.IsPresetModified());
    EXPECT_FALSE(slotEditor.GetSkinChoice().IsUsingDefaultSkin());
    EXPECT_EQ(plugin->history.steps, 0);
    slotEditor.SetConnections(nullptr);
}

} // namespace
} // namespace Mirren::Audio::Plugin

// A plug-in GUI as the editor the framework's own host opens: opening shows the GUI even when it
// refuses the parent, the size follows the GUI's scale, and closing and idling reach it as they
// should.
#include "Mirren/Audio/PluginGUI/PluginEditorAdapter.h"

#include "tests/Support/LogLineCommand.h"
#include "tests/Support/PluginGUIDouble.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::Audio::Plugin::Testing
{

TEST(PluginEditorAdapterTest, OpeningShowsTheGUIWhateverTheOpeningAnswers)
{
    for (const bool refuses : {false, true})
    {
        SCOPED_TRACE(refuses ? "refused" : "opened");
        CPluginGUIDouble gui;
        gui.refusesToOpen = refuses;
        CPluginEditor editor(gui);
        const Platform::WindowHandle parent{0x42};
        EXPECT_EQ(editor.Open(parent), !refuses);
        EXPECT_EQ(gui.parent, parent);
        EXPECT_TRUE(gui.isVisible);
        EXPECT_EQ(gui.calls, (std::vector<std::string>{"Open", "SetVisible(true)"}));
    }
}

TEST(PluginEditorAdapterTest, SizeFollowsTheGUIAndItsScale)
{
    CPluginGUIDouble gui;
    CPluginEditor editor(gui);
    ASSERT_TRUE(editor.Open(Platform::WindowHandle{0x42}));
    EXPECT_EQ(editor.GetSize(), (Core::C2DSize{320, 200}));
    std::vector<std::string> sizeEvents;
    Corvex::Testing::CLogLineCommand listener(sizeEvents, "size");
    editor.GetSizeEvents().AddListener(listener);
    EXPECT_TRUE(editor.SetScale(1.5));
    EXPECT_EQ(gui.scale, 1.5);
    EXPECT_EQ(editor.GetSize(), (Core::C2DSize{480, 300}));
    EXPECT_EQ(sizeEvents, std::vector<std::string>{"size"});
    // The same scale again changes nothing.
    EXPECT_TRUE(editor.SetScale(1.5));
    EXPECT_EQ(sizeEvents.size(), 1u);
    editor.GetSizeEvents().RemoveListener(listener);
}

TEST(PluginEditorAdapterTest, CloseReachesTheGUIAndIdleDoesNothing)
{
    CPluginGUIDouble gui;
    CPluginEditor editor(gui);
    ASSERT_TRUE(editor.Open(Platform::WindowHandle{0x42}));
    gui.calls.clear();
    editor.Idle();
    EXPECT_TRUE(gui.calls.empty());
    EXPECT_TRUE(gui.isOpen);
    editor.Close();
    EXPECT_EQ(gui.calls, std::vector<std::string>{"Close"});
    EXPECT_FALSE(gui.isOpen);
    EXPECT_EQ(editor.GetSize(), Core::C2DSize{});
}

} // namespace Mirren::Audio::Plugin::Testing

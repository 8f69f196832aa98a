// The editor GUI of a VST3 instance: made by the registered skin editor creator, and only when the
// module's data folder holds the default skin.
#include "MirrenExt/VST3Plugin/DataFolderSkinGUI.h"

#include "Mirren/Audio/Plugin/PackageInfo.h"
#include "Mirren/Audio/Plugin/PluginGUI.h"
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUICreator.h"

#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"
#include "tests/Mirren/System/FileTestSupport.h"
#include "tests/Support/PluginGUIDouble.h"

#include <gtest/gtest.h>

#include <memory>

namespace MirrenExt::VST3Plugin::Testing
{
namespace
{

using Mirren::Audio::Plugin::AudioPluginSkinGUICreator;
using Mirren::Audio::Plugin::IPluginGUI;

// Shared by all cases and raised by each creator run, so the test sets it back to zero just before
// each call it measures.
int dataFolderSkinGUICreations = 0;

Mirren::Audio::Plugin::ICustomPluginGUI* CreateDataFolderTestSkinGUI()
{
    ++dataFolderSkinGUICreations;
    return new Mirren::Audio::Plugin::Testing::CPluginGUIDouble();
}

struct CDataFolderSkinGUICase
{
    const char* name;
    bool hasDefaultSkin;
    // Null stands for no registered creator; the skin is then present, yet no GUI may come back.
    AudioPluginSkinGUICreator creator;
    bool givesGUI;
};

} // namespace

TEST(DataFolderSkinGUITest, GUIOnlyWithDefaultSkinAndRegisteredCreator)
{
    const CDataFolderSkinGUICase cases[] = {
        {"skin and creator", true, &CreateDataFolderTestSkinGUI, true},
        {"no default skin", false, &CreateDataFolderTestSkinGUI, false},
        {"no creator", true, nullptr, false},
    };
    for (const CDataFolderSkinGUICase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made anew for each case: the second case needs a home without the default.xml that the
        // first one wrote.
        const Mirren::Audio::Plugin::Testing::CPluginTestHome home;
        ASSERT_TRUE(home.IsReady());
        // Only the path text is needed, no file is made here. The skin folder lies beside the
        // binary's folder: up from x86_64-linux to Contents, then down into Resources/Skins.
        const std::string module =
            home / "plugins/Test Editor.vst3/Contents/x86_64-linux/Test Editor.so";
        if (c.hasDefaultSkin)
            Mirren::System::Testing::MakeFile(
                home / "plugins/Test Editor.vst3/Contents/Resources/Skins/default.xml");
        const Mirren::Audio::Plugin::CPackageInfo package("Test Maker", "Test Editor", "");
        // The registration outlives the call, so the earlier creator is kept and put back before
        // the checks; no later case or test then meets this one's creator.
        const AudioPluginSkinGUICreator previous =
            Mirren::Audio::Plugin::SetAudioPluginSkinGUICreator(c.creator);
        dataFolderSkinGUICreations = 0;
        // The test owns the result, which may be null; declared after home and package, it is
        // destroyed before them.
        const std::unique_ptr<IPluginGUI> gui(CreateDataFolderSkinGUI(package, module.c_str()));
        Mirren::Audio::Plugin::SetAudioPluginSkinGUICreator(previous);
        EXPECT_EQ(gui != nullptr, c.givesGUI);
        // The creator runs only when the skin is there: nothing is built to be thrown away.
        EXPECT_EQ(dataFolderSkinGUICreations, c.hasDefaultSkin && c.creator != nullptr ? 1 : 0);
    }
}

} // namespace MirrenExt::VST3Plugin::Testing

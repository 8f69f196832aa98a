// The built-in effects' skin rule with the editor this library registers: an effect whose data
// folder holds a default skin gets the skin editor, one without gets no editor.
#include "Mirren/Audio/Plugin/SharedAudioPluginFactoryBase.h"
#include "Mirren/Audio/Plugin/SharedAudioPluginFilePaths.h"
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"

#include "tests/Mirren/Audio/Plugin/BuiltInPackage/PackageTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace Mirren::Testing
{
namespace
{

// The default skin of one effect, written for the test and removed with the folders it needed.
class CPackageSkinGUIDefaultSkin
{
public:
    explicit CPackageSkinGUIDefaultSkin(const Audio::Plugin::IPackageInfo& package)
    {
        const Audio::Plugin::CSharedAudioPluginFilePaths paths(&package, false);
        skinFile = paths.GetDefaultSkinFilePath();
    }
    CPackageSkinGUIDefaultSkin(const CPackageSkinGUIDefaultSkin&) = delete;
    CPackageSkinGUIDefaultSkin& operator=(const CPackageSkinGUIDefaultSkin&) = delete;
    ~CPackageSkinGUIDefaultSkin()
    {
        std::error_code ignored;
        std::filesystem::remove(skinFile, ignored);
        for (const auto& folder : createdFolders)
            std::filesystem::remove(folder, ignored);
    }

    void Write()
    {
        for (auto folder = skinFile.parent_path(); !std::filesystem::exists(folder);
             folder = folder.parent_path())
            createdFolders.push_back(folder);
        std::filesystem::create_directories(skinFile.parent_path());
        std::ofstream(skinFile) << "<SKIN/>\n";
    }
    [[nodiscard]] bool Exists() const { return std::filesystem::exists(skinFile); }

private:
    std::filesystem::path skinFile;
    std::vector<std::filesystem::path> createdFolders;
};

TEST(AudioPluginSkinGUIPackageTest, ABuiltInEffectGetsTheSkinEditorOnlyWithADefaultSkin)
{
    ASSERT_TRUE(RegisterPackage());
    // The "Level" effect.
    const char* const level = kEntryCases[13].classId;
    ASSERT_EQ(kEntryCases[13].number, 14);
    const auto* factory = dynamic_cast<const Audio::Plugin::CSharedAudioPluginFactoryBase*>(
        Runtime::GetObjectFactory(level, Runtime::kAudioPluginFactoryInterfaceId));
    ASSERT_NE(factory, nullptr);
    CPackageSkinGUIDefaultSkin skin(factory->GetPackageInfo());
    ASSERT_FALSE(skin.Exists());

    const auto without = CreatePlugin(level);
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(without->GetInternals().GetGUI(), nullptr);

    skin.Write();
    const auto with = CreatePlugin(level);
    ASSERT_NE(with, nullptr);
    auto* const editor =
        dynamic_cast<Audio::Plugin::CAudioPluginSkinGUI*>(with->GetInternals().GetGUI());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(without->GetInternals().GetGUI(), nullptr);
}

} // namespace
} // namespace Mirren::Testing

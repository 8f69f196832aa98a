// Presets saved and loaded through a built-in effect's presets manager, as a user does: the
// parameters whose descriptions are locked against presets (the output gain of the delays and
// pitch effects, the switch that lets delay and reverb tails ring on) keep the values they have,
// every other parameter takes the preset's.
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/Plugin/PresetsManager.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "tests/Mirren/Audio/Plugin/BuiltInPackage/PackageTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace Mirren::Testing
{
namespace
{

// The plug-in parameter at fraction of its range.
void SetAt(Audio::Plugin::IAudioProcessor& processor, int index, double fraction)
{
    const DataModel::Objects::IConstParamInfo& info =
        processor.GetParameters()->GetAt(index).GetInfo();
    processor.SetInputParamValue(index, info.GetMin() + fraction * (info.GetMax() - info.GetMin()));
}

TEST(LockedPresetParamsTest, PresetsLeaveLockedParametersAsTheyAre)
{
    ASSERT_TRUE(RegisterPackage());
    const struct
    {
        int entry;
        std::set<std::string> locked;
    } kCases[] = {
        {34, {"Gain", "Spillover"}}, // Echo
        {36, {"Gain", "Spillover"}}, // MultiTap Delay
        {35, {"Spillover"}},         // Reverb
        {29, {"Gain"}},              // Pitch Shifter
        {28, {"Gain"}},              // Freq Shifter
    };
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("corvex-locked-preset-" + std::to_string(::getpid()));
    for (const auto& c : kCases)
    {
        const SEntryCase& entry = kEntryCases[c.entry - 1];
        SCOPED_TRACE(entry.displayName);
        const auto plugin = CreatePlugin(entry.classId);
        ASSERT_NE(plugin, nullptr);
        Audio::Plugin::IAudioProcessor& processor = *plugin->GetAudioProcessor();
        Audio::Plugin::IPresetsManager* presets = plugin->GetPresetsManager();
        ASSERT_NE(presets, nullptr);
        const int count = processor.GetParameters()->GetCount();
        // Index 0 is the plug-in's "Bypass"; the effect's own parameters follow it.
        const auto values = [&processor, count]
        {
            std::vector<double> result;
            for (int index = 1; index < count; ++index)
                result.push_back(processor.GetParameters()->GetAt(index).GetValue());
            return result;
        };
        for (int index = 1; index < count; ++index)
            SetAt(processor, index, 0.2);
        const std::vector<double> saved = values();
        ASSERT_TRUE(presets->SavePreset(file.c_str(), nullptr));
        for (int index = 1; index < count; ++index)
            SetAt(processor, index, 0.8);
        const std::vector<double> before = values();
        ASSERT_TRUE(presets->LoadPresetFile(file.c_str(), nullptr));
        const std::vector<double> loaded = values();

        std::set<std::string> found;
        for (int index = 1; index < count; ++index)
        {
            const std::string name = processor.GetParameters()->GetAt(index).GetInfo().GetName();
            SCOPED_TRACE(name);
            const auto at = static_cast<size_t>(index - 1);
            ASSERT_NE(saved[at], before[at]);
            const bool isLocked = c.locked.count(name) != 0;
            if (isLocked)
                found.insert(name);
            EXPECT_EQ(loaded[at], isLocked ? before[at] : saved[at]);
        }
        EXPECT_EQ(found, c.locked);
    }
    std::filesystem::remove(file);
}

} // namespace
} // namespace Mirren::Testing

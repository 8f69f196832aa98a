// The default preset mode from the factory presets: only the last preset named exactly
// "Default" decides, and only a path inside the presets folder under a folder starting with
// "Factory" selects the factory-folder layout.
#include "Mirren/Audio/Plugin/DefaultPresetMode.h"

#include "Mirren/Audio/Plugin/AudioPluginInternalsParams.h"

#include <gtest/gtest.h>

#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{

// These tests run a table of preset lists through the mode resolver and compare the resulting
// number. Each path is judged against this folder, so the table varies the preset's name, its
// place below the folder and the order of the entries. A second test varies how the folder itself
// is given.
constexpr const char* kFolder = "/data/Presets";

struct SCase
{
    // Printed on failure, since all the cases share one expectation.
    const char* what;
    // Mode 2 is the one worked out from the presets. Modes 0 and 1 come back unchanged, even where
    // the presets would give the other answer.
    int32_t mode;
    std::vector<CFactoryPresetEntry> presets;
    int32_t expected;
};

TEST(DefaultPresetModeTest, Cases)
{
    const SCase cases[] = {
        {"no presets", 2, {}, 0},
        {"no preset named Default", 2, {{"Warm", "/data/Presets/Factory/Warm.preset"}}, 0},
        {"Default under Factory", 2, {{"Default", "/data/Presets/Factory/Default.preset"}}, 1},
        {"Default under Factory Presets",
         2,
         {{"Default", "/data/Presets/Factory Presets/Default.preset"}},
         1},
        {"Default at the top", 2, {{"Default", "/data/Presets/Default.preset"}}, 0},
        {"Default under another folder", 2, {{"Default", "/data/Presets/User/Default.preset"}}, 0},
        {"other letter case", 2, {{"default", "/data/Presets/Factory/default.preset"}}, 0},
        {"outside the folder", 2, {{"Default", "/elsewhere/Factory/Default.preset"}}, 0},
        {"sibling sharing the prefix", 2, {{"Default", "/data/PresetsFactory/Default.preset"}}, 0},
        {"last Default decides (factory)",
         2,
         {{"Default", "/data/Presets/Default.preset"},
          {"Default", "/data/Presets/Factory/Default.preset"}},
         1},
        {"last Default decides (top)",
         2,
         {{"Default", "/data/Presets/Factory/Default.preset"},
          {"Default", "/data/Presets/Default.preset"}},
         0},
        {"no path", 2, {{"Default", nullptr}}, 0},
        {"mode 0 kept", 0, {{"Default", "/data/Presets/Factory/Default.preset"}}, 0},
        {"mode 1 kept", 1, {}, 1},
    };
    for (const SCase& test : cases)
        EXPECT_EQ(ResolveDefaultPresetMode(test.mode, test.presets, kFolder), test.expected)
            << test.what;
}

TEST(DefaultPresetModeTest, FolderWithTrailingSeparator)
{
    const CFactoryPresetEntry presets[] = {{"Default", "/data/Presets/Factory/Default.preset"}};
    // The separator at the end must not be counted twice: "/data/Presets/" still leaves
    // "Factory/Default.preset" as the part to judge, giving 1.
    EXPECT_EQ(ResolveDefaultPresetMode(2, presets, "/data/Presets/"), 1);
    // Without a folder no path can lie inside it, so the same preset gives 0.
    EXPECT_EQ(ResolveDefaultPresetMode(2, presets, nullptr), 0);
}

} // namespace
} // namespace Mirren::Audio::Plugin

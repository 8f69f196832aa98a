// The slot menu's preset items with names that last only until the next reading, as a hosted
// VST2 effect answers them: every item and every page shows its own preset's name.
#include "Mirren/Audio/Plugin/PresetsManager.h"
#include "Mirren/Audio/PluginHost/LoadAudioPluginAction.h"
#include "tests/Mirren/Audio/PluginHost/LoadActionTestSupport.h"
#include "tests/Mirren/Audio/PluginHost/SlotMenuTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::Audio::PluginHost
{
namespace
{

using SlotTesting::CSlotSkin;
using SlotTesting::CSlotTestPlugin;
using SlotTesting::MakeSlotValue;

// Presets "Name 1", "Name 2", ... whose names are written into one of two buffers shared by the
// list; each reading scribbles over the text the previous reading gave.
class CShortLivedNamePresets final : public Containers::IVector<Plugin::IPreset>
{
public:
    class CPreset final : public Plugin::IPreset
    {
    public:
        CPreset(CShortLivedNamePresets& list, int number) : list(list), number(number) {}
        [[nodiscard]] const char* GetName() const override { return list.Read(number); }
        bool Load() override { return true; }

    private:
        CShortLivedNamePresets& list;
        const int number;
    };

    explicit CShortLivedNamePresets(int count)
    {
        for (int i = 0; i < count; ++i)
            presets.push_back(std::make_unique<CPreset>(*this, i + 1));
    }
    [[nodiscard]] int GetCount() const override { return static_cast<int>(presets.size()); }
    [[nodiscard]] const Plugin::IPreset& GetAt(int index) const override { return *presets[index]; }
    [[nodiscard]] Plugin::IPreset& GetAt(int index) override { return *presets[index]; }

private:
    const char* Read(int number)
    {
        char* const previous = buffers[reads % 2];
        ++reads;
        char* const next = buffers[reads % 2];
        std::snprintf(previous, sizeof(buffers[0]), "%s", "gone");
        std::snprintf(next, sizeof(buffers[0]), "Name %d", number);
        return next;
    }

    char buffers[2][32] = {};
    int reads = 0;
    std::vector<std::unique_ptr<CPreset>> presets;
};

TEST(SlotMenuPresetNamesTest, EachItemAndPageShowsItsPresetsName)
{
    CSlotSkin skin;
    auto plugin = std::make_shared<CSlotTestPlugin>(1, false, false);
    CShortLivedNamePresets presets(25);
    plugin->presets = &presets;
    skin.SetSlot(*MakeSlotValue(plugin, "Effect"));
    auto action = skin.MakeAction({{"plugin_property_id", "slot"}});
    std::string menu;
    for (const std::string& item : SlotTesting::RunSlotMenu(*action))
        if (item.rfind("Presets", 0) == 0)
            menu = item;
    std::string expected = "Presets {Name 1 ... {";
    for (int i = 1; i <= 20; ++i)
        expected += (i == 1 ? "" : "|") + ("Name " + std::to_string(i));
    expected += "}|Name 21 ... {Name 21|Name 22|Name 23|Name 24|Name 25}}";
    EXPECT_EQ(menu, expected);
}

} // namespace
} // namespace Mirren::Audio::PluginHost

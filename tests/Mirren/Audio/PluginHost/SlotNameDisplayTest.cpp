/*
 * Pins the text a plug-in slot shows for each content state, and the prefix put before its
 * editor's title. Both functions are called with plain values, so no slot or plug-in is built
 * here.
 */
#include "Mirren/Audio/PluginHost/SlotNameDisplay.h"

#include <gtest/gtest.h>

#include <vector>

namespace Mirren::Audio::PluginHost
{
namespace
{

TEST(SlotNameDisplayTest, NameTable)
{
    struct SCase
    {
        ESlotContent content;
        const char* customName;
        const char* noPluginText;
        const char* shown;
    };
    // The custom name counts only for a loaded slot; an empty, loading or missing one ignores
    // "Hall". An empty slot shows the caller's text, even when that is empty too.
    const std::vector<SCase> cases = {
        {ESlotContent::kLoaded, "", "No Plug-in", "Reverb"},
        {ESlotContent::kLoaded, "Hall", "No Plug-in", "Hall"},
        {ESlotContent::kEmpty, "Hall", "No Plug-in", "No Plug-in"},
        {ESlotContent::kEmpty, "", "", ""},
        {ESlotContent::kLoading, "Hall", "No Plug-in", "Loading..."},
        {ESlotContent::kMissing, "Hall", "No Plug-in", "Plug-In Missing!"},
    };
    for (const SCase& check : cases)
    {
        SCOPED_TRACE(static_cast<int>(check.content));
        SCOPED_TRACE(check.customName);
        EXPECT_STREQ(
            SlotDisplayName(check.content, "Reverb", check.customName, check.noPluginText).c_str(),
            check.shown);
    }
}

TEST(SlotNameDisplayTest, TitlePrefixTakesTheCustomNameWithASeparator)
{
    EXPECT_STREQ(SlotEditorTitlePrefix("Slot 2: ", "").c_str(), "Slot 2: ");
    // The separator comes with the custom name, never alone.
    EXPECT_STREQ(SlotEditorTitlePrefix("Slot 2: ", "Hall").c_str(), "Slot 2: Hall / ");
    EXPECT_STREQ(SlotEditorTitlePrefix("", "Hall").c_str(), "Hall / ");
    EXPECT_STREQ(SlotEditorTitlePrefix("", "").c_str(), "");
}

} // namespace
} // namespace Mirren::Audio::PluginHost

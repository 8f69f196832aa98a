// "Rename...": a one-line box that shows the slot's name and writes what is typed into its custom
// name, run modally at the point where the slot menu opened.
#include "Mirren/Audio/PluginHost/LoadAudioPluginAction.h"
#include "tests/Mirren/Audio/PluginHost/LoadActionTestSupport.h"
#include "tests/Mirren/Audio/PluginHost/SlotMenuTestSupport.h"

#include "Platform/Focus.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Dialogs.h"
#include "Platform/Headless/Input.h"
#include "Platform/Keyboard.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::Audio::PluginHost
{
namespace
{

using SlotTesting::CSlotSkin;
using SlotTesting::CSlotTestPlugin;
using SlotTesting::MakeSlotValue;

// Sends one full keystroke, down and then up, with the scan code that belongs to the virtual key.
void PressRenameKey(unsigned virtualKey)
{
    const unsigned scanCode = Platform::MapVirtualKeyToScanCode(virtualKey);
    Platform::Headless::Key(virtualKey, scanCode, true);
    Platform::Headless::Key(virtualKey, scanCode, false);
}

// A slot "IN1 2: " with the name and custom-name strings, "Empty" while no plug-in is loaded,
// else "Reverb" loaded; the custom-name string in customString when asked.
auto MakeNamedSlot(CSlotSkin& skin, bool isLoaded, const char* custom,
                   DataModel::Objects::CCaptureString** customString = nullptr)
{
    // Both strings must be in the skin before the action is made, since the action refers to them
    // by id.
    skin.AddString("name");
    DataModel::Objects::CCaptureString* const made = skin.AddString("custom", custom);
    // The string stays with the skin, and the caller only gets a pointer for reading it later.
    if (customString != nullptr)
        *customString = made;
    // When nothing is loaded the slot is left unset, which makes it empty rather than a slot whose
    // plug-in is missing.
    if (isLoaded)
        skin.SetSlot(*MakeSlotValue(std::make_shared<CSlotTestPlugin>(1, true, false), "Reverb"));
    return skin.MakeAction({{"plugin_property_id", "slot"},
                            {"plugin_name_string_id", "name"},
                            {"plugin_custom_name_string_id", "custom"},
                            {"display_prefix", "IN1 2: "},
                            {"no_plugin_string", "Empty"}});
}

TEST(LoadAudioPluginActionRenameTest, TheItemNeedsTheNameAndTheCustomNameStrings)
{
    // One skin with both strings serves all the cases, so only the ids given to the action decide
    // whether the item appears.
    CSlotSkin skin;
    skin.AddString("name");
    skin.AddString("custom");
    struct CCase
    {
        const char* nameId;
        const char* customId;
        bool hasItem;
    };
    // An empty id counts as no string. Each id is left out once while the other stays, which shows
    // that both are needed.
    for (const CCase& c :
         {CCase{"name", "custom", true}, CCase{"", "custom", false}, CCase{"name", "", false}})
    {
        auto action = skin.MakeAction({{"plugin_property_id", "slot"},
                                       {"plugin_name_string_id", c.nameId},
                                       {"plugin_custom_name_string_id", c.customId}});
        const std::vector<std::string> items = SlotTesting::RunSlotMenu(*action);
        const auto rename = std::find(items.begin(), items.end(), "Rename...");
        EXPECT_EQ(rename != items.end(), c.hasItem) << c.nameId << "/" << c.customId;
        if (rename != items.end())
        {
            // The place of the item matters as well: right after a separator and right before
            // Track Undo.
            EXPECT_EQ(*(rename - 1), "-");
            EXPECT_EQ(*(rename + 1), "Track Undo [x]");
        }
    }
}

TEST(LoadAudioPluginActionRenameTest, TheBoxEditsTheCustomNameAtTheMenuPointInOneGesture)
{
    CSlotSkin skin;
    auto* const name = skin.AddString("name");
    auto* const custom = skin.AddString("custom", "Old");
    skin.SetSlot(*MakeSlotValue(std::make_shared<CSlotTestPlugin>(1, true, false), "Reverb"));
    auto action = skin.MakeAction({{"plugin_property_id", "slot"},
                                   {"plugin_name_string_id", "name"},
                                   {"plugin_custom_name_string_id", "custom"}});
    // The custom name wins over the plug-in's own "Reverb" as soon as the action is made.
    ASSERT_EQ(std::string(name->GetValue()), "Old");
    const Platform::WindowHandle owner = skin.harness.GetWindow().GetNativeHandle();
    // The pointer is placed before the menu opens, because this position is where the top left
    // corner of the box is expected later.
    Platform::Headless::MouseMove(140, 90);

    // These keep what is seen while the box is open, since the window is gone by the time the
    // checks run. If the callback never ran, dialog would still be kNoWindow and the first check
    // would stop the test.
    Platform::WindowHandle box = Platform::kNoWindow;
    Platform::WindowHandle dialog = Platform::kNoWindow;
    Platform::CRect frame;
    Platform::CRect boxFrame;
    bool isTopMost = false;
    bool wasCaptured = false;
    bool wasOwnerDisabled = false;
    Platform::WindowHandle dialogOwner = Platform::kNoWindow;
    std::string typed;
    // The callback has to be queued before the menu is run, because RunSlotMenu does not return
    // until the modal box has closed.
    Platform::Headless::WhenIdle(
        [&]
        {
            // The open box gives the focus to its text field, so the dialog is reached as the
            // parent of the focused window.
            box = Platform::GetFocus();
            dialog = Platform::GetParent(box);
            Platform::GetWindowRect(dialog, frame);
            Platform::GetWindowRect(box, boxFrame);
            // The style comes back as a signed, pointer-sized value, so it is cut to 32 unsigned
            // bits before the flag is tested.
            isTopMost = (static_cast<std::uint32_t>(
                             Platform::GetWindowLongPtr(dialog, Platform::Gwlp::ExStyle)) &
                         Platform::ExStyle::TopMost) != 0;
            dialogOwner = Platform::GetWindow(dialog, Platform::Gw::Owner);
            wasCaptured = custom->IsCaptured();
            wasOwnerDisabled = !Platform::IsWindowEnabled(owner);
            // Nothing is cleared first: the typed text takes the place of "Old" instead of being
            // added to it.
            Platform::Headless::TypeText("Lead");
            // A second idle step lets the typed characters be handled before the string is read
            // and the box is closed.
            Platform::Headless::WhenIdle(
                [&]
                {
                    // Reading before Return is pressed shows that the string follows the typing
                    // and is not written only on closing.
                    typed = custom->GetValue();
                    PressRenameKey(Platform::Vk::Return);
                });
        });
    SlotTesting::RunSlotMenu(*action, {"Rename..."});

    ASSERT_NE(dialog, Platform::kNoWindow);
    EXPECT_EQ(frame.left, 140);
    EXPECT_EQ(frame.top, 90);
    EXPECT_EQ(boxFrame.GetWidth(), 120);
    EXPECT_TRUE(isTopMost);
    EXPECT_EQ(dialogOwner, owner);
    EXPECT_TRUE(wasOwnerDisabled) << "the box runs modally";
    EXPECT_TRUE(wasCaptured) << "the open box is one gesture on the string";
    EXPECT_EQ(typed, "Lead") << "the string is edited directly";
    EXPECT_FALSE(Platform::IsWindow(dialog)) << "Enter closed the box";
    EXPECT_STREQ(custom->GetValue(), "Lead");
    // The displayed name follows the custom name without any further call on the action.
    EXPECT_STREQ(name->GetValue(), "Lead");
    // Closing must undo both effects of the open box, the capture on the string and the disabled
    // owner window.
    EXPECT_FALSE(custom->IsCaptured());
    EXPECT_TRUE(Platform::IsWindowEnabled(owner));
}

// The box names the slot it renames, as the slot shows itself: an empty slot ("Empty" after the
// slot's prefix) and a loaded one with a custom name.
TEST(LoadAudioPluginActionRenameTest, TheBoxNamesTheSlotItRenames)
{
    // The expected title is "Rename ", then the slot's prefix, then the name it shows, so "IN1 2:
    // " and "Empty" give "Rename IN1 2: Empty".
    const struct
    {
        const char* name;
        bool isLoaded;
        const char* custom;
        const char* title;
    } kCases[] = {
        {"an empty slot", false, "", "Rename IN1 2: Empty"},
        {"a loaded slot with a custom name", true, "Lead", "Rename IN1 2: Lead"},
    };
    for (const auto& test : kCases)
    {
        SCOPED_TRACE(test.name);
        // MakeNamedSlot adds strings under fixed ids, so each case gets a skin of its own.
        CSlotSkin skin;
        auto action = MakeNamedSlot(skin, test.isLoaded, test.custom);
        std::string title;
        Platform::Headless::WhenIdle(
            [&]
            {
                const Platform::WindowHandle dialog = Platform::GetParent(Platform::GetFocus());
                title = Platform::GetWindowText(dialog);
                // Only the title is of interest here, so Escape ends the modal box without a
                // rename.
                PressRenameKey(Platform::Vk::Escape);
            });
        SlotTesting::RunSlotMenu(*action, {"Rename..."});
        EXPECT_EQ(title, test.title);
    }
}

// The field shows the name the slot shows, and what is kept is what the user typed: a box left
// as it showed the slot (Return, or Escape after typing) keeps the custom name as it was, an empty
// one included, so that an empty slot's "Empty" or a plug-in's own name never becomes a custom
// name.
TEST(LoadAudioPluginActionRenameTest, TheFieldShowsTheSlotsNameAndOnlyWhatIsTypedIsKept)
{
    // An empty typed means that no text is entered before the closing key. The field column is the
    // text on opening, and kept is the custom name after the box has closed.
    const struct
    {
        const char* name;
        bool isLoaded;
        const char* custom;
        const char* typed;
        unsigned closingKey;
        const char* field;
        const char* kept;
    } kCases[] = {
        {"an empty slot confirmed", false, "", "", Platform::Vk::Return, "Empty", ""},
        {"an empty slot renamed", false, "", "Drums", Platform::Vk::Return, "Empty", "Drums"},
        {"an empty slot's name typed back", false, "", "Empty", Platform::Vk::Return, "Empty", ""},
        {"a plug-in's name confirmed", true, "", "", Platform::Vk::Return, "Reverb", ""},
        {"a custom name confirmed", true, "Lead", "", Platform::Vk::Return, "Lead", "Lead"},
        {"a rename taken back", true, "", "Drums", Platform::Vk::Escape, "Reverb", ""},
    };
    for (const auto& test : kCases)
    {
        SCOPED_TRACE(test.name);
        CSlotSkin skin;
        DataModel::Objects::CCaptureString* custom = nullptr;
        auto action = MakeNamedSlot(skin, test.isLoaded, test.custom, &custom);
        std::string field;
        Platform::Headless::WhenIdle(
            [&]
            {
                // The field is read before anything is typed, so this is the text the box opened
                // with.
                field = Platform::GetWindowText(Platform::GetFocus());
                if (*test.typed != '\0')
                    Platform::Headless::TypeText(test.typed);
                // The closing key waits for another idle step, so that it cannot overtake the
                // typed text.
                Platform::Headless::WhenIdle([&] { PressRenameKey(test.closingKey); });
            });
        SlotTesting::RunSlotMenu(*action, {"Rename..."});
        EXPECT_EQ(field, test.field);
        // In the last case "Drums" is typed over "Reverb" and Escape brings back the empty custom
        // name, while the same text confirmed with Return in the second case is kept.
        EXPECT_STREQ(custom->GetValue(), test.kept);
        // The capture must end whichever key closes the box, Return or Escape.
        EXPECT_FALSE(custom->IsCaptured());
    }
}

} // namespace
} // namespace Mirren::Audio::PluginHost

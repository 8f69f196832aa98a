/*
 * Opens the context menu of a plug-in slot with scripted picks, then checks which items it offers
 * and what choosing them changes. A test first puts the parameters, properties and slot value it
 * needs into the skin, and only then makes the action that names them by id. RunMenu returns the
 * top-level items as text, where braces hold a submenu, "|" parts its entries, "-" is a separator
 * and "[x]" a check mark. Find picks one of these lines by its beginning, and the effects of a
 * pick are read back from parameters, properties, the plug-in or the action. Listeners catch what
 * is true only while the menu runs, such as the lock depth or the number of captures.
 */
#include "Mirren/Audio/Plugin/PresetsManager.h"
#include "Mirren/Audio/PluginHost/LoadAudioPluginAction.h"
#include "Mirren/Audio/PluginHost/MIDIRoutingTableValue.h"
#include "Mirren/Audio/PluginHost/ParamsMappingTable.h"
#include "Mirren/Audio/PluginHost/SlotMIDIRouting.h"
#include "tests/Mirren/Audio/PluginHost/LoadActionTestSupport.h"
#include "tests/Mirren/Audio/PluginHost/SlotMenuTestSupport.h"
#include "tests/Mirren/System/InvokerTestSupport.h"

#include "Platform/GdiTypes.h"
#include "Platform/Menu.h"

#include <gtest/gtest.h>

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

// A preset list of a chosen length that counts loads per preset. The entries are held by pointer,
// so a reference from GetAt stays good for as long as the list itself lives.
class CMenuPresets final : public Containers::IVector<Plugin::IPreset>
{
public:
    class CPreset final : public Plugin::IPreset
    {
    public:
        explicit CPreset(std::string name) : name(std::move(name)) {}
        [[nodiscard]] const char* GetName() const override { return name.c_str(); }
        bool Load() override
        {
            // Loading changes nothing but this count, which tells the test exactly which preset
            // the menu picked.
            ++loads;
            return true;
        }
        std::string name;
        int loads = 0;
    };
    explicit CMenuPresets(int count)
    {
        // Names count from 1 while indexes count from 0, so "Preset 23" is found at index 22.
        for (int i = 0; i < count; ++i)
            presets.push_back(std::make_unique<CPreset>("Preset " + std::to_string(i + 1)));
    }
    [[nodiscard]] int GetCount() const override { return static_cast<int>(presets.size()); }
    // The index is not checked here, so callers must stay within 0 to GetCount() - 1.
    [[nodiscard]] const Plugin::IPreset& GetAt(int index) const override { return *presets[index]; }
    [[nodiscard]] Plugin::IPreset& GetAt(int index) override { return *presets[index]; }
    std::vector<std::unique_ptr<CPreset>> presets;
};

class LoadAudioPluginActionMenuTest : public testing::Test
{
protected:
    // Runs the action's menu; the script sees the items and picks the item of labels (none:
    // cancels). The items read back, top level.
    std::vector<std::string> RunMenu(CLoadAudioPluginAction& action,
                                     const std::vector<std::string>& labels = {})
    {
        // The labels form a path from the outer menu inwards, one label for each level.
        return SlotTesting::RunSlotMenu(action, labels);
    }
    [[nodiscard]] static std::string Find(const std::vector<std::string>& items,
                                          const std::string& prefix)
    {
        // The first match wins. Matching by prefix lets "Bypass" find "Bypass [x]" and "Presets"
        // find the whole submenu text, whatever state the item shows.
        for (const std::string& item : items)
            if (item.rfind(prefix, 0) == 0)
                return item;
        return "(absent)";
    }

    // GoogleTest builds a new fixture for each test, so a slot or parameter set in one test is not
    // seen by the next.
    CSlotSkin skin;
};

TEST_F(LoadAudioPluginActionMenuTest, AnEmptySlotOffersLoadingButNoPluginItems)
{
    // With the show-editor parameter in place, the missing editor items below come from the empty
    // slot and not from an unset attribute.
    skin.AddParam("show", 0.0);
    auto action =
        skin.MakeAction({{"plugin_property_id", "slot"}, {"plugin_show_editor_param_id", "show"}});
    const std::vector<std::string> items = RunMenu(*action);
    // This must stop the test, since the next check builds a range from the first two items.
    ASSERT_GE(items.size(), 2U);
    EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + 2),
              (std::vector<std::string>{"Load VST...", "Load VST3..."}));
    // Only the start of the label matters here, so any state text after "Paste" is accepted. If
    // the item were absent, "(absent)" would not contain "Paste" and the check would fail.
    EXPECT_EQ(Find(items, "Paste").rfind("Paste", 0), 0U);
    EXPECT_EQ(Find(items, "Audio I/O..."), "Audio I/O...");
    EXPECT_EQ(items.back(), "Track Undo [x]");
    // Nothing to cut or copy, and no editor to centre.
    for (const char* absent : {"Cut", "Copy", "Center Editor", "Show Editor", "More Info",
                               "Bypass", "Remove Plug-in", "Presets", "Params Map",
                               "Oversampling"})
        EXPECT_EQ(Find(items, absent), "(absent)") << absent;

    // An empty slot has no Copy item in any case, so the missing Paste is what shows the attribute
    // at work.
    auto noCopy = skin.MakeAction({{"plugin_property_id", "slot"}, {"enable_copy_paste", "0"}});
    const std::vector<std::string> without = RunMenu(*noCopy);
    EXPECT_EQ(Find(without, "Copy"), "(absent)");
    EXPECT_EQ(Find(without, "Paste"), "(absent)");
}

TEST_F(LoadAudioPluginActionMenuTest, AMissingPluginOffersMoreInfoAndAGreyedBypass)
{
    // A value with a name but no plug-in stands for a plug-in that is missing, which differs from
    // a slot that was never set.
    skin.SetSlot(*MakeSlotValue(nullptr, "Reverb"));
    auto action = skin.MakeAction({{"plugin_property_id", "slot"}});
    const std::vector<std::string> items = RunMenu(*action);
    ASSERT_GE(items.size(), 2U);
    EXPECT_EQ(items[0], "More Info");
    EXPECT_EQ(items[1], "Bypass (off)");
    EXPECT_EQ(Find(items, "Remove Plug-in"), "Remove Plug-in");
    EXPECT_EQ(Find(items, "Presets"), "(absent)");
    // The oversampling choices stay available without a plug-in. Each rate is the factor times the
    // 48000 Hz base, so 16x reads 768000 Hz. The factor and the quality are two separate groups,
    // each with its own check mark.
    EXPECT_EQ(Find(items, "Oversampling"), "Oversampling {None (48000 Hz) [x]|2x (96000 Hz)|4x "
                                           "(192000 Hz)|8x (384000 Hz)|16x (768000 Hz)|-|Fast "
                                           "Oversampling|Normal Quality [x]|Best Quality}");

    RunMenu(*action, {"More Info"});
    ASSERT_EQ(skin.boxes.size(), 1U) << "More Info shows the load error again";
}

// A restored state may say the editor is shown although the plug-in is missing: More Info clears
// it, so the skin's editor button goes out, and still explains the failure.
TEST_F(LoadAudioPluginActionMenuTest, MoreInfoWritesZeroToTheShowEditorParameter)
{
    DataModel::Objects::CCaptureParam* const show = skin.AddParam("show", 1.0);
    skin.SetSlot(*MakeSlotValue(nullptr, "Reverb"));
    auto action = skin.MakeAction(
        {{"plugin_property_id", "slot"}, {"plugin_show_editor_param_id", "show"}});
    // Making the action must leave the parameter at 1, otherwise the zero read after the pick
    // would prove nothing about More Info.
    ASSERT_EQ(show->GetValue(), 1.0);
    RunMenu(*action, {"More Info"});
    EXPECT_EQ(show->GetValue(), 0.0);
    EXPECT_EQ(skin.boxes.size(), 1U);
    EXPECT_EQ(action->GetEditorControl().GetWindow(), nullptr) << "nothing opens without a plug-in";
}

// Cut and Copy need something in the slot, Center Editor a plug-in that loaded (its editor).
TEST_F(LoadAudioPluginActionMenuTest, ClipboardAndEditorItemsFollowWhatTheSlotHolds)
{
    skin.AddParam("show", 0.0);
    // The empty and the missing case both have a null plug-in, so hasValue tells them apart.
    // hasCut covers Copy as well, because the two items come and go together.
    const struct
    {
        const char* name;
        std::shared_ptr<CSlotTestPlugin> plugin;
        bool hasValue;
        bool hasCut;
        bool hasCenterEditor;
    } cases[] = {
        {"empty", nullptr, false, false, false},
        {"missing", nullptr, true, true, false},
        {"loaded", std::make_shared<CSlotTestPlugin>(1, true, false), true, true, true},
    };
    // The cases share one skin and nothing clears the slot between them, so "empty" has to stay
    // first. Each later case replaces the value that the one before it left.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.hasValue)
            skin.SetSlot(*MakeSlotValue(c.plugin, "Reverb"));
        auto action = skin.MakeAction(
            {{"plugin_property_id", "slot"}, {"plugin_show_editor_param_id", "show"}});
        const std::vector<std::string> items = RunMenu(*action);
        // An absent item reads "(absent)" and so compares false. The whole label is compared, so
        // an item with extra state text would not count as present.
        EXPECT_EQ(Find(items, "Cut") == "Cut", c.hasCut);
        EXPECT_EQ(Find(items, "Copy") == "Copy", c.hasCut);
        EXPECT_EQ(Find(items, "Center Editor") == "Center Editor", c.hasCenterEditor);
    }
}

TEST_F(LoadAudioPluginActionMenuTest, PresetsArePagedByTwenty)
{
    auto plugin = std::make_shared<CSlotTestPlugin>(2, true, true);
    // 45 presets make two full pages and a short one: 1 to 20, 21 to 40 and 41 to 45. Each page is
    // labelled with the name of its first preset.
    CMenuPresets presets(45);
    plugin->presets = &presets;
    skin.SetSlot(*MakeSlotValue(plugin, "Reverb"));
    auto action = skin.MakeAction({{"plugin_property_id", "slot"}});
    const std::string menu = Find(RunMenu(*action), "Presets");
    EXPECT_EQ(menu.rfind("Presets {Preset 1 ... {Preset 1|", 0), 0U) << menu;
    EXPECT_NE(menu.find("|Preset 20}|Preset 21 ... {Preset 21|"), std::string::npos) << menu;
    EXPECT_NE(menu.find("|Preset 40}|Preset 41 ... {Preset 41|Preset 42|Preset 43|Preset "
                        "44|Preset 45}}"),
              std::string::npos)
        << menu;

    // The pick is on the second page on purpose: entry 3 there is index 20 + 2 = 22, so a menu
    // that ignored the start of the page would load index 2 instead.
    RunMenu(*action, {"Presets", "Preset 21 ...", "Preset 23"});
    EXPECT_EQ(presets.presets[22]->loads, 1);
}

TEST_F(LoadAudioPluginActionMenuTest, MappedParametersShowTheirControlsOrTheirEntry)
{
    CParamsMappingTable table;
    // The rows must exist before targets are added to them. Eight rows make row 7, used below, the
    // last one.
    ASSERT_TRUE(table.SetRowsCount(8));
    ASSERT_TRUE(table.AddTarget(0, 0, 0));
    ASSERT_TRUE(table.AddTarget(7, 0, 1));
    auto* const mapping = new DataModel::Objects::CCaptureCustomProperty();
    mapping->SetValue(table);
    ASSERT_TRUE(skin.model.AddProperty("mapping", mapping, nullptr, true));
    // Only five controls are named for eight rows, so row 0 has a control, c0, while row 7 has
    // none.
    for (const char* id : {"c0", "c1", "c2", "c3", "c4"})
        skin.AddParam(id, 0.0);
    skin.SetSlot(*MakeSlotValue(std::make_shared<CSlotTestPlugin>(3, true, true), "Reverb"));
    auto action = skin.MakeAction({{"plugin_property_id", "slot"},
                                   {"plugin_param_mapping_index", "0"},
                                   {"param_mapping_property_id", "mapping"},
                                   {"mapping_parameters_ids", "c0;c1;c2;c3;c4"}});
    // P0 is mapped to row 0 and shows that row's control, "c0". P1 is mapped to row 7, which has
    // no control, so it shows the entry number instead. P2 is unmapped and has neither a note nor
    // a check mark.
    EXPECT_EQ(Find(RunMenu(*action), "Params Map"),
              "Params Map [x] {Map All Params|Learn Mode (Off)|Reset All Assignments|-|P0 (c0) "
              "[x]|P1 (Assign # 7) [x]|P2}");
}

TEST_F(LoadAudioPluginActionMenuTest, ChosenItemsRunUnderTheGUILock)
{
    auto* const bypass = skin.AddParam("bypass", 0.0);
    auto plugin = std::make_shared<CSlotTestPlugin>(2, true, true);
    skin.SetSlot(*MakeSlotValue(plugin, "Reverb"));
    auto action =
        skin.MakeAction({{"plugin_property_id", "slot"}, {"plugin_bypass_param_id", "bypass"}});
    // The start value cannot be mistaken for the expected depth of 1, so the test also fails if
    // the change event never fires.
    int lockDepth = -1;
    int captures = 0;
    // The depth has to be sampled inside the change event, because the lock is free again once the
    // menu has returned.
    System::Testing::CFunctionCommand atChange([&] { lockDepth = skin.lock.depth; });
    System::Testing::CFunctionCommand atCapture([&] { ++captures; });
    bypass->GetValueChangedEvent().AddListener(atChange);
    bypass->GetBeginCaptureEvent().AddListener(atCapture);
    RunMenu(*action, {"Bypass"});
    // The commands live on this test's stack, so they are taken off the events before they go out
    // of scope.
    bypass->GetValueChangedEvent().RemoveListener(atChange);
    bypass->GetBeginCaptureEvent().RemoveListener(atCapture);
    // The pick has to reach both sides: the processor that does the bypassing and the parameter
    // that the skin shows.
    EXPECT_TRUE(plugin->processor.IsBypassed());
    EXPECT_EQ(bypass->GetValue(), 1.0);
    EXPECT_EQ(lockDepth, 1);
    EXPECT_EQ(captures, 0) << "the menu's bypass is written without a capture";
    EXPECT_EQ(skin.lock.depth, 0);
    EXPECT_EQ(Find(RunMenu(*action), "Bypass"), "Bypass [x]");

    RunMenu(*action, {"Oversampling", "2x (96000 Hz)"});
    // The check mark has moved from None to 2x, and the Oversampling item itself is now checked
    // too. The comparison ends after the 2x entry and leaves the rest of the submenu open.
    EXPECT_EQ(Find(RunMenu(*action), "Oversampling")
                  .rfind("Oversampling [x] {None (48000 Hz)|2x "
                         "(96000 Hz) [x]|",
                         0),
              0U);
    // Changing the oversampling must leave the plug-in loaded.
    EXPECT_TRUE(action->IsLoaded());
    // Tracking starts switched on, so one pick turns it off. The label is given without its check
    // mark.
    RunMenu(*action, {"Track Undo"});
    EXPECT_FALSE(action->IsUndoTracking());
}

// The colour dialog applies each colour tried at once and the chosen one, or puts the previous
// colour back after a cancel, all inside one capture of each colour parameter.
TEST_F(LoadAudioPluginActionMenuTest, SelectColorAppliesEachPickInsideOneCapture)
{
    // The action is given only the base id "color" and works with the three parameters ".r", ".g"
    // and ".b". They start at 0.5, a value that neither colour used below contains.
    std::vector<DataModel::Objects::CCaptureParam*> colors;
    for (const char* id : {"color.r", "color.g", "color.b"})
        colors.push_back(skin.AddParam(id, 0.5));
    auto action = skin.MakeAction({{"plugin_property_id", "slot"}, {"plugin_color_id", "color"}});
    std::vector<std::vector<double>> seen;
    int captures = 0;
    System::Testing::CFunctionCommand atChange(
        [&] {
            // All three values are recorded when blue changes. The complete colours expected below
            // therefore also require red and green to be written before blue.
            seen.push_back({colors[0]->GetValue(), colors[1]->GetValue(), colors[2]->GetValue()});
        });
    System::Testing::CFunctionCommand atCapture([&] { ++captures; });
    colors[2]->GetValueChangedEvent().AddListener(atChange);
    for (auto* color : colors)
        color->GetBeginCaptureEvent().AddListener(atCapture);
    // Each run overwrites this, so after the loop it holds the colour that the second dialog
    // started with.
    Platform::ColorRef initial = 0;
    // The accepted run comes first, so that the cancelled one has a known colour, blue, to go back
    // to.
    for (const bool cancel : {false, true})
    {
        // Only the fourth responder, the one for colours, is filled in. It is set anew for each
        // run because it holds its own copy of the cancel flag.
        Platform::Headless::SetDialogResponder({{},
                                                {},
                                                {},
                                                [&, cancel](const Platform::CColorRequest& request)
                                                {
                                                    initial = request.initialColor;
                                                    Platform::CColorAnswer answer;
                                                    answer.tried = {Platform::MakeRgb(255, 0, 0)};
                                                    // An answer without a chosen colour counts as a
                                                    // cancel, although a colour was tried before it.
                                                    if (!cancel)
                                                        answer.chosen =
                                                            Platform::MakeRgb(0, 0, 255);
                                                    return answer;
                                                }});
        RunMenu(*action, {"Select Color..."});
    }
    colors[2]->GetValueChangedEvent().RemoveListener(atChange);
    for (auto* color : colors)
        color->GetBeginCaptureEvent().RemoveListener(atCapture);
    EXPECT_EQ(initial, Platform::MakeRgb(0, 0, 255)) << "the second run starts at the first's pick";
    ASSERT_EQ(seen.size(), 4U);
    EXPECT_EQ(seen[0], (std::vector<double>{1.0, 0.0, 0.0})) << "a colour tried is applied";
    EXPECT_EQ(seen[1], (std::vector<double>{0.0, 0.0, 1.0})) << "the chosen colour";
    EXPECT_EQ(seen[2], (std::vector<double>{1.0, 0.0, 0.0}));
    EXPECT_EQ(seen[3], (std::vector<double>{0.0, 0.0, 1.0})) << "a cancel restores the colour";
    // Three parameters over two runs make 6. A capture for each of the four colour writes would
    // have made 12.
    EXPECT_EQ(captures, 6) << "one capture of each parameter per run";
    for (auto* color : colors)
        EXPECT_FALSE(color->IsCaptured());
}

// Slot 0 fed by "In B" on every channel: choosing channel 3 of that port replaces the connection
// by one on channel 3; an output port is connected by its item.
TEST_F(LoadAudioPluginActionMenuTest, MIDIPortsShowTheirUseAndChannelItemsReplaceTheConnection)
{
    // A connection lists the source kind and port, the target kind and slot, and the channel,
    // where 0 means every channel. The first feeds slot 0 from port 1, "In B". The second feeds
    // slot 4 from port 0, "In A", and must neither show in this slot's menu nor change.
    MIDI::CMIDIRoutingTable table;
    ASSERT_TRUE(table.AddConnection({MIDI::kMIDIRouteBus, 1, MIDI::kMIDIRouteSlot, 0, 0}));
    ASSERT_TRUE(table.AddConnection({MIDI::kMIDIRouteBus, 0, MIDI::kMIDIRouteSlot, 4, 0}));
    auto* const routing = new DataModel::Objects::CCaptureCustomProperty();
    routing->SetValue(table);
    ASSERT_TRUE(skin.model.AddProperty("routing", routing, nullptr, true));
    auto action = skin.MakeAction({{"plugin_property_id", "slot"},
                                   {"plugin_param_mapping_index", "0"},
                                   {"midi_routing_property_id", "routing"},
                                   {"midi_input_ports", "In A;In B"},
                                   {"midi_output_ports", "Out A"}});
    const std::vector<std::string> items = RunMenu(*action);
    std::string channels;
    // Each entry brings its own leading "|", so the list can follow straight after the separator.
    for (int c = 1; c <= 16; ++c)
        channels += "|Channel " + std::to_string(c);
    // "In A" shows None although it feeds slot 4, because the menu describes only the action's own
    // slot.
    EXPECT_EQ(Find(items, "MIDI Input"), "MIDI Input [x] {None|All Inputs|-|In A {None [x]|All "
                                         "Channels|-" +
                                             channels + "}|In B [x] {None|All Channels [x]|-" +
                                             channels + "}}");
    // The output port is a plain item without a channel submenu.
    EXPECT_EQ(Find(items, "MIDI Output"), "MIDI Output {None [x]|All Outputs|-|Out A}");

    RunMenu(*action, {"MIDI Input", "In B", "Channel 3"});
    RunMenu(*action, {"MIDI Output", "Out A"});
    // The table is read from the property only after both picks, so it holds the input and the
    // output edit together.
    const auto* const edited = static_cast<const MIDI::CMIDIRoutingTable*>(
        routing->GetValue().GetInterface(MIDI::CMIDIRoutingTable::kClassId));
    ASSERT_NE(edited, nullptr);
    // The arguments after the table are the slot and the numbers of input and output ports, here
    // two and one.
    const CSlotMIDIPortUse use = ReadSlotMIDIPortUse(*edited, 0, 2, 1);
    EXPECT_EQ(use.inputUsed, (std::vector<bool>{false, true}));
    // Channels are indexed by port and then by channel number. Index 0 is the all-channel entry,
    // so channel 3 sits at index 3 without an offset.
    EXPECT_FALSE(use.inputChannels[1][0]) << "the all-channel connection is replaced";
    EXPECT_TRUE(use.inputChannels[1][3]);
    EXPECT_EQ(use.outputUsed, std::vector<bool>{true});
    EXPECT_EQ(ReadSlotMIDIPortUse(*edited, 4, 2, 1).inputUsed, (std::vector<bool>{true, false}))
        << "another slot's route is untouched";
}

} // namespace
} // namespace Mirren::Audio::PluginHost

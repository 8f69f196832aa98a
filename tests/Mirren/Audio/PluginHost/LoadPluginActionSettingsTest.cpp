/*
 * Checks how named text attributes become the settings of the plug-in loading action, with no
 * model or action involved. ReadSlotSettings puts literal pairs into a CNamedAttributes and runs
 * the reader on it, and the tests compare the resulting fields. Between them they cover the
 * defaults, the slot index taken from the property id, lists split at semicolons and texts passed
 * through unchanged. An absent attribute and an empty one are different inputs, and which of them
 * brings the default depends on the field.
 */
#include "Mirren/Audio/PluginHost/LoadPluginActionSettings.h"

#include "Mirren/Containers/NamedAttributes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Mirren::Audio::PluginHost
{
namespace
{

using SlotSettingsAttributes = std::vector<std::pair<const char*, const char*>>;

// The attributes are gone when this returns, so the settings have to hold their own text for the
// tests to compare.
SLoadPluginActionSettings ReadSlotSettings(const SlotSettingsAttributes& given)
{
    Containers::CNamedAttributes attributes;
    for (const auto& [name, value] : given)
        attributes.SetValue(name, value);
    return ReadLoadPluginActionSettings(attributes);
}

// Converts to std::string so that EXPECT_EQ compares by text and can print the entries. Empty ids
// become empty strings and are not skipped, which keeps size and positions comparable.
std::vector<std::string> SlotSettingsTexts(const std::vector<Core::CCharString>& ids)
{
    std::vector<std::string> texts;
    for (const Core::CCharString& id : ids)
        texts.emplace_back(id.c_str());
    return texts;
}

TEST(LoadPluginActionSettingsTest, OnlyThePropertyIdGivesTheDefaults)
{
    const SLoadPluginActionSettings settings =
        ReadSlotSettings({{"plugin_property_id", "slot"}});
    EXPECT_STREQ(settings.pluginPropertyId.c_str(), "slot");
    EXPECT_STREQ(settings.sampleRateParamId.c_str(), "dsp.sample_rate");
    EXPECT_STREQ(settings.maxBlockSizeParamId.c_str(), "dsp.max_block_size");
    // Here -1 means that there is no index: "slot" holds no digits from which one could be taken.
    EXPECT_EQ(settings.slotIndex, -1);
    EXPECT_TRUE(settings.isCopyPasteEnabled);
    EXPECT_STREQ(settings.noPluginText.c_str(), "No Plug-in");
    EXPECT_TRUE(settings.displayPrefix.IsEmpty());
    EXPECT_TRUE(settings.bypassParamId.IsEmpty());
    EXPECT_TRUE(settings.mappingControlIds.empty());
}

TEST(LoadPluginActionSettingsTest, AttributeTable)
{
    struct SCase
    {
        const char* name;
        SlotSettingsAttributes attributes;
        // For this id and the block size id an empty attribute counts as absent, so both fall back
        // to their defaults.
        const char* sampleRateId;
        const char* blockSizeId;
        // Without a given index this is the number left when each "dsp.input_property" is removed
        // from the property id. An ending of 12 gives 12, and
        // "dsp.input_property4dsp.input_property2" leaves "42" and so gives 42. With nothing left
        // it is -1, and also for 99999999999, which exceeds the int32 maximum of 2147483647.
        int32_t slotIndex;
        // The values "0" and "false" turn it off, while "no" is not understood as off and leaves
        // the default of true.
        bool isCopyPasteEnabled;
        // Unlike the two ids above, an empty text is kept as given, so a skin can choose to show
        // nothing for an empty slot.
        const char* noPluginText;
    };
    // A case gives only the attributes it is about and expects the defaults elsewhere, so each row
    // also shows that its attributes leave the other compared fields alone.
    const std::vector<SCase> cases = {
        {"empty rate and block ids take the defaults",
         {{"sample_rate_param_id", ""}, {"max_block_size_param_id", ""}},
         "dsp.sample_rate", "dsp.max_block_size", -1, true, "No Plug-in"},
        {"given rate and block ids",
         {{"sample_rate_param_id", "rate"}, {"max_block_size_param_id", "block"}},
         "rate", "block", -1, true, "No Plug-in"},
        {"slot index from the property id",
         {{"plugin_property_id", "dsp.input_property12"}},
         "dsp.sample_rate", "dsp.max_block_size", 12, true, "No Plug-in"},
        {"property id without digits",
         {{"plugin_property_id", "dsp.input_property"}},
         "dsp.sample_rate", "dsp.max_block_size", -1, true, "No Plug-in"},
        {"every occurrence removed",
         {{"plugin_property_id", "dsp.input_property4dsp.input_property2"}},
         "dsp.sample_rate", "dsp.max_block_size", 42, true, "No Plug-in"},
        {"given index wins over the property id",
         {{"plugin_property_id", "dsp.input_property12"}, {"plugin_param_mapping_index", "3"}},
         "dsp.sample_rate", "dsp.max_block_size", 3, true, "No Plug-in"},
        {"given -1 still derives",
         {{"plugin_property_id", "dsp.input_property7"}, {"plugin_param_mapping_index", "-1"}},
         "dsp.sample_rate", "dsp.max_block_size", 7, true, "No Plug-in"},
        {"index beyond int32 from the property id",
         {{"plugin_property_id", "dsp.input_property99999999999"}},
         "dsp.sample_rate", "dsp.max_block_size", -1, true, "No Plug-in"},
        {"copy and paste off with 0",
         {{"enable_copy_paste", "0"}},
         "dsp.sample_rate", "dsp.max_block_size", -1, false, "No Plug-in"},
        {"copy and paste off with false",
         {{"enable_copy_paste", "false"}},
         "dsp.sample_rate", "dsp.max_block_size", -1, false, "No Plug-in"},
        {"copy and paste stays on with no",
         {{"enable_copy_paste", "no"}},
         "dsp.sample_rate", "dsp.max_block_size", -1, true, "No Plug-in"},
        {"an empty no-plug-in text stays empty",
         {{"no_plugin_string", ""}},
         "dsp.sample_rate", "dsp.max_block_size", -1, true, ""},
        {"a given no-plug-in text",
         {{"no_plugin_string", "Empty"}},
         "dsp.sample_rate", "dsp.max_block_size", -1, true, "Empty"},
    };
    for (const SCase& check : cases)
    {
        // The checks do not stop the loop when they fail, so the case name has to go with each
        // failure to tell the rows apart.
        SCOPED_TRACE(check.name);
        const SLoadPluginActionSettings settings = ReadSlotSettings(check.attributes);
        EXPECT_STREQ(settings.sampleRateParamId.c_str(), check.sampleRateId);
        EXPECT_STREQ(settings.maxBlockSizeParamId.c_str(), check.blockSizeId);
        // A given index wins over the property id, as 3 does over 12. A given -1 counts as not
        // given, so the 7 from the id is used.
        EXPECT_EQ(settings.slotIndex, check.slotIndex);
        EXPECT_EQ(settings.isCopyPasteEnabled, check.isCopyPasteEnabled);
        EXPECT_STREQ(settings.noPluginText.c_str(), check.noPluginText);
    }
}

TEST(LoadPluginActionSettingsTest, ListsKeepEmptyEntriesAtTheirPositions)
{
    const SLoadPluginActionSettings settings =
        ReadSlotSettings({{"mapping_parameters_ids", "c1;;c3"},
                          {"mapping_parameters_names_strings_ids", "n1;n2;n3;"},
                          {"mapping_enabled_param_ids", ";"},
                          {"midi_input_ports", "In A"},
                          {"midi_output_ports", ""}});
    // A text with separators gives one entry more than it has semicolons: "c1;;c3" has two, hence
    // three entries with an empty one in the middle.
    EXPECT_EQ(SlotSettingsTexts(settings.mappingControlIds),
              (std::vector<std::string>{"c1", "", "c3"}));
    // A semicolon at the end opens one more entry, which is empty: three separators make four
    // entries.
    EXPECT_EQ(SlotSettingsTexts(settings.mappingNameStringIds),
              (std::vector<std::string>{"n1", "n2", "n3", ""}));
    // By the same count a lone separator makes two empty entries.
    EXPECT_EQ(SlotSettingsTexts(settings.mappingEnabledParamIds),
              (std::vector<std::string>{"", ""}));
    // Without a semicolon the whole text is one entry, and the blank inside it stays.
    EXPECT_EQ(SlotSettingsTexts(settings.midiInputPorts), (std::vector<std::string>{"In A"}));
    // An empty text is the exception to that count: it gives no entries at all, not a single empty
    // one.
    EXPECT_TRUE(settings.midiOutputPorts.empty());
}

TEST(LoadPluginActionSettingsTest, NamedIdsAreKeptAsGiven)
{
    // Each attribute gets a text of its own, so a reader that mixed up two fields would fail here.
    // The display prefix ends in a blank, which must survive, so the texts may not be trimmed.
    const SLoadPluginActionSettings settings = ReadSlotSettings({
        {"plugin_name_string_id", "name"},
        {"plugin_custom_name_string_id", "custom"},
        {"plugin_error_param_id", "error"},
        {"plugin_bypass_param_id", "bypass"},
        {"plugin_loaded_param_id", "loaded"},
        {"plugin_show_editor_param_id", "show"},
        {"plugin_editor_h_position_param_id", "x"},
        {"plugin_editor_v_position_param_id", "y"},
        {"track_plugin_undo_param_id", "undo"},
        {"plugin_color_id", "colour"},
        {"always_on_top_param_id", "top"},
        {"vst_path_string_id", "paths"},
        {"message_string_id", "message"},
        {"param_mapping_property_id", "mapping"},
        {"midi_routing_property_id", "routing"},
        {"display_prefix", "Slot 1: "},
        {"generic_editor_skin_path", "generic.xml"},
        {"copy_paste_extra_object_id", "extra"},
    });
    // Holds the addresses of the fields and not copies, so settings has to stay alive until the
    // loop below is done. A new attribute that is passed through unchanged needs a line in both
    // lists.
    const std::vector<std::pair<const Core::CCharString*, const char*>> expected = {
        {&settings.nameStringId, "name"},
        {&settings.customNameStringId, "custom"},
        {&settings.errorParamId, "error"},
        {&settings.bypassParamId, "bypass"},
        {&settings.loadedParamId, "loaded"},
        {&settings.showEditorParamId, "show"},
        {&settings.editorHPositionParamId, "x"},
        {&settings.editorVPositionParamId, "y"},
        {&settings.trackUndoParamId, "undo"},
        {&settings.colorId, "colour"},
        {&settings.alwaysOnTopParamId, "top"},
        {&settings.vstPathStringId, "paths"},
        {&settings.messageStringId, "message"},
        {&settings.paramMappingPropertyId, "mapping"},
        {&settings.midiRoutingPropertyId, "routing"},
        {&settings.displayPrefix, "Slot 1: "},
        {&settings.genericEditorSkinPath, "generic.xml"},
        {&settings.copyPasteExtraObjectId, "extra"},
    };
    for (const auto& [field, text] : expected)
        EXPECT_STREQ(field->c_str(), text);
}

} // namespace
} // namespace Mirren::Audio::PluginHost

/*
 * Checks copying, cutting and pasting a plug-in slot between two load actions of one skin. The
 * source action works on slot 0 and the target on slot 1; both use the same mapping table, and the
 * clipboard is their only link. The tests copy or cut through one action, paste through the other
 * or back into the same one, then read the slot value, the name string, the table rows and the
 * recorded message boxes. The slot values hold oversampling settings but no plug-in, so a paste
 * that takes one also brings up the load error box.
 */
#include "Mirren/Audio/PluginHost/LoadAudioPluginAction.h"
#include "Mirren/Audio/PluginHost/ParamsMappingTable.h"
#include "tests/Mirren/Audio/PluginHost/LoadActionTestSupport.h"
#include "tests/Mirren/System/InvokerTestSupport.h"

#include "Platform/MessageBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::Audio::PluginHost
{
namespace
{

using SlotTesting::CSlotSkin;

// Two slots of one skin sharing a mapping table of eight controls: slot 0 ("slot", named "Hall",
// oversampled 4x) has parameters 0 to 3 on controls 0 to 3, a slot 2 elsewhere holds controls 4
// and 5, and slot 1 ("slot2", named "Old", bypassed, coloured) has parameter 5 on control 6.
class LoadAudioPluginActionClipboardTest : public testing::Test
{
protected:
    void SetUp() override
    {
        auto* const second = new DataModel::Objects::CCaptureCustomProperty();
        ASSERT_TRUE(skin.model.AddProperty("slot2", second, nullptr, true));
        slot2 = second;
        CParamsMappingTable table;
        // Seven rows for eight controls: control 7 has no row yet and counts as free, so an
        // assignment to it has to lengthen the table.
        ASSERT_TRUE(table.SetRowsCount(7));
        for (int32_t p = 0; p < 4; ++p)
            ASSERT_TRUE(table.AddTarget(p, 0, p));
        // AddTarget takes the control's row, the slot index and the parameter index, so this puts
        // parameter 0 of slot 2 on control 4.
        ASSERT_TRUE(table.AddTarget(4, 2, 0));
        ASSERT_TRUE(table.AddTarget(5, 2, 1));
        ASSERT_TRUE(table.AddTarget(6, 1, 5));
        mapping = new DataModel::Objects::CCaptureCustomProperty();
        mapping->SetValue(table);
        ASSERT_TRUE(skin.model.AddProperty("mapping", mapping, nullptr, true));
        std::string controls;
        for (int i = 0; i < 8; ++i)
        {
            const std::string id = "c" + std::to_string(i);
            skin.AddParam(id.c_str(), 0.0);
            // Builds "c0;c1;...;c7". The place of an id in this list is the row of its control in
            // the table.
            controls += (i == 0 ? "" : ";") + id;
        }
        hall = skin.AddString("hall", "Hall");
        old = skin.AddString("old", "Old");
        bypass2 = skin.AddParam("bypass2", 1.0);
        color2 = skin.AddParam("color2.r", 0.75);
        skin.AddParam("color2.g", 0.75);
        skin.AddParam("color2.b", 0.75);

        // The ratio 4 and quality 2 mark this value, so a test can tell that a paste brought it
        // over.
        auto value = std::make_unique<CBuiltInPluginPropertyValue>();
        value->SetOversampling(4.0, 2);
        skin.SetSlot(*value);
        // The actions are made after the model objects because binding looks the ids up in the
        // model.
        source = skin.MakeAction({{"plugin_property_id", "slot"},
                                  {"plugin_custom_name_string_id", "hall"},
                                  {"plugin_param_mapping_index", "0"},
                                  {"param_mapping_property_id", "mapping"},
                                  {"mapping_parameters_ids", controls}});
        target = skin.MakeAction({{"plugin_property_id", "slot2"},
                                  {"plugin_custom_name_string_id", "old"},
                                  {"plugin_bypass_param_id", "bypass2"},
                                  {"plugin_color_id", "color2"},
                                  {"plugin_param_mapping_index", "1"},
                                  {"param_mapping_property_id", "mapping"},
                                  {"mapping_parameters_ids", controls}});
    }
    [[nodiscard]] const CParamsMappingTable& Table() const
    {
        // Looked up anew on each call, since a paste can change the property's value. The property
        // must hold a mapping table, as it does from SetUp on.
        return *static_cast<const CParamsMappingTable*>(
            mapping->GetValue().GetInterface(CParamsMappingTable::kClassId));
    }
    // The (slot, parameter) targets of a control.
    [[nodiscard]] std::vector<std::pair<int32_t, int32_t>> Row(int32_t row) const
    {
        std::vector<std::pair<int32_t, int32_t>> targets;
        // A control beyond the last row has no targets, as control 7 at the start.
        if (row >= Table().GetRowsCount())
            return targets;
        for (int32_t t = 0; t < Table().GetEntriesCount(row); ++t)
            targets.emplace_back(Table().GetEntry(row, t)->pluginPropIndex,
                                 Table().GetEntry(row, t)->paramIndex);
        return targets;
    }
    [[nodiscard]] const CAudioPluginPropertyValue* Target() const
    {
        // Null when the second slot holds no plug-in value, so the tests assert on it before
        // reading the settings.
        return static_cast<const CAudioPluginPropertyValue*>(
            slot2->GetValue().GetInterface(CAudioPluginPropertyValue::kClassId));
    }

    // Declared before the actions so that it is destroyed after them: they are given pointers to
    // its lock and change command.
    CSlotSkin skin;
    DataModel::Objects::CCaptureCustomProperty* slot2 = nullptr;
    DataModel::Objects::CCaptureCustomProperty* mapping = nullptr;
    DataModel::Objects::CCaptureString* hall = nullptr;
    DataModel::Objects::CCaptureString* old = nullptr;
    DataModel::Objects::CCaptureParam* bypass2 = nullptr;
    DataModel::Objects::CCaptureParam* color2 = nullptr;
    std::unique_ptr<CLoadAudioPluginAction> source;
    std::unique_ptr<CLoadAudioPluginAction> target;
};

TEST_F(LoadAudioPluginActionClipboardTest, PasteTakesValueAndNameKeepsBypassAndColorAndReleases)
{
    source->CopySlot();
    EXPECT_TRUE(target->HasClipboardSlot());
    EXPECT_TRUE(target->HasClipboardParamsMap());
    int captures = 0;
    // Begin-capture events mark a user's gesture on the slot property; the count shows whether the
    // paste raises one.
    System::Testing::CFunctionCommand countCapture([&] { ++captures; });
    slot2->GetBeginCaptureEvent().AddListener(countCapture);

    target->PasteSlot();
    slot2->GetBeginCaptureEvent().RemoveListener(countCapture);
    ASSERT_NE(Target(), nullptr);
    EXPECT_EQ(Target()->GetOversamplingRatio(), 4.0);
    EXPECT_EQ(Target()->GetOversamplingQuality(), 2);
    EXPECT_EQ(std::string(old->GetValue()), "Hall");
    EXPECT_EQ(bypass2->GetValue(), 1.0);
    EXPECT_EQ(color2->GetValue(), 0.75);
    // Row 6 held parameter 5 of slot 1. A plain paste frees it without assigning the copied
    // parameters, and slot 0 keeps its own row 0.
    EXPECT_TRUE(Row(6).empty()) << "the target's assignments are released";
    EXPECT_EQ(Row(0), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));
    EXPECT_EQ(captures, 0) << "a paste is not a gesture";
    ASSERT_EQ(skin.boxes.size(), 1U) << "the pasted value holds no plug-in: the load box";
    // Finding the text at position 0 makes this a test of the caption's start only.
    EXPECT_EQ(skin.boxes[0].caption.rfind("Error Loading ", 0), 0U);
}

TEST_F(LoadAudioPluginActionClipboardTest, PasteWithMapTakesTheFreeControlsUntilTheyRunOut)
{
    source->CopySlot();
    // The copy lists parameters 0 to 3. Releasing slot 1 frees control 6, and control 7 was free
    // already, so parameters 0 and 1 go there. Controls 4 and 5 belong to slot 2, which leaves
    // nothing for parameters 2 and 3.
    target->PasteSlotWithMap();
    EXPECT_EQ(Row(6), (std::vector<std::pair<int32_t, int32_t>>{{1, 0}}));
    EXPECT_EQ(Row(7), (std::vector<std::pair<int32_t, int32_t>>{{1, 1}}));
    EXPECT_EQ(Row(4), (std::vector<std::pair<int32_t, int32_t>>{{2, 0}}));
    // The table grew from 7 rows to 8 to take control 7.
    EXPECT_EQ(Table().GetRowsCount(), 8);
    // The first box is the load error of the value without a plug-in; the mapping complaint
    // follows it.
    ASSERT_EQ(skin.boxes.size(), 2U);
    EXPECT_EQ(skin.boxes[1].caption, "Incomplete Parameter Mapping");
    EXPECT_EQ(skin.boxes[1].text,
              "Could not map all parameters: all controls are already assigned.");
    EXPECT_EQ(skin.boxes[1].flags & Platform::Mb::IconMask, Platform::Mb::IconError);
}

TEST_F(LoadAudioPluginActionClipboardTest, ACopyWithoutAssignmentsOrNameLeavesNeither)
{
    source->CopySlot();
    ASSERT_TRUE(target->HasClipboardParamsMap());
    // Slot 1 holds parameter 5 on control 6; a copy of it empties the clipboard first.
    slot2->SetValue(CBuiltInPluginPropertyValue());
    old->SetValue("");
    // This action names no custom name string, and no row of the table targets slot 3, so its copy
    // has neither a name nor a parameter list to offer.
    auto copier = skin.MakeAction({{"plugin_property_id", "slot2"},
                                   {"plugin_param_mapping_index", "3"},
                                   {"param_mapping_property_id", "mapping"}});
    copier->CopySlot();
    EXPECT_TRUE(copier->HasClipboardSlot());
    // The list from the source's copy is gone too, so a later paste cannot mix items of two
    // copies.
    EXPECT_FALSE(copier->HasClipboardParamsMap());

    source->PasteSlot();
    EXPECT_EQ(std::string(hall->GetValue()), "") << "a copy without a name clears the name";
    EXPECT_EQ(Row(0), (std::vector<std::pair<int32_t, int32_t>>{}))
        << "the pasting slot's assignments are released";
}

TEST_F(LoadAudioPluginActionClipboardTest, CutCopiesThenEmptiesTheSlot)
{
    source->CutSlot();
    EXPECT_FALSE(source->HasPluginValue());
    EXPECT_EQ(std::string(hall->GetValue()), "");
    EXPECT_TRUE(Row(0).empty());
    // The paste still finds the 4x value and the name, which shows that the cut filled the
    // clipboard before it emptied the slot.
    target->PasteSlot();
    ASSERT_NE(Target(), nullptr);
    EXPECT_EQ(Target()->GetOversamplingRatio(), 4.0);
    EXPECT_EQ(std::string(old->GetValue()), "Hall");

    // The source slot is empty since the cut. Copying it leaves the clipboard as it was, so the
    // cut slot can still be pasted.
    source->CopySlot();
    EXPECT_TRUE(target->HasClipboardSlot()) << "an empty slot copies nothing";
}

} // namespace
} // namespace Mirren::Audio::PluginHost

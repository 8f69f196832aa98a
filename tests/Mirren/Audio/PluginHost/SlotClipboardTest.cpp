// The slot clipboard over an in-process clipboard: the items of a copied slot byte for byte, the
// parameter list of the slot's assignments, a copy that empties what an earlier one left, the
// value pasted back into a new slot value of its own class, and custom names read from data that
// other programs may have put there without a terminating NUL.
#include "Mirren/Audio/PluginHost/SlotClipboard.h"

#include "Mirren/Audio/PluginHost/AudioPluginPropertyValue.h"
#include "Mirren/Audio/PluginHost/AudioPluginPropertyValueBase.h"
#include "Mirren/Audio/PluginHost/BuiltInPluginPropertyValue.h"
#include "Mirren/Audio/PluginHost/ParamsMappingTable.h"
#include "Mirren/Audio/PluginHost/ProcessorIOMap.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/ConstBuffer.h"
#include "Mirren/System/Clipboard.h"
#include "Mirren/System/InProcessClipboardStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Mirren::Audio::PluginHost
{
namespace
{

// The format name of the custom name, as other programs find it.
std::string SlotClipboardNameFormat()
{
    // MakeFormatName writes into its last argument. The return below copies the characters into a
    // std::string, because the pointer from c_str() does not outlive this local.
    Core::CCharString format;
    Serialization::MakeFormatName(kSlotClipboardNameType, kSlotClipboardNameFormat, format);
    return format.c_str();
}

// The bytes under a format; empty when it is absent.
std::string SlotClipboardBytes(System::IClipboard& clipboard, const std::string& format)
{
    // The unique_ptr takes ownership of the buffer that GetData hands out, so every return path
    // frees it.
    const std::unique_ptr<Core::IConstBuffer> data(clipboard.GetData(format.c_str()));
    if (data == nullptr)
        return {};
    // The length is passed explicitly so that NUL bytes are kept: a stored "Hall" with its
    // terminator comes back as five bytes, not four.
    return std::string(static_cast<const char*>(data->GetData()), data->GetSize());
}

// Two controls: slot 1 has parameters 5 and 2 on the first and 7 on the second; slot 0 has 3.
void FillSlotClipboardTable(CParamsMappingTable& table)
{
    // Two rows make rows 0 and 1 valid for the entries below. The first argument of AddEntry is
    // the row, that is the control; the entry starts with the slot and then the parameter. A
    // failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(table.SetRowsCount(2));
    ASSERT_TRUE(table.AddEntry(0, {1, 5, 0.0, 1.0}));
    ASSERT_TRUE(table.AddEntry(0, {0, 3, 0.0, 1.0}));
    ASSERT_TRUE(table.AddEntry(0, {1, 2, 0.0, 1.0}));
    ASSERT_TRUE(table.AddEntry(1, {1, 7, 0.0, 1.0}));
}

// The declaration order matters: the clipboard is built on the store and the slot clipboard on the
// clipboard, and destruction runs the other way round. Each test gets its own fixture, so it
// starts with an empty store.
class SlotClipboardTest : public ::testing::Test
{
protected:
    System::CInProcessClipboardStore store;
    System::CClipboard clipboard{store};
    CSlotClipboard slots{&clipboard};
};

TEST_F(SlotClipboardTest, TheAssignedParametersOfTheSlotInControlOrder)
{
    CParamsMappingTable table;
    FillSlotClipboardTable(table);
    // Rows are walked in order, and entries within a row in the order they were added: row 0 gives
    // 5 and 2 with the entry of slot 0 skipped, then row 1 gives 7. The result is not sorted by
    // parameter.
    EXPECT_EQ(CollectSlotAssignedParams(table, 1), (std::vector<int32_t>{5, 2, 7}));
    EXPECT_EQ(CollectSlotAssignedParams(table, 0), (std::vector<int32_t>{3}));
    // A slot that no entry names and a table without rows both give an empty list.
    EXPECT_TRUE(CollectSlotAssignedParams(table, 4).empty());
    EXPECT_TRUE(CollectSlotAssignedParams(CParamsMappingTable(), 1).empty());
}

TEST_F(SlotClipboardTest, ACopyHoldsTheValueTheNameAndTheParameterList)
{
    CBuiltInPluginPropertyValue value;
    value.SetOversampling(4.0, 2);
    CParamsMappingTable table;
    FillSlotClipboardTable(table);
    ASSERT_TRUE(slots.CopySlot(value, "Hall", &table, 1));

    EXPECT_TRUE(slots.HasSlot());
    EXPECT_TRUE(slots.HasParamsMap());
    // The full name is compared as text because other programs look the item up by it; a change to
    // the type or format constant would break that exchange.
    EXPECT_EQ(SlotClipboardNameFormat(),
              "_HalvernAudio_-[PluginName]-{A4DF3AE3-ED5B-4804-9290-FDBC9350A708}");
    EXPECT_EQ(SlotClipboardBytes(clipboard, SlotClipboardNameFormat()), std::string("Hall\0", 5));
    std::vector<int32_t> params;
    ASSERT_TRUE(slots.ReadParamsMap(params));
    EXPECT_EQ(params, (std::vector<int32_t>{5, 2, 7}));
    // The list's document names its entries "itemCount", "item0", ...
    Core::CCharString listFormat;
    Serialization::MakeFormatName(nullptr, kSlotClipboardParamsMap, listFormat);
    // Only the entry names are searched for in the raw bytes; the values were already compared
    // through ReadParamsMap.
    const std::string listBytes = SlotClipboardBytes(clipboard, listFormat.c_str());
    for (const char* entry : {"itemCount", "item0", "item1", "item2"})
        EXPECT_NE(listBytes.find(entry), std::string::npos) << entry;

    // Pasting takes two steps: CreatePastedSlot makes an object of the class that was copied, and
    // PasteSlot then reads the stored state into it. The caller owns the new object.
    const std::unique_ptr<IAudioPluginPropertyValue> pasted = slots.CreatePastedSlot();
    ASSERT_NE(pasted, nullptr);
    EXPECT_STREQ(pasted->GetTypeId(), CBuiltInPluginPropertyValue::kClassId);
    ASSERT_TRUE(slots.PasteSlot(*pasted));
    // The new value is held through its interface, so the cast is needed to reach the oversampling
    // getters, which must return the 4.0 and 2 set before the copy.
    const auto* const slot = dynamic_cast<const CAudioPluginPropertyValue*>(pasted.get());
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetOversamplingRatio(), 4.0);
    EXPECT_EQ(slot->GetOversamplingQuality(), 2);
    EXPECT_EQ(slots.ReadCustomName(), "Hall");
}

TEST_F(SlotClipboardTest, ACopyWithoutAssignmentsOrNameLeavesNeitherAndDropsTheEarlierOnes)
{
    CBuiltInPluginPropertyValue value;
    CParamsMappingTable table;
    FillSlotClipboardTable(table);
    // This copy puts a name and a list on the clipboard, so that the copies below have something
    // to drop.
    ASSERT_TRUE(slots.CopySlot(value, "Hall", &table, 1));
    ASSERT_TRUE(slots.HasParamsMap());

    const struct
    {
        const char* name;
        const CParamsMappingTable* table;
        // Slot 3 has no entry in the filled table, so a table is passed but its list for the slot
        // is empty; that must count the same as passing no table.
        int32_t slotIndex;
    } kCases[] = {{"no table", nullptr, 1}, {"no assignment of the slot", &table, 3}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(slots.CopySlot(value, nullptr, c.table, c.slotIndex));
        EXPECT_TRUE(slots.HasSlot());
        EXPECT_FALSE(slots.HasParamsMap());
        // The vector starts with a 9 to show that a failed read also empties it, leaving no stale
        // parameters for the caller.
        std::vector<int32_t> params{9};
        EXPECT_FALSE(slots.ReadParamsMap(params));
        EXPECT_TRUE(params.empty());
        // A null name stores no name item at all, whereas an empty name stores one byte.
        EXPECT_FALSE(clipboard.HasFormat(SlotClipboardNameFormat().c_str()));
        EXPECT_EQ(slots.ReadCustomName(), "");
    }
}

TEST_F(SlotClipboardTest, AnEmptyNameIsOneNulByte)
{
    CBuiltInPluginPropertyValue value;
    ASSERT_TRUE(slots.CopySlot(value, "", nullptr, 0));
    // ReadCustomName returns an empty string both for this item and for a missing one, so only the
    // raw bytes tell the two apart.
    EXPECT_EQ(SlotClipboardBytes(clipboard, SlotClipboardNameFormat()), std::string(1, '\0'));
    EXPECT_EQ(slots.ReadCustomName(), "");
}

TEST_F(SlotClipboardTest, ANameIsReadNoFurtherThanItsDataAndItsFirstNul)
{
    const struct
    {
        const char* name;
        std::string data;
        const char* expected;
    } kCases[] = {
        {"terminated", std::string("Hall\0", 5), "Hall"},
        {"without its NUL", "Plate", "Plate"},
        {"text after the NUL", std::string("Room\0junk", 9), "Room"},
        {"a NUL first", std::string("\0Room", 5), ""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(clipboard.Clear());
        // The bytes go straight to the clipboard, past CopySlot, which would add a terminator.
        // Since size() leaves out the string's own terminator, "Plate" arrives as exactly five
        // bytes and the reader has to stop at the data's size.
        ASSERT_TRUE(clipboard.SetData(c.data.data(), static_cast<int>(c.data.size()),
                                      SlotClipboardNameFormat().c_str()));
        EXPECT_EQ(slots.ReadCustomName(), c.expected);
    }
}

TEST_F(SlotClipboardTest, AnEmptyOrForeignClipboardPastesNothing)
{
    EXPECT_FALSE(slots.HasSlot());
    EXPECT_EQ(slots.CreatePastedSlot(), nullptr);
    const std::string text = "not a slot";
    // The clipboard is now filled, but under a format that is not a slot's, so the answers must be
    // the same as for an empty one.
    ASSERT_TRUE(clipboard.SetData(text.c_str(), static_cast<int>(text.size() + 1), "Text"));
    EXPECT_FALSE(slots.HasSlot());
    EXPECT_EQ(slots.CreatePastedSlot(), nullptr);
    CBuiltInPluginPropertyValue target;
    EXPECT_FALSE(slots.PasteSlot(target));
    std::vector<int32_t> params;
    EXPECT_FALSE(slots.ReadParamsMap(params));
}

TEST_F(SlotClipboardTest, WithoutAClipboardEverythingFails)
{
    // A null clipboard is accepted at construction, and each call then reports failure through its
    // normal result: false, a null pointer or an empty name.
    CSlotClipboard none(nullptr);
    CBuiltInPluginPropertyValue value;
    EXPECT_FALSE(none.CopySlot(value, "Hall", nullptr, 0));
    EXPECT_FALSE(none.HasSlot());
    EXPECT_EQ(none.CreatePastedSlot(), nullptr);
    EXPECT_EQ(none.ReadCustomName(), "");
}

} // namespace
} // namespace Mirren::Audio::PluginHost

// Stretches of arrays seen as vectors: start and count, following the array's size, element
// conversion, and empty pointer slots.
#include "Mirren/CoreUtilities/VectorAdapter.h"

#include <gtest/gtest.h>

#include <vector>

namespace Mirren::CoreUtilities
{
namespace
{

using Containers::IConstVector;
using Containers::IVector;
using Core::Array;

using CNumberAdapter = TVectorAdapter<int, int>;
using CConstNumberAdapter = TConstVectorAdapter<int, int>;

// Given in place of a count, this makes an adapter take its length from the array, less the start.
// The const adapters are handed the same constant.
constexpr int kFollow = CNumberAdapter::kFollowArraySize;

// 0, 10, 20, ... in an array of count elements.
Array<int> MakeNumbers(int count)
{
    // The values differ from slot to slot, so a wrong start shows up in a comparison.
    // MakeNumbers(6) ends at 50, because the last index is 5.
    Array<int> numbers(count);
    for (int index = 0; index < count; ++index)
        numbers[index] = index * 10;
    return numbers;
}

std::vector<int> VectorAdapterReadAll(const IConstVector<int>& vector)
{
    // Reads through GetCount and GetAt of the read-only interface, so one helper serves both
    // adapter kinds. A wrong count shows as a result of another length.
    std::vector<int> values;
    for (int index = 0; index < vector.GetCount(); ++index)
        values.push_back(vector.GetAt(index));
    return values;
}

TEST(VectorAdapterTest, StretchOfTheArray)
{
    // With six numbers, start 4 and a followed size leave 6 - 4 = 2 elements, 40 and 50. Start 6
    // leaves none, and start 9, past the end, must read as empty too.
    const struct
    {
        int start;
        int count;
        std::vector<int> expected;
    } kCases[] = {
        {0, 6, {0, 10, 20, 30, 40, 50}},
        {2, 3, {20, 30, 40}},
        {0, 0, {}},
        {0, kFollow, {0, 10, 20, 30, 40, 50}},
        {4, kFollow, {40, 50}},  // a followed size counts from the start
        {6, kFollow, {}},
        {9, kFollow, {}},
    };
    Array<int> numbers = MakeNumbers(6);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << "start " << c.start << ", count " << c.count);
        // Nothing here writes through the adapters, so one array can serve every row.
        const CNumberAdapter adapter(numbers, c.start, c.count);
        const CConstNumberAdapter constAdapter(numbers, c.start, c.count);
        EXPECT_EQ(VectorAdapterReadAll(adapter), c.expected);
        EXPECT_EQ(VectorAdapterReadAll(constAdapter), c.expected);
    }
}

TEST(VectorAdapterTest, FollowedCountIsReadAgainAtEveryCall)
{
    Array<int> numbers = MakeNumbers(2);
    const CNumberAdapter adapter(numbers, 0, kFollow);
    const CConstNumberAdapter constAdapter(numbers, 0, kFollow);
    const CNumberAdapter fixed(numbers, 0, 2);

    // The array grows while the adapters exist, so one that had kept the count of 2 from its
    // construction would fail below.
    numbers.SetCount(4);
    numbers[3] = 77;

    EXPECT_EQ(adapter.GetCount(), 4);
    EXPECT_EQ(constAdapter.GetCount(), 4);
    EXPECT_EQ(adapter.GetAt(3), 77) << "the adapter must read the array's new block";
    // A count given as a number stays as given, although the array now has four elements.
    EXPECT_EQ(fixed.GetCount(), 2);

    // Following must work downwards too. The fixed adapter is not read from here on, as its two
    // elements reach past the array's end.
    numbers.SetCount(1);
    EXPECT_EQ(adapter.GetCount(), 1);
}

TEST(VectorAdapterTest, WritesReachTheArray)
{
    Array<int> numbers = MakeNumbers(4);
    // Index 0 of the adapter is numbers[1] and index 1 is numbers[2]. The neighbours numbers[0]
    // and numbers[3] are checked to show that the writes stay inside the stretch.
    CNumberAdapter adapter(numbers, 1, 2);
    IVector<int>& vector = adapter;
    vector.GetAt(0) = -1;
    vector.GetAt(1) = -2;
    EXPECT_EQ(numbers[0], 0);
    EXPECT_EQ(numbers[1], -1);
    EXPECT_EQ(numbers[2], -2);
    EXPECT_EQ(numbers[3], 30);
}

class IPreset
{
public:
    [[nodiscard]] virtual int GetNumber() const = 0;
    virtual ~IPreset() {}
};

class CPresetFile final : public IPreset
{
public:
    explicit CPresetFile(int number) : number(number) {}
    [[nodiscard]] int GetNumber() const override { return number; }

private:
    int number;
};

using CPresetConverter = TPointerToRefConverter<CPresetFile*, IPreset>;
using CPresetAdapter = TVectorAdapter<CPresetFile*, IPreset, Array<CPresetFile*>, CPresetConverter>;
using CConstPresetAdapter =
    TConstVectorAdapter<CPresetFile*, IPreset, Array<CPresetFile*>, CPresetConverter>;

TEST(VectorAdapterTest, PointerToRefConverterGivesTheDesignatedObjectOrNull)
{
    CPresetFile preset(3);
    const struct
    {
        CPresetFile* element;
        const IPreset* expected;
    } kCases[] = {
        {&preset, &preset},
        {nullptr, nullptr},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.expected == nullptr ? "null" : "object");
        // The addresses are compared, so a converter that gave a copy with the same number would
        // fail.
        EXPECT_EQ(CPresetConverter::Convert(c.element), c.expected);
    }
}

TEST(VectorAdapterTest, PointerArrayShowsTheObjectsAndKeepsEmptySlots)
{
    CPresetFile first(1);
    CPresetFile second(2);
    // The third slot is left unassigned on purpose. The last check expects the array to have set
    // it to null.
    Array<CPresetFile*> files(3);
    files[0] = &first;
    files[1] = &second;
    CPresetAdapter presets(files, 0, kFollow);
    const CConstPresetAdapter constPresets(files, 0, kFollow);

    // The empty slot counts, so the size is 3 and not 2.
    ASSERT_EQ(presets.GetCount(), 3);
    EXPECT_EQ(&presets.GetAt(0), &first);
    EXPECT_EQ(presets.GetAt(1).GetNumber(), 2);
    EXPECT_EQ(&constPresets.GetAt(1), &second);
    // Asked of the converter and not through GetAt, which returns a reference and would have no
    // object to refer to.
    EXPECT_EQ(CPresetConverter::Convert(files[2]), nullptr);
}

class IStream
{
public:
    [[nodiscard]] virtual int GetChannel() const = 0;
    virtual void SetChannel(int channel) = 0;
    virtual ~IStream() {}
};

// With a virtual base, the place of the IStream part is found at run time. The adapter therefore
// needs a real conversion to the base; reinterpreting the element's address would not do.
class CStream : public virtual IStream
{
public:
    [[nodiscard]] int GetChannel() const override { return channel; }
    void SetChannel(int newChannel) override { channel = newChannel; }

private:
    int channel = -1;
};

TEST(VectorAdapterTest, ClassElementsAreSeenAsTheirInterface)
{
    Array<CStream> streams(2);
    TVectorAdapter<CStream, IStream> adapter(streams, 0, kFollow);
    IVector<IStream>& vector = adapter;

    // The write must land in the array's own object, so the conversion may not go through a copy.
    // The other stream keeps its initial -1.
    vector.GetAt(1).SetChannel(5);

    EXPECT_EQ(streams[1].GetChannel(), 5);
    EXPECT_EQ(vector.GetAt(0).GetChannel(), -1);
}

} // namespace
} // namespace Mirren::CoreUtilities

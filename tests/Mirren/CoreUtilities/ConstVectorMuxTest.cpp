// Two read-only vectors seen as one: index mapping, counts that follow the sources, swapping.
#include "Mirren/CoreUtilities/ConstVectorMux.h"

#include "Mirren/CoreUtilities/DynamicCollection.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace Mirren::CoreUtilities
{
namespace
{

using Containers::IConstVector;
using CNumbers = TDynamicCollection<int, int, IConstVector<int>>;
using CNumberMux = TConstVectorMux<int>;

// Joins two resizable collections of numbers through a mux and reads the result as one vector.
// Fill sizes a source before it writes the values in order, since each index must exist before
// GetAt can return it. ReadAll relies on GetCount and GetAt alone, so it checks the total and the
// index mapping together. The mux follows later changes of its sources, which are declared before
// it and so outlive it.
void Fill(CNumbers& numbers, std::initializer_list<int> values)
{
    numbers.SetCount(static_cast<int>(values.size()), true);
    int index = 0;
    for (const int value : values)
        numbers.GetAt(index++) = value;
}

std::vector<int> ReadAll(const IConstVector<int>& vector)
{
    std::vector<int> values;
    for (int index = 0; index < vector.GetCount(); ++index)
        values.push_back(vector.GetAt(index));
    return values;
}

TEST(ConstVectorMuxTest, FirstSourceComesBeforeTheSecond)
{
    // With an empty first source, index 0 must already map to the second one's index 0.
    const struct
    {
        std::initializer_list<int> first;
        std::initializer_list<int> second;
        std::vector<int> expected;
    } kCases[] = {
        {{10, 11}, {20, 21, 22}, {10, 11, 20, 21, 22}},
        {{}, {20, 21}, {20, 21}},
        {{10}, {}, {10}},
        {{}, {}, {}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::PrintToString(c.expected));
        CNumbers first;
        CNumbers second;
        Fill(first, c.first);
        Fill(second, c.second);
        const CNumberMux mux(first, second);
        EXPECT_EQ(ReadAll(mux), c.expected);
    }
}

TEST(ConstVectorMuxTest, CountsAreReadAtEveryCall)
{
    CNumbers first;
    CNumbers second;
    Fill(first, {1});
    Fill(second, {7, 8});
    const CNumberMux mux(first, second);
    ASSERT_EQ(mux.GetCount(), 3);

    // Growing the first source from 1 to 3 elements moves the boundary: 7 was at index 1 and is
    // now at index 3, since 3 - 3 = 0 in the second.
    Fill(first, {1, 2, 3});

    EXPECT_EQ(mux.GetCount(), 5);
    EXPECT_EQ(mux.GetAt(2), 3) << "an index below the first's new count belongs to the first";
    EXPECT_EQ(mux.GetAt(3), 7);
}

TEST(ConstVectorMuxTest, SwapPutsTheSecondSourceFirst)
{
    CNumbers first;
    CNumbers second;
    Fill(first, {1, 2});
    Fill(second, {7, 8, 9});
    CNumberMux mux(first, second);

    // The boundary moves with the order: it is now 3, so index 3 reads the first source's element
    // 0, which is 1.
    mux.Swap();
    EXPECT_EQ(ReadAll(mux), (std::vector<int>{7, 8, 9, 1, 2}));

    mux.Swap();
    EXPECT_EQ(ReadAll(mux), (std::vector<int>{1, 2, 7, 8, 9}));
}

} // namespace
} // namespace Mirren::CoreUtilities

// Fixed sets of heap elements: built from sources or by default, shown through the vector
// interfaces, deleted with the collection.
#include "Mirren/CoreUtilities/Collection.h"

#include "Mirren/Core/Dirty.h"

#include <gtest/gtest.h>

namespace Mirren::CoreUtilities
{
namespace
{

using Containers::IConstVector;
using Containers::IVector;
using Core::CDirty;
using Core::IDirty;

// Checks that a collection builds its own heap elements, shows them through an interface and
// deletes them when it goes. The concrete setting raises a static count in its constructors and
// lowers it in its destructor, and the tests compare that count inside and after the collection's
// scope. The fixture zeroes the count before each test and expects zero again afterwards. The last
// two tests use dirty flags instead, once through the writable and once through the read-only
// vector interface.
class ISetting
{
public:
    [[nodiscard]] virtual int GetValue() const = 0;
    virtual void SetValue(int value) = 0;
    virtual ~ISetting() {}
};

// Counts how many settings exist, so that the tests see the collection build and delete them.
class CCountedSetting : public virtual ISetting
{
public:
    static constexpr int kDefaultValue = 12;
    static inline int live = 0;

    CCountedSetting() { ++live; }
    explicit CCountedSetting(int value) : value(value) { ++live; }
    // Written out because a defaulted copy constructor would not raise the count, while the
    // destructor would still lower it: three copies would end at -3.
    CCountedSetting(const CCountedSetting& other) : value(other.value) { ++live; }
    // Assignment creates no object, so the count stays as it is.
    CCountedSetting& operator=(const CCountedSetting&) = default;
    ~CCountedSetting() override { --live; }

    [[nodiscard]] int GetValue() const override { return value; }
    void SetValue(int newValue) override { value = newValue; }

private:
    int value = kDefaultValue;
};

using CSettings = TCollection<CCountedSetting, ISetting>;

class CollectionTest : public ::testing::Test
{
protected:
    void SetUp() override { CCountedSetting::live = 0; }
    // Runs after the test body has returned, so its local sources and collections are already
    // destroyed and must not be counted.
    void TearDown() override { EXPECT_EQ(CCountedSetting::live, 0) << "settings leaked"; }
};

TEST_F(CollectionTest, DefaultElementsAreBuiltAndDeletedWithTheCollection)
{
    // A negative count gives an empty collection: -2 builds nothing and reports 0.
    const struct
    {
        int count;
        int expectedCount;
    } kCases[] = {
        {3, 3},
        {1, 1},
        {0, 0},
        {-2, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.count);
        {
            const CSettings settings(c.count);
            const IConstVector<ISetting>& vector = settings;
            ASSERT_EQ(vector.GetCount(), c.expectedCount);
            EXPECT_EQ(CCountedSetting::live, c.expectedCount);
            for (int index = 0; index < c.expectedCount; ++index)
                EXPECT_EQ(vector.GetAt(index).GetValue(), CCountedSetting::kDefaultValue);
        }
        EXPECT_EQ(CCountedSetting::live, 0);
    }
}

TEST_F(CollectionTest, ElementsAreCopiesOfTheSources)
{
    CCountedSetting sources[] = {CCountedSetting(1), CCountedSetting(2), CCountedSetting(3)};
    {
        CSettings settings(3, sources);
        // Three sources plus three copies; a collection that merely pointed at the sources would
        // leave the count at 3.
        EXPECT_EQ(CCountedSetting::live, 6);
        IVector<ISetting>& vector = settings;

        // One write on each side: element 0 must keep its 1 although the source becomes 100, and
        // source 2 its 3 although the element becomes 300.
        sources[0].SetValue(100);
        vector.GetAt(2).SetValue(300);

        EXPECT_EQ(vector.GetAt(0).GetValue(), 1);
        EXPECT_EQ(vector.GetAt(1).GetValue(), 2);
        EXPECT_EQ(vector.GetAt(2).GetValue(), 300);
        EXPECT_EQ(sources[2].GetValue(), 3);
    }
    EXPECT_EQ(CCountedSetting::live, 3) << "the collection must delete only its own copies";
}

TEST_F(CollectionTest, DirtyFlagsAreIndependentObjects)
{
    TCollection<CDirty, IDirty, IVector<IDirty>> flags(3);
    IVector<IDirty>& vector = flags;
    ASSERT_EQ(vector.GetCount(), 3);
    for (int index = 0; index < 3; ++index)
        EXPECT_FALSE(vector.GetAt(index).IsDirty()) << index;

    // Only the middle flag is set, so a flag shared between elements would show up at index 0 or
    // 2.
    vector.GetAt(1).SetDirty();

    EXPECT_FALSE(vector.GetAt(0).IsDirty());
    EXPECT_TRUE(vector.GetAt(1).IsDirty());
    EXPECT_FALSE(vector.GetAt(2).IsDirty());
}

TEST_F(CollectionTest, ReadOnlyFormCopiesDirtyFlagsFromTheSources)
{
    // Default flags start clean, as the test above shows, so the dirty first source proves that
    // the state was really copied.
    const CDirty sources[] = {CDirty(true), CDirty(false)};
    const TCollection<CDirty, IDirty, IConstVector<IDirty>> flags(2, sources);
    const IConstVector<IDirty>& vector = flags;
    ASSERT_EQ(vector.GetCount(), 2);
    EXPECT_TRUE(vector.GetAt(0).IsDirty());
    EXPECT_FALSE(vector.GetAt(1).IsDirty());
}

} // namespace
} // namespace Mirren::CoreUtilities

// Growable collections seen through the vector interfaces, and their refill from another vector.
#include "Mirren/CoreUtilities/DynamicCollection.h"

#include "Mirren/Core/CharString.h"

#include <gtest/gtest.h>

#include <vector>

namespace Mirren::CoreUtilities
{
namespace
{

using Containers::IConstVector;
using Containers::IVector;

class IConstLabel
{
public:
    [[nodiscard]] virtual const char* GetText() const = 0;
    [[nodiscard]] virtual int GetValue() const = 0;
    virtual ~IConstLabel() {}
};

// The virtual base gives a class that reaches IConstLabel by several paths a single copy of it, so
// converting to IConstLabel stays unambiguous.
class ILabel : public virtual IConstLabel
{
public:
    virtual void SetValue(int value) = 0;
    virtual ~ILabel() {}
};

// The element kind held by the collections: refilled from any label through CopyFrom.
class CLabel : public virtual ILabel
{
public:
    [[nodiscard]] const char* GetText() const override { return text.c_str(); }
    [[nodiscard]] int GetValue() const override { return value; }
    void SetValue(int newValue) override { value = newValue; }

    // Reads the other label only through the interface, so the source's concrete type does not
    // matter.
    void CopyFrom(const IConstLabel& other)
    {
        text = other.GetText();
        value = other.GetValue();
    }

private:
    Core::CCharString text;
    int value = 0;
};

// Another label kind, which a CLabel cannot be assigned from: only CopyFrom can copy it.
class CFixedLabel : public virtual IConstLabel
{
public:
    // The collection's count constructor makes default elements, so an element type needs this
    // one.
    CFixedLabel() = default;
    // Keeps the pointer and not the characters, so the text must outlive the label. The tests pass
    // string literals, which last for the whole run.
    CFixedLabel(const char* text, int value) : text(text), value(value) {}

    [[nodiscard]] const char* GetText() const override { return text; }
    [[nodiscard]] int GetValue() const override { return value; }

private:
    // An empty string instead of null, so a default label can still be read as text.
    const char* text = "";
    int value = 0;
};

using CLabels = TDynamicCollection<CLabel, ILabel>;
using CFixedLabels = TDynamicCollection<CFixedLabel, IConstLabel, IConstVector<IConstLabel>>;
using CDynamicCollectionNumbers = TDynamicCollection<int, int>;

// CopyFrom exists only for elements that can copy themselves from the interface.
template<class Collection, class Source>
concept CanCopyFrom = requires(Collection& target, const Source& source) {
    // Only tests whether the call is well formed. CopyFrom must therefore be ruled out by its
    // declaration: an error inside its body would stop the build instead of making the concept
    // false.
    target.CopyFrom(source);
};
static_assert(CanCopyFrom<TDynamicCollection<CLabel, IConstLabel, IConstVector<IConstLabel>>,
                          IConstVector<IConstLabel>>);
// An int has no CopyFrom member, so a collection of numbers must not offer the refill.
static_assert(!CanCopyFrom<CDynamicCollectionNumbers, IConstVector<int>>);

TEST(DynamicCollectionTest, CountConstructorGivesDefaultElementsSeenThroughTheInterface)
{
    CDynamicCollectionNumbers numbers(3);
    IVector<int>& vector = numbers;
    ASSERT_EQ(vector.GetCount(), 3);
    // Zeros are expected because the elements are value-initialized, not left with indeterminate
    // contents.
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(vector.GetAt(index), 0) << index;

    // GetAt returns a reference into the collection's own storage, so the write is seen through
    // the inner vector and through the read-only interface.
    vector.GetAt(1) = 42;
    EXPECT_EQ(numbers.GetVector()[1], 42);
    const IConstVector<int>& readOnly = numbers;
    EXPECT_EQ(readOnly.GetAt(1), 42);
}

TEST(DynamicCollectionTest, CountFollowsTheVectorAndKeepsElements)
{
    CDynamicCollectionNumbers numbers;
    EXPECT_EQ(numbers.GetCount(), 0);
    numbers.SetCount(2, false);
    numbers.GetAt(0) = 5;
    numbers.GetAt(1) = 6;
    // Growing from 2 to 4 must carry the 5 and the 6 over, even if the elements move to a new
    // block.
    numbers.SetCount(4, false);

    const IConstVector<int>& vector = numbers;
    ASSERT_EQ(vector.GetCount(), 4);
    EXPECT_EQ(vector.GetAt(0), 5);
    EXPECT_EQ(vector.GetAt(1), 6);
    // Changes the inner vector behind the collection's back. The interface must still report 1, so
    // the collection cannot keep a separate count.
    numbers.GetVector().SetCount(1, true);
    EXPECT_EQ(vector.GetCount(), 1);
}

TEST(DynamicCollectionTest, ElementsAreChangedThroughTheirInterface)
{
    CLabels labels(2);
    IVector<ILabel>& vector = labels;
    vector.GetAt(1).SetValue(8);
    EXPECT_EQ(labels.GetVector()[1].GetValue(), 8);
    EXPECT_EQ(labels.GetVector()[0].GetValue(), 0);
}

TEST(DynamicCollectionTest, CopyFromRefillsThroughTheElementsOwnCopy)
{
    // The rows cover growth from nothing to 3, growth from 1 to 2, shrinking from 5 to 2, and
    // emptying a target of 3.
    const struct
    {
        int initialCount;
        std::vector<CFixedLabel> source;
    } kCases[] = {
        {0, {{"Gain", 1}, {"Pan", 2}, {"Mute", 3}}},
        {1, {{"Gain", 1}, {"Pan", 2}}},
        {5, {{"Send", 4}, {"Return", 5}}},  // shrinking to the source
        {3, {}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.initialCount);
        const int sourceCount = static_cast<int>(c.source.size());
        // The source holds CFixedLabel and the target CLabel, so plain assignment between elements
        // is impossible and the refill has to use CLabel::CopyFrom.
        CFixedLabels source(sourceCount);
        for (int index = 0; index < sourceCount; ++index)
            source.GetAt(index) = c.source[static_cast<size_t>(index)];
        TDynamicCollection<CLabel, IConstLabel, IConstVector<IConstLabel>> target(c.initialCount);
        // Marks the old elements with -1, a value found in no source, so an element that was not
        // refilled fails the comparison below.
        for (int index = 0; index < c.initialCount; ++index)
            target.GetVector()[index].SetValue(-1);

        target.CopyFrom(source);

        ASSERT_EQ(target.GetCount(), sourceCount);
        // The capacity must match exactly, not just suffice: the row that starts with 5 elements
        // has to end with room for 2, and the empty source with room for 0.
        EXPECT_EQ(target.GetVector().GetCapacity(), sourceCount) << "shrinking must be allowed";
        for (int index = 0; index < sourceCount; ++index)
        {
            EXPECT_STREQ(target.GetAt(index).GetText(), source.GetAt(index).GetText());
            EXPECT_EQ(target.GetAt(index).GetValue(), source.GetAt(index).GetValue());
        }
    }
}

} // namespace
} // namespace Mirren::CoreUtilities

// Counted text keeps its own copy, so it outlives the buffer it was made from.
#include "Mirren/Core/RefCountString.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using Mirren::Core::MTRefCountString;
using Mirren::Core::RefCountItemPtr;
using Mirren::Core::RefCountString;

template<typename Item>
class RefCountStringTest : public ::testing::Test
{
};

using StringKinds = ::testing::Types<MTRefCountString, RefCountString>;
TYPED_TEST_SUITE(RefCountStringTest, StringKinds);

TYPED_TEST(RefCountStringTest, HoldsACopyOfTheText)
{
    char buffer[] = "cutoff";
    auto item = RefCountItemPtr<const char*>::Adopt(TypeParam::Create(buffer));
    // The shorter text fits the seven-byte buffer. An item that had kept only the pointer would
    // now read "gain".
    std::strcpy(buffer, "gain");
    EXPECT_STREQ(item->Get(), "cutoff");
    const char* const text = *item;
    EXPECT_STREQ(text, "cutoff");

    RefCountItemPtr<const char*> shared(item);
    EXPECT_EQ(item->GetRefCount(), 2);
    // This compares addresses, not texts: a second reference shares the same characters instead of
    // copying them again.
    EXPECT_EQ(shared->Get(), item->Get());
}

TYPED_TEST(RefCountStringTest, EmptyTextReadsAsEmpty)
{
    // An empty text must still give a readable, terminated string, not a null pointer.
    auto item = RefCountItemPtr<const char*>::Adopt(TypeParam::Create(""));
    EXPECT_STREQ(item->Get(), "");
}

} // namespace

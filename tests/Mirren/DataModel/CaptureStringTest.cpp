// String values: copies of texts, null as a value of its own, and silent stores.
#include "Mirren/DataModel/CaptureString.h"

#include "CaptureProbes.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirren::DataModel::Objects
{
namespace
{

using Testing::CEventCounter;
using Testing::TakeText;

// Checks how a string value owns its text and when it announces a change. The value keeps its own
// copy, so buffers passed in may change afterwards, and null is stored as a state apart from the
// empty text. SetValue and SetValueFromText fire the set event, and the change event too when the
// content differs, while StoreText fires neither. GetValueAsText hands out an array that the
// caller must release, which TakeText does.
TEST(CaptureStringTest, StartsWithACopyOfTheInitialTextOrEmpty)
{
    char initial[] = "hello";
    const CCaptureString named(initial);
    initial[0] = 'j';
    const CCaptureString unnamed(nullptr);

    EXPECT_STREQ(named.GetValue(), "hello");
    ASSERT_NE(unnamed.GetValue(), nullptr);
    EXPECT_STREQ(unnamed.GetValue(), "");
    EXPECT_STREQ(unnamed.GetInfo().GetName(), "");
    EXPECT_STREQ(unnamed.GetInfo().GetDefault(), "");
}

TEST(CaptureStringTest, EqualTextsFireNothingButTheSetEvent)
{
    CCaptureString value(nullptr);
    CEventCounter set(value.GetSetEvent());
    CEventCounter changed(value.GetValueChangedEvent());

    value.SetValue("");
    // Passes the value's own buffer back in, so the old text must stay intact while the two are
    // compared.
    value.SetValue(value.GetValue());

    EXPECT_EQ(changed.GetCount(), 0);
    EXPECT_EQ(set.GetCount(), 2);
}

TEST(CaptureStringTest, NullIsAValueOfItsOwn)
{
    CCaptureString value("text");
    CEventCounter changed(value.GetValueChangedEvent());

    value.SetValue(nullptr);
    EXPECT_EQ(value.GetValue(), nullptr);
    EXPECT_EQ(changed.GetCount(), 1);
    // The text form of null is an empty array and not a null pointer, for which TakeText would
    // return "(null)".
    EXPECT_EQ(TakeText(value.GetValueAsText()), "");

    value.SetValue(nullptr);
    EXPECT_EQ(changed.GetCount(), 1);

    value.SetValue("");
    EXPECT_STREQ(value.GetValue(), "");
    EXPECT_EQ(changed.GetCount(), 2);
}

TEST(CaptureStringTest, StoresACopyOfTheText)
{
    CCaptureString value;
    char text[] = "alpha";

    value.SetValue(text);
    text[0] = 'A';

    EXPECT_STREQ(value.GetValue(), "alpha");
    EXPECT_NE(value.GetValue(), text);
}

TEST(CaptureStringTest, StoreTextChangesTheValueSilently)
{
    CCaptureString value("before");
    CEventCounter set(value.GetSetEvent());
    CEventCounter changed(value.GetValueChangedEvent());

    value.StoreText("after");

    EXPECT_STREQ(value.GetValue(), "after");
    EXPECT_EQ(changed.GetCount(), 0);
    EXPECT_EQ(set.GetCount(), 0);
}

TEST(CaptureStringTest, TextInAndOut)
{
    CCaptureString value("start");
    CEventCounter set(value.GetSetEvent());
    CEventCounter changed(value.GetValueChangedEvent());

    value.SetValueFromText("typed");
    const char* const text = value.GetValueAsText();

    EXPECT_STREQ(value.GetValue(), "typed");
    EXPECT_EQ(set.GetCount(), 1);
    EXPECT_EQ(changed.GetCount(), 1);
    // Compares addresses, and must come before TakeText, which deletes the array.
    EXPECT_NE(text, value.GetValue()) << "the text is the caller's own copy";
    EXPECT_EQ(TakeText(text), "typed");
}

} // namespace
} // namespace Mirren::DataModel::Objects

// Widget texts: a copy of the text, announced on every set, with a gesture bracket.
#include "Mirren/DataModel/CaptureText.h"

#include "CaptureProbes.h"

#include <gtest/gtest.h>

namespace Mirren::DataModel
{
namespace
{

using Testing::CEventCounter;

// Checks that a widget text keeps its own copy, announces each set and marks a gesture with one
// begin and one end event. An equal text is announced like a new one, so the change event tells
// that a set took place and not that the content differs. Null is stored as the empty text.
TEST(CaptureTextTest, StartsWithACopyOfTheInitialTextOrEmpty)
{
    char initial[] = "label";
    const CCaptureText text(initial);
    initial[0] = 'X';
    const CCaptureText empty(nullptr);

    EXPECT_STREQ(text.GetValue(), "label");
    EXPECT_STREQ(empty.GetValue(), "");
    EXPECT_FALSE(empty.IsCaptured());
}

TEST(CaptureTextTest, EverySetIsAnnouncedEvenWithAnEqualText)
{
    CCaptureText text("same");
    CEventCounter changed(text.GetValueChangedEvent());

    text.SetValue("same");
    // The argument is the text's own buffer, so it must be read before that buffer is released or
    // overwritten.
    text.SetValue(text.GetValue());
    text.SetValue("other");

    EXPECT_EQ(changed.GetCount(), 3);
    EXPECT_STREQ(text.GetValue(), "other");
}

TEST(CaptureTextTest, NullSetsTheEmptyText)
{
    CCaptureText text("something");

    text.SetValue(nullptr);

    ASSERT_NE(text.GetValue(), nullptr);
    EXPECT_STREQ(text.GetValue(), "");
}

TEST(CaptureTextTest, GestureBracketFiresOncePerStateChange)
{
    CCaptureText text;
    // Both flags start opposite to the expected result, so a callback that never ran would fail
    // the test.
    bool capturedAtBegin = false;
    bool capturedAtEnd = true;
    CEventCounter begin(text.GetBeginCaptureEvent(), [&] { capturedAtBegin = text.IsCaptured(); });
    CEventCounter end(text.GetEndCaptureEvent(), [&] { capturedAtEnd = text.IsCaptured(); });
    CEventCounter changed(text.GetValueChangedEvent());

    text.EndCapture();
    text.BeginCapture();
    text.BeginCapture();
    text.EndCapture();
    text.EndCapture();

    EXPECT_EQ(begin.GetCount(), 1);
    EXPECT_EQ(end.GetCount(), 1);
    EXPECT_TRUE(capturedAtBegin);
    EXPECT_FALSE(capturedAtEnd);
    EXPECT_EQ(changed.GetCount(), 0);
}

} // namespace
} // namespace Mirren::DataModel

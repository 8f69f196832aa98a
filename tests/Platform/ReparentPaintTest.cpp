// A child window moved to another parent: it is drawn again there (its pixels live in the store of
// its top-level window, which changed), and the place it covered in the old parent is uncovered.
#include "tests/Platform/PaintTestSupport.h"

#include "Platform/WindowTree.h"

#include <gtest/gtest.h>

namespace
{

using namespace Platform;
using Platform::Testing::CCapture;
using Platform::Testing::CPaintTest;
using Platform::Testing::ToWord;
using namespace Platform::Testing::Colors;

// By table: the new parent is another top-level window, or a child of one.
TEST_F(CPaintTest, AChildMovedToAnotherParentIsDrawnThereAndUncoversItsOldPlace)
{
    const struct
    {
        const char* what;
        bool isIntoChild;
    } kCases[] = {{"into a top-level window", false}, {"into a child of another window", true}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        const WindowHandle first = MakePainted(kGrey, 0, kNoWindow, {0, 0, 50, 50});
        const WindowHandle child = MakePainted(kRed, Style::Child, first, {10, 10, 30, 30});
        const WindowHandle second = MakePainted(kBlue, 0, kNoWindow, {100, 100, 160, 160});
        const WindowHandle holder =
            c.isIntoChild ? MakePainted(kGreen, Style::Child, second, {0, 0, 60, 60}) : second;
        Headless::Pump();
        ASSERT_EQ(CCapture(first).At(15, 15), ToWord(kRed));
        ASSERT_NE(CCapture(second).At(15, 15), ToWord(kRed));

        EXPECT_EQ(SetParent(child, holder), first);
        Headless::Pump();
        EXPECT_EQ(CCapture(second).At(15, 15), ToWord(kRed));
        EXPECT_EQ(CCapture(second).At(35, 35), ToWord(c.isIntoChild ? kGreen : kBlue));
        EXPECT_EQ(CCapture(first).At(15, 15), ToWord(kGrey));
        DestroyWindow(second);
        DestroyWindow(first);
        Headless::Pump();
    }
}

} // namespace

// A window of ours first made in a hidden window of ours (as an editor is before its host gives it
// a window), then moved into a foreign window: it gets an X window there that shows its pixels,
// not the black of a store it never drew into.
#include "X11TestSupport.h"

namespace Platform::X11::Testing
{

namespace X11ReparentTestDetail
{

constexpr const char* kMovedClass = "X11MovedTestWindow";
constexpr ColorRef kMovedRed = MakeRgb(200, 0, 0);

// Paints itself red.
LResult MovedProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    if (id != Msg::Paint)
        return DefWindowProc(window, id, wParam, lParam);
    PaintSolid(window, kMovedRed);
    return 0;
}

} // namespace X11ReparentTestDetail

using namespace X11ReparentTestDetail;

class X11ReparentTest : public CX11Test
{
protected:
    void SetUp() override
    {
        CX11Test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterTestClass(kMovedClass, &MovedProcedure);
        foreign = XCreateSimpleWindow(other, DefaultRootWindow(other), 40, 40, 200, 150, 0, 0,
                                      BlackPixel(other, DefaultScreen(other)));
        XMapWindow(other, foreign);
        XSync(other, False);
    }

    void TearDown() override
    {
        if (other != nullptr && foreign != 0)
            XDestroyWindow(other, foreign);
        CX11Test::TearDown();
    }

    Window foreign = 0;
};

TEST_F(X11ReparentTest, AWindowMovedFromAHiddenWindowIntoAForeignOneShowsThere)
{
    const WindowHandle hidden = MakeWindow(Style::Popup, {0, 0, 120, 100});
    const WindowHandle moved =
        MakeWindow(Style::Child | Style::Visible, {0, 0, 120, 100}, hidden, kMovedClass);
    RunUntil([] { return true; });

    const WindowHandle wrapper = WrapForeignWindow(foreign);
    ASSERT_NE(wrapper, kNoWindow);
    made.push_back(wrapper);
    EXPECT_EQ(SetParent(moved, wrapper), hidden);
    ASSERT_TRUE(RunUntil([&] { return GetXChildren(other, foreign).size() == 1; }));
    const unsigned long xid = GetXWindow(moved);
    ASSERT_NE(xid, 0u);
    EXPECT_EQ(GetXChildren(other, foreign), std::vector<Window>{xid});
    EXPECT_TRUE(RunUntil([&] { return ReadServerPixel(xid, 10, 10) == 0xC80000; }));
    DestroyWindow(moved);
    RunUntil([&] { return GetXChildren(other, foreign).empty(); });
}

} // namespace Platform::X11::Testing

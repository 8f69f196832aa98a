// Statics: the mouse passes through them unless they ask to be told, they paint in the parent's
// colours, an image static draws the image it is given, and a path static keeps a long path on
// one line, its end shown.
#include "ControlTestSupport.h"
#include "PaintTestSupport.h"

#include "tests/Support/TestFonts.h"

#include "Platform/Bitmap.h"
#include "Platform/Drawing.h"
#include "Platform/Font.h"
#include "Platform/Gdi.h"
#include "Platform/DeviceContext.h"
#include "Platform/Paint.h"
#include "Platform/Text.h"

namespace Platform::Testing
{
namespace
{

class CStaticTest : public CControlTest
{
};

TEST_F(CStaticTest, MousePassesThroughUnlessNotifyStyle)
{
    for (const bool isNotifying : {false, true})
    {
        const WindowHandle label = MakeControl(kStaticClass, "Level",
            isNotifying ? Ss::Notify : Ss::Left, 3);
        Headless::CMessageSpy spy;
        Headless::Click(label);
        PumpTranslated();
        const auto receivers = spy.GetWindows(Msg::LButtonDown);
        ASSERT_EQ(receivers.size(), 1u);
        EXPECT_EQ(receivers[0], isNotifying ? label : parent);
        EXPECT_EQ(SendMessage(label, Msg::GetDlgCode, 0, 0), Dlgc::Static);
        DestroyWindow(label);
    }
}

TEST_F(CStaticTest, PaintsWithParentBrushAndDrawsGivenImage)
{
    GetParentRecord().brush = CreateSolidBrush(Colors::kGreen);
    const WindowHandle label = MakeControl(kStaticClass, "", Ss::Left, 3);
    UpdateWindow(label);
    EXPECT_EQ(GetParentRecord().colorMessages, std::vector<MessageId>{Msg::CtlColorStatic});
    EXPECT_EQ(CCapture(label).At(60, 10), ToWord(Colors::kGreen));

    const GdiHandle image = CreateCompatibleBitmap(kNoDc, 8, 8);
    ASSERT_NE(image, kNoGdiObject);
    {
        const DcHandle dc = CreateCompatibleDC(kNoDc);
        const GdiHandle former = SelectObject(dc, image);
        const GdiHandle blue = CreateSolidBrush(Colors::kBlue);
        FillRect(dc, {0, 0, 8, 8}, static_cast<std::uintptr_t>(blue));
        SelectObject(dc, former);
        DeleteObject(blue);
        DeleteDC(dc);
    }
    const WindowHandle icon = MakeControl(kStaticClass, "", Ss::Icon, 4);
    EXPECT_EQ(SendMessage(icon, Stm::SetIcon, static_cast<WParam>(image), 0), 0);
    EXPECT_EQ(SendMessage(icon, Stm::GetIcon, 0, 0), static_cast<LResult>(image));
    UpdateWindow(icon);
    const CCapture capture(icon);
    EXPECT_EQ(capture.At(3, 3), ToWord(Colors::kBlue));
    EXPECT_EQ(capture.At(20, 10), ToWord(Colors::kGreen));
    DestroyWindow(icon);
    DeleteObject(image);
}

// The lowest row of the capture that holds a pixel other than the background's, and whether the
// right half holds one.
struct CInk
{
    int lowestRow = -1;
    bool isAtTheEnd = false;
};

CInk FindInk(WindowHandle label, std::uint32_t background)
{
    const CCapture capture(label);
    CRect client;
    GetClientRect(label, client);
    CInk ink;
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x)
            if (capture.At(x, y) != background)
            {
                ink.lowestRow = y;
                ink.isAtTheEnd = ink.isAtTheEnd || x >= client.right / 2;
            }
    return ink;
}

// A path wider than the static wraps onto a second line that a one-line box cuts; with
// Ss::PathEllipsis it stays on the first line and shows its end, the text itself unchanged.
TEST_F(CStaticTest, APathStaticKeepsALongPathOnOneLineWithItsEndShown)
{
    ASSERT_TRUE(Corvex::Testing::UseTestFonts());
    GetParentRecord().brush = CreateSolidBrush(Colors::kGreen);
    const char* const path = "/home/musician/.config/Halvern Audio/VX Corvex VST3/Presets/User";
    const WindowHandle wrapped = MakeControl(kStaticClass, path, Ss::Left, 3, {10, 10, 130, 50});
    const WindowHandle fitted =
        MakeControl(kStaticClass, path, Ss::PathEllipsis, 4, {10, 60, 130, 100});
    UpdateWindow(wrapped);
    UpdateWindow(fitted);
    CTextMetrics metrics;
    const DcHandle dc = GetDC(fitted);
    ASSERT_TRUE(GetTextMetrics(dc, metrics));
    ReleaseDC(fitted, dc);
    const CInk wrappedInk = FindInk(wrapped, ToWord(Colors::kGreen));
    const CInk fittedInk = FindInk(fitted, ToWord(Colors::kGreen));
    EXPECT_GE(wrappedInk.lowestRow, metrics.height) << "the plain static wraps";
    EXPECT_GE(fittedInk.lowestRow, 0);
    EXPECT_LT(fittedInk.lowestRow, metrics.height) << "the path static keeps one line";
    EXPECT_TRUE(fittedInk.isAtTheEnd);
    EXPECT_EQ(GetWindowText(fitted), path);
    DestroyWindow(wrapped);
    DestroyWindow(fitted);
}

} // namespace
} // namespace Platform::Testing

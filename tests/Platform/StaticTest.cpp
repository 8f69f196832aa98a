// Statics: the mouse passes through them unless they ask to be told, they paint in the parent's
// colours, and an image static draws the image it is given.
#include "ControlTestSupport.h"
#include "PaintTestSupport.h"

#include "Platform/Bitmap.h"
#include "Platform/Drawing.h"
#include "Platform/Gdi.h"
#include "Platform/Paint.h"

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

} // namespace
} // namespace Platform::Testing

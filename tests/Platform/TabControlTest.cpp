// Tab controls: a click on another tab asks and then tells the parent through Msg::Notify, a
// refusal keeps the tab, Tcm::SetCurSel answers the former tab and tells nothing; image lists.
#include "ControlTestSupport.h"
#include "PaintTestSupport.h"

#include "Platform/Bitmap.h"
#include "Platform/ImageList.h"

namespace Platform::Testing
{
namespace
{

// Drives tab controls through window messages and compares their answers with what the parent
// window recorded. MakeTabs builds a control with one tab for each text; the tests then click or
// send messages and read the selection back. Each click is followed by PumpTranslated before the
// parent's record is read. The last test leaves the controls aside and draws from an image list
// into a memory bitmap.
constexpr std::uintptr_t kTabControlId = 31;

class CTabControlTest : public CControlTest
{
protected:
    WindowHandle MakeTabs(std::initializer_list<const char*> texts) const
    {
        const WindowHandle tabs =
            MakeControl(kTabControlClass, "", 0, kTabControlId, {10, 10, 290, 150});
        int index = 0;
        for (const char* text : texts)
        {
            CTabItem item;
            item.mask = Tcif::Text;
            item.text = text;
            // Inserting at the running index appends, so the answer must equal that index.
            // EXPECT_EQ rather than ASSERT_EQ, which cannot be used in a function that returns a
            // value.
            EXPECT_EQ(SendMessage(tabs, Tcm::InsertItem, static_cast<WParam>(index),
                reinterpret_cast<LParam>(&item)), index);
            ++index;
        }
        return tabs;
    }
};

TEST_F(CTabControlTest, FirstTabIsSelectedAndClickOnSecondAsksThenTells)
{
    const WindowHandle tabs = MakeTabs({"Mixer", "Network", "About"});
    EXPECT_EQ(SendMessage(tabs, Tcm::GetCurSel, 0, 0), 0);
    // The second tab begins well right of the first one's short text.
    Headless::ClickAt(tabs, 70, 10);
    PumpTranslated();
    EXPECT_EQ(GetParentRecord().notifyCodes, (std::vector<int>{Tcn::SelChanging, Tcn::SelChange}));
    EXPECT_EQ(GetParentRecord().notifySenders, (std::vector<WindowHandle>{tabs, tabs}));
    EXPECT_EQ(SendMessage(tabs, Tcm::GetCurSel, 0, 0), 1);
}

TEST_F(CTabControlTest, RefusalKeepsTab)
{
    const WindowHandle tabs = MakeTabs({"Mixer", "Network"});
    // A nonzero answer to SelChanging refuses the change, so it must be set before the click;
    // SelChange then never follows.
    GetParentRecord().notifyAnswer = 1;
    Headless::ClickAt(tabs, 70, 10);
    PumpTranslated();
    EXPECT_EQ(GetParentRecord().notifyCodes, std::vector<int>{Tcn::SelChanging});
    EXPECT_EQ(SendMessage(tabs, Tcm::GetCurSel, 0, 0), 0);
}

TEST_F(CTabControlTest, SetCurSelAnswersFormerAndTellsNothing)
{
    const WindowHandle tabs = MakeTabs({});
    EXPECT_EQ(SendMessage(tabs, Tcm::GetCurSel, 0, 0), -1);
    // With no tabs there is no former selection to answer, and index 0 is itself out of range.
    EXPECT_EQ(SendMessage(tabs, Tcm::SetCurSel, 0, 0), -1);
    const WindowHandle full = MakeTabs({"A", "B", "C"});
    EXPECT_EQ(SendMessage(full, Tcm::SetCurSel, 2, 0), 0);
    EXPECT_EQ(SendMessage(full, Tcm::SetCurSel, 1, 0), 2);
    // Here -1 means a refused index, not an empty selection: tab 1 stays selected, as the next
    // line checks.
    EXPECT_EQ(SendMessage(full, Tcm::SetCurSel, 7, 0), -1);
    EXPECT_EQ(SendMessage(full, Tcm::GetCurSel, 0, 0), 1);
    EXPECT_TRUE(GetParentRecord().notifyCodes.empty());
    EXPECT_EQ(SendMessage(full, Tcm::DeleteAllItems, 0, 0), 1);
    EXPECT_EQ(SendMessage(full, Tcm::GetItemCount, 0, 0), 0);
    EXPECT_EQ(SendMessage(full, Tcm::GetCurSel, 0, 0), -1);
}

TEST_F(CTabControlTest, ImageListCutsBitmapAndDrawsImage)
{
    CBitmapInfo info;
    info.header.width = 32;
    // A negative height makes the rows run top-down, so pixels[0] is the top left corner.
    info.header.height = -16;
    info.header.bitCount = 32;
    void* bits = nullptr;
    const GdiHandle strip = CreateDIBSection(kNoDc, &info, Dib::RgbColors, &bits, nullptr, 0);
    ASSERT_NE(strip, kNoGdiObject);
    auto* const pixels = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            pixels[y * 32 + x] = x < 16 ? 0xFFFF0000u : 0xFF00FF00u;
    const ImageListHandle list = ImageListCreate(16, 16, 0, 2, 2);
    EXPECT_EQ(ImageListAdd(list, strip, kNoGdiObject), 0);
    // Each add cuts the 32 px strip into two 16 px images and answers the index of the first: 0,
    // then 2, past the initial room for two.
    EXPECT_EQ(ImageListAdd(list, strip, kNoGdiObject), 2);
    EXPECT_EQ(ImageListGetImageCount(list), 4);
    const GdiHandle target = CreateCompatibleBitmap(kNoDc, 20, 20);
    const DcHandle dc = CreateCompatibleDC(kNoDc);
    SelectObject(dc, target);
    EXPECT_TRUE(ImageListDraw(list, 1, dc, 2, 2, 0));
    EXPECT_FALSE(ImageListDraw(list, 4, dc, 0, 0, 0));
    // Image 1 is the green half. Drawn at (2, 2), it covers (5, 5) but not (1, 1), which stays
    // black.
    EXPECT_EQ(GetPixel(dc, 5, 5), MakeRgb(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 1, 1), MakeRgb(0, 0, 0));
    // The context goes first, since a bitmap should not be deleted while it is selected into one.
    DeleteDC(dc);
    DeleteObject(target);
    DeleteObject(strip);
    EXPECT_TRUE(ImageListDestroy(list));
    EXPECT_EQ(ImageListCreate(0, 16, 0, 0, 0), kNoImageList);
}

} // namespace
} // namespace Platform::Testing

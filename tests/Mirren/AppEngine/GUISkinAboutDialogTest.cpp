// The skinned About window on the headless desktop: the variables its skin reads, its title, the
// close action run from inside the modal loop, the window following the skin's size, and a skin
// that fails to load.
#include "Mirren/AppEngine/GUISkinAboutDialog.h"

#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ProductInfo.h"
#include "Platform/Headless/Capture.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Input.h"
#include "Platform/Keyboard.h"
#include "Platform/Focus.h"
#include "Platform/Window.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/ModalLoopSteps.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>

namespace Mirren::AppEngine
{
namespace
{

const std::string kAboutSkin = std::string(CORVEX_FIXTURES_DIR) + "/skins/about/about.xml";
const std::string kBrokenAboutSkin = std::string(CORVEX_FIXTURES_DIR) + "/skins/about/broken.xml";

class GUISkinAboutDialogTest : public ::testing::Test
{
protected:
    GUISkinAboutDialogTest() { Platform::Headless::Reset(); }
    ~GUISkinAboutDialogTest() override { Platform::Headless::Reset(); }

    static std::string ReadAboutString(CGUISkinAboutDialog& dialog, const char* id)
    {
        auto* const value =
            dialog.GetSkinWidget().GetSkinData().GetSkinModel()->GetObjects().GetTypedObject<
                ISkinModel::String>(id, false);
        if (value == nullptr)
            return "<missing>";
        const char* const text = value->GetValue();
        return text != nullptr ? text : "<null>";
    }

    static DataModel::Objects::IConstAction* FindCloseAction(CGUISkinAboutDialog& dialog)
    {
        return dialog.GetSkinWidget().GetSkinData().GetSkinModel()->GetObjects().GetTypedObject<
            DataModel::Objects::IConstAction>("CloseWindow", false);
    }
};

struct CAboutProductCase
{
    const char* name;
    const char* version;
    const char* copyright;
    const char* comment;
    const char* expectedVersion;
    const char* expectedCopyright;
    const char* expectedComment;
};

// Every variable, the caller's too, is in place when the skin is read; a missing version or
// copyright and an empty comment read as "".
TEST_F(GUISkinAboutDialogTest, TheSkinReadsTheProductAndTheCallersVariables)
{
    const CAboutProductCase cases[] = {
        {"Corvex", "1.2.3", "(c) 2026 Corvex", "A networked mixer", "1.2.3", "(c) 2026 Corvex",
         "A networked mixer"},
        {"Bare", nullptr, nullptr, "", "", "", ""},
    };
    for (const CAboutProductCase& item : cases)
    {
        SCOPED_TRACE(item.name);
        Platform::Headless::Reset();
        CGUISkinAboutDialog dialog(kAboutSkin.c_str(), 1.0);
        dialog.SetProductInfo(DataModel::Objects::CProductInfo("Vendor", item.name, item.version,
                                                               item.copyright, item.comment));
        dialog.SetSkinVariable("SKIN_NAME", "Night Blue");
        ASSERT_TRUE(dialog.Create(Platform::kNoWindow));

        EXPECT_EQ(Platform::GetWindowText(dialog.GetNativeHandle()),
                  std::string("About ") + item.name);
        EXPECT_EQ(ReadAboutString(dialog, "shown_name"), item.name);
        EXPECT_EQ(ReadAboutString(dialog, "shown_version"), item.expectedVersion);
        EXPECT_EQ(ReadAboutString(dialog, "shown_copyright"), item.expectedCopyright);
        EXPECT_EQ(ReadAboutString(dialog, "shown_comment"), item.expectedComment);
        EXPECT_EQ(ReadAboutString(dialog, "shown_skin"), "Night Blue");
        EXPECT_TRUE(dialog.GetSkinWidget().IsLoaded());
    }
}

// The close action, fired as a bound button fires it, destroys the window only once the loop
// runs its queue, which ends the modal loop.
TEST_F(GUISkinAboutDialogTest, TheCloseActionEndsTheModalLoopLater)
{
    CGUISkinAboutDialog dialog(kAboutSkin.c_str(), 1.0);
    dialog.SetProductInfo(DataModel::Objects::CProductInfo("Vendor", "Corvex", "1", "", ""));
    bool wasOpenRightAfter = false;
    const std::vector<Corvex::Testing::CModalStep> steps = {
        [&dialog, &wasOpenRightAfter](Platform::WindowHandle)
        {
            ASSERT_TRUE(dialog.IsModal());
            DataModel::Objects::IConstAction* const close = FindCloseAction(dialog);
            ASSERT_NE(close, nullptr);
            close->Execute();
            wasOpenRightAfter = dialog.IsCreated();
        },
    };
    const bool ran = Corvex::Testing::RunWithModalSteps(
        dialog, steps, [&dialog]() { return dialog.RunModal(nullptr); });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(wasOpenRightAfter);
    EXPECT_FALSE(dialog.IsCreated());
    EXPECT_FALSE(dialog.IsModal());
}

// Escape closes the window, as it closes the other boxes, wherever the focus is in it.
TEST_F(GUISkinAboutDialogTest, EscapeClosesTheWindow)
{
    CGUISkinAboutDialog dialog(kAboutSkin.c_str(), 1.0);
    dialog.SetProductInfo(DataModel::Objects::CProductInfo("Vendor", "Corvex", "1", "", ""));
    bool wasModal = false;
    const unsigned escapeScan = Platform::MapVirtualKeyToScanCode(Platform::Vk::Escape);
    const std::vector<Corvex::Testing::CModalStep> steps = {
        // The desktop activates the window shown, as a window manager does.
        [&dialog, &wasModal](Platform::WindowHandle window)
        {
            wasModal = dialog.IsModal();
            Platform::SetForegroundWindow(window);
        },
        [escapeScan](Platform::WindowHandle)
        {
            Platform::Headless::Key(Platform::Vk::Escape, escapeScan, true);
            Platform::Headless::Key(Platform::Vk::Escape, escapeScan, false);
        },
        [](Platform::WindowHandle) {},
    };
    const bool ran = Corvex::Testing::RunWithModalSteps(
        dialog, steps, [&dialog]() { return dialog.RunModal(nullptr); });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(dialog.IsCreated()) << "Escape left the About window open";
    EXPECT_FALSE(dialog.IsModal());
}

// The window's client area takes the skin's size at load and follows it when it changes.
TEST_F(GUISkinAboutDialogTest, TheWindowFitsItsSkin)
{
    CGUISkinAboutDialog dialog(kAboutSkin.c_str(), 1.0);
    ASSERT_TRUE(dialog.Create(Platform::kNoWindow));
    Platform::Headless::Pump();
    EXPECT_EQ(dialog.GetSkinWidget().GetSize(), Core::C2DSize(160, 90));
    EXPECT_EQ(dialog.GetClientSize(), Core::C2DSize(160, 90));

    dialog.GetSkinWidget().SetSize({240, 130});
    Platform::Headless::Pump();
    EXPECT_EQ(dialog.GetClientSize(), Core::C2DSize(240, 130));
}

// The open window shows its skin over the whole client area, as its reference shows.
TEST_F(GUISkinAboutDialogTest, TheOpenWindowLooksAsItsReference)
{
    CGUISkinAboutDialog dialog(kAboutSkin.c_str(), 1.0);
    dialog.SetProductInfo(DataModel::Objects::CProductInfo("Vendor", "Corvex", "1", "", ""));
    bool isCaptured = false;
    const std::vector<Corvex::Testing::CModalStep> steps = {
        [&isCaptured](Platform::WindowHandle native)
        {
            cairo_surface_t* const capture = Platform::Headless::Capture(native);
            EXPECT_TRUE(Corvex::Testing::MatchesReference(capture, "skins/about/about-window.png",
                                                          {8, 0.002}));
            cairo_surface_destroy(capture);
            isCaptured = true;
        },
        [&dialog](Platform::WindowHandle)
        {
            if (DataModel::Objects::IConstAction* const close = FindCloseAction(dialog))
                close->Execute();
        },
    };
    EXPECT_TRUE(Corvex::Testing::RunWithModalSteps(
        dialog, steps, [&dialog]() { return dialog.RunModal(nullptr); }));
    EXPECT_TRUE(isCaptured);
}

// A skin that fails to load (or a missing file) refuses the window: no native window, no loop,
// no skin loaded.
TEST_F(GUISkinAboutDialogTest, ASkinThatFailsToLoadRefusesTheWindow)
{
    const std::string missing = std::string(CORVEX_FIXTURES_DIR) + "/skins/about/none.xml";
    for (const std::string& path : {kBrokenAboutSkin, missing})
    {
        SCOPED_TRACE(path);
        Platform::Headless::Reset();
        CGUISkinAboutDialog dialog(path.c_str(), 1.0);
        dialog.GetSkinWidget().SetShowMessages(false);
        EXPECT_FALSE(dialog.RunModal(nullptr));
        EXPECT_FALSE(dialog.IsCreated());
        EXPECT_FALSE(dialog.GetSkinWidget().IsLoaded());
    }
}

} // namespace
} // namespace Mirren::AppEngine

// The test module's editor in the offline host on an X server of the test's own, with a skin of
// some structure (a film-strip knob, a label and the gain's value in a font of its own, colours):
// the pixels the server shows in the host's window are those of the same skin in the same state
// on the headless desktop, when it opens and again after the host set the gain through the
// controller; and a value of the skin's own model, clicked in the first window, shows in the
// window of the editor closed and opened again. Skipped, with the reason, where Xvfb is not
// installed.
#include "tests/MirrenExt/VST3Plugin/EditorPictureSupport.h"

// Last of the framework's headers: it includes Xlib.
#include "tests/MirrenExt/VST3Plugin/OfflineHostEditorSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>

namespace MirrenExt::VST3Plugin::Testing
{
namespace
{

// The largest difference of a colour channel (0-255) between the server's pixels and the headless
// capture that still counts as the same picture. Both sides draw with cairo into the same 32-bit
// image store, and the X11 window system puts that store on a 24-bit TrueColor visual: an opaque
// pixel arrives unchanged, and on Xvfb the two pictures were measured equal to the last bit. The
// margin of 2 only lets an antialiased (partly covered) pixel of the knob's edge or of a glyph
// round differently, should a server or visual blend it in another order; any real fault (an
// element missing or moved, another knob frame, another value, a wrong colour) differs by far
// more.
constexpr int kPictureTolerance = 2;

// The window's pixels as the server shows them, as an opaque ARGB32 image; null when the window
// cannot be read.
cairo_surface_t* ReadServerPicture(Display* display, Window window)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return nullptr;
    XImage* const image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                                    static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return nullptr;
    cairo_surface_t* const picture =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, attributes.width, attributes.height);
    const int stride = cairo_image_surface_get_stride(picture);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
        {
            const auto shown = static_cast<std::uint32_t>(XGetPixel(image, x, y)) | 0xFF000000u;
            std::memcpy(cairo_image_surface_get_data(picture) +
                            static_cast<std::ptrdiff_t>(y) * stride + 4 * x,
                        &shown, 4);
        }
    cairo_surface_mark_dirty(picture);
    XDestroyImage(image);
    return picture;
}

// Whether the server comes to show expected in window within the server wait; where it never
// does, the last difference found in where.
bool ServerComesToShow(Display* display, Window window, cairo_surface_t* expected,
                       std::string& where)
{
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(Platform::X11::Testing::kServerWaitMs);
    where = "the window could not be read";
    while (std::chrono::steady_clock::now() < end)
    {
        cairo_surface_t* const shown = ReadServerPicture(display, window);
        if (shown != nullptr)
        {
            const bool isSame = AreSamePictures(expected, shown, kPictureTolerance, &where);
            cairo_surface_destroy(shown);
            if (isSame)
                return true;
        }
        usleep(20'000);
    }
    return false;
}

class OfflineHostEditorPictureTest : public COfflineHostServerTest
{
protected:
    void SetUp() override
    {
        Platform::Headless::Reset();
        COfflineHostServerTest::SetUp();
    }
    void TearDown() override
    {
        COfflineHostServerTest::TearDown();
        Platform::Headless::Reset();
    }
};

// The pictures of the skin at skinPath on the headless desktop as it opens and after change;
// destroyed with the object.
struct CHeadlessPictures
{
    CHeadlessPictures() = default;
    CHeadlessPictures(const CHeadlessPictures&) = delete;
    CHeadlessPictures& operator=(const CHeadlessPictures&) = delete;
    ~CHeadlessPictures()
    {
        for (cairo_surface_t* picture : {opened, changed})
            if (picture != nullptr)
                cairo_surface_destroy(picture);
    }

    cairo_surface_t* opened = nullptr;
    cairo_surface_t* changed = nullptr;
};

// Fails when the change does not show in the picture.
void CaptureHeadlessChange(const std::string& skinPath,
                           const std::function<void(CHeadlessEditor&)>& change,
                           CHeadlessPictures& pictures)
{
    CHeadlessEditor editor(skinPath);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    pictures.opened = editor.Capture();
    change(editor);
    pictures.changed = editor.Capture();
    ASSERT_NE(pictures.opened, nullptr);
    ASSERT_NE(pictures.changed, nullptr);
    ASSERT_FALSE(AreSamePictures(pictures.opened, pictures.changed, kPictureTolerance))
        << "the change does not show in the skin";
}

TEST_F(OfflineHostEditorPictureTest, TheServerShowsTheHeadlessPictureBeforeAndAfterTheHostSetsAValue)
{
    CSkinnedTestModule module;
    CStructuredEditorSkin::WriteInto(module.GetSkinsFolder());
    constexpr double kHostValue = 0.875;

    // The same skin on the headless desktop: as it opens, and once the host set the gain.
    CHeadlessPictures headless;
    ASSERT_NO_FATAL_FAILURE(CaptureHeadlessChange(
        module.GetSkinPath(),
        [&](CHeadlessEditor& editor)
        {
            editor.GetController().setParamNormalized(CStructuredEditorSkin::kGainId, kHostValue);
            CHeadlessEditor::Refresh();
        },
        headless));

    CEditorHostRun run(server.GetName(), module.bundle,
                       {"--seconds", "8", "--param",
                        std::to_string(CStructuredEditorSkin::kGainId) + "=" +
                            std::to_string(kHostValue)},
                       module.GetHome());
    ASSERT_TRUE(run.WaitForText("editor attached: 240x120")) << run.log;
    const Window editor = WaitForEditorWindow(display);
    ASSERT_NE(editor, 0u);
    std::string where;
    EXPECT_TRUE(ServerComesToShow(display, editor, headless.opened, where))
        << "as opened, first difference at " << where;
    ASSERT_TRUE(run.WaitForText("host set 1 0.875")) << run.log;
    EXPECT_TRUE(ServerComesToShow(display, editor, headless.changed, where))
        << "after the host set the gain, first difference at " << where;
    EXPECT_EQ(run.Finish(), 0) << run.log;
}

// Two clicks of XTest in the middle of the counter skin's button, at the screen's corner.
void ClickTheCounterTwice(Display* display)
{
    XTestFakeMotionEvent(display, -1, 60, 60, CurrentTime);
    for (int click = 0; click < 2; ++click)
    {
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
    }
    XFlush(display);
}

TEST_F(OfflineHostEditorPictureTest, TheReopenedEditorShowsTheSkinsValueOfTheFirstWindow)
{
    CSkinnedTestModule module;
    CStructuredEditorSkin::WriteInto(module.GetSkinsFolder(),
                                     CStructuredEditorSkin::GetCounterText());
    // The counter at 2 on the headless desktop.
    CHeadlessPictures headless;
    ASSERT_NO_FATAL_FAILURE(CaptureHeadlessChange(module.GetSkinPath(),
                                                  [](CHeadlessEditor& editor)
                                                  {
                                                      CHeadlessEditor::ClickAt(60, 60);
                                                      CHeadlessEditor::ClickAt(60, 60);
                                                      EXPECT_EQ(editor.GetShownValue("clicks"),
                                                                2.0);
                                                  },
                                                  headless));

    // Each opening lasts 4 s: the clicks must show before the first ends, and the reopened
    // window before the second ends. With three copies of this test beside eight busy threads on
    // two cores, the clicks showed at most 170 ms after the first attachment and the reopened
    // window at most 390 ms after the second: a tenth of the time each opening gives.
    CEditorHostRun run(server.GetName(), module.bundle, {"--seconds", "8", "--reopen"},
                       module.GetHome());
    ASSERT_TRUE(run.WaitForText("editor attached: 240x120")) << run.log;
    const Window first = WaitForEditorWindow(display);
    ASSERT_NE(first, 0u);
    std::string where;
    ASSERT_TRUE(ServerComesToShow(display, first, headless.opened, where))
        << "as opened, first difference at " << where;
    ClickTheCounterTwice(display);
    EXPECT_TRUE(ServerComesToShow(display, first, headless.changed, where))
        << "after two clicks, first difference at " << where;
    ASSERT_EQ(run.log.find("editor removed for reopening"), std::string::npos)
        << "the clicks came too late: " << run.log;

    ASSERT_TRUE(run.WaitForText("editor attached again: 240x120")) << run.log;
    const Window second = WaitForEditorWindow(display, first);
    ASSERT_NE(second, 0u);
    EXPECT_TRUE(ServerComesToShow(display, second, headless.changed, where))
        << "reopened, first difference at " << where;
    EXPECT_EQ(run.Finish(), 0) << run.log;
}

} // namespace
} // namespace MirrenExt::VST3Plugin::Testing

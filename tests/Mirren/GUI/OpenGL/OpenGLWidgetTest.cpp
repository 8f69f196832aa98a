// The OpenGL widget on the headless desktop: its context's lifetime, the fixed GL state, the
// rendered pixels in the window, and the camera's mouse control.
#include "Mirren/GUI/OpenGL/GUI3DObjectViewer.h"
#include "Mirren/GUI/OpenGL/3DObjectBase.h"
#include "Platform/DeviceContext.h"
#include "Platform/Keyboard.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/OpenGLLeakSuppression.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Mirren::GUI::OpenGL
{
namespace
{

using Corvex::Testing::CLightWidgetHarness;

// Logs each GL operation and whether a context was current during it; clears to its colour.
class CLoggingGlWidget : public COpenGLWidget
{
public:
    // Holds the operations in call order, so tests can check both which ones ran and their
    // sequence.
    std::vector<std::string> log;
    float clearColor[3] = {0, 0, 0};
    // While this is false the base class's picture stays. Tests set it before Show, which already
    // paints.
    bool clearsInColor = false;
    // Read in ResizeGL.
    int viewport[4] = {};
    double projection[16] = {};
    bool depthTest = false;
    bool blending = false;

protected:
    // The suffix turns an entry into, for example, "paint without context", so a search for
    // "without" finds the operations that ran with no current context, and an exact match on
    // "paint" skips them.
    void Note(const char* what)
    {
        log.push_back(std::string(what) +
            (Platform::GetCurrentGlContext() != Platform::kNoGlContext ? "" : " without context"));
    }
    void InitializeGL() override { Note("initialize"); }
    void ShutdownGL() override { Note("shutdown"); }
    void ResizeGL() override
    {
        Note("resize");
        COpenGLWidget::ResizeGL();
        // Read after the base class's ResizeGL, so these are the values it left in the context.
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        depthTest = glIsEnabled(GL_DEPTH_TEST) != 0;
        blending = glIsEnabled(GL_BLEND) != 0;
    }
    void PaintGL() override
    {
        Note("paint");
        COpenGLWidget::PaintGL();
        if (clearsInColor)
        {
            // Clearing after the base class's painting covers the scene, which leaves one uniform
            // colour that a single pixel can prove.
            glClearColor(clearColor[0], clearColor[1], clearColor[2], 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }
    void PaintGLRect(const Core::C2DRectangle& rectangle) override
    {
        Note(("rect " + std::to_string(rectangle.width) + "x" + std::to_string(rectangle.height))
                .c_str());
    }
};

// A target for event commands: each instance adds its own name to a log that several share, so the
// order across different events is kept.
struct CCameraEventLog
{
    // Not owned, and Write does not test it, so it must be set before the first event arrives.
    std::vector<std::string>* log = nullptr;
    std::string name;
    void Write() { log->push_back(name); }
};

class OpenGLWidget : public ::testing::Test
{
protected:
    OpenGLWidget() : harness({240, 180}) {}
    // The widget goes first, while the harness still stands. Clearing the chooser keeps the one a
    // test installed from reaching the next test.
    ~OpenGLWidget() override
    {
        widget.reset();
        Platform::SetPixelFormatChooser(nullptr);
    }

    // Creates the widget in the harness window, focuses it and has it painted, so a test starts
    // with a drawn frame. It returns false if the harness is not shown or the creation fails.
    // Position and size are set first, so the window is created with them.
    bool Show(COpenGLWidget& shown, Core::C2DPoint at = {20, 10}, Core::C2DSize size = {200, 150})
    {
        shown.SetPosition(at);
        shown.SetSize(size);
        if (!harness.IsShown() || !shown.CreateInParent(&harness.GetAdapter()))
            return false;
        Platform::SetFocus(shown.GetNativeHandle());
        harness.Paint();
        Platform::UpdateWindow(shown.GetNativeHandle());
        return true;
    }
    // Takes coordinates of the whole captured image, not of the widget, and does not check their
    // range. The stride is in bytes, so the row is found before the cast to 32-bit pixels. The
    // mask drops the top byte: pure red reads 0xFF0000.
    static std::uint32_t PixelAt(cairo_surface_t* image, int x, int y)
    {
        cairo_surface_flush(image);
        const auto* const row =
            cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFFu;
    }

    // Declared before the widget, so it is built first and destroyed last.
    CLightWidgetHarness harness;
    std::unique_ptr<CLoggingGlWidget> widget = std::make_unique<CLoggingGlWidget>();
};

TEST_F(OpenGLWidget, ContextIsCurrentOnlyDuringItsOperationsWhichRunInOrder)
{
    ASSERT_TRUE(Show(*widget));
    EXPECT_EQ(Platform::GetCurrentGlContext(), Platform::kNoGlContext);
    EXPECT_STRNE(widget->GetVendor(), "");
    EXPECT_STRNE(widget->GetRenderer(), "");
    EXPECT_STRNE(widget->GetVersion(), "");
    // Invalidating the whole client area gives the update something to paint, which adds a second
    // frame to the log before the resize.
    Platform::InvalidateRect(widget->GetNativeHandle(), nullptr, false);
    Platform::UpdateWindow(widget->GetNativeHandle());
    widget->SetSize({180, 120});
    harness.Pump();
    EXPECT_EQ(Platform::GetCurrentGlContext(), Platform::kNoGlContext);
    widget->Destroy();
    EXPECT_EQ(Platform::GetCurrentGlContext(), Platform::kNoGlContext);
    // Six entries are two frames of a paint and a rect each, with initialize before and shutdown
    // after; resizes come on top.
    ASSERT_GE(widget->log.size(), 6u);
    // The first size message comes with the creation, before the initialisation.
    std::vector<std::string> withoutResizes;
    for (const std::string& entry : widget->log)
    {
        EXPECT_EQ(entry.find("without"), std::string::npos) << entry;
        if (entry != "resize")
            withoutResizes.push_back(entry);
    }
    // With the resizes left out, the remaining entries have fixed places: initialize, then a paint
    // followed by the rectangle of the full 200 by 150 client area, and shutdown at the end.
    EXPECT_EQ(withoutResizes.front(), "initialize");
    EXPECT_EQ(withoutResizes.back(), "shutdown");
    EXPECT_EQ(withoutResizes[1], "paint");
    EXPECT_EQ(withoutResizes[2], "rect 200x150");
    EXPECT_NE(std::find(widget->log.begin(), widget->log.end(), "resize"), widget->log.end());
}

TEST_F(OpenGLWidget, ResizeSetsTheViewportProjectionAndFixedState)
{
    ASSERT_TRUE(Show(*widget));
    EXPECT_EQ(widget->viewport[2], 200);
    EXPECT_EQ(widget->viewport[3], 150);
    // gluPerspective(45 degrees, 200 / 150, 0.1f, 100).
    const double f = 1.0 / std::tan(22.5 * 0.017453292519943295);
    const double zNear = 0.10000000149011612, zFar = 100;
    // f is the cotangent of half the 45 degrees, about 2.4142. Element 5 is f itself, and element
    // 0 is f divided by the aspect ratio: 2.4142 / 1.3333 = 1.8107.
    EXPECT_NEAR(widget->projection[0], f / (200.0f / 150.0f), 1e-5);
    EXPECT_NEAR(widget->projection[5], f, 1e-5);
    EXPECT_NEAR(widget->projection[10], (zFar + zNear) / (zNear - zFar), 1e-6);
    EXPECT_NEAR(widget->projection[14], 2 * zFar * zNear / (zNear - zFar), 1e-7);
    EXPECT_TRUE(widget->depthTest);
    EXPECT_TRUE(widget->blending);
}

TEST_F(OpenGLWidget, ClearColourShowsInItsOwnWindowOnly)
{
    // A second widget with its own colour shows whether each one paints into its own window: a
    // context bound to the wrong window would put blue where red belongs.
    CLoggingGlWidget other;
    widget->clearsInColor = true;
    widget->clearColor[0] = 1;
    other.clearsInColor = true;
    other.clearColor[2] = 1;
    ASSERT_TRUE(Show(*widget, {10, 10}, {100, 80}));
    ASSERT_TRUE(Show(other, {120, 10}, {100, 80}));
    const auto image = harness.Capture();
    ASSERT_NE(image, nullptr);
    // The samples are the middles of the two widgets, which cover x from 10 to 109 and from 120 to
    // 219, with y from 10 to 89.
    EXPECT_EQ(PixelAt(image.get(), 60, 50), 0xFF0000u);
    EXPECT_EQ(PixelAt(image.get(), 170, 50), 0x0000FFu);
    // Both points lie outside the widgets, so they must still show the same background.
    EXPECT_EQ(PixelAt(image.get(), 60, 150), PixelAt(image.get(), 5, 5));
    other.Destroy();
}

// Kept outside the function because a chooser is a plain function pointer with no place for state;
// the test sets it to zero before counting.
int chooserCalls = 0;
int FakeMultisampleChooser(Platform::DcHandle, const int* attributes, const float*, unsigned,
    int* formats, unsigned* count)
{
    ++chooserCalls;
    int samples = 0;
    // The attributes are pairs of name and value, ended by a name of 0, hence the step of two.
    for (const int* pair = attributes; pair[0] != 0; pair += 2)
        if (pair[0] == Platform::WglArb::Samples)
            samples = pair[1];
    // Four samples give format 3 and another number gives 2, so finding 3 in the widget proves
    // that it asked for four samples.
    formats[0] = samples == 4 ? 3 : 2;
    *count = 1;
    return 1;
}

TEST_F(OpenGLWidget, AnInstalledChooserRecreatesTheWindowOnceWithItsFormat)
{
    // A first round without a chooser gives the plain format to compare with. Destroying the
    // widget and clearing the log then leaves only the second creation to be counted.
    Show(*widget);
    EXPECT_EQ(widget->GetPixelFormatIndex(), Platform::kPlainPixelFormat);
    widget->Destroy();
    widget->log.clear();
    chooserCalls = 0;
    Platform::SetPixelFormatChooser(&FakeMultisampleChooser);
    ASSERT_TRUE(Show(*widget));
    EXPECT_EQ(chooserCalls, 1);
    EXPECT_EQ(widget->GetPixelFormatIndex(), 3);
    // The index is checked on the window's device context as well, since the widget's own record
    // alone would not show that the format was set. The context is released again after use.
    const Platform::DcHandle dc = Platform::GetDC(widget->GetNativeHandle());
    EXPECT_EQ(Platform::GetPixelFormat(dc), 3);
    Platform::ReleaseDC(widget->GetNativeHandle(), dc);
    // The count matches whole entries, so it also requires that this one initialisation ran with a
    // context current.
    EXPECT_EQ(std::count(widget->log.begin(), widget->log.end(), "initialize"), 1);
}

class CameraMouse : public OpenGLWidget
{
protected:
    CameraMouse()
    {
        // The names and the events below are parallel arrays: entry i of one belongs to entry i of
        // the other.
        const char* const names[6] = {"tx", "ty", "tz", "rx", "ry", "rz"};
        Core::IEventProvider* const events[6] = {&widget->GetTranslationXEvent(),
            &widget->GetTranslationYEvent(), &widget->GetTranslationZEvent(),
            &widget->GetRotationXEvent(), &widget->GetRotationYEvent(),
            &widget->GetRotationZEvent()};
        for (int i = 0; i < 6; ++i)
        {
            loggers[i].log = &eventLog;
            loggers[i].name = names[i];
            // Each command keeps the address of its logger, which stays put in the fixed array.
            // The commands are held by pointer, so growth of the vector does not move them.
            commands.push_back(std::make_unique<Core::TCommand<CCameraEventLog>>(
                &loggers[i], &CCameraEventLog::Write));
            events[i]->AddListener(*commands.back());
        }
        beginCommand = std::make_unique<Core::TCommand<CCameraEventLog>>(&beginLogger,
            &CCameraEventLog::Write);
        endCommand = std::make_unique<Core::TCommand<CCameraEventLog>>(&endLogger,
            &CCameraEventLog::Write);
        // The commands above already point at these two loggers. Filling them afterwards is
        // enough, because the fields are read only in Write.
        beginLogger = {&eventLog, "begin"};
        endLogger = {&eventLog, "end"};
        widget->GetCapture().GetBeginCaptureEvent().AddListener(*beginCommand);
        widget->GetCapture().GetEndCaptureEvent().AddListener(*endCommand);
        // The tests start from a z translation of -2, which the zoom and reset figures rely on.
        widget->SetDefaultTranslationZ(-2);
        widget->ResetView();
        // Drops what the reset above may have logged, so a test sees its own events only.
        eventLog.clear();
    }
    // The widget must go here: the base destructor runs after this class's commands and log are
    // gone, and an event fired during the widget's destruction would then reach freed objects.
    ~CameraMouse() override
    {
        widget.reset();
    }
    // Client point of the widget in the harness's coordinates.
    static Core::C2DPoint At(int x, int y) { return {20 + x, 10 + y}; }

    std::vector<std::string> eventLog;
    CCameraEventLog loggers[6];
    CCameraEventLog beginLogger;
    CCameraEventLog endLogger;
    std::vector<std::unique_ptr<Core::TCommand<CCameraEventLog>>> commands;
    std::unique_ptr<Core::TCommand<CCameraEventLog>> beginCommand;
    std::unique_ptr<Core::TCommand<CCameraEventLog>> endCommand;
};

TEST_F(CameraMouse, WheelZoomsInNotchesAndStopsAtTheLimits)
{
    ASSERT_TRUE(Show(*widget));
    harness.MoveTo(At(100, 75));
    for (int notch = 0; notch < 10; ++notch)
        harness.Wheel(1);
    // A notch towards the user's far side moves z by -0.3: -2 - 10 * 0.3 = -5.
    EXPECT_NEAR(widget->GetTranslationZ(), -5.0f, 1e-5f);
    // Three entries a notch: each wheel step is a complete capture of its own, with one change
    // between begin and end.
    ASSERT_EQ(eventLog.size(), 30u);
    EXPECT_EQ((std::vector<std::string>(eventLog.begin(), eventLog.begin() + 3)),
        (std::vector<std::string>{"begin", "tz", "end"}));
    for (int notch = 0; notch < 30; ++notch)
        harness.Wheel(1);
    // Thirty more notches would reach -14, so z stops at the limit of -10. Forty notches back
    // would pass zero by 2 and stop at 0. Both limits are compared exactly.
    EXPECT_EQ(widget->GetTranslationZ(), -10.0f);
    for (int notch = 0; notch < 40; ++notch)
        harness.Wheel(-1);
    EXPECT_EQ(widget->GetTranslationZ(), 0.0f);
    harness.Wheel(1);
    harness.HoldKey(Platform::Vk::Shift, true);
    harness.Wheel(1);
    harness.HoldKey(Platform::Vk::Shift, false);
    // From 0, a plain notch gives -0.3 and one with Shift a tenth of that, -0.03, together -0.33.
    EXPECT_NEAR(widget->GetTranslationZ(), -0.33f, 1e-6f);
}

TEST_F(CameraMouse, RightClickRestoresTheDefaultsAndFiresEachEventOnce)
{
    ASSERT_TRUE(Show(*widget));
    widget->SetDefaultTranslationX(0.5f);
    widget->SetDefaultRotationY(30);
    widget->SetTranslationZ(-7);
    widget->SetRotationX(45);
    // The setters above may have fired events too; from here on the log holds only what the click
    // causes.
    eventLog.clear();
    harness.MoveTo(At(50, 50));
    harness.Press(Platform::Headless::EMouseButton::Right);
    harness.Release(Platform::Headless::EMouseButton::Right);
    // The events for ty and rz are expected as well, although nothing has moved these two values.
    EXPECT_EQ(eventLog, (std::vector<std::string>{"begin", "tx", "ty", "tz", "rx", "ry", "rz",
                            "end"}));
    EXPECT_EQ(widget->GetTranslationX(), 0.5f);
    EXPECT_EQ(widget->GetTranslationZ(), -2.0f);
    EXPECT_EQ(widget->GetRotationX(), 0.0f);
    EXPECT_NEAR(widget->GetRotationY(), 30.0f, 1e-5f);
}

TEST_F(CameraMouse, DragRotatesAndADragToTheSameSpherePointRedrawsNothing)
{
    ASSERT_TRUE(Show(*widget));
    // The trackball's centre is (100, 75); both points lie outside the sphere on one ray from
    // it, so they map to the same sphere point.
    harness.MoveTo(At(180, 15));
    harness.Press();
    // Removes the begin entry of the press, so the log can be expected to be empty after the first
    // move.
    eventLog.clear();
    const auto paints = [&] { return std::count(widget->log.begin(), widget->log.end(), "paint"); };
    const auto paintsBefore = paints();
    // From the centre the press lies at (80, -60) and this point at (96, -72), which is 1.2 times
    // as far in the same direction.
    harness.MoveTo(At(196, 3));
    // Gives a requested repaint the chance to run, so an unchanged count means that none was
    // requested.
    harness.Paint();
    EXPECT_EQ(paints(), paintsBefore);
    EXPECT_TRUE(eventLog.empty());
    harness.MoveTo(At(150, 40));
    harness.Paint();
    EXPECT_GT(paints(), paintsBefore);
    EXPECT_EQ(eventLog, (std::vector<std::string>{"rx", "ry", "rz"}));
    EXPECT_NE(widget->GetRotationY(), 0.0f);
    harness.Release();
    EXPECT_EQ(eventLog.back(), "end");
}

TEST_F(CameraMouse, CtrlDragPansSoThePointUnderTheCursorFollowsIt)
{
    ASSERT_TRUE(Show(*widget));
    widget->SetTranslationX(0.25f);
    int viewport[4] = {0, 0, 200, 150};
    double projection[16];
    // Reading the projection needs a current context, and the widget has none current between its
    // operations.
    widget->MakeCurrent();
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    widget->DoneCurrent();
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The scene point under the cursor at the press: on the plane z = tz.
    const double tz = widget->GetTranslationZ();
    double nx = 0, ny = 0, nz = 0, fx = 0, fy = 0, fz = 0;
    const int pressX = 60, pressY = 50;
    // GL counts y from the bottom and the client area from the top, so y = 50 becomes 150 - 50 =
    // 100. Depth 0 gives the point on the near plane and depth 1, below, the one on the far plane.
    gluUnProject(pressX, 150 - pressY, 0, identity, projection, viewport, &nx, &ny, &nz);
    gluUnProject(pressX, 150 - pressY, 1, identity, projection, viewport, &fx, &fy, &fz);
    // The share of the way from near to far at which the ray meets z = tz. With near -0.1, far
    // -100 and tz = -2 it is 1.9 / 99.9, about 0.019.
    const double along = (nz - tz) / (nz - fz);
    // Taking off the current translation gives the point in the scene's own coordinates. Adding
    // the translation found after the drag then tells where that same point has moved.
    const double pointX = nx + (fx - nx) * along - widget->GetTranslationX();
    const double pointY = ny + (fy - ny) * along - widget->GetTranslationY();
    harness.MoveTo(At(pressX, pressY));
    harness.HoldKey(Platform::Vk::Control, true);
    harness.Press();
    harness.MoveTo(At(130, 100));
    harness.Release();
    harness.HoldKey(Platform::Vk::Control, false);
    double wx = 0, wy = 0, wz = 0;
    gluProject(pointX + widget->GetTranslationX(), pointY + widget->GetTranslationY(), tz,
        identity, projection, viewport, &wx, &wy, &wz);
    // The point grabbed at (60, 50) must now project to the cursor's new place, (130, 100), within
    // half a pixel.
    EXPECT_NEAR(wx, 130, 0.5);
    EXPECT_NEAR(150 - wy, 100, 0.5);
    EXPECT_EQ(widget->GetRotationX(), 0.0f);
}

TEST_F(CameraMouse, DragInAOnePixelClientAreaDoesNothing)
{
    ASSERT_TRUE(Show(*widget, {20, 10}, {1, 1}));
    harness.MoveTo(At(0, 0));
    harness.Press();
    eventLog.clear();
    harness.MoveTo(At(50, 40));
    harness.Release();
    // The move goes far outside the single pixel and must change no angle or translation, yet the
    // release still ends the capture that the press began.
    EXPECT_EQ(eventLog, std::vector<std::string>{"end"});
}

} // namespace
} // namespace Mirren::GUI::OpenGL

// The OpenGL widget's demonstration scene as the window shows it, at the default view and after a
// rotation, compared with reference images.
#include "Mirren/GUI/OpenGL/OpenGLWidget.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

namespace Mirren::GUI::OpenGL
{
namespace
{

// Software rendering may round edges differently from one processor to another.
constexpr Corvex::Testing::CImageTolerance kRenderedSceneTolerance{24, 0.02};

TEST(DemonstrationSceneLooks, DefaultViewAndRotatedView)
{
    Corvex::Testing::CLightWidgetHarness harness({240, 180});
    COpenGLWidget widget;
    widget.SetPosition({0, 0});
    widget.SetSize({240, 180});
    ASSERT_TRUE(harness.IsShown() && widget.CreateInParent(&harness.GetAdapter()));
    widget.SetDefaultTranslationZ(-7);
    widget.ResetView();
    EXPECT_TRUE(Corvex::Testing::MatchesReference(harness.Capture().get(),
        "gui/opengl/demonstration-scene.png", kRenderedSceneTolerance));
    widget.SetRotationX(25);
    widget.SetRotationY(-35);
    EXPECT_TRUE(Corvex::Testing::MatchesReference(harness.Capture().get(),
        "gui/opengl/demonstration-scene-rotated.png", kRenderedSceneTolerance));
}

} // namespace
} // namespace Mirren::GUI::OpenGL

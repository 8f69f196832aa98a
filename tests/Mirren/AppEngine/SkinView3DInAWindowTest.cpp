// A skin's 3D view in a headless top-level window: the camera values it exposes follow a drag
// with the mouse, report it as their gesture and return to the skin's view on a right click; a
// persistent viewpoint comes back with a reload of the skin; a script object draws by running its
// render script whenever the view draws.
#include "Mirren/AppEngine/GUISkinWidget.h"

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelFactoryHooks.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/Runtime/TypedObjectLookup.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Input.h"
#include "Platform/Mouse.h"
#include "tests/Mirren/AppEngine/ActionElementsTestSupport.h"
#include "tests/Support/SkinWidgetPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

// The six camera values of the view "view", as the skin refers to them.
constexpr const char* kView3DSkinCameraIds[] = {
    "view.transform.rx", "view.transform.ry", "view.transform.rz",
    "view.transform.tx", "view.transform.ty", "view.transform.tz",
};

// A skin of the window's size holding one 3D view named "view" with the given attributes; its
// model refers to the six camera values.
std::string View3DSkin(const std::string& viewAttributes)
{
    std::string ids;
    for (const char* id : kView3DSkinCameraIds)
        ids += std::string(ids.empty() ? "" : ";") + id;
    return "<SKIN width='160' height='100'><MODEL><REQUIRED_OBJECTS object_ids='" + ids +
           "'/></MODEL><VIEW_3D id='view' width='160' height='100' " + viewAttributes +
           "/></SKIN>";
}

// Puts a script engine factory in place for the skins loaded while it lives.
class CView3DSkinScriptEngines final
{
public:
    CView3DSkinScriptEngines() : previous(SetAppScriptEngineFactory(&engines)) {}
    CView3DSkinScriptEngines(const CView3DSkinScriptEngines&) = delete;
    CView3DSkinScriptEngines& operator=(const CView3DSkinScriptEngines&) = delete;
    ~CView3DSkinScriptEngines() { (void)SetAppScriptEngineFactory(previous); }

    // How often the engine ran the script.
    [[nodiscard]] long Runs(const std::string& script) const
    {
        const std::vector<std::string>& calls = engines.journal.calls;
        return std::count(calls.begin(), calls.end(), "run " + script);
    }

    Testing::CJournalScriptEngineFactory engines;

private:
    IAppScriptEngineFactory* previous;
};

class SkinView3DInAWindowTest : public ::testing::Test
{
protected:
    // Loads the skin and shows it in the window; false on failure.
    bool Show(const std::string& skin)
    {
        const bool isShown = frame.LoadAndShow(skin);
        EXPECT_TRUE(isShown) << skin;
        EXPECT_EQ(frame.widget.GetMessageLog().GetTotalCount(), 0u) << skin;
        return isShown;
    }

    // Closes the window and the skin.
    void Close()
    {
        frame.window.Destroy();
        frame.widget.Close();
    }

    ISkinModel::Param* Camera(const char* id)
    {
        return frame.widget.GetSkinData()
            .GetSkinModel()
            ->GetObjects()
            .GetTypedObject<ISkinModel::Param>(id, false);
    }

    // The six camera values in the order of kView3DSkinCameraIds; NaN for a missing one.
    std::vector<double> CameraValues()
    {
        std::vector<double> values;
        for (const char* id : kView3DSkinCameraIds)
        {
            ISkinModel::Param* const value = Camera(id);
            values.push_back(value != nullptr ? value->GetValue() : std::nan(""));
        }
        return values;
    }

    // Moves the pointer to a point of the window's client area.
    void MoveTo(int x, int y)
    {
        const Core::C2DPoint origin = frame.window.GetPosition();
        Platform::Headless::MouseMove(static_cast<int>(origin.x) + x,
                                      static_cast<int>(origin.y) + y);
        Platform::Headless::Pump();
    }

    static void Button(Platform::Headless::EMouseButton button, bool isDown)
    {
        Platform::Headless::MouseButton(button, isDown);
        Platform::Headless::Pump();
    }

    // In place before the skin widget's model factory takes the engine factory.
    CView3DSkinScriptEngines scripts;
    Corvex::Testing::CSkinWidgetPictureFixture frame{160, 100};
};

// A drag turns the camera: the rotation values follow and report the drag as their gesture
// while it lasts; a right click then brings the skin's own view back, every value with it.
TEST_F(SkinView3DInAWindowTest, ADragTurnsTheViewAndARightClickReturnsToTheSkinsView)
{
    ASSERT_TRUE(Show(View3DSkin("transform.rx='-20' transform.tz='-2.5'")));
    const std::vector<double> home = {-20.0, 0.0, 0.0, 0.0, 0.0, -2.5};
    for (size_t index = 0; index < home.size(); ++index)
        EXPECT_NEAR(CameraValues()[index], home[index], 1e-4) << kView3DSkinCameraIds[index];
    ISkinModel::Param* const turn = Camera("view.transform.ry");
    ASSERT_NE(turn, nullptr);

    MoveTo(80, 50);
    Button(Platform::Headless::EMouseButton::Left, true);
    EXPECT_TRUE(turn->IsCaptured());
    MoveTo(120, 50);
    MoveTo(140, 45);
    EXPECT_TRUE(turn->IsCaptured());
    Button(Platform::Headless::EMouseButton::Left, false);
    EXPECT_FALSE(turn->IsCaptured());
    EXPECT_GT(std::abs(turn->GetValue()), 1.0);

    // Each click stands alone, never the second of a double click.
    Platform::Headless::AdvanceClock(static_cast<int>(Platform::kDoubleClickMs) + 1);
    Button(Platform::Headless::EMouseButton::Right, true);
    Button(Platform::Headless::EMouseButton::Right, false);
    const std::vector<double> values = CameraValues();
    for (size_t index = 0; index < home.size(); ++index)
        EXPECT_NEAR(values[index], home[index], 1e-4) << kView3DSkinCameraIds[index];
}

// With a persistent viewpoint the six camera values are saved with the model's state and come
// back when the skin is loaded again; without it the view starts from the skin's values.
TEST_F(SkinView3DInAWindowTest, APersistentViewpointComesBackWithAReload)
{
    struct CCase
    {
        const char* attributes;
        std::vector<double> afterReload;
    };
    const std::vector<double> moved = {30.0, -45.0, 10.0, 0.5, -0.25, -5.0};
    const CCase cases[] = {
        {"persistent_viewpoint='1'", moved},
        {"persistent_viewpoint='true'", moved},
        {"", {0.0, 0.0, 0.0, 0.0, 0.0, -2.0}},
        {"persistent_viewpoint='0'", {0.0, 0.0, 0.0, 0.0, 0.0, -2.0}},
    };
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(test.attributes);
        const std::string skin = View3DSkin(test.attributes);
        ASSERT_TRUE(Show(skin));
        for (size_t index = 0; index < moved.size(); ++index)
        {
            ISkinModel::Param* const value = Camera(kView3DSkinCameraIds[index]);
            ASSERT_NE(value, nullptr) << kView3DSkinCameraIds[index];
            value->SetValue(moved[index]);
        }
        Close();
        ASSERT_TRUE(Show(skin));
        const std::vector<double> values = CameraValues();
        for (size_t index = 0; index < moved.size(); ++index)
            EXPECT_NEAR(values[index], test.afterReload[index], 1e-4)
                << kView3DSkinCameraIds[index];
        Close();
    }
}

// The render script runs each time the view draws, asked for by the "OpenGL" module; its
// Invalidate action draws the view again.
TEST_F(SkinView3DInAWindowTest, AScriptObjectRunsItsScriptWhenTheViewDraws)
{
    ASSERT_TRUE(Show("<SKIN width='160' height='100'><MODEL><REQUIRED_OBJECTS "
                     "object_ids='gl.Invalidate'/></MODEL><VIEW_3D width='160' height='100'>"
                     "<GL_OBJECT_3D id='gl' render_script='Draw();'/></VIEW_3D></SKIN>"));
    const std::vector<std::string>& calls = scripts.engines.journal.calls;
    const auto module = std::find(calls.begin(), calls.end(), "module OpenGL");
    ASSERT_NE(module, calls.end());
    EXPECT_NE(std::find_if(module, calls.end(),
                           [](const std::string& call)
                           { return call.rfind("command Draw();|gl|", 0) == 0; }),
              calls.end());

    (void)frame.Picture();
    const long drawn = scripts.Runs("Draw();");
    EXPECT_GE(drawn, 1);

    auto* const invalidate =
        frame.widget.GetSkinData().GetSkinModel()->GetObjects().GetTypedObject<
            DataModel::Objects::IConstAction>("gl.Invalidate", false);
    ASSERT_NE(invalidate, nullptr);
    invalidate->Execute();
    (void)frame.Picture();
    EXPECT_GT(scripts.Runs("Draw();"), drawn);
    Close();
}

} // namespace
} // namespace Mirren::AppEngine

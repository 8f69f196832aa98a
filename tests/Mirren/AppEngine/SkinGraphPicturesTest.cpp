// Colour maps and 3D views of whole skins, loaded in a skin widget in a headless window and
// compared in pixels with the reference pictures in tests/fixtures/skins/graphs.
#include "Mirren/AppEngine/GUISkinWidget.h"

#include "Mirren/GUI/TopLevelWindow.h"
#include "Platform/Headless/Capture.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Paint.h"
#include "Platform/Styles.h"
#include "tests/Support/ImageCompare.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>

namespace Mirren::AppEngine
{
namespace
{

// A frameless top-level window for the pictured skins.
class CGraphPictureWindow final : public GUI::CWindow
{
public:
    bool Create(Platform::WindowHandle owner) override
    {
        return CreateNativeWindow(owner, {"::_Mirren_AppEngine_GraphPictureClass_", 0,
                                          Platform::Style::Popup, 0});
    }
};

struct CGraphPictureRelease
{
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using CGraphPicture = std::unique_ptr<cairo_surface_t, CGraphPictureRelease>;

// A skin of the pictures' size on white, with a model and the given user interface.
std::string GraphPictureSkin(const std::string& model, const std::string& content)
{
    return "<SKIN width='160' height='100' background_color='#FFFFFF'><MODEL>" + model +
           "</MODEL>" + content + "</SKIN>";
}

struct CGraphPictureCase
{
    const char* name;
    std::string content;
    const char* reference;
};

constexpr const char* kGraphPictureModel =
    "<FORMULA_SURFACE id='plane' formula='x + y' x_max='1' y_max='1' z_max='2'/>";

class SkinGraphPicturesTest : public ::testing::Test
{
protected:
    SkinGraphPicturesTest()
    {
        Platform::Headless::Reset();
        window.SetPosition({10, 10});
        window.SetSize({kGraphPictureWidth, kGraphPictureHeight});
    }
    ~SkinGraphPicturesTest() override
    {
        window.Destroy();
        Platform::Headless::Reset();
    }

    // Loads the skin in a shown window and returns what the window presents; null on failure.
    CGraphPicture Picture(const std::string& skin)
    {
        widget.SetShowMessages(false);
        const bool isLoaded = widget.Load(skin.c_str(), 1.0, false);
        EXPECT_TRUE(isLoaded) << skin;
        EXPECT_EQ(widget.GetMessageLog().GetTotalCount(), 0u) << skin;
        if (!isLoaded || !window.Create(Platform::kNoWindow) || !widget.CreateInWindow(&window))
            return nullptr;
        Platform::Headless::Pump();
        Platform::UpdateWindow(window.GetNativeHandle());
        Platform::Headless::Pump();
        return CGraphPicture(Platform::Headless::Capture(window.GetNativeHandle()));
    }

    // Each case in a fresh window over the same model.
    void ExpectGraphPictures(const CGraphPictureCase* cases, size_t count,
                             const Corvex::Testing::CImageTolerance& tolerance = {})
    {
        for (size_t index = 0; index < count; ++index)
        {
            SCOPED_TRACE(cases[index].name);
            const CGraphPicture picture =
                Picture(GraphPictureSkin(kGraphPictureModel, cases[index].content));
            ASSERT_NE(picture, nullptr);
            EXPECT_TRUE(Corvex::Testing::MatchesReference(picture.get(), cases[index].reference,
                                                           tolerance));
            Reopen();
        }
    }

    // Closes the window and the skin for the next picture.
    void Reopen()
    {
        window.Destroy();
        widget.Close();
    }

    static constexpr int kGraphPictureWidth = 160;
    static constexpr int kGraphPictureHeight = 100;

    // Destroyed after the window, whose content it is.
    CGUISkinWidget widget;
    CGraphPictureWindow window;
};

// A surface from blue (low, bottom left) to yellow (high, top right).
TEST_F(SkinGraphPicturesTest, ASurfaceColourMap)
{
    const CGraphPictureCase cases[] = {
        {"surface",
         "<SURFACE_COLORMAP_2DPLOT surface_id='plane' width='160' height='100' "
         "low_color='#0000FF' high_color='#FFFF00'/>",
         "skins/graphs/surface-color-map.png"},
    };
    ExpectGraphPictures(cases, std::size(cases));
}

// Software rendering may round edges differently on another processor.
constexpr Corvex::Testing::CImageTolerance kGraphPictureRenderedTolerance{24, 0.02};

// The surface tilted towards the viewer: its 12 x 12 samples as points, its mesh, its faces.
TEST_F(SkinGraphPicturesTest, AColourSurfaceInEachDrawStyle)
{
    const std::string view =
        "<VIEW_3D width='160' height='100' transform.rx='-20' transform.tz='-2.5'>"
        "<COLOR_SURFACE_3D surface_id='plane' x_position='-0.5' y_position='-0.5' "
        "z_position='-0.5' x_positions_count='12' y_positions_count='12' low_color='#0000A0' "
        "high_color='#FFC800' draw_style='";
    const CGraphPictureCase cases[] = {
        {"points", view + "points'/></VIEW_3D>", "skins/graphs/color-surface-3d-points.png"},
        {"wireframe", view + "wireframe'/></VIEW_3D>",
         "skins/graphs/color-surface-3d-wireframe.png"},
        {"solid", view + "solid'/></VIEW_3D>", "skins/graphs/color-surface-3d-solid.png"},
    };
    ExpectGraphPictures(cases, std::size(cases), kGraphPictureRenderedTolerance);
}

} // namespace
} // namespace Mirren::AppEngine

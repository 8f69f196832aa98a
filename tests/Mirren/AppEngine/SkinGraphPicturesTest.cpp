// Graph, scale, colour-map and 3D view elements of whole skins, loaded in a skin widget in a
// headless window and compared in pixels with the reference pictures in
// tests/fixtures/skins/graphs.
#include "Mirren/AppEngine/GUISkinWidget.h"

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/Runtime/TypedObjectLookup.h"
#include "Platform/Headless/Desktop.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/SkinWidgetPicture.h"
#include "tests/Support/TestFonts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace Mirren::AppEngine
{
namespace
{

using CGraphPicture = Corvex::Testing::CSkinPicture;

// The red, green and blue of a pixel (the pictures are opaque).
std::uint32_t GraphPictureColor(const CGraphPicture& picture, int x, int y)
{
    return Corvex::Testing::SkinPicturePixel(picture.get(), x, y);
}

// The first row from the top whose pixel in the column is not the white background; -1 if none.
int FirstDrawnGraphPictureRow(const CGraphPicture& picture, int column)
{
    const int height = cairo_image_surface_get_height(picture.get());
    for (int row = 0; row < height; ++row)
    {
        if (GraphPictureColor(picture, column, row) != 0xFFFFFFu)
            return row;
    }
    return -1;
}

// How many rows hold drawn (not white) pixels: the height of what is drawn.
int DrawnGraphPictureRows(const CGraphPicture& picture)
{
    const int width = cairo_image_surface_get_width(picture.get());
    const int height = cairo_image_surface_get_height(picture.get());
    int rows = 0;
    for (int row = 0; row < height; ++row)
    {
        bool isDrawn = false;
        for (int column = 0; column < width && !isDrawn; ++column)
            isDrawn = GraphPictureColor(picture, column, row) != 0xFFFFFFu;
        rows += isDrawn ? 1 : 0;
    }
    return rows;
}

// How many separate runs of drawn (not white) pixels a row holds: one per line crossing it.
int DrawnGraphPictureRuns(const CGraphPicture& picture, int row)
{
    const int width = cairo_image_surface_get_width(picture.get());
    int runs = 0;
    bool isInRun = false;
    for (int column = 0; column < width; ++column)
    {
        const bool isDrawn = GraphPictureColor(picture, column, row) != 0xFFFFFFu;
        runs += isDrawn && !isInRun ? 1 : 0;
        isInRun = isDrawn;
    }
    return runs;
}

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
    "<FORMULA_CURVE id='rise' formula='x' x_max='1' y_max='1'/>"
    "<FORMULA_SURFACE id='plane' formula='x + y' x_max='1' y_max='1' z_max='2'/>"
    "<PARAM id='gain' min='-10' max='10' unit='dB'/>"
    "<PARAM id='time' max='1' unit='s'/>"
    "<REQUIRED_OBJECTS object_ids='history.paused;scale.font_size'/>";

class SkinGraphPicturesTest : public ::testing::Test
{
protected:
    // The rulers' labels render alike on every machine.
    SkinGraphPicturesTest()
    {
        EXPECT_TRUE(Corvex::Testing::UseTestFonts());
        frame.widget.SetLogFilePath(reportPath.c_str());
    }
    ~SkinGraphPicturesTest() override { std::filesystem::remove(reportPath); }

    // Loads the skin and shows it in the window; false on failure. The loading report lists
    // the load's warnings and errors, and nothing after a clean load.
    bool Show(const std::string& skin)
    {
        std::filesystem::remove(reportPath);
        const bool isShown = frame.LoadAndShow(skin);
        EXPECT_TRUE(isShown) << skin;
        std::ifstream in(reportPath);
        EXPECT_TRUE(in.is_open()) << "no loading report";
        const std::string report{std::istreambuf_iterator<char>(in),
                                 std::istreambuf_iterator<char>()};
        EXPECT_EQ(report, "") << skin;
        return isShown;
    }

    // What the shown window presents once it has painted.
    CGraphPicture Capture() { return frame.Picture(); }

    // Loads the skin in a shown window and returns what the window presents; null on failure.
    CGraphPicture Picture(const std::string& skin)
    {
        return Show(skin) ? Capture() : nullptr;
    }

    // Runs the virtual clock in steps of the window timers' period, serving them each time.
    static void RunGraphPictureClock(int steps, int stepMs)
    {
        for (int step = 0; step < steps; ++step)
        {
            Platform::Headless::AdvanceClock(stepMs);
            Platform::Headless::Pump();
        }
    }

    ISkinModel::Param* FindGraphPictureParam(const char* id)
    {
        return frame.widget.GetSkinData()
            .GetSkinModel()
            ->GetObjects()
            .GetTypedObject<ISkinModel::Param>(id, false);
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
        frame.window.Destroy();
        frame.widget.Close();
    }

    static constexpr int kGraphPictureWidth = 160;
    static constexpr int kGraphPictureHeight = 100;

    const std::string reportPath =
        (std::filesystem::temp_directory_path() /
         ("skin-graph-pictures-report-" + std::to_string(::getpid()) + ".txt"))
            .string();
    Corvex::Testing::CSkinWidgetPictureFixture frame{kGraphPictureWidth, kGraphPictureHeight};
};

// A rising line, the same curve as a bar every ten pixels, and the area under it filled.
TEST_F(SkinGraphPicturesTest, ACurveGraphInEachStyle)
{
    const std::string graph =
        "<CURVE_GRAPH curve_id='rise' width='160' height='100' color='#0000FF' line_width='2' ";
    const CGraphPictureCase cases[] = {
        {"curve", graph + "graph_style='curve'/>", "skins/graphs/curve-graph-curve.png"},
        {"bargraph", graph + "graph_style='bargraph' sample_rate='0.1'/>",
         "skins/graphs/curve-graph-bargraph.png"},
        {"filled", graph + "graph_style='filled'/>", "skins/graphs/curve-graph-filled.png"},
    };
    ExpectGraphPictures(cases, std::size(cases));
}

// The curve y = x rises from the bottom left to the top right in every style, as the graph
// lies flat by default; reversing one axis makes it fall, and standing the graph upright puts
// the input down the height and the values across, so that it also runs from the top left.
TEST_F(SkinGraphPicturesTest, ACurveGraphRisesWithItsCurve)
{
    struct CCase
    {
        const char* attributes;
        bool isRising;
    };
    const CCase cases[] = {
        {"", true},
        {"graph_style='bargraph'", true},
        {"graph_style='filled'", true},
        {"x_reverse='1'", false},
        {"y_reverse='1'", false},
        {"x_reverse='1' y_reverse='1'", true},
        {"orientation='vertical'", false},
    };
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(test.attributes);
        const CGraphPicture picture = Picture(GraphPictureSkin(
            kGraphPictureModel, std::string("<CURVE_GRAPH curve_id='rise' width='160' "
                                            "height='100' color='#0000FF' ") +
                                    test.attributes + "/>"));
        ASSERT_NE(picture, nullptr);
        const int left = FirstDrawnGraphPictureRow(picture, 4);
        const int right = FirstDrawnGraphPictureRow(picture, kGraphPictureWidth - 5);
        ASSERT_NE(left, -1);
        ASSERT_NE(right, -1);
        if (test.isRising)
        {
            EXPECT_GT(left, kGraphPictureHeight - 10);
            EXPECT_LT(right, 10);
        }
        else
        {
            EXPECT_LT(left, 10);
            EXPECT_GT(right, kGraphPictureHeight - 10);
        }
        Reopen();
    }
}

// Main lines in green every quarter of each range, one grey subdivision between them and the
// origins in red: nine lines cross a row between the horizontal ones.
TEST_F(SkinGraphPicturesTest, AGridWithSubdivisions)
{
    const CGraphPictureCase cases[] = {
        {"grid",
         "<GRID x_param_info_id='time.info' y_param_info_id='gain.info' width='160' "
         "height='100' x_positions_count='5' y_positions_count='5' color='#00A000' "
         "subdiv_color='#A0A0A0' origin_color='#FF0000' origin_line_width='2' "
         "x_subdiv_count='1' y_subdiv_count='1'/>",
         "skins/graphs/grid-subdivisions.png"},
    };
    ExpectGraphPictures(cases, std::size(cases));
    const CGraphPicture picture = Picture(GraphPictureSkin(kGraphPictureModel, cases[0].content));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(DrawnGraphPictureRuns(picture, 80), 9);
}

// The labels of a description at both ends and the middle, centred on their places inside the
// margins: along the width, then along the height.
TEST_F(SkinGraphPicturesTest, RulersBothWays)
{
    const CGraphPictureCase cases[] = {
        {"horizontal",
         "<RULER param_info_id='gain.info' positions_count='3' width='160' height='30' "
         "h_margin='25' color='#000000' font_size='10' text_h_align='center'/>",
         "skins/graphs/ruler-horizontal.png"},
        {"vertical",
         "<RULER param_info_id='gain.info' positions_count='5' orientation='vertical' "
         "width='60' height='100' v_margin='8' color='#000000' font_size='10' "
         "text_v_align='center'/>",
         "skins/graphs/ruler-vertical.png"},
    };
    ExpectGraphPictures(cases, std::size(cases));
}

// A ruler given no height is as high as its labels: they show whole.
TEST_F(SkinGraphPicturesTest, ARulerWithoutAHeightFitsItsLabels)
{
    const CGraphPicture fitted = Picture(GraphPictureSkin(
        kGraphPictureModel, "<RULER param_info_id='gain.info' positions_count='3' width='160' "
                            "h_margin='25' color='#000000' font_size='10' "
                            "text_h_align='center'/>"));
    ASSERT_NE(fitted, nullptr);
    const int rows = DrawnGraphPictureRows(fitted);
    Reopen();
    const CGraphPicture tall = Picture(GraphPictureSkin(
        kGraphPictureModel, "<RULER param_info_id='gain.info' positions_count='3' width='160' "
                            "height='60' h_margin='25' color='#000000' font_size='10' "
                            "text_h_align='center'/>"));
    ASSERT_NE(tall, nullptr);
    EXPECT_GT(rows, 5);
    EXPECT_EQ(rows, DrawnGraphPictureRows(tall));
}

// The ruler's font size, written through its value, redraws every label at the new size.
TEST_F(SkinGraphPicturesTest, ARulersFontSizeValueRedrawsItsLabels)
{
    ASSERT_TRUE(Show(GraphPictureSkin(
        kGraphPictureModel, "<RULER id='scale' param_info_id='gain.info' positions_count='3' "
                            "width='160' height='60' h_margin='25' color='#000000' "
                            "font_size='10' text_h_align='center'/>")));
    ISkinModel::Param* const size = FindGraphPictureParam("scale.font_size");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->GetValue(), 10.0);
    const CGraphPicture small = Capture();
    ASSERT_NE(small, nullptr);
    const int smallRows = DrawnGraphPictureRows(small);
    EXPECT_GT(smallRows, 5);

    size->SetValue(20.0);
    const CGraphPicture large = Capture();
    ASSERT_NE(large, nullptr);
    EXPECT_GE(DrawnGraphPictureRows(large), 2 * smallRows - 2);
}

// A second of the curve's history after 600 ms on the virtual clock: the newest columns at the
// right, from black at the bottom (input 0, value 0) to red at the top; the older part empty.
TEST_F(SkinGraphPicturesTest, ACurveOverTimeAfterTheClockRan)
{
    ASSERT_TRUE(Show(GraphPictureSkin(
        kGraphPictureModel, "<CURVE_OVER_TIME_COLOR_MAP curve_id='rise' width='160' "
                            "height='100' duration_ms='1000' low_color='#000000' "
                            "high_color='#FF0000'/>")));
    RunGraphPictureClock(12, 50);
    const CGraphPicture picture = Capture();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(Corvex::Testing::MatchesReference(
        picture.get(), "skins/graphs/curve-over-time-color-map.png"));
    EXPECT_EQ(GraphPictureColor(picture, 10, 50), 0xFFFFFFu);
    EXPECT_EQ(FirstDrawnGraphPictureRow(picture, 150), 0);
}

// Paused by the skin, the map writes nothing while the clock runs; ".paused" at 0 lets it run
// and at 1 freezes its picture again.
TEST_F(SkinGraphPicturesTest, ACurveOverTimePausedAndResumedThroughItsValue)
{
    ASSERT_TRUE(Show(GraphPictureSkin(
        kGraphPictureModel, "<CURVE_OVER_TIME_COLOR_MAP id='history' curve_id='rise' "
                            "width='160' height='100' duration_ms='1000' paused='1' "
                            "low_color='#000000' high_color='#FF0000'/>")));
    ISkinModel::Param* const paused = FindGraphPictureParam("history.paused");
    ASSERT_NE(paused, nullptr);
    EXPECT_EQ(paused->GetValue(), 1.0);
    RunGraphPictureClock(12, 50);
    const CGraphPicture still = Capture();
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(FirstDrawnGraphPictureRow(still, 150), -1);

    paused->SetValue(0.0);
    RunGraphPictureClock(12, 50);
    const CGraphPicture running = Capture();
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(FirstDrawnGraphPictureRow(running, 150), 0);
    EXPECT_EQ(FirstDrawnGraphPictureRow(running, 10), -1);

    paused->SetValue(1.0);
    RunGraphPictureClock(12, 50);
    const CGraphPicture frozen = Capture();
    ASSERT_NE(frozen, nullptr);
    EXPECT_TRUE(Corvex::Testing::MatchesReference(
        frozen.get(), "skins/graphs/curve-over-time-color-map.png"));
}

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

// Two solid surfaces on the same place, one all red and one all green: the one that comes later
// in the skin covers the other, whichever it is.
TEST_F(SkinGraphPicturesTest, ThreeDObjectsDrawInTheSkinsOrder)
{
    const auto surface = [](const char* color)
    {
        return std::string("<COLOR_SURFACE_3D surface_id='plane' x_position='-0.5' "
                           "y_position='-0.5' z_position='-0.5' draw_style='solid' low_color='") +
               color + "' high_color='" + color + "'/>";
    };
    struct CCase
    {
        const char* name;
        std::string content;
        std::uint32_t color;
    };
    const CCase cases[] = {
        {"green last",
         "<VIEW_3D width='160' height='100'>" + surface("#FF0000") + surface("#00FF00") +
             "</VIEW_3D>",
         0x00FF00u},
        {"red last",
         "<VIEW_3D width='160' height='100'>" + surface("#00FF00") + surface("#FF0000") +
             "</VIEW_3D>",
         0xFF0000u},
    };
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        const CGraphPicture picture = Picture(GraphPictureSkin(kGraphPictureModel, test.content));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(GraphPictureColor(picture, kGraphPictureWidth / 2, kGraphPictureHeight / 2),
                  test.color);
        Reopen();
    }
}

} // namespace
} // namespace Mirren::AppEngine

// The 3D surface, grid and curves objects, drawn in GL feedback mode inside a viewer's context and
// counted by primitive; the vertices are read back in model coordinates.
#include "Mirren/DataModel/CaptureCurve.h"
#include "Mirren/DataModel/CaptureSurface.h"
#include "Mirren/DataModel/GUIWidgets/3DColorSurface.h"
#include "Mirren/DataModel/GUIWidgets/3DGrid.h"
#include "Mirren/DataModel/GUIWidgets/3DXYZCurves.h"
#include "Mirren/GUI/OpenGL/GUI3DObjectViewer.h"
#include "Mirren/Math/BinaryLibraryFunction.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/OpenGLLeakSuppression.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Objects::CParamInfo;

// One vertex as Draw rebuilds it from the seven floats of GL_3D_COLOR feedback: the position is
// already turned back from window to model coordinates, and the colour channels are kept as GL
// wrote them, on a 0 to 1 scale.
struct CFeedbackVertex
{
    float x = 0, y = 0, z = 0;
    float red = 0, green = 0, blue = 0, alpha = 0;
};

struct CFeedbackPrimitive
{
    // Kept as a float because GL writes its tokens into the same float buffer as the coordinates;
    // comparing it with a GL_*_TOKEN constant converts the constant.
    GLfloat token = 0;
    // Two entries for a line, one for a point, and for a polygon as many as the count that follows
    // its token.
    std::vector<CFeedbackVertex> vertices;
};

// A viewer shown in the harness whose context draws objects in feedback mode.
class ObjectsFeedback : public ::testing::Test
{
protected:
    // Side of the viewport in pixels. Draw uses it both for glViewport and to turn window
    // coordinates back into model ones, so the two have to stay the same value.
    static constexpr int kSize = 200;

    ObjectsFeedback()
        : harness({kSize + 20, kSize + 20}), viewer(new GUI::OpenGL::C3DCompositeObject)
    {
        // The client area is kSize + 20 on each side, so an offset of 10 leaves an equal margin
        // all round and the whole viewer is visible.
        viewer.SetPosition({10, 10});
        viewer.SetSize({kSize, kSize});
        // The viewer is created only if the harness window is shown. The result is stored rather
        // than asserted here, and each test checks it first, because Draw needs the viewer's
        // context.
        isShown = harness.IsShown() && viewer.CreateInParent(&harness.GetAdapter());
    }

    // Draws the object with model x, y in [-0.5, 1.5] over the viewport and z in [-4, 4].
    std::vector<CFeedbackPrimitive> Draw(GUI::OpenGL::I3DObject& object)
    {
        // Room for 4,194,304 floats. The flat surface of 127 x 127 quads needs 16,129 x 30 =
        // 483,870 as quads (token, count, 4 x 7 values) or 741,934 as triangles. GL keeps the
        // pointer, so the vector must not be resized before feedback mode ends.
        std::vector<GLfloat> buffer(4u << 20);
        viewer.MakeCurrent();
        glViewport(0, 0, kSize, kSize);
        // Both matrices are replaced, so the viewer's own camera has no effect on the coordinates
        // read back.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-0.5, 1.5, -0.5, 1.5, -4, 4);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The buffer has to be given to GL before feedback mode is entered; GL rejects the switch
        // otherwise.
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
        glRenderMode(GL_FEEDBACK);
        object.Draw();
        // Leaving feedback mode returns the number of floats written, or a negative number if the
        // buffer overflowed. In that case the loop below does not run and the result is empty.
        const GLint used = glRenderMode(GL_RENDER);
        // Read while the context is still current, so that tests can check that the object put the
        // fill mode back after drawing points or outlines.
        GLint polygonMode[2] = {};
        glGetIntegerv(GL_POLYGON_MODE, polygonMode);
        polygonModeAfter = polygonMode[0];
        viewer.DoneCurrent();
        std::vector<CFeedbackPrimitive> primitives;
        for (GLint at = 0; at < used;)
        {
            // Each record is a token, then a vertex count for polygons only, then the vertices.
            // The index moves past each part as it is read, so it must end exactly on the next
            // token.
            CFeedbackPrimitive primitive;
            primitive.token = buffer[at++];
            int count = 0;
            if (primitive.token == GL_POLYGON_TOKEN)
                count = static_cast<int>(buffer[at++]);
            else if (primitive.token == GL_LINE_TOKEN || primitive.token == GL_LINE_RESET_TOKEN)
                count = 2;
            else if (primitive.token == GL_POINT_TOKEN)
                count = 1;
            for (int i = 0; i < count; ++i, at += 7)
            {
                CFeedbackVertex vertex;
                // The viewport spans 2 model units from -0.5, so window x = 150 gives 150 / 200 *
                // 2 - 0.5 = 1.
                vertex.x = buffer[at] / kSize * 2 - 0.5f;
                vertex.y = buffer[at + 1] / kSize * 2 - 0.5f;
                // Window depth runs from 0 to 1 against model z, from 4 down to -4. A vertex at z
                // = 1.2 has depth 0.35, and (0.5 - 0.35) * 8 gives 1.2 again.
                vertex.z = (0.5f - buffer[at + 2]) * 8;
                vertex.red = buffer[at + 3];
                vertex.green = buffer[at + 4];
                vertex.blue = buffer[at + 5];
                vertex.alpha = buffer[at + 6];
                primitive.vertices.push_back(vertex);
            }
            primitives.push_back(primitive);
        }
        return primitives;
    }
    // Counts the primitives with the given token. Asking for GL_LINE_TOKEN also counts
    // GL_LINE_RESET_TOKEN, which GL writes for a segment that restarts the line stipple, so the
    // first segment of a strip is not missed.
    static int CountOf(const std::vector<CFeedbackPrimitive>& primitives, GLfloat token)
    {
        int count = 0;
        for (const CFeedbackPrimitive& primitive : primitives)
            count += primitive.token == token ||
                     (token == GL_LINE_TOKEN && primitive.token == GL_LINE_RESET_TOKEN);
        return count;
    }
    // Polygons that the quads became: each quad is one polygon, or two triangles.
    static int QuadsOf(const std::vector<CFeedbackPrimitive>& primitives)
    {
        // Six corners make one quad: a four-cornered polygon adds 6 and a triangle adds 3, so two
        // triangles also give 6 / 6 = 1. The counts therefore do not depend on whether GL splits
        // quads.
        int corners = 0;
        for (const CFeedbackPrimitive& primitive : primitives)
            if (primitive.token == GL_POLYGON_TOKEN)
                corners += static_cast<int>(primitive.vertices.size()) == 4 ? 6 : 3;
        return corners / 6;
    }

    // Declared before the viewer and so destroyed after it: the parent window outlives the viewer
    // created inside it.
    Corvex::Testing::CLightWidgetHarness harness;
    GUI::OpenGL::CGUI3DObjectViewer viewer;
    bool isShown = false;
    GLint polygonModeAfter = 0;
};

TEST_F(ObjectsFeedback, AnUnboundSurfaceIsTheFlatSquareOf127By127Quads)
{
    ASSERT_TRUE(isShown);
    C3DColorSurface surface;
    const auto primitives = Draw(surface);
    // 127 intervals on each axis correspond to 128 positions, one more than the quads between
    // them.
    EXPECT_EQ(QuadsOf(primitives), 127 * 127);
    float maxX = 0, maxY = 0;
    for (const CFeedbackPrimitive& primitive : primitives)
        for (const CFeedbackVertex& vertex : primitive.vertices)
        {
            // An assertion rather than an expectation, so that a wrong height stops the test at
            // its first vertex instead of reporting tens of thousands of them.
            ASSERT_NEAR(vertex.z, 0, 1e-4f);
            maxX = std::max(maxX, vertex.x);
            maxY = std::max(maxY, vertex.y);
        }
    EXPECT_NEAR(maxX, 1, 1e-3f);
    EXPECT_NEAR(maxY, 1, 1e-3f);
    EXPECT_EQ(polygonModeAfter, GL_FILL);
}

TEST_F(ObjectsFeedback, AnXAxisOfFivePositionsGivesFourColumnsOfQuads)
{
    ASSERT_TRUE(isShown);
    C3DColorSurface surface;
    // Five positions leave four intervals along x, while y keeps its default of 127.
    surface.GetSurfaceViewer().GetXAxisConfig().SetPositionsCount(5);
    EXPECT_EQ(QuadsOf(Draw(surface)), 4 * 127);
}

TEST_F(ObjectsFeedback, DrawStylesGivePointsOutlinesAndFilledQuads)
{
    ASSERT_TRUE(isShown);
    C3DColorSurface surface;
    // Two positions on each axis are the smallest surface with an area: four vertices and one
    // quad, which makes the counts for each style exact.
    surface.GetSurfaceViewer().GetXAxisConfig().SetPositionsCount(2);
    surface.GetSurfaceViewer().GetYAxisConfig().SetPositionsCount(2);
    surface.SetDrawStyle(C3DColorSurface::kPoints);
    auto primitives = Draw(surface);
    EXPECT_EQ(CountOf(primitives, GL_POINT_TOKEN), 4);
    EXPECT_EQ(CountOf(primitives, GL_POLYGON_TOKEN), 0);
    EXPECT_EQ(polygonModeAfter, GL_FILL);
    surface.SetDrawStyle(C3DColorSurface::kWireframe);
    primitives = Draw(surface);
    // The outline of one quad has four edges. More are accepted, since edges may be drawn twice or
    // the quad may be split.
    EXPECT_GE(CountOf(primitives, GL_LINE_TOKEN), 4);
    EXPECT_EQ(CountOf(primitives, GL_POLYGON_TOKEN), 0);
    surface.SetDrawStyle(C3DColorSurface::kSolid);
    primitives = Draw(surface);
    EXPECT_EQ(QuadsOf(primitives), 1);
    EXPECT_EQ(CountOf(primitives, GL_LINE_TOKEN), 0);
}

TEST_F(ObjectsFeedback, AHeightAboveTheRangeIsDrawnThereInTheHighColour)
{
    ASSERT_TRUE(isShown);
    // z = (x + y) / 2 with x and y over 0..24 and z over 0..10: the middle is at height 1.2.
    Objects::CCaptureSurface model(
        Math::TBinaryFunction<&Math::FunctionsLibrary::Average>::GetInstance(), false);
    model.GetWritableInfo().SetXInfo(CParamInfo(Objects::kParamTypeReal, 0.0, 24.0, 0.0));
    model.GetWritableInfo().SetYInfo(CParamInfo(Objects::kParamTypeReal, 0.0, 24.0, 0.0));
    model.GetWritableInfo().SetZInfo(CParamInfo(Objects::kParamTypeReal, 0.0, 10.0, 0.0));
    C3DColorSurface surface(&model);
    surface.SetHighColor({255, 0, 0});
    surface.SetLowColor({0, 0, 255});
    // Three positions put a vertex exactly in the middle, x = y = 12. Their average is 12, and 12
    // / 10 gives the height 1.2, above the top of the range.
    surface.GetSurfaceViewer().GetXAxisConfig().SetPositionsCount(3);
    surface.GetSurfaceViewer().GetYAxisConfig().SetPositionsCount(3);
    surface.SetOpacity(0.5f);
    // Without these flags the test would pass when no vertex fell on the checked places, since the
    // expectations inside the loop would not run.
    bool foundMiddle = false, foundCorner = false;
    for (const CFeedbackPrimitive& primitive : Draw(surface))
        for (const CFeedbackVertex& vertex : primitive.vertices)
        {
            if (std::abs(vertex.x - 0.5f) < 1e-3f && std::abs(vertex.y - 0.5f) < 1e-3f)
            {
                foundMiddle = true;
                EXPECT_NEAR(vertex.z, 1.2f, 1e-3f);
                EXPECT_NEAR(vertex.red, 1, 1e-3f);
                EXPECT_NEAR(vertex.blue, 0, 1e-3f);
                EXPECT_NEAR(vertex.alpha, 0.5f, 1e-3f);
            }
            if (std::abs(vertex.x) < 1e-3f && std::abs(vertex.y) < 1e-3f)
            {
                foundCorner = true;
                EXPECT_NEAR(vertex.z, 0, 1e-3f);
                EXPECT_NEAR(vertex.blue, 1, 1e-3f);
            }
        }
    EXPECT_TRUE(foundMiddle);
    EXPECT_TRUE(foundCorner);
}

TEST_F(ObjectsFeedback, GridLinesStepOutwardsFromTheDefaultWithinTheAxis)
{
    ASSERT_TRUE(isShown);
    const CParamInfo unitAxis(Objects::kParamTypeReal, 0.0, 1.0, 0.0);
    for (const double xDefault : {1.0, 0.0, 2.0})
    {
        // Declared before the grid, which is given its address, so it is still alive for as long
        // as the grid is.
        const CParamInfo xAxis(Objects::kParamTypeInteger, 0.0, 2.0, xDefault);
        C3DGrid grid;
        grid.GetXAxisConfig().SetParamInfo(&xAxis);
        grid.GetYAxisConfig().SetParamInfo(&unitAxis);
        grid.GetZAxisConfig().SetParamInfo(&unitAxis);
        const auto primitives = Draw(grid);
        // Two segments per line: 3 x lines, 11 y lines and 11 z lines.
        EXPECT_EQ(CountOf(primitives, GL_LINE_TOKEN), 2 * (3 + 11 + 11)) << xDefault;
        // A set of x in thousandths: rounding absorbs float noise, and a line met more than once
        // counts once. The three integer positions 0, 1 and 2 lie at 0, 0.5 and 1, hence 0, 500
        // and 1000 whichever is the default.
        std::set<int> xLines;
        for (const CFeedbackPrimitive& primitive : primitives)
        {
            // Taking two vertices from each primitive relies on the grid drawing nothing but
            // lines.
            const CFeedbackVertex& a = primitive.vertices[0];
            const CFeedbackVertex& b = primitive.vertices[1];
            // The x lines' segments on the plane z = 0 run along y.
            if (std::abs(a.x - b.x) < 1e-4f && std::abs(a.z) < 1e-4f && std::abs(b.z) < 1e-4f &&
                std::abs(a.y - b.y) > 0.5f)
                xLines.insert(static_cast<int>(std::lround(a.x * 1000)));
        }
        EXPECT_EQ(xLines, (std::set<int>{0, 500, 1000})) << xDefault;
    }
}

// An axis of millions of positions (from a skin, or a parameter's range) draws a bounded number
// of its lines, evenly over the whole axis and through the default, instead of one per position:
// the paint's work stays bounded, and no position stalls on a step too small to change it.
TEST_F(ObjectsFeedback, AGridOfMillionsOfPositionsDrawsABoundedNumberOfLines)
{
    ASSERT_TRUE(isShown);
    constexpr int kMostLines = 4096;
    const CParamInfo unitAxis(Objects::kParamTypeReal, 0.0, 1.0, 0.0);
    const CParamInfo middleDefault(Objects::kParamTypeReal, 0.0, 1.0, 0.5);
    // The last count is the largest int, so a grid that added one to it in int arithmetic would
    // overflow.
    for (const int positions : {1'000'000, 50'000'000, 2'147'483'647})
        for (const CParamInfo* xAxis : {&unitAxis, &middleDefault})
        {
            SCOPED_TRACE(testing::Message()
                << positions << " positions, default " << xAxis->GetDefault());
            C3DGrid grid;
            grid.GetXAxisConfig().SetParamInfo(xAxis);
            grid.GetXAxisConfig().SetPositionsCount(positions);
            grid.GetYAxisConfig().SetParamInfo(&unitAxis);
            grid.GetZAxisConfig().SetParamInfo(&unitAxis);
            const auto primitives = Draw(grid);
            std::set<int> xLines;
            for (const CFeedbackPrimitive& primitive : primitives)
            {
                const CFeedbackVertex& a = primitive.vertices[0];
                const CFeedbackVertex& b = primitive.vertices[1];
                if (std::abs(a.x - b.x) < 1e-4f && std::abs(a.z) < 1e-4f &&
                    std::abs(b.z) < 1e-4f && std::abs(a.y - b.y) > 0.5f)
                    xLines.insert(static_cast<int>(std::lround(a.x * 1e6)));
            }
            // Two segments per line; the y and z axes keep their 11 lines.
            const int lines = CountOf(primitives, GL_LINE_TOKEN) / 2 - 2 * 11;
            EXPECT_EQ(static_cast<int>(xLines.size()), lines);
            EXPECT_LE(lines, kMostLines + 1);
            EXPECT_GE(lines, kMostLines / 2);
            // Stops before the first and last elements are read, which is undefined for an empty
            // set.
            ASSERT_FALSE(xLines.empty());
            EXPECT_LE(*xLines.begin(), 1'000) << "from the start of the axis";
            EXPECT_GE(*xLines.rbegin(), 999'000) << "up to its end";
            const int origin = static_cast<int>(xAxis->GetDefault() * 1e6);
            // The two bounds differ only if some line lies within 10 millionths of the default.
            // For a default of 0.5 that means between 499,990 and 500,010.
            EXPECT_NE(xLines.lower_bound(origin - 10), xLines.upper_bound(origin + 10))
                << "through the default";
        }
}

TEST_F(ObjectsFeedback, CurvesOfOneSampleDrawNothingAndOfTwoOneSegmentAndOneBandQuad)
{
    ASSERT_TRUE(isShown);
    C3DXYZCurves curves;
    // One sample has no neighbour to join, so there is neither a segment nor a band. Each further
    // sample adds one of both.
    curves.SetPositionsCount(1);
    EXPECT_TRUE(Draw(curves).empty());
    curves.SetPositionsCount(2);
    const auto primitives = Draw(curves);
    EXPECT_EQ(CountOf(primitives, GL_LINE_TOKEN), 1);
    EXPECT_EQ(QuadsOf(primitives), 1);
}

TEST_F(ObjectsFeedback, UnboundCurvesAreASinglePoint)
{
    ASSERT_TRUE(isShown);
    C3DXYZCurves curves;
    for (const CFeedbackPrimitive& primitive : Draw(curves))
        for (const CFeedbackVertex& vertex : primitive.vertices)
        {
            // The vertices of lines and band polygons are held to the same check, so the band has
            // to collapse onto the origin too.
            ASSERT_NEAR(vertex.x, 0, 1e-4f);
            ASSERT_NEAR(vertex.y, 0, 1e-4f);
            ASSERT_NEAR(vertex.z, 0, 1e-4f);
        }
}

TEST_F(ObjectsFeedback, IdentityCurvesDrawTheDiagonalWithItsBandToTheAxisLine)
{
    ASSERT_TRUE(isShown);
    Objects::CCaptureCurve xModel, yModel;
    for (Objects::CCaptureCurve* model : {&xModel, &yModel})
    {
        model->GetWritableInfo().SetInputInfo(CParamInfo(Objects::kParamTypeReal, 0.0, 1.0, 0.0));
        model->GetWritableInfo().SetValueInfo(CParamInfo(Objects::kParamTypeReal, 0.0, 1.0, 0.0));
    }
    C3DXYZCurves curves(&xModel, &yModel);
    curves.SetColor({0, 255, 0});
    // Five samples at 0, 0.25, 0.5, 0.75 and 1 leave four intervals, hence four segments and four
    // band quads.
    curves.SetPositionsCount(5);
    const auto primitives = Draw(curves);
    EXPECT_EQ(CountOf(primitives, GL_LINE_TOKEN), 4);
    EXPECT_EQ(QuadsOf(primitives), 4);
    for (const CFeedbackPrimitive& primitive : primitives)
        for (const CFeedbackVertex& vertex : primitive.vertices)
        {
            EXPECT_NEAR(vertex.green, 1, 1e-3f);
            // The sample at 0.5 lies at (0.5, 0.5, 0.5) on the curve, and its band reaches the
            // axis line at (0, 0, 0.5). Every vertex must be one or the other.
            const bool onDiagonal = std::abs(vertex.x - vertex.z) < 1e-3f &&
                                    std::abs(vertex.y - vertex.z) < 1e-3f;
            const bool onAxis = std::abs(vertex.x) < 1e-3f && std::abs(vertex.y) < 1e-3f;
            EXPECT_TRUE(onDiagonal || onAxis);
            // The curve itself is opaque and its band has half that alpha, both in the same
            // colour.
            if (primitive.token != GL_POLYGON_TOKEN)
                EXPECT_NEAR(vertex.alpha, 1, 1e-3f);
            else
                EXPECT_NEAR(vertex.alpha, 0.5f, 1e-3f);
        }
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets

// The cairo draw surface: its transformation, text measures, device pixels, native objects,
// patterns, masks, groups and clips, on image targets.
#include "Mirren/Graphics/CairoDrawSurface.h"

#include "Mirren/Graphics/CairoBitmap.h"
#include "Mirren/Graphics/CairoBridge.h"
#include "Mirren/Graphics/Font.h"
#include "Mirren/Graphics/FontDescription.h"
#include "Platform/Font.h"
#include "Platform/Gdi.h"
#include "Platform/GdiFlags.h"
#include "Platform/GdiTypes.h"
#include "tests/Mirren/Graphics/GraphicsTestSupport.h"
#include "tests/Support/TestFonts.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace Mirren::Graphics
{
namespace
{

using Testing::CImageTarget;

// Rotates a new 4 x 4 target once and returns cairo's own matrix by value, so it outlives the
// target. Each call starts from a fresh surface, which is why the angles in a test's table never
// add up.
cairo_matrix_t MatrixAfterRotate(double degrees)
{
    CImageTarget target(4, 4);
    target.surface->GetTransform().Rotate(degrees);
    cairo_matrix_t matrix;
    cairo_get_matrix(target.Context(), &matrix);
    return matrix;
}

TEST(CairoDrawSurfaceTest, RotationsByWholeTurnsAndNaNLeaveTheMatrix)
{
    // The sine and cosine of NaN are NaN, so a rotation that let it through would spoil all four
    // entries.
    for (const double degrees : {0.0, 360.0, -720.0, std::numeric_limits<double>::quiet_NaN()})
    {
        SCOPED_TRACE(degrees);
        const cairo_matrix_t m = MatrixAfterRotate(degrees);
        // These checks also rule out NaN, because NaN compares unequal to everything.
        EXPECT_EQ(m.xx, 1.0);
        EXPECT_EQ(m.yx, 0.0);
        EXPECT_EQ(m.xy, 0.0);
        EXPECT_EQ(m.yy, 1.0);
    }
}

TEST(CairoDrawSurfaceTest, QuarterTurnsGiveExactMatrices)
{
    // Cairo maps x' = xx x + xy y and y' = yx x + yy y, so the 90 degree row takes (1, 0) to (0,
    // 1). The rows come in pairs that must agree: 450 is 360 + 90, and -180 and -90 equal 180 and
    // 270.
    const struct
    {
        double degrees;
        double xx, yx, xy, yy;
    } kCases[] = {
        {90.0, 0.0, 1.0, -1.0, 0.0},
        {450.0, 0.0, 1.0, -1.0, 0.0},
        {180.0, -1.0, 0.0, 0.0, -1.0},
        {-180.0, -1.0, 0.0, 0.0, -1.0},
        {270.0, 0.0, -1.0, 1.0, 0.0},
        {-90.0, 0.0, -1.0, 1.0, 0.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.degrees);
        const cairo_matrix_t m = MatrixAfterRotate(c.degrees);
        // Exact: no trace of sine and cosine rounding.
        EXPECT_EQ(m.xx, c.xx);
        EXPECT_EQ(m.yx, c.yx);
        EXPECT_EQ(m.xy, c.xy);
        EXPECT_EQ(m.yy, c.yy);
        EXPECT_EQ(m.x0, 0.0);
        EXPECT_EQ(m.y0, 0.0);
    }
}

TEST(CairoDrawSurfaceTest, OtherAnglesRotateTowardsPositiveY)
{
    // 30 degrees is pi / 6, so xx is about 0.866 and yx is 0.5. The positive yx is what turns the
    // x axis towards positive y. The tolerance leaves room for the rounding of sine and cosine,
    // which the quarter turns may not show.
    const cairo_matrix_t m = MatrixAfterRotate(30.0);
    EXPECT_NEAR(m.xx, std::cos(M_PI / 6.0), 1e-12);
    EXPECT_NEAR(m.yx, std::sin(M_PI / 6.0), 1e-12);
}

// Gives each test its own target with DejaVu Sans at size 20 already selected. The tests take
// their expected numbers from cairo on the same context, so both sides measure with the same font.
class CairoDrawSurfaceTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test fonts have to be in place before a face is selected by name. A fatal failure
        // here keeps the test body from running.
        ASSERT_TRUE(Corvex::Testing::UseTestFonts());
        target.surface->GetFont().SelectFontFace("DejaVu Sans", kFontSlantNormal,
                                                 kFontWeightNormal);
        target.surface->GetFont().SetFontSize(20.0);
    }

    CImageTarget target;
};

TEST_F(CairoDrawSurfaceTextTest, NegativeXBearingWidensTheBox)
{
    // In DejaVu Sans the descender of "j" starts left of the pen.
    cairo_text_extents_t ink;
    cairo_text_extents(target.Context(), "j", &ink);
    // Without a negative bearing the checks below would not exercise the widening, so the test
    // stops here.
    ASSERT_LT(ink.x_bearing, 0.0);
    for (const TextExtentMode mode : {kTextBoundaries, kTextAsTypographicLine})
    {
        SCOPED_TRACE(mode);
        const Geometry::Rectangle<double> box = target.surface->GetTextExtents("j", mode);
        EXPECT_DOUBLE_EQ(box.origin.x, ink.x_bearing);
        // The right edge stays at the advance while the left edge moves out to the ink. With a
        // bearing of -1 and an advance of 5, the box would start at -1 and be 6 wide.
        EXPECT_DOUBLE_EQ(box.size.x, ink.x_advance - ink.x_bearing);
    }
}

TEST_F(CairoDrawSurfaceTextTest, BoundariesAreTheInkAndLineModeTheFontLine)
{
    cairo_text_extents_t ink;
    cairo_text_extents(target.Context(), "Ag", &ink);
    cairo_font_extents_t line;
    cairo_font_extents(target.Context(), &line);

    const Geometry::Rectangle<double> inkBox =
        target.surface->GetTextExtents("Ag", kTextBoundaries);
    EXPECT_DOUBLE_EQ(inkBox.origin.y, ink.y_bearing);
    EXPECT_DOUBLE_EQ(inkBox.size.y, ink.height);
    // The box starts at the pen here; it moves left only for ink that begins before the pen, as
    // with "j".
    EXPECT_DOUBLE_EQ(inkBox.origin.x, 0.0);

    const Geometry::Rectangle<double> lineBox =
        target.surface->GetTextExtents("Ag", kTextAsTypographicLine);
    // The origin is on the baseline and y grows downwards, so the top of the line is minus the
    // ascent. An ascent of 19 and a descent of 5 would give a box from -19 to 5, 24 high, whatever
    // letters the text has.
    EXPECT_DOUBLE_EQ(lineBox.origin.y, -line.ascent);
    EXPECT_DOUBLE_EQ(lineBox.size.y, line.ascent + line.descent);
}

TEST_F(CairoDrawSurfaceTextTest, EmptyTextHasNoWidthButTheLineHeight)
{
    cairo_font_extents_t line;
    cairo_font_extents(target.Context(), &line);
    const Geometry::XYCoordinates lineSize =
        target.surface->GetTextSize("", kTextAsTypographicLine);
    EXPECT_EQ(lineSize.x, 0.0);
    EXPECT_DOUBLE_EQ(lineSize.y, line.ascent + line.descent);
    // Guards the comparison above, which would also hold if both heights were zero.
    EXPECT_GT(lineSize.y, 0.0);
    const Geometry::XYCoordinates inkSize = target.surface->GetTextSize("", kTextBoundaries);
    EXPECT_EQ(inkSize.x, 0.0);
    EXPECT_EQ(inkSize.y, 0.0);
    // A null text measures as empty.
    EXPECT_EQ(target.surface->GetTextSize(nullptr, kTextBoundaries).x, 0.0);
}

TEST_F(CairoDrawSurfaceTextTest, WriteTextMovesThePenByTheAdvance)
{
    cairo_text_extents_t ink;
    cairo_text_extents(target.Context(), "Hi", &ink);
    // The path's current point is the pen: text starts at x = 2 with its baseline at y = 30.
    target.surface->GetPath().MoveTo(2.0, 30.0);
    target.surface->WriteText("Hi");
    double x = 0.0;
    double y = 0.0;
    cairo_get_current_point(target.Context(), &x, &y);
    // The pen moves by the advance, not by the width of the ink, so that a following text
    // continues with the right spacing.
    EXPECT_DOUBLE_EQ(x, 2.0 + ink.x_advance);
    EXPECT_DOUBLE_EQ(y, 30.0);
}

// Reads the antialias mode set on the context itself; cairo does not merge in the defaults of the
// surface here. Cairo copies the options into an object the caller owns, hence the create and
// destroy around the call.
cairo_antialias_t ContextAntialias(cairo_t* context)
{
    cairo_font_options_t* const options = cairo_font_options_create();
    cairo_get_font_options(context, options);
    const cairo_antialias_t antialias = cairo_font_options_get_antialias(options);
    cairo_font_options_destroy(options);
    return antialias;
}

// A framework font that has no window-system handle, only its description.
class CFontWithoutHandle : public IFont
{
public:
    [[nodiscard]] const IFontDescription& GetDescription() const override { return description; }
    [[nodiscard]] IFontDescription& GetDescription() override { return description; }
    [[nodiscard]] double GetCharacterHeight(Platform::DcHandle) const override { return 0.0; }
    [[nodiscard]] IFont* Clone() const override { return nullptr; }
    // Both overloads answer with no handle, so that SetFont has only the description to go by.
    [[nodiscard]] Platform::GdiHandle GetHandle() const override { return Platform::kNoGdiObject; }
    [[nodiscard]] Platform::GdiHandle GetHandle() override { return Platform::kNoGdiObject; }

    // Public so that a test can fill in the face, weight and quality directly before passing the
    // font on.
    CFontDescription description;
};

// Text in a script the skin's font lacks is measured and drawn with a font of the machine that
// has it: each of these characters one em wide, as that font makes them.
TEST_F(CairoDrawSurfaceTextTest, CjkTextIsMeasuredAndWrittenInAFontThatHasIt)
{
    const std::string cjkFile = Corvex::Testing::FindMachineFont(
        Corvex::Testing::kCjkTestCharacters, std::size(Corvex::Testing::kCjkTestCharacters));
    // The font comes from the machine and not from the test fonts, so its absence skips the test
    // instead of failing it.
    if (cjkFile.empty())
        GTEST_SKIP() << "no font of this machine has Chinese and Japanese characters (the set-up "
                        "installs "
                     << Corvex::Testing::kCjkFontPackage << ")";
    // The font must be registered before the text is measured. The call returns the number of
    // fonts added, so 0 means failure.
    ASSERT_GT(Platform::AddFontResourceEx(cjkFile.c_str(), Platform::FontResource::Private,
                                          nullptr),
              0);
    const auto line =
        target.surface->GetFont().GetTextExtents("東京の日本語", kTextAsTypographicLine);
    // Six characters, each one em of 20 wide, make 120.
    EXPECT_NEAR(line.size.x, 6 * 20.0, 1.0);
    target.surface->GetPath().MoveTo(2.0, 30.0);
    target.surface->WriteText("東京の日本語");
    double x = 0.0;
    double y = 0.0;
    cairo_get_current_point(target.Context(), &x, &y);
    // The pen starts at 2 and moves by six advances of 20, to 122.
    EXPECT_NEAR(x, 2.0 + 6 * 20.0, 1e-6);
    // The checks since the font was added are EXPECTs, which carry on after a failure, so the font
    // is removed even then. An ASSERT among them could leave it registered for later tests.
    Platform::RemoveFontResourceEx(cjkFile.c_str(), Platform::FontResource::Private, nullptr);
}

TEST_F(CairoDrawSurfaceTextTest, FontWithoutHandleSelectsItsFamilyAndKeepsTheSize)
{
    // The weights 400 and 401 mark the border: up to 400 the face is normal, above it bold, since
    // a toy face knows only these two. Default quality is expected to give the same subpixel mode
    // as ClearType.
    const struct
    {
        int weight;
        bool italic;
        int quality;
        cairo_font_weight_t cairoWeight;
        cairo_font_slant_t cairoSlant;
        cairo_antialias_t antialias;
    } kCases[] = {
        {700, true, kFontQualityNonAntialiased, CAIRO_FONT_WEIGHT_BOLD, CAIRO_FONT_SLANT_ITALIC,
         CAIRO_ANTIALIAS_NONE},
        {400, false, kFontQualityAntialiased, CAIRO_FONT_WEIGHT_NORMAL, CAIRO_FONT_SLANT_NORMAL,
         CAIRO_ANTIALIAS_GRAY},
        {401, false, kFontQualityClearType, CAIRO_FONT_WEIGHT_BOLD, CAIRO_FONT_SLANT_NORMAL,
         CAIRO_ANTIALIAS_SUBPIXEL},
        {100, false, kFontQualityDefault, CAIRO_FONT_WEIGHT_NORMAL, CAIRO_FONT_SLANT_NORMAL,
         CAIRO_ANTIALIAS_SUBPIXEL},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.weight);
        CFontWithoutHandle font;
        font.description.SetFace("DejaVu Serif");
        // Deliberately not the 20 of the fixture, so that a size taken from the description would
        // show in the font matrix below.
        font.description.SetSize(40, 0);
        font.description.SetWeight(c.weight);
        font.description.SetItalic(c.italic);
        font.description.SetQuality(c.quality);
        // All cases use the same target, so each call must also replace the weight, slant and
        // antialias mode left by the case before.
        target.surface->GetFont().SetFont(&font);

        // Cairo lends this face without adding a reference, so it must not be destroyed here.
        cairo_font_face_t* const face = cairo_get_font_face(target.Context());
        // The toy getters below are meaningful only for a toy face, so a wrong type ends the test.
        ASSERT_EQ(cairo_font_face_get_type(face), CAIRO_FONT_TYPE_TOY);
        EXPECT_STREQ(cairo_toy_font_face_get_family(face), "DejaVu Serif");
        EXPECT_EQ(cairo_toy_font_face_get_weight(face), c.cairoWeight);
        EXPECT_EQ(cairo_toy_font_face_get_slant(face), c.cairoSlant);
        // The size set before stays: the description's size needs a device to turn into pixels.
        cairo_matrix_t matrix;
        cairo_get_font_matrix(target.Context(), &matrix);
        EXPECT_EQ(matrix.xx, 20.0);
        EXPECT_EQ(ContextAntialias(target.Context()), c.antialias);
    }
}

TEST_F(CairoDrawSurfaceTextTest, WindowSystemFontGivesItsFaceSizeAndTheAntialiasOfItsQuality)
{
    const struct
    {
        std::uint8_t quality;
        cairo_antialias_t antialias;
    } kCases[] = {
        {Platform::FontQuality::Default, CAIRO_ANTIALIAS_SUBPIXEL},
        {Platform::FontQuality::Antialiased, CAIRO_ANTIALIAS_GRAY},
        {Platform::FontQuality::ClearType, CAIRO_ANTIALIAS_SUBPIXEL},
        {Platform::FontQuality::NonAntialiased, CAIRO_ANTIALIAS_NONE},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(static_cast<int>(c.quality));
        Platform::CLogFont logFont;
        // In GDI a negative height asks for the height of the characters and not of the line cell,
        // so -13 becomes a font size of 13.
        logFont.height = -13;
        logFont.quality = c.quality;
        // Copies one byte less than the field holds, which leaves room for the terminator.
        std::strncpy(logFont.faceName, "DejaVu Serif", Platform::kFaceNameBytes - 1);
        const Platform::GdiHandle font = Platform::CreateFontIndirect(logFont);
        ASSERT_NE(font, Platform::kNoGdiObject);
        target.surface->GetFont().SetFontFace(font);
        EXPECT_NE(cairo_font_face_get_type(cairo_get_font_face(target.Context())),
                  CAIRO_FONT_TYPE_TOY);
        cairo_matrix_t matrix;
        cairo_get_font_matrix(target.Context(), &matrix);
        EXPECT_EQ(matrix.xx, 13.0);
        EXPECT_EQ(ContextAntialias(target.Context()), c.antialias);
        // The face is still selected in the context at this point. The next case, or the null
        // handle after the loop, replaces it.
        Platform::DeleteObject(font);
    }
    // The null handle returns to the default face.
    target.surface->GetFont().SetFontFace(Platform::kNoGdiObject);
    EXPECT_EQ(cairo_font_face_get_type(cairo_get_font_face(target.Context())), CAIRO_FONT_TYPE_TOY);
}

TEST(CairoDrawSurfaceTest, DeviceScaleFollowsTargetAndTransformation)
{
    CImageTarget target(8, 8);
    EXPECT_EQ(target.surface->GetDeviceScale().x, 1.0);
    // The scale is changed after the draw surface was made, so GetDeviceScale must read it from
    // the target at each call and not remember it.
    cairo_surface_set_device_scale(target.image, 2.0, 2.0);
    Geometry::XYCoordinates scale = target.surface->GetDeviceScale();
    EXPECT_EQ(scale.x, 2.0);
    EXPECT_EQ(scale.y, 2.0);
    target.surface->GetTransform().Scale(0.5, 0.5);
    scale = target.surface->GetDeviceScale();
    // Both scales multiply: 2 from the target times 0.5 from the transformation.
    EXPECT_EQ(scale.x, 1.0);
    EXPECT_EQ(scale.y, 1.0);
}

TEST(CairoDrawSurfaceTest, SnapsToDevicePixels)
{
    // Each point goes to device space, is rounded there and comes back. With a device scale of 2,
    // x = 2.3 becomes 4.6, rounds to 5 and returns as 2.5. With a user scale of 2, y = 1.3 becomes
    // 2.6, rounds to 3 and returns as 1.5.
    const struct
    {
        double deviceScale;
        double userScale;
        double x, y;
        double snappedX, snappedY;
    } kCases[] = {
        {1.0, 1.0, 2.4, 2.6, 2.0, 3.0},
        {1.0, 1.0, 2.5, -2.5, 3.0, -3.0},  // halves away from zero
        {2.0, 1.0, 2.3, 2.2, 2.5, 2.0},    // half-user-unit device pixels
        {1.0, 2.0, 1.2, 1.3, 1.0, 1.5},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.deviceScale);
        SCOPED_TRACE(c.userScale);
        CImageTarget target(8, 8);
        if (c.deviceScale != 1.0)
            cairo_surface_set_device_scale(target.image, c.deviceScale, c.deviceScale);
        target.surface->GetTransform().Scale(c.userScale, c.userScale);
        double x = c.x;
        double y = c.y;
        // Both coordinates are passed by reference and changed in place.
        target.surface->SnapToDevicePixel(x, y);
        EXPECT_DOUBLE_EQ(x, c.snappedX);
        EXPECT_DOUBLE_EQ(y, c.snappedY);
    }
}

TEST(CairoDrawSurfaceTest, NativeObjects)
{
    CImageTarget target(8, 8);
    EXPECT_EQ(target.surface->GetInterface(nullptr), nullptr);
    EXPECT_EQ(target.surface->GetInterface("{00000000-0000-0000-0000-000000000000}"), nullptr);
    // Case matters.
    EXPECT_EQ(target.surface->GetInterface("{eff15238-b378-4259-bf2a-958202b7f8a2}"), nullptr);
    EXPECT_NE(target.Context(), nullptr);

    void* const bitmap = target.surface->GetInterface(kSurfaceBitmapTypeId);
    ASSERT_NE(bitmap, nullptr);
    // A second request gives the same object, so the surface keeps its bitmap view and the caller
    // must not delete it.
    EXPECT_EQ(target.surface->GetInterface(kSurfaceBitmapTypeId), bitmap);
    // A void pointer has lost its type, so this cast is valid only if the surface handed out
    // exactly an IBitmap pointer.
    const IBitmap* const view = static_cast<IBitmap*>(bitmap);
    EXPECT_EQ(view->GetSize().width, 8);
    EXPECT_EQ(view->GetBitsPerPixel(), 32);
    // The view works on the image's own pixels and not on a copy.
    EXPECT_EQ(view->GetBits(), cairo_image_surface_get_data(target.image));

    // No device context was stored on the image.
    EXPECT_EQ(target.surface->GetInterface(kDeviceContextTypeId), nullptr);
    // Just a number to recognise again; nothing draws through it.
    const auto dc = static_cast<Platform::DcHandle>(0x1234);
    ASSERT_TRUE(SetCairoTargetDC(target.image, dc));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(target.surface->GetInterface(kDeviceContextTypeId)),
              0x1234u);
}

TEST(CairoDrawSurfaceTest, SurfaceKeepsItsContextAlive)
{
    cairo_surface_t* const image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* const context = cairo_create(image);
    auto surface = std::make_unique<CairoDrawSurface>(context);
    // Gives up the creator's reference; from here on only the draw surface keeps the context
    // alive.
    cairo_destroy(context);
    // The surface, its path and its source selector each hold a reference.
    EXPECT_EQ(cairo_get_reference_count(context), 3u);
    surface->GetSource().SetRGB(1.0, 0.0, 0.0);
    surface->Paint();
    // Releases the context before the pixel is read. The image remains because the test still
    // holds its own reference to it.
    surface.reset();
    EXPECT_EQ(Corvex::Testing::ReadImageWord(image, 0, 0), 0xFFFF0000u);
    cairo_surface_destroy(image);
}

} // namespace
} // namespace Mirren::Graphics

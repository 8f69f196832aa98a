// The builder's pictures from files the test writes into a skin folder of its own (PNG drawn with
// cairo, BMP written by hand): state pictures found beside the image, transparency mask files by
// format, mouse masks from a file, from the picture's transparency or none, and the scale the
// pictures load at. The state pictures are checked on an image toggle switch on the headless
// desktop.
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/DataModel/GUIWidgets/GUIImageParamToggleSwitch.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/Graphics/GraphicResources.h"
#include "Mirren/Graphics/SharedImageResource.h"
#include "tests/Mirren/AppEngine/SkinUIBuilderTestSupport.h"
#include "tests/Support/ButtonWidgetTestSupport.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/RecordingParam.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace SkinUIImageAttributesTestDetail
{

using Core::C2DPoint;
using Core::C2DSize;

// Every picture and mask is this wide and high, and the toggle's test points are worked out from
// it. It is even, so the halved masks split cleanly into columns 0 to 9 and 10 to 19.
constexpr int kPictureSide = 20;

// Channels run from 0 to 255: the PNG writer divides them by 255 for cairo, the BMP writer stores
// them as bytes.
struct CPictureColour
{
    int red;
    int green;
    int blue;
};
// Red and blue differ by 190 between these two, far beyond the tolerance of 2 in ExpectColour, so
// neither state picture can pass for the other.
constexpr CPictureColour kNormalColour{220, 30, 30};
constexpr CPictureColour kHoverColour{30, 30, 220};

// A square PNG of one colour: a disc with transparent corners, or the whole square.
void WriteTestPng(const std::filesystem::path& path, CPictureColour colour, bool isRound)
{
    // A new ARGB32 surface starts fully transparent, so whatever the shape below leaves uncovered
    // keeps alpha 0. That is where the corners of the disc get their transparency.
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPictureSide, kPictureSide);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0);
    // The end angle of 6.3 is just over a full turn (about 6.283), so the disc closes. Its radius
    // is 10 around (10, 10): pixel (1, 1) lies about 12 from the centre and stays clear, while
    // (17, 10) is covered.
    if (isRound)
        cairo_arc(cr, kPictureSide / 2.0, kPictureSide / 2.0, kPictureSide / 2.0, 0.0, 6.3);
    else
        cairo_rectangle(cr, 0, 0, kPictureSide, kPictureSide);
    cairo_fill(cr);
    cairo_destroy(cr);
    // A failed ASSERT returns from this helper only, which is also why it returns void; the
    // calling test is marked as failed but runs on.
    ASSERT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
}

// A square PNG mask: white on its left half, black on its right half.
void WriteTestMaskPng(const std::filesystem::path& path)
{
    // RGB24 carries no alpha, so the black half is written as opaque black and the mask is told by
    // brightness alone.
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPictureSide, kPictureSide);
    cairo_t* cr = cairo_create(surface);
    // The whole square is painted black first, then the white rectangle covers columns 0 to 9. In
    // the other order the black would wipe out the white.
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_rectangle(cr, 0, 0, kPictureSide / 2, kPictureSide);
    cairo_fill(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
}

// A square 24-bit BMP: white on its left half and black on its right half when halved (a mask
// whose right half is transparent), else all of colour.
void WriteTestBmp(const std::filesystem::path& path, CPictureColour colour, bool isHalved)
{
    // BMP rows are padded to a multiple of 4 bytes. A side of 20 gives 60 bytes, already a
    // multiple; a side of 21 would give 63, rounded up to 64.
    const std::uint32_t rowBytes = (kPictureSide * 3 + 3) / 4 * 4;
    // The pixels follow a 14-byte file header and a 40-byte info header, so they start at byte 54,
    // and the whole file takes 54 + 60 * 20 = 1254 bytes.
    const std::uint32_t offset = 14 + 40;
    const std::uint32_t size = offset + rowBytes * kPictureSide;
    // Header fields that are not set below stay 0, among them the compression field, where 0 means
    // plain uncompressed pixels.
    std::vector<std::uint8_t> bytes(size, 0);
    // The fields sit at offsets such as 2 and 10 that are not aligned for their type, hence
    // memcpy. The bytes go out in the machine's own order, which matches the little-endian format
    // on a little-endian host.
    auto put32 = [&bytes](std::size_t at, std::uint32_t v) { std::memcpy(&bytes[at], &v, 4); };
    auto put16 = [&bytes](std::size_t at, std::uint16_t v) { std::memcpy(&bytes[at], &v, 2); };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, size);
    put32(10, offset);
    put32(14, 40);
    put32(18, kPictureSide);
    // A positive height means the rows are stored from the bottom up. It makes no difference here,
    // since every row is the same.
    put32(22, kPictureSide);
    put16(26, 1);
    put16(28, 24);
    for (int y = 0; y < kPictureSide; ++y)
        for (int x = 0; x < kPictureSide; ++x)
        {
            // For example, x = 10 in row 1 starts at 54 + 60 + 30 = 144, the first black pixel of
            // that row when halved.
            std::uint8_t* pixel = &bytes[offset + y * rowBytes + x * 3];
            const bool isWhite = x < kPictureSide / 2;
            const CPictureColour c =
                isHalved ? (isWhite ? CPictureColour{255, 255, 255} : CPictureColour{0, 0, 0})
                         : colour;
            // A 24-bit BMP stores each pixel as blue, green, red.
            pixel[0] = static_cast<std::uint8_t>(c.blue);
            pixel[1] = static_cast<std::uint8_t>(c.green);
            pixel[2] = static_cast<std::uint8_t>(c.red);
        }
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be loaded as soon as the function returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
}

// A skin folder of its own, removed with everything in it.
struct CImageTestSkinFolder
{
    CImageTestSkinFolder()
    {
        // The process id and the test name keep tests that run at the same time in separate
        // folders. The running test is asked for its name, so this can be constructed only while a
        // test is running, as a fixture is.
        folder = std::filesystem::temp_directory_path() /
                 ("skin-images-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers under the same name would otherwise be found as masks or state pictures that
        // the test never wrote.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    ~CImageTestSkinFolder() { std::filesystem::remove_all(folder); }

    // The string is returned by value, so a c_str() taken straight from the call lasts only to the
    // end of that statement. Tests that keep the pointer in a table store the string in a variable
    // first.
    [[nodiscard]] std::string PathOf(const char* name) const { return (folder / name).string(); }

    std::filesystem::path folder;
};

// The widgets outlive the skin; the desktop comes first and goes last.
struct CImageTestDesktop
{
    Corvex::Testing::CLightWidgetHarness harness{C2DSize(120, 120)};
    Corvex::Testing::CRecordingParam param{DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 0.0};
    // The toggle holds the parameter's address, so it is declared after param and destroyed before
    // it.
    DataModel::GUIWidgets::CGUIImageParamToggleSwitch toggle{&param.Get()};
};

} // namespace SkinUIImageAttributesTestDetail

using namespace SkinUIImageAttributesTestDetail;

// The order of the bases matters: they are built from left to right and destroyed in reverse, so
// the skin goes first, then the toggle and the desktop, and the picture folder last.
class SkinUIImageAttributesTest : public ::testing::Test,
                                  protected CImageTestSkinFolder,
                                  protected CImageTestDesktop,
                                  protected Testing::CSkinUIBuilderTestBase
{
protected:
    static constexpr C2DPoint kToggleAt{40, 40};
    // The toggle covers 40 to 59 in both directions on the 120 by 120 desktop: its centre is (50,
    // 50), its corner point (41, 41), and kAway lies outside it.
    static constexpr C2DPoint kToggleCentre{kToggleAt.x + kPictureSide / 2,
                                            kToggleAt.y + kPictureSide / 2};
    static constexpr C2DPoint kToggleCorner{kToggleAt.x + 1, kToggleAt.y + 1};
    static constexpr C2DPoint kAway{100, 100};

    void TearDown() override
    {
        // Runs before the bases are destroyed, so the toggle leaves the desktop while both still
        // exist. Tests that only load pictures never place it.
        if (isPlaced)
            harness.RemoveWidget(toggle);
    }

    // Owns what the handler hands out; a null member means that there was no such picture or mask.
    struct CLoaded
    {
        std::unique_ptr<Graphics::ISharedImageResource> image;
        std::unique_ptr<Graphics::I2DDrawer> mouseMask;
    };
    // The picture of "image" and its mouse mask, with the attributes.
    CLoaded Load(CAttributeList values)
    {
        const char* const parts[] = {"image"};
        // Both start as null, so a load that sets neither gives an empty CLoaded. Whatever is set
        // passes to the unique pointers below.
        Graphics::ISharedImageResource* image = nullptr;
        Graphics::I2DDrawer* mouseMask = nullptr;
        handler.LoadImageAndMasks(BuilderAttributes(values), parts, 1, &image, &mouseMask);
        return {std::unique_ptr<Graphics::ISharedImageResource>(image),
                std::unique_ptr<Graphics::I2DDrawer>(mouseMask)};
    }

    // The toggle switch with its state pictures from the attributes, on the desktop.
    void PlaceToggle(CAttributeList values)
    {
        // The pictures are loaded before the toggle joins the desktop, so it already has its size
        // when it is placed.
        EXPECT_TRUE(handler.LoadStateImages(toggle.GetDrawer(), BuilderAttributes(values)));
        harness.AddWidget(toggle, kToggleAt, false);
        isPlaced = true;
        // The pointer rests off the toggle so that the first capture shows the normal state, and
        // the wait keeps the next press from counting as the second half of a double click.
        harness.MoveTo(kAway);
        harness.LetDoubleClickTimePass();
    }
    [[nodiscard]] Corvex::Testing::CTestPixel PixelAt(C2DPoint point)
    {
        // Each call captures the desktop afresh, so it shows the state after the latest pointer
        // move or press. The point is in desktop coordinates, not the toggle's.
        const Corvex::Testing::CCapturedImage image = harness.Capture();
        return Corvex::Testing::ReadTestPixel(image.get(), point);
    }
    static void ExpectColour(const Corvex::Testing::CTestPixel& pixel, CPictureColour colour)
    {
        EXPECT_NEAR(pixel.red, colour.red, 2);
        EXPECT_NEAR(pixel.green, colour.green, 2);
        EXPECT_NEAR(pixel.blue, colour.blue, 2);
    }

    // Whether the toggle is on the desktop now; PlaceToggle sets it, and TearDown and the test
    // that places the toggle repeatedly go by it.
    bool isPlaced = false;
};

TEST_F(SkinUIImageAttributesTest, AHoverPictureBesideTheImageFillsTheHoverState)
{
    ASSERT_TRUE(harness.IsShown());
    WriteTestPng(PathOf("knob.png"), kNormalColour, false);
    WriteTestPng(PathOf("knob_hover.png"), kHoverColour, false);
    // Only "image" is given: the hover picture must be found by its name, the image's own with
    // "_hover" before the extension.
    PlaceToggle({{"image", PathOf("knob.png").c_str()}});
    EXPECT_EQ(toggle.GetDrawer().GetSize(), C2DSize(kPictureSide, kPictureSide));
    ExpectColour(PixelAt(kToggleCentre), kNormalColour);
    harness.MoveTo(kToggleCentre);
    ExpectColour(PixelAt(kToggleCentre), kHoverColour);
}

TEST_F(SkinUIImageAttributesTest, WithOnlyTheImageEveryStateShowsIt)
{
    ASSERT_TRUE(harness.IsShown());
    WriteTestPng(PathOf("knob.png"), kNormalColour, false);
    PlaceToggle({{"image", PathOf("knob.png").c_str()}});
    ExpectColour(PixelAt(kToggleCentre), kNormalColour);
    // Hover, pressed and disabled are visited in turn; with no other file in the folder each must
    // fall back to the normal picture.
    harness.MoveTo(kToggleCentre);
    ExpectColour(PixelAt(kToggleCentre), kNormalColour);
    harness.Press();
    ExpectColour(PixelAt(kToggleCentre), kNormalColour);
    harness.Release();
    toggle.SetEnabled(false);
    ExpectColour(PixelAt(kToggleCentre), kNormalColour);
}

TEST_F(SkinUIImageAttributesTest, MaskFilesAreUsedByFormat)
{
    // Every picture here is opaque by itself, so any transparency after loading can only come from
    // a mask file. The colour passed for the halved mask is not used.
    WriteTestBmp(PathOf("panel.bmp"), kNormalColour, false);
    WriteTestBmp(PathOf("panel_mask.bmp"), kNormalColour, true);
    WriteTestPng(PathOf("flat.png"), kNormalColour, false);
    WriteTestMaskPng(PathOf("flat_mask.png"));
    WriteTestBmp(PathOf("plain.bmp"), kNormalColour, false);
    const std::string panel = PathOf("panel.bmp");
    const std::string flat = PathOf("flat.png");
    const std::string plain = PathOf("plain.bmp");
    // A bitmap takes its mask unless told otherwise, while a PNG takes one only when
    // "ignore_mask_file" is explicitly false.
    const struct
    {
        const char* what;
        CAttributeList attributes;
        bool isMasked;
    } kCases[] = {
        {"a bitmap with its mask", {{"image", panel.c_str()}}, true},
        {"a bitmap without mask file", {{"image", plain.c_str()}}, false},
        {"the mask ignored", {{"image", panel.c_str()}, {"ignore_mask_file", "true"}}, false},
        {"every mask ignored", {{"image", panel.c_str()}, {"ignore_mask_files", "1"}}, false},
        {"a PNG beside a mask", {{"image", flat.c_str()}}, false},
        {"a PNG asking for its mask",
         {{"image", flat.c_str()}, {"ignore_mask_file", "false"}},
         true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        const CLoaded loaded = Load(c.attributes);
        ASSERT_NE(loaded.image, nullptr);
        EXPECT_EQ(loaded.image->HasTransparency(), c.isMasked);
    }
}

TEST_F(SkinUIImageAttributesTest, MouseMasksComeFromAFileTheTransparencyOrNothing)
{
    WriteTestPng(PathOf("round.png"), kNormalColour, true);
    WriteTestPng(PathOf("square.png"), kNormalColour, false);
    // An opaque square gives no mask through its transparency, so a mask for this picture can come
    // only from the file beside it.
    WriteTestPng(PathOf("shaped.png"), kNormalColour, false);
    // Its left half takes the mouse. A mask file takes the extension of its image.
    WriteTestMaskPng(PathOf("shaped_mouse_mask.png"));
    const std::string round = PathOf("round.png");
    const std::string square = PathOf("square.png");
    const std::string shaped = PathOf("shaped.png");
    const C2DPoint corner{1, 1};
    const C2DPoint centre{kPictureSide / 2, kPictureSide / 2};
    // This is (17, 10): inside the disc of the round picture but on the black half of the mask
    // file, so it tells the two kinds of mask apart.
    const C2DPoint right{kPictureSide - 3, kPictureSide / 2};
    const struct
    {
        const char* what;
        CAttributeList attributes;
        bool hasMask;
        bool isCornerHit;
        bool isRightHit;
    } kCases[] = {
        {"the transparency of a PNG", {{"image", round.c_str()}}, true, false, true},
        {"an opaque PNG", {{"image", square.c_str()}}, false, false, false},
        {"opaque", {{"image", round.c_str()}, {"opaque_mouse_mask", "true"}}, false, false, false},
        {"a mouse mask file", {{"image", shaped.c_str()}}, true, true, false},
        {"the mouse mask file ignored",
         {{"image", shaped.c_str()}, {"ignore_mouse_mask_file", "true"}},
         false,
         false,
         false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        const CLoaded loaded = Load(c.attributes);
        ASSERT_NE(loaded.image, nullptr);
        ASSERT_EQ(loaded.mouseMask != nullptr, c.hasMask);
        // Without a mask there is nothing to test for hits, so the two hit values in those rows
        // are not used.
        if (!c.hasMask)
            continue;
        // Shows that the mask takes the mouse somewhere. The centre (10, 10) will not do for the
        // mask file, because column 10 is already in its black half, so the corner is used there.
        EXPECT_TRUE(loaded.mouseMask->HitTest(c.isCornerHit ? corner : centre));
        EXPECT_EQ(loaded.mouseMask->HitTest(corner), c.isCornerHit);
        EXPECT_EQ(loaded.mouseMask->HitTest(right), c.isRightHit);
    }
}

TEST_F(SkinUIImageAttributesTest, AnOpaqueMouseMaskLetsTheCornersOfARoundKnobBeClicked)
{
    ASSERT_TRUE(harness.IsShown());
    WriteTestPng(PathOf("knob.png"), kNormalColour, true);
    const std::string knob = PathOf("knob.png");
    const struct
    {
        const char* what;
        CAttributeList attributes;
        bool isCornerHit;
    } kCases[] = {
        {"shaped by its transparency", {{"image", knob.c_str()}}, false},
        {"opaque", {{"image", knob.c_str()}, {"opaque_mouse_mask", "true"}}, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        // The same toggle serves both cases, so it must leave the desktop before PlaceToggle adds
        // it again with new pictures.
        if (isPlaced)
            harness.RemoveWidget(toggle);
        PlaceToggle(c.attributes);
        // A momentary switch: held down where it takes the mouse, it is at 1.
        harness.MoveTo(kToggleCorner);
        harness.Press();
        // The corner point is pixel (1, 1) of the picture, outside the disc: shaped by
        // transparency the press misses and the value stays 0, with the opaque mask it becomes 1.
        EXPECT_EQ(param.Get().GetValue(), c.isCornerHit ? 1.0 : 0.0);
        harness.Release();
        harness.MoveTo(kToggleCentre);
        harness.Press();
        EXPECT_EQ(param.Get().GetValue(), 1.0);
        harness.Release();
        // Back at 0, the value carries nothing over into the next case.
        EXPECT_EQ(param.Get().GetValue(), 0.0);
        harness.MoveTo(kAway);
        harness.LetDoubleClickTimePass();
    }
}

TEST_F(SkinUIImageAttributesTest, PicturesLoadAtThePixelScaleTimesTheirOwnScaling)
{
    WriteTestPng(PathOf("knob.png"), kNormalColour, false);
    const std::string knob = PathOf("knob.png");
    Graphics::IGraphicResourcesManager& graphics = resources.GetGraphicResourcesManager();
    const std::unique_ptr<Graphics::ISharedImageResource> atOne(
        graphics.CreateImageResource(knob.c_str(), 1.0));
    const std::unique_ptr<Graphics::ISharedImageResource> atTwo(
        graphics.CreateImageResource(knob.c_str(), 2.0));
    ASSERT_NE(atOne, nullptr);
    ASSERT_NE(atTwo, nullptr);
    // Guards the comparisons below: if both scales gave the same size, they would hold whatever
    // scale the handler used.
    ASSERT_NE(atOne->GetSize(), atTwo->GetSize());

    handler.SetScaling(2.0);
    // 2.0 * 0.5 = 1.0, so this must match the picture loaded at 1.0; without "image_scaling" the
    // handler's 2.0 applies alone.
    const CLoaded halved = Load({{"image", knob.c_str()}, {"image_scaling", "0.5"}});
    const CLoaded doubled = Load({{"image", knob.c_str()}});
    ASSERT_NE(halved.image, nullptr);
    ASSERT_NE(doubled.image, nullptr);
    EXPECT_EQ(halved.image->GetSize(), atOne->GetSize());
    EXPECT_EQ(doubled.image->GetSize(), atTwo->GetSize());
}

// An extreme "image_scaling" is held to what the images can be drawn at: nothing or less is the
// least scaling, a huge one the most, not a number none.
TEST_F(SkinUIImageAttributesTest, AnExtremeImageScalingIsHeld)
{
    WriteTestPng(PathOf("knob.png"), kNormalColour, false);
    const std::string knob = PathOf("knob.png");
    Graphics::IGraphicResourcesManager& graphics = resources.GetGraphicResourcesManager();
    // The handler's own scaling is left as it is, so the attribute alone decides the size. The 0.5
    // row shows that a value within the limits is used unchanged.
    const struct
    {
        const char* scaling;
        double used;
    } kCases[] = {
        {"0", CSkinUIElementsHandler::kMinImageScaling},
        {"-3", CSkinUIElementsHandler::kMinImageScaling},
        {"1e300", CSkinUIElementsHandler::kMaxImageScaling},
        {"0.5", 0.5},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.scaling);
        const std::unique_ptr<Graphics::ISharedImageResource> expected(
            graphics.CreateImageResource(knob.c_str(), c.used));
        ASSERT_NE(expected, nullptr);
        const CLoaded loaded = Load({{"image", knob.c_str()}, {"image_scaling", c.scaling}});
        ASSERT_NE(loaded.image, nullptr);
        EXPECT_EQ(loaded.image->GetSize(), expected->GetSize());
        // Even at the least scaling the picture must keep some width.
        EXPECT_GT(loaded.image->GetSize().width, 0);
    }
}

TEST_F(SkinUIImageAttributesTest, APathWithBackslashesReadsAsSlashes)
{
    WriteTestPng(PathOf("knob.png"), kNormalColour, false);
    std::string written = PathOf("knob.png");
    // Only the last separator changes. A backslash is an ordinary file name character on Linux, so
    // without the conversion this would name a file that does not exist.
    written[written.rfind('/')] = '\\';
    const CLoaded loaded = Load({{"image", written.c_str()}});
    EXPECT_NE(loaded.image, nullptr);
}

TEST_F(SkinUIImageAttributesTest, AMissingPictureGivesNothing)
{
    // The first load names a file that was never written, the second has no "image" attribute at
    // all; both must leave the picture and the mask null.
    const CLoaded missing = Load({{"image", PathOf("none.png").c_str()}});
    EXPECT_EQ(missing.image, nullptr);
    EXPECT_EQ(missing.mouseMask, nullptr);
    const CLoaded absent = Load({});
    EXPECT_EQ(absent.image, nullptr);
    EXPECT_EQ(absent.mouseMask, nullptr);
}

} // namespace Mirren::AppEngine

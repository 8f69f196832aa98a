// The nine-slice box and inline SVG through the builder: the nine pictures in their places, the
// edges and centre tiled or stretched, SVG markup recorded from the skin and drawn in its current
// colour, and the markup and colour changed through the values the skin refers to.
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/Containers/Iterator.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/DataModel/GUIWidgets/ImageGroupBox.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/Graphics/SVGSourceGraphics.h"
#include "Mirren/GUI/LightWidget.h"
#include "Mirren/GUI/LightWidgets/GraphicsLightWidget.h"
#include "tests/Mirren/AppEngine/SkinUIBuilderTestSupport.h"
#include "tests/Mirren/Graphics/GraphicsListener.h"
#include "tests/Mirren/Graphics/GraphicsTestSupport.h"
#include "tests/Support/SkinWidgetPicture.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

using DataModel::GUIWidgets::CGUIImageGroupBox;

// The slices' own colours (0xRRGGBB), in slice order.
constexpr std::uint32_t kSliceColours[9] = {0xff0000, 0x00ff00, 0x0000ff, 0xffff00, 0x00ffff,
                                            0xff00ff, 0x808000, 0x008080, 0x800080};
// Both tables run row by row from the top left, so an index gives its column as slice % 3 and its
// row as slice / 3, and the tests look up file, colour and place with the same index. Reordering
// one table alone breaks them. The names are the stem of "box.png" with a suffix; "box.png" itself
// is not written to the folder.
constexpr const char* kSliceFiles[9] = {
    "box_top_left.png",    "box_top.png",    "box_top_right.png",
    "box_left.png",        "box_center.png", "box_right.png",
    "box_bottom_left.png", "box_bottom.png", "box_bottom_right.png"};

// A 4 x 4 picture: its left half in colour, its right half black.
void WriteSlicePng(const std::string& path, std::uint32_t colour)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create(surface);
    // Black goes over the whole picture first, so the right half ends up opaque black instead of
    // transparent and can be told from pixels that nothing has drawn on.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    // Each byte is divided by 255 because cairo takes channels from 0 to 1. For 0x808000 that is
    // 128/255, 128/255 and 0, which is stored again as 0x80, 0x80 and 0x00, so the tests can
    // compare exact words.
    cairo_set_source_rgb(cr, ((colour >> 16) & 0xff) / 255.0, ((colour >> 8) & 0xff) / 255.0,
                         (colour & 0xff) / 255.0);
    // The edges lie on whole pixels, so no column is blended: columns 0 and 1 hold the colour,
    // columns 2 and 3 stay black.
    cairo_rectangle(cr, 0, 0, 2, 4);
    cairo_fill(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
}

// Puts full alpha above a 0xRRGGBB colour, to compare with a whole ARGB32 pixel. OpaqueWord(0) is
// 0xff000000, drawn black, which differs from an untouched pixel of 0.
std::uint32_t OpaqueWord(std::uint32_t rgb)
{
    return 0xff000000u | rgb;
}

// Collects the children in the iterator's order. The pointers are borrowed from the parent and
// must not be deleted or kept beyond the life of the children.
std::vector<GUI::ILightWidget*> PictureChildrenOf(GUI::ILightWidget& parent)
{
    std::vector<GUI::ILightWidget*> children;
    // The iterator belongs to the caller, so the unique_ptr frees it when the walk is over.
    std::unique_ptr<Containers::IIterator<GUI::ILightWidget>> it(parent.GetChildren());
    for (it->First(); !it->IsDone(); it->Next())
        children.push_back(it->GetCurrent());
    return children;
}

// Gives each test its own folder, and two ways to build: BuildElementWidget from the base calls
// one start handler with attributes, while ParseInsideWidget and ParseSvg run real markup through
// the parser and its handlers.
class SkinUIPictureElementsTest : public ::testing::Test, protected Testing::CSkinUIBuilderTestBase
{
protected:
    SkinUIPictureElementsTest()
    {
        // The log is attached before anything is parsed, so that IsLogged can later find the
        // messages of the parse.
        Model().GetObjects().SetMessageLog(&log);
        // The process id and the test name together keep tests that run at the same time, in one
        // process or several, out of each other's folders.
        folder = std::filesystem::temp_directory_path() /
                 ("skin-pictures-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so files left by an earlier run that was cut short are removed
        // before the folder is made.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        parser.SetBaseDirectory(folder.string().c_str());
        parser.SetReportUnhandledElements(false);
    }
    ~SkinUIPictureElementsTest() override
    {
        // The skin data is unloaded while the folder still exists. The base class is destroyed
        // after this body, so skinData can still be used here.
        skinData.Unload();
        std::filesystem::remove_all(folder);
    }

    // Returns a temporary string. A pointer from c_str() on it lasts until the end of the full
    // expression, enough for a call that takes it as an argument but not for an attribute list
    // kept in a variable.
    [[nodiscard]] std::string PathOf(const char* name) const { return (folder / name).string(); }

    void WriteSlices()
    {
        for (int slice = 0; slice < 9; ++slice)
            WriteSlicePng(PathOf(kSliceFiles[slice]), kSliceColours[slice]);
    }

    // Parses markup with the UI's handlers inside a WIDGET made first; the light widgets the
    // markup added to that widget, in order.
    std::vector<GUI::ILightWidget*> ParseInsideWidget(const std::string& markup, bool* result)
    {
        handler.RegisterElementHandlers();
        // EXPECT is used because the ASSERT macros return without a value and this method returns
        // a vector; a failed start shows up later as a null parent.
        EXPECT_TRUE(handler.StartWidget(BuilderAttributes({})));
        // The parent is taken before parsing, while the level opened by StartWidget is the current
        // one. After OnWidgetEnd the current level is no longer this widget's.
        GUI::ILightWidget* const parent = handler.GetCurrentLevel().lightParent;
        const bool isParsed = parser.ParseString(markup.c_str());
        if (result != nullptr)
            *result = isParsed;
        // Closes the level StartWidget opened. It runs even when the parse fails, so the depths a
        // test compares before and after can match.
        handler.OnWidgetEnd();
        return parent != nullptr ? PictureChildrenOf(*parent) : std::vector<GUI::ILightWidget*>{};
    }

    // The SVG drawer of the only light widget markup adds.
    Graphics::CSVGSourceGraphics* ParseSvg(const std::string& markup, bool* result = nullptr)
    {
        const auto children = ParseInsideWidget(markup, result);
        // A wrong count is recorded as a failure and then returned as null, so children[0] is not
        // read from an empty list. The cast below also gives null when the graphics are of another
        // type, which is why callers assert on the result.
        EXPECT_EQ(children.size(), 1u);
        if (children.size() != 1)
            return nullptr;
        return dynamic_cast<Graphics::CSVGSourceGraphics*>(children[0]->GetGraphics());
    }

    std::filesystem::path folder;
};

// At 12 x 12 the nine 4 x 4 pictures fit exactly, so neither tiling nor stretching can affect the
// pixels and the order alone is tested.
TEST_F(SkinUIPictureElementsTest, TheNinePicturesTakeTheirSlicesInOrder)
{
    WriteSlices();
    bool result = false;
    auto* const box = BuildElementWidget<CGUIImageGroupBox>(
        &CSkinUIElementsHandler::StartImageGroupBox,
        BuilderAttributes(
            {{"image", PathOf("box.png").c_str()}, {"width", "12"}, {"height", "12"}}),
        &result);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(result);
    ASSERT_EQ(box->GetBoxGraphics().GetSize(), Core::C2DSize(12, 12));
    Graphics::Testing::CImageTarget target(12, 12);
    box->GetBoxGraphics().Draw(*target.surface);
    for (int slice = 0; slice < 9; ++slice)
    {
        SCOPED_TRACE(kSliceFiles[slice]);
        // One pixel in from the slice's corner is its coloured half, two further is its black
        // half. Slice 5 is column 2, row 1: x = 9 and y = 5 show its colour, x = 11 is black.
        const int x = 4 * (slice % 3) + 1;
        const int y = 4 * (slice / 3) + 1;
        EXPECT_EQ(target.Pixel(x, y), OpaqueWord(kSliceColours[slice]));
        EXPECT_EQ(target.Pixel(x + 2, y), OpaqueWord(0));
    }
}

// The 16-pixel middle of a 24-pixel box: a 4-pixel picture tiled repeats its colour every 4
// pixels; stretched, its left half covers the first 8.
TEST_F(SkinUIPictureElementsTest, StretchStretchesTheEdgesAndCentreButNotTheCorners)
{
    WriteSlices();
    // The middle starts at 4. Tiled, x = 6 is picture column 2, black, and x = 17 is (17 - 4) % 4
    // = 1, coloured. Stretched four times, the colour covers 4 to 11, so x = 6 is coloured and x =
    // 17 black. The two sample points therefore swap between the modes, and an absent attribute
    // must act as "false".
    const struct
    {
        const char* stretch;
        std::uint32_t centreAt6;
        std::uint32_t centreAt17;
        std::uint32_t topAt6;
    } kCases[] = {
        {nullptr, 0, kSliceColours[4], 0},
        {"false", 0, kSliceColours[4], 0},
        {"true", kSliceColours[4], 0, kSliceColours[1]},
    };
    // Kept in a named string because the attribute list stores its c_str() and is used in later
    // statements.
    const std::string image = PathOf("box.png");
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.stretch != nullptr ? c.stretch : "absent");
        CAttributeVector attributes = {{"image", image.c_str()}, {"width", "24"}, {"height", "24"}};
        // The attribute is left out altogether for the null case, so the default is tested and not
        // an empty value.
        if (c.stretch != nullptr)
            attributes.emplace_back("stretch", c.stretch);
        auto* const box = BuildElementWidget<CGUIImageGroupBox>(
            &CSkinUIElementsHandler::StartImageGroupBox, BuilderAttributes(attributes));
        ASSERT_NE(box, nullptr);
        Graphics::Testing::CImageTarget target(24, 24);
        box->GetBoxGraphics().Draw(*target.surface);
        EXPECT_EQ(target.Pixel(6, 12), OpaqueWord(c.centreAt6));
        EXPECT_EQ(target.Pixel(17, 12), OpaqueWord(c.centreAt17));
        EXPECT_EQ(target.Pixel(6, 1), OpaqueWord(c.topAt6));
        // The corners keep their own size and picture.
        EXPECT_EQ(target.Pixel(1, 1), OpaqueWord(kSliceColours[0]));
        EXPECT_EQ(target.Pixel(2, 1), OpaqueWord(0));
        // The last corner starts at 20, so x = 21 is its column 1, in the coloured half.
        EXPECT_EQ(target.Pixel(21, 22), OpaqueWord(kSliceColours[8]));
    }
}

// No slices are written here. Pictures that cannot be found leave the build successful and the
// given width in force, and the box merely reports itself as transparent.
TEST_F(SkinUIPictureElementsTest, ABoxWithoutPicturesIsStillBuilt)
{
    bool result = false;
    auto* const box = BuildElementWidget<CGUIImageGroupBox>(
        &CSkinUIElementsHandler::StartImageGroupBox,
        BuilderAttributes({{"image", PathOf("nowhere.png").c_str()}, {"width", "10"}}), &result);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(result);
    EXPECT_EQ(box->GetSize().width, 10);
    EXPECT_TRUE(box->GetBoxGraphics().IsTransparent());
}

// An 8 x 8 picture of a 4-unit document whose left half is filled with the current colour.
const char* const kHalfFilledSvgContent =
    "<rect x='0' y='0' width='2' height='4' fill='currentColor'/>";

// The third case gives both attributes with different colours, which shows that currentcolor wins
// over text_color.
TEST_F(SkinUIPictureElementsTest, InlineSvgDrawsItsMarkupInTheCurrentColour)
{
    const struct
    {
        const char* colours;
        std::uint32_t expected;
    } kCases[] = {
        {"currentcolor='#00FF00'", 0x00ff00},
        {"text_color='#0000FF'", 0x0000ff},
        {"text_color='#0000FF' currentcolor='#FF0000'", 0xff0000},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.colours);
        bool result = false;
        Graphics::CSVGSourceGraphics* const drawer =
            ParseSvg(std::string("<svg width='8' height='8' viewBox='0 0 4 4' ") + c.colours + ">" +
                         kHalfFilledSvgContent + "</svg>",
                     &result);
        ASSERT_NE(drawer, nullptr);
        EXPECT_TRUE(result);
        ASSERT_EQ(drawer->GetSize(), Core::C2DSize(8, 8));
        Graphics::Testing::CImageTarget target(8, 8);
        drawer->Draw(*target.surface);
        // Four units over 8 pixels is a scale of 2, so the rectangle of 2 units covers x = 0 to 3.
        // Pixel 1 is inside it and pixel 6 outside, where alpha alone is checked because nothing
        // is drawn.
        EXPECT_EQ(target.Pixel(1, 4), OpaqueWord(c.expected));
        EXPECT_EQ(target.Pixel(6, 4) >> 24, 0u);
    }
}

TEST_F(SkinUIPictureElementsTest, MarginsInsetTheDrawingAtThePixelScale)
{
    Graphics::CSVGSourceGraphics* const drawer =
        ParseSvg(std::string("<svg width='12' height='12' viewBox='0 0 4 4' margin='2' "
                             "currentcolor='#00FF00'>") +
                 "<rect x='0' y='0' width='4' height='4' fill='currentColor'/></svg>");
    ASSERT_NE(drawer, nullptr);
    Graphics::Testing::CImageTarget target(12, 12);
    drawer->Draw(*target.surface);
    // The margin of 2 on each side leaves 8 of the 12 pixels, from 2 to 9. Pixels 3 and 8 lie
    // inside, while 1 and 10 lie in the margins and stay transparent although the rectangle fills
    // the whole document.
    EXPECT_EQ(target.Pixel(1, 6) >> 24, 0u);
    EXPECT_EQ(target.Pixel(3, 6), OpaqueWord(0x00ff00));
    EXPECT_EQ(target.Pixel(8, 6), OpaqueWord(0x00ff00));
    EXPECT_EQ(target.Pixel(10, 6) >> 24, 0u);
}

TEST_F(SkinUIPictureElementsTest, TheMarkupAndCurrentColourAreValuesOfTheSkin)
{
    // The names must be referred to before the markup is parsed. The red channel is left out on
    // purpose: the check below shows that a channel nobody refers to gets no object.
    Refer({"pic.innerSVG", "pic.currentcolor.g", "pic.currentcolor.b"});
    Graphics::CSVGSourceGraphics* const drawer =
        ParseSvg(std::string("<svg id='pic' width='8' height='8' viewBox='0 0 4 4' "
                             "currentcolor='#00FF00'>") +
                 kHalfFilledSvgContent + "</svg>");
    ASSERT_NE(drawer, nullptr);
    auto* const markup =
        Model().GetObjects().GetTypedObject<ISkinModel::String>("pic.innerSVG", false);
    ASSERT_NE(markup, nullptr);
    EXPECT_NE(std::string(markup->GetValue()).find("<rect"), std::string::npos);
    EXPECT_FALSE(HasObject("pic.currentcolor.r"));
    Param* const green = FindParam("pic.currentcolor.g");
    Param* const blue = FindParam("pic.currentcolor.b");
    ASSERT_NE(green, nullptr);
    ASSERT_NE(blue, nullptr);
    // Channels run from 0 to 1 as values, so the 0xFF of "#00FF00" reads as 1.0.
    EXPECT_DOUBLE_EQ(green->GetValue(), 1.0);

    // New markup fills the right half instead; the colour turns blue.
    markup->SetValue("<rect x='2' y='0' width='2' height='4' fill='currentColor'/>");
    green->SetValue(0.0);
    blue->SetValue(1.0);
    // Red keeps the 0 it had in the markup, so the two writes give pure blue. The same drawer is
    // read again: the values change it in place and do not replace it.
    EXPECT_EQ(drawer->GetColor(), Core::CColor(0, 0, 255));
    Graphics::Testing::CImageTarget target(8, 8);
    drawer->Draw(*target.surface);
    EXPECT_EQ(target.Pixel(1, 4) >> 24, 0u);
    EXPECT_EQ(target.Pixel(6, 4), OpaqueWord(0x0000ff));
}

// The markup value is named by its id and starts from the markup; every write rebuilds and
// redraws the picture, also one of the same markup, while a colour write redraws only a change.
TEST_F(SkinUIPictureElementsTest, TheMarkupValueStartsFromTheMarkupAndEveryWriteRedraws)
{
    Refer({"pic.innerSVG", "pic.currentcolor.r"});
    Graphics::CSVGSourceGraphics* const drawer =
        ParseSvg(std::string("<svg id='pic' width='8' height='8' viewBox='0 0 4 4' "
                             "currentcolor='#0000FF'>") +
                 kHalfFilledSvgContent + "</svg>");
    ASSERT_NE(drawer, nullptr);
    auto* const markup =
        Model().GetObjects().GetTypedObject<ISkinModel::String>("pic.innerSVG", false);
    ASSERT_NE(markup, nullptr);
    EXPECT_STREQ(markup->GetInfo().GetName(), "pic.innerSVG");
    EXPECT_STREQ(markup->GetInfo().GetDefault(), drawer->GetContent());
    Param* const red = FindParam("pic.currentcolor.r");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->GetInfo().GetDefault(), 0.0);

    // The listener is attached after the build, so redraws caused by building are not counted.
    Graphics::Testing::CGraphicsListener listener(*drawer);
    markup->SetValue(markup->GetValue());
    EXPECT_EQ(listener.redraws.size(), 1u);
    // Red joins the blue of the markup, giving (255, 0, 255) and a second redraw. Writing 1.0
    // again below changes nothing and the count stays at 2.
    red->SetValue(1.0);
    EXPECT_EQ(drawer->GetColor(), Core::CColor(255, 0, 255));
    EXPECT_EQ(listener.redraws.size(), 2u);
    red->SetValue(1.0);
    EXPECT_EQ(listener.redraws.size(), 2u);
}

TEST_F(SkinUIPictureElementsTest, AnSvgEndWithoutRecordedContentBuildsNothing)
{
    ASSERT_TRUE(handler.StartWidget(BuilderAttributes({})));
    GUI::ILightWidget* const parent = handler.GetCurrentLevel().lightParent;
    ASSERT_NE(parent, nullptr);
    // Taken with the widget already open, so the comparison shows that the refused end closes no
    // level, not even the widget's own.
    const CSkinUIElementsHandler::CDepths depths = handler.GetDepths();
    EXPECT_FALSE(handler.OnSvgEnd());
    EXPECT_EQ(handler.GetDepths(), depths);
    EXPECT_TRUE(PictureChildrenOf(*parent).empty());
    handler.OnWidgetEnd();
}

TEST_F(SkinUIPictureElementsTest, AnSvgLeavesTheBuilderWhereItFoundIt)
{
    const CSkinUIElementsHandler::CDepths depths = handler.GetDepths();
    bool result = false;
    // ROOT is there because a document has one root element and two drawings are needed. The
    // second svg shows that the first gave the parent back, and its <g> that nested elements are
    // recorded with the content and do not end it early.
    const auto children = ParseInsideWidget(
        std::string("<ROOT><svg viewBox='0 0 4 4'>") + kHalfFilledSvgContent +
            "</svg><svg viewBox='0 0 4 4'><g>" + kHalfFilledSvgContent + "</g></svg></ROOT>",
        &result);
    EXPECT_TRUE(result);
    ASSERT_EQ(children.size(), 2u);
    // Without a size, the document's own: 4 x 4 units at the pixel scale of 1.
    EXPECT_EQ(children[0]->GetSize(), Core::C2DSize(4, 4));
    auto* const nested = dynamic_cast<Graphics::CSVGSourceGraphics*>(children[1]->GetGraphics());
    ASSERT_NE(nested, nullptr);
    EXPECT_NE(std::string(nested->GetContent()).find("<g>"), std::string::npos);
    // The depths were read before the outer widget was opened, so this covers the widget's start
    // and end as well as both drawings.
    EXPECT_EQ(handler.GetDepths(), depths);
}

TEST_F(SkinUIPictureElementsTest, ThePictureAndCanvasElementsAreKnownToTheFullPass)
{
    (void)ParseInsideWidget("<ROOT><IMAGE_GROUP_BOX width='4'/><svg viewBox='0 0 1 1'/>"
                            "<CANVAS render_script='x'/></ROOT>",
                            nullptr);
    // The report of unknown elements is on: the root element is reported, the three are not.
    EXPECT_TRUE(IsLogged(Core::kMessageTypeInformation, "Skipping 'ROOT': unknown tag"));
    // The message for ROOT above is the control: without it, the absence of these three would also
    // fit a report that was switched off. Only the log is examined, so the parse result is not
    // asked for.
    for (const char* name : {"IMAGE_GROUP_BOX", "svg", "CANVAS"})
        EXPECT_FALSE(IsLogged(Core::kMessageTypeInformation,
                              std::string("Skipping '") + name + "': unknown tag"))
            << name;
}

// In a skin widget the surface comes clipped to the widget, its path kept: the picture still
// shows its own shapes alone over the skin's background.
TEST(SkinUIPictureInASkinTest, AnSvgShowsItsShapesOverTheBackground)
{
    // The view box equals the size, so units are pixels. The samples are the rectangle, the
    // circle's centre, a point above the circle, whose top is at y = 5, and the far corner. The
    // last two must stay white, which fails if the widget's clip path is filled along with a
    // shape.
    Corvex::Testing::CSkinWidgetPictureFixture fixture(16, 16);
    ASSERT_TRUE(fixture.LoadAndShow(
        "<SKIN width='16' height='16' background_color='#FFFFFF'>"
        "<svg width='16' height='16' viewBox='0 0 16 16' currentcolor='#8040C0'>"
        "<rect x='0' y='0' width='8' height='16' fill='currentColor'/>"
        "<circle cx='12' cy='8' r='3' fill='#20A020'/></svg></SKIN>"));
    const Corvex::Testing::CSkinPicture picture = fixture.Picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(Corvex::Testing::SkinPicturePixel(picture.get(), 2, 2), 0x8040C0u);
    EXPECT_EQ(Corvex::Testing::SkinPicturePixel(picture.get(), 12, 8), 0x20A020u);
    EXPECT_EQ(Corvex::Testing::SkinPicturePixel(picture.get(), 12, 1), 0xFFFFFFu);
    EXPECT_EQ(Corvex::Testing::SkinPicturePixel(picture.get(), 15, 15), 0xFFFFFFu);
}

} // namespace
} // namespace Mirren::AppEngine

// The builder's text, font, size and 3D object attributes on real drawers, widgets, tooltips and
// 3D objects, with the skin model of a real skin: the font size forms, the words of the font
// attributes, the sizes of text widgets, light widgets and native controls, the text drawer's
// colours and format, the tooltip font, and the colour and font objects the builder exposes.
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/GUI/ChildWindowWidget.h"
#include "Mirren/GUI/FrameWindow.h"
#include "Mirren/GUI/OpenGL/3DObjectBase.h"
#include "Mirren/GUI/Widgets/TextEditBoxBase.h"
#include "Mirren/GUI/Widgets/Tooltip.h"
#include "Mirren/Graphics/Bitmap.h"
#include "Mirren/Graphics/OwnedFont.h"
#include "Mirren/Graphics/TextDrawer.h"
#include "Platform/Headless/Desktop.h"
#include "tests/Mirren/AppEngine/SkinUIBuilderTestSupport.h"
#include "tests/Support/TestFonts.h"
#include "tests/Support/TextValueProbe.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

using CTextAttributesTestValue = Corvex::Testing::CTextValueProbe;

// A windowed widget that is never created: only its size is used.
class CTextTestWidget final : public GUI::CWidget
{
public:
    bool CreateInParent(GUI::IWidget*) override { return false; }
};

// Remembers the last position it was given.
class CTextTestObject3D final : public GUI::OpenGL::C3DCompositeObject
{
public:
    // Records the call and then passes it on, so the base object still moves as usual.
    void SetPosition(float x, float y, float z) override
    {
        position = {x, y, z};
        C3DCompositeObject::SetPosition(x, y, z);
    }
    // Empty until the first call, so a recorded {0, 0, 0} proves that a position was really set
    // and not just left at its default.
    std::vector<float> position;
};

// The handler, the parser and the log come from the builder test base. The headless desktop is
// reset before and after each test, so windows and fonts of one test do not reach the next.
class SkinUITextAttributesTest : public Testing::CSkinUIBuilderTestBase, public ::testing::Test
{
protected:
    SkinUITextAttributesTest()
    {
        Platform::Headless::Reset();
        hasFonts = Corvex::Testing::UseTestFonts();
    }
    ~SkinUITextAttributesTest() override { Platform::Headless::Reset(); }

    std::vector<std::string> Warnings() const { return Messages(Core::kMessageTypeWarning); }
    // The base state's font at size pixels in cell mode, and the text colour.
    void SetBaseFont(int size, uint32_t textColor = 0)
    {
        // Starts from a default state, so everything not set here, such as the escapement, returns
        // to its default when the state becomes the base.
        CSkinUIElementsHandler::CHandlerState state;
        state.font.GetDescription().SetSize(size, Graphics::kFontSizeCellHeight);
        // The size mode is held twice, in the font's description and beside it in the state; both
        // are set alike here.
        state.fontSizeMode = Graphics::kFontSizeCellHeight;
        state.textColor = textColor;
        handler.SetBaseState(state);
    }

    // Tests that measure text or use the default font assert this first.
    bool hasFonts = false;
};

// Goes through the forms of font_size: absolute, relative with a sign, and per cent, together with
// font_height and font_size_mode. The mode is both input and output: ApplyFontAttributes reads the
// last mode from its argument and writes the new one back.
TEST_F(SkinUITextAttributesTest, FontSizeForms)
{
    struct CCase
    {
        double scale;
        int size;     // before
        int32_t mode; // the holder's last mode
        Containers::CNamedAttributes attributes;
        int expectedSize;
        int32_t expectedMode;
        bool isWarned;
    };
    // An absolute size is scaled, 12 * 1.5 = 18. A signed size is scaled and then added to the
    // size before, 12 + 2 * 2 = 16 at scale 2, and the result stops at 0, as 12 - 20 does. A per
    // cent counts from the size before: 150% of 10 is 15. Text that is no number is passed over,
    // so "big" leaves the size to font_height if there is one. Mode words are matched with their
    // case, so "Cell" changes nothing.
    const CCase cases[] = {
        {1.5, 10, 0, BuilderAttributes({{"font_size", "12"}}), 18, 0, false},
        {1.0, 12, 0, BuilderAttributes({{"font_size", "+2"}}), 14, 0, false},
        {1.0, 12, 0, BuilderAttributes({{"font_size", "-20"}}), 0, 0, false},
        {1.0, 12, 0, BuilderAttributes({{"font_size", "-2"}}), 10, 0, false},
        {2.0, 12, 1, BuilderAttributes({{"font_size", "+2"}}), 16, 1, false},
        {1.0, 10, 0, BuilderAttributes({{"font_size", "150%"}}), 15, 0, false},
        {1.0, 10, 0, BuilderAttributes({{"font_size", "150%"}, {"font_size_mode", "character"}}),
         15, 1, true},
        {1.0, 10, 1, BuilderAttributes({{"font_size", "12"}, {"font_size_mode", "cell"}}), 12, 0,
         false},
        {1.0, 10, 0, BuilderAttributes({{"font_size", "big"}, {"font_height", "20"}}), 20, 0,
         false},
        {1.0, 10, 0, BuilderAttributes({{"font_height", "16"}}), 16, 0, false},
        {1.0, 10, 0, BuilderAttributes({{"font_size", "big"}}), 10, 0, false},
        {1.0, 10, 1, BuilderAttributes({{"font_size_mode", "Cell"}}), 10, 1, false},
    };
    // The warning text starts with the current file, so it needs a known name.
    parser.SetCurrentFile("skin.xml");
    for (const CCase& c : cases)
    {
        // Cleared for each row, so a warning is checked against the row that caused it.
        log.Clear();
        handler.SetScaling(c.scale);
        Graphics::CFont font;
        // The font's own mode starts at 0 in every row, even where the holder's last mode is 1.
        font.GetDescription().SetSize(c.size, 0);
        int32_t mode = c.mode;
        handler.ApplyFontAttributes(font, mode, c.attributes);
        const char* const text = c.attributes.GetValue("font_size");
        const std::string label = text != nullptr ? text : "(none)";
        EXPECT_EQ(font.GetDescription().GetSize(), c.expectedSize) << label;
        // The font's mode is written together with a size. In the last row there is neither
        // font_size nor font_height, so the font keeps the 0 it was given above while the holder
        // keeps its 1.
        EXPECT_EQ(
            font.GetDescription().GetSizeMode(),
            text != nullptr || c.attributes.GetValue("font_height") != nullptr ? c.expectedMode : 0)
            << label;
        EXPECT_EQ(mode, c.expectedMode) << label;
        // Only a per cent combined with a change of mode warns, because it counts from a size
        // measured in the other mode. The absolute "12" that goes from mode 1 to mode 0 depends on
        // no earlier size and stays silent.
        const std::vector<std::string> expectedWarnings =
            c.isWarned ? std::vector<std::string>{"skin.xml font_size=150%: mixing font size modes "
                                                  "may result in unexpected font size"}
                       : std::vector<std::string>{};
        EXPECT_EQ(Warnings(), expectedWarnings) << label;
    }
}

// Each row gives a single attribute and checks all the properties, so it also shows that an
// attribute leaves the others alone.
TEST_F(SkinUITextAttributesTest, FontWordsChangeTheirPropertyAndUnknownWordsLeaveItAlone)
{
    struct CCase
    {
        const char* name;
        const char* value;
        int weight;
        bool isUnderline;
        bool isItalic;
        int quality;
    };
    // The font starts at weight 500, underlined, upright, quality 1.
    const CCase cases[] = {
        {"font_weight", "bold", 700, true, false, 1},
        {"font_weight", "normal", 400, true, false, 1},
        {"font_weight", "Bold", 500, true, false, 1},
        {"text_decoration", "none", 500, false, false, 1},
        {"text_decoration", "underline", 500, true, false, 1},
        {"text_decoration", "overline", 500, true, false, 1},
        {"font_style", "italic", 500, true, true, 1},
        {"font_style", "normal", 500, true, false, 1},
        {"font_style", "oblique", 500, true, false, 1},
        {"font_quality", "cleartype", 500, true, false, 2},
        {"font_quality", "anti_alias", 500, true, false, 1},
        {"font_quality", "no_anti_alias", 500, true, false, 3},
        {"font_quality", "default", 500, true, false, 0},
        {"font_quality", "best", 500, true, false, 1},
    };
    for (const CCase& c : cases)
    {
        // A new font for each row, because the words change it in place.
        Graphics::CFont font;
        Graphics::IFontDescription& description = font.GetDescription();
        description.SetWeight(500);
        description.SetUnderline(true);
        description.SetQuality(1);
        description.SetFace("Before");
        int32_t mode = 0;
        handler.ApplyFontAttributes(font, mode, BuilderAttributes({{c.name, c.value}}));
        EXPECT_EQ(description.GetWeight(), c.weight) << c.name << "=" << c.value;
        EXPECT_EQ(description.IsUnderline(), c.isUnderline) << c.name << "=" << c.value;
        EXPECT_EQ(description.IsItalic(), c.isItalic) << c.name << "=" << c.value;
        EXPECT_EQ(description.GetQuality(), c.quality) << c.name << "=" << c.value;
        EXPECT_STREQ(description.GetFace(), "Before");
    }
    Graphics::CFont font;
    int32_t mode = 0;
    handler.ApplyFontAttributes(font, mode, BuilderAttributes({{"font_face", "Other"}}));
    EXPECT_STREQ(font.GetDescription().GetFace(), "Other");
    // The same font is used again, so an empty face has to leave "Other" standing and not clear
    // it.
    handler.ApplyFontAttributes(font, mode, BuilderAttributes({{"font_face", ""}}));
    EXPECT_STREQ(font.GetDescription().GetFace(), "Other");
}

TEST_F(SkinUITextAttributesTest, ATextWidgetWithoutWidthGrowsWithItsTextAndAGivenWidthIsScaled)
{
    ASSERT_TRUE(hasFonts);
    handler.SetScaling(1.5);
    CTextAttributesTestValue text("short");
    Graphics::CTextDrawer drawer(&text, false);
    Graphics::CTextDrawer::TextFormat format;
    // Word break is set beforehand to show both outcomes: without a width the handler clears it,
    // since the widget grows sideways, and with a width the flag is kept, so that the text can
    // wrap.
    format.flags = Graphics::CTextDrawer::TextFormat::kWordBreak;
    drawer.SetTextFormat(format);
    // Both start as true, so finding false afterwards shows that the handler wrote them.
    bool isWidthGiven = true;
    bool isHeightGiven = true;
    handler.ApplyTextWidgetSize(drawer, BuilderAttributes({}), isWidthGiven, isHeightGiven);
    EXPECT_FALSE(isWidthGiven);
    EXPECT_FALSE(isHeightGiven);
    EXPECT_EQ(drawer.GetTextFormat().flags & Graphics::CTextDrawer::TextFormat::kWordBreak, 0);
    const Core::C2DSize shortSize = drawer.GetSize();
    EXPECT_GT(shortSize.width, 0);
    // The new size follows from the changed text alone; the handler is not called again.
    text.SetValue("a much longer text than before");
    EXPECT_GT(drawer.GetSize().width, shortSize.width);

    CTextAttributesTestValue other("short");
    Graphics::CTextDrawer fixed(&other, false);
    fixed.SetTextFormat(format);
    // Only the width is given: 100 * 1.5 = 150. The height still comes from the text, and "short"
    // fits on one line, so it equals the height of the drawer without a width.
    handler.ApplyTextWidgetSize(fixed, BuilderAttributes({{"width", "100"}}), isWidthGiven,
                                 isHeightGiven);
    EXPECT_TRUE(isWidthGiven);
    EXPECT_FALSE(isHeightGiven);
    EXPECT_NE(fixed.GetTextFormat().flags & Graphics::CTextDrawer::TextFormat::kWordBreak, 0);
    EXPECT_EQ(fixed.GetSize().width, 150);
    EXPECT_EQ(fixed.GetSize().height, shortSize.height);
    // A longer text does not widen a drawer with a given width.
    other.SetValue("a much longer text than before");
    EXPECT_EQ(fixed.GetSize().width, 150);
    EXPECT_GT(fixed.GetSize().height, 0);

    // The drawer had an automatic height until now; a given one replaces it. 10 * 1.5 is 15, and 7
    // * 1.5 is 10.5, which rounds to 11.
    handler.ApplyTextWidgetSize(fixed, BuilderAttributes({{"width", "10"}, {"height", "7"}}),
                                 isWidthGiven, isHeightGiven);
    EXPECT_EQ(fixed.GetSize(), Core::C2DSize(15, 11));
}

// One table drives both ways of sizing, which differ in what happens to a side that is not given:
// ApplyWidgetSize leaves it as it is, ApplyNativeControlSize scales the size the control already
// has.
TEST_F(SkinUITextAttributesTest, WidgetAndNativeControlSizes)
{
    struct CCase
    {
        Containers::CNamedAttributes attributes;
        bool isNative;
        Core::C2DSize expected; // from 40 x 30 at scale 2
    };
    // At scale 2 a height of 10 becomes 20 for both kinds, but the missing width stays 40 for a
    // widget and becomes 80 for a native control. A fraction is dropped before scaling: "12.7"
    // gives 12 * 2 = 24, where scaling first would give 25. A height of "x" counts as not given.
    const CCase cases[] = {
        {BuilderAttributes({{"height", "10"}}), false, {40, 20}},
        {BuilderAttributes({{"width", "25"}}), false, {50, 30}},
        {BuilderAttributes({{"width", "12.7"}, {"height", "x"}}), false, {24, 30}},
        {BuilderAttributes({}), false, {40, 30}},
        {BuilderAttributes({}), true, {80, 60}},
        {BuilderAttributes({{"height", "10"}}), true, {80, 20}},
        {BuilderAttributes({{"width", "5"}, {"height", "6"}}), true, {10, 12}},
    };
    handler.SetScaling(2.0);
    for (const CCase& c : cases)
    {
        CTextTestWidget widget;
        // Set again for each row, since the sides without an attribute depend on the size before
        // the call.
        widget.SetSize({40, 30});
        if (c.isNative)
            handler.ApplyNativeControlSize(widget, c.attributes);
        else
            handler.ApplyWidgetSize(widget, c.attributes);
        EXPECT_EQ(widget.GetSize(), c.expected)
            << c.isNative << " " << widget.GetSize().width << "x" << widget.GetSize().height;
    }
}

TEST_F(SkinUITextAttributesTest, TheTextDrawerTakesTheCurrentTextStateAndItsFormat)
{
    struct CCase
    {
        Containers::CNamedAttributes attributes;
        bool isTransparent;
        uint8_t flags;
        int vAlign;
        int hAlign;
    };
    // Without attributes the flags are 1 and both alignments 1. multiline "true" takes the 1 away,
    // word_break "1" adds 2 to give 3, and multiline "yes" does not count as true. Top and left
    // are 0, bottom and right are 2; "Top" with a capital and "middle" as a horizontal word are
    // unknown and leave 1. An empty background_color leaves the drawer transparent, like a missing
    // one.
    const CCase cases[] = {
        {BuilderAttributes({}), true, 1, 1, 1},
        {BuilderAttributes({{"background_color", ""}}), true, 1, 1, 1},
        {BuilderAttributes({{"background_color", "#102030"}, {"multiline", "true"}}), false, 0, 1,
         1},
        {BuilderAttributes(
             {{"word_break", "1"}, {"text_v_align", "top"}, {"text_h_align", "left"}}),
         true, 3, 0, 0},
        {BuilderAttributes(
             {{"multiline", "yes"}, {"text_v_align", "bottom"}, {"text_h_align", "right"}}),
         true, 1, 2, 2},
        {BuilderAttributes({{"text_v_align", "Top"}, {"text_h_align", "middle"}}), true, 1, 1, 1},
    };
    CSkinUIElementsHandler::CHandlerState state;
    // Red sits in the lowest byte, so 0x563412 is expected back as 0x12, 0x34, 0x56.
    state.textColor = 0x563412;
    // Reaches the drawer as the angle of its text format, not through its font.
    state.fontEscapement = 90.0;
    state.font.GetDescription().SetSize(17, 0);
    handler.SetBaseState(state);
    for (const CCase& c : cases)
    {
        CTextAttributesTestValue text("t");
        Graphics::CTextDrawer drawer(&text, true);
        EXPECT_TRUE(handler.ApplyTextDrawerAttributes(drawer, c.attributes));
        EXPECT_EQ(drawer.GetTextColor(), Core::CColor(0x12, 0x34, 0x56));
        EXPECT_EQ(drawer.IsTransparent(), c.isTransparent);
        // The background colour is compared only where the row gives one; a transparent drawer has
        // none to check.
        if (!c.isTransparent)
        {
            EXPECT_EQ(drawer.GetBackgroundColor(), Core::CColor(0x10, 0x20, 0x30));
        }
        const auto format = drawer.GetTextFormat();
        EXPECT_EQ(format.flags, c.flags);
        EXPECT_EQ(format.vAlign, c.vAlign);
        EXPECT_EQ(format.hAlign, c.hAlign);
        EXPECT_EQ(format.angle, 90.0);
        EXPECT_EQ(drawer.GetFont()->GetDescription().GetSize(), 17);
        // Auto-sizing is off: a longer text keeps the size.
        const Core::C2DSize size = drawer.GetSize();
        text.SetValue("a much longer text");
        EXPECT_EQ(drawer.GetSize(), size);
    }
}

TEST_F(SkinUITextAttributesTest, EditBoxColoursEdgesFontAndTyping)
{
    struct CCase
    {
        Containers::CNamedAttributes attributes;
        bool hasBackground;     // 10 20 30, else the box's own
        bool hasEditBackground; // 40 50 60, else the background
        bool changesOnType;
    };
    // change_on_type follows the same rule as other switches: "1" turns it on, "yes" does not.
    const CCase cases[] = {
        {BuilderAttributes({}), false, false, false},
        {BuilderAttributes({{"background_color", "#102030"}, {"show_edges", "0"}}), true, false,
         false},
        {BuilderAttributes({{"background_edit_color", "#405060"}, {"change_on_type", "1"}}),
         false, true, true},
        {BuilderAttributes({{"background_color", "#102030"},
                             {"background_edit_color", "#405060"},
                             {"show_edges", "no"},
                             {"change_on_type", "yes"}}),
         true, true, false},
    };
    // The lowest byte is red here too, so 0x030201 is expected as 1, 2, 3.
    SetBaseFont(19, 0x030201);
    Corvex::Testing::CTextValueProbe editText{"text"};
    GUI::CFrameWindow frame;
    ASSERT_TRUE(frame.Create(Platform::kNoWindow));
    for (const CCase& c : cases)
    {
        // Created already, so that the font it uses can be read back; the test keeps it.
        auto owned = std::make_unique<GUI::Widgets::CTextEditBoxBase>(&editText);
        // The raw pointer is only for the calls; the unique_ptr frees the box at the end of each
        // turn.
        GUI::Widgets::CTextEditBoxBase* const box = owned.get();
        ASSERT_TRUE(box->CreateInParent(frame.GetContentWidget()));
        // The box's own colours are read before the handler runs, because rows without a colour
        // attribute expect them to be unchanged.
        const Graphics::CRGBColor ownBackground = box->GetBackgroundColor();
        const Graphics::CRGBColor ownEdit = box->GetEditBackgroundColor();
        EXPECT_TRUE(handler.ApplyTextEditBoxAttributes(*box, c.attributes));
        const Graphics::CRGBColor background =
            c.hasBackground ? Graphics::CRGBColor{0x10, 0x20, 0x30} : ownBackground;
        // The edit background is the edit colour if given, else the given background, else the
        // box's own. In the second row a background of #102030 alone therefore colours both.
        const Graphics::CRGBColor edit = c.hasEditBackground ? Graphics::CRGBColor{0x40, 0x50, 0x60}
                                         : c.hasBackground   ? background
                                                             : ownEdit;
        const auto rgb = [](const Graphics::CRGBColor& color) {
            return std::vector<int>{color.red, color.green, color.blue};
        };
        EXPECT_EQ(rgb(box->GetBackgroundColor()), rgb(background));
        EXPECT_EQ(rgb(box->GetEditBackgroundColor()), rgb(edit));
        EXPECT_EQ(rgb(box->GetTextColor()), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(box->IsChangeOnType(), c.changesOnType);
        ASSERT_NE(box->GetFont(), nullptr);
        EXPECT_EQ(box->GetFont()->GetDescription().GetSize(), 19);
        // Takes the box and its cell and text state off the handler's stacks while the box still
        // exists, so the next row starts again from the base state set above.
        handler.PopWidget();
        handler.PopCellAndText();
        box->Destroy();
    }
    frame.Destroy();
}

// Checks that tooltips derive their font from the default font without altering it. The default
// font is handed out by reference and shared, so a change made for one tooltip would show in every
// later one.
TEST_F(SkinUITextAttributesTest, TheDefaultTooltipFontIsMadeOnceAndTooltipsTakeACopy)
{
    ASSERT_TRUE(hasFonts);
    Graphics::IFont& font = handler.GetDefaultFont();
    // The same address on a second call means that the font was not made again.
    EXPECT_EQ(&handler.GetDefaultFont(), &font);
    EXPECT_GT(font.GetDescription().GetSize(), 0);
    const int defaultSize = font.GetDescription().GetSize();

    GUI::CFrameWindow frame;
    ASSERT_TRUE(frame.Create(Platform::kNoWindow));
    GUI::Widgets::CTooltip tooltip(0);
    // The attributes are applied before the tooltip has a window; its font is read back once it
    // has been created.
    handler.ApplyTooltipAttributes(
        tooltip, BuilderAttributes({{"font_size", "+3"}, {"font_weight", "bold"}}));
    ASSERT_TRUE(tooltip.CreateInParent(frame.GetContentWidget()));
    Graphics::IFont* const applied = tooltip.GetFont();
    ASSERT_NE(applied, nullptr);
    // "+3" counts from the default font's size, with the handler's scaling left as it was.
    EXPECT_EQ(applied->GetDescription().GetSize(), defaultSize + 3);
    EXPECT_EQ(applied->GetDescription().GetWeight(), 700);
    EXPECT_EQ(applied->GetDescription().GetSizeMode(), handler.GetCurrentFontSizeMode());
    // Made after the first tooltip changed size and weight: the plain one would come out three
    // larger if the first had worked on the shared font.
    GUI::Widgets::CTooltip plain(0);
    handler.ApplyTooltipAttributes(plain, BuilderAttributes({}));
    ASSERT_TRUE(plain.CreateInParent(frame.GetContentWidget()));
    ASSERT_NE(plain.GetFont(), nullptr);
    EXPECT_EQ(plain.GetFont()->GetDescription().GetSize(), defaultSize);
    EXPECT_EQ(plain.GetFont()->GetDescription().GetSizeMode(), handler.GetCurrentFontSizeMode());
    plain.Destroy();
    // The default font itself is not changed.
    EXPECT_EQ(font.GetDescription().GetSize(), defaultSize);
    EXPECT_EQ(&handler.GetDefaultFont(), &font);
    tooltip.Destroy();
    frame.Destroy();
}

TEST_F(SkinUITextAttributesTest, ThreeDObjectAttributesAndTheirValues)
{
    {
        CTextTestObject3D object;
        // Starts hidden and half opaque, so visible and fully opaque afterwards means that the
        // handler wrote its defaults even with no attributes at all.
        object.SetVisible(false);
        object.SetOpacity(0.5f);
        EXPECT_TRUE(handler.Apply3DObjectAttributes(object, BuilderAttributes({})));
        EXPECT_TRUE(object.IsVisible());
        EXPECT_EQ(object.GetOpacity(), 1.0f);
        EXPECT_EQ(object.position, (std::vector<float>{0.0f, 0.0f, 0.0f}));
    }
    // The ids have to be referred to before the attributes are applied, because that is when the
    // value objects are made.
    Refer({"o.opacity", "o.visible"});
    CTextTestObject3D object;
    EXPECT_TRUE(
        handler.Apply3DObjectAttributes(object, BuilderAttributes({{"id", "o"},
                                                                     {"opacity", "2"},
                                                                     {"visible", "0"},
                                                                     {"x_position", "1.5"},
                                                                     {"y_position", "-2"},
                                                                     {"z_position", "3"}})));
    // Handed on unclamped: the object's own setter holds it at 1.
    EXPECT_EQ(object.GetOpacity(), 1.0f);
    EXPECT_FALSE(object.IsVisible());
    EXPECT_EQ(object.position, (std::vector<float>{1.5f, -2.0f, 3.0f}));
    ISkinModel::Param* const opacity = FindParam("o.opacity");
    ISkinModel::Param* const visible = FindParam("o.visible");
    ASSERT_NE(opacity, nullptr);
    ASSERT_NE(visible, nullptr);
    // Writing to a value reaches the object at once. 0.25 has an exact float form, so the exact
    // comparison holds.
    opacity->SetValue(0.25);
    EXPECT_EQ(object.GetOpacity(), 0.25f);
    visible->SetValue(1.0);
    EXPECT_TRUE(object.IsVisible());
}

// ---- colour and font objects of a text drawer ----

TEST_F(SkinUITextAttributesTest, ColourComponentsRoundAndClampAndNoAlphaIsMade)
{
    // The alpha id is asked for and still gets no object, while blue is missing simply because
    // nobody refers to it.
    Refer({"t.text_color.r", "t.text_color.g", "t.text_color.a"});
    CTextAttributesTestValue text("t");
    Graphics::CTextDrawer drawer(&text, false);
    ASSERT_TRUE(handler.ApplyTextDrawerAttributes(
        drawer, BuilderAttributes({{"id", "t"}, {"r.default", "0.75"}})));
    ISkinModel::Param* const red = FindParam("t.text_color.r");
    ISkinModel::Param* const green = FindParam("t.text_color.g");
    ASSERT_NE(red, nullptr);
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(Model().GetObjects().GetObject("t.text_color.a"), nullptr);
    EXPECT_EQ(Model().GetObjects().GetObject("t.text_color.b"), nullptr);
    // "r.default" sets the default of the red value, a fraction from 0 to 1 and not a byte.
    EXPECT_EQ(red->GetInfo().GetDefault(), 0.75);
    // Fractions become bytes by multiplying by 255 and rounding: 0.5 gives 127.5 and so 128, 0.2
    // gives 51. Values outside 0 to 1 are clamped, so 1.2 gives 255 and -0.3 gives 0.
    const struct
    {
        double written;
        uint8_t stored;
    } writes[] = {{0.5, 128}, {1.2, 255}, {-0.3, 0}, {0.2, 51}};
    for (const auto& write : writes)
    {
        green->SetValue(write.written);
        EXPECT_EQ(drawer.GetTextColor().green, write.stored) << write.written;
    }
}

// The font size value is in skin units, before scaling, whereas the drawer's font holds pixels. At
// scale 2 the 24-pixel font reads as 12, and writing 13 makes it 26 pixels.
TEST_F(SkinUITextAttributesTest, FontObjectsReadAndWriteInSkinUnits)
{
    Refer({"t.font_size", "t.font_style", "t.font_weight", "t.font_face"});
    SetBaseFont(24);
    handler.SetScaling(2.0);
    CTextAttributesTestValue text("t");
    Graphics::CTextDrawer drawer(&text, false);
    ASSERT_TRUE(handler.ApplyTextDrawerAttributes(
        drawer, BuilderAttributes({{"id", "t"}, {"font_size.max", "40"}})));
    ISkinModel::Param* const size = FindParam("t.font_size");
    ISkinModel::Param* const weight = FindParam("t.font_weight");
    ASSERT_NE(size, nullptr);
    ASSERT_NE(weight, nullptr);
    EXPECT_EQ(size->GetInfo().GetMax(), 40.0);
    EXPECT_EQ(size->GetValue(), 12.0);
    size->SetValue(13.0);
    EXPECT_EQ(drawer.GetFont()->GetDescription().GetSize(), 26);

    // The font is changed on the drawer this time and not through the values, so reading them
    // shows that they follow the drawer. 25 pixels are 12.5 units, which reads as 13.
    Graphics::CFont font(drawer.GetFont()->GetDescription());
    font.GetDescription().SetSize(25, 0);
    font.GetDescription().SetWeight(600);
    drawer.SetFont(font);
    EXPECT_EQ(size->GetValue(), 13.0);
    // Weight is a switch: 600 still reads as 0 and 700 as 1. Writing 0 sets 400 and writing 1 sets
    // 700, so a weight in between is not restored.
    EXPECT_EQ(weight->GetValue(), 0.0);
    font.GetDescription().SetWeight(700);
    drawer.SetFont(font);
    EXPECT_EQ(weight->GetValue(), 1.0);
    weight->SetValue(0.0);
    EXPECT_EQ(drawer.GetFont()->GetDescription().GetWeight(), 400);
    weight->SetValue(1.0);
    EXPECT_EQ(drawer.GetFont()->GetDescription().GetWeight(), 700);

    auto* const face =
        Model().GetObjects().GetTypedObject<ISkinModel::String>("t.font_face", false);
    ASSERT_NE(face, nullptr);
    // The face is text, so it is a String object and not a Param; writing it changes the drawer's
    // font, and reading gives the new name back.
    face->SetValue("Another Face");
    EXPECT_STREQ(drawer.GetFont()->GetDescription().GetFace(), "Another Face");
    EXPECT_STREQ(face->GetValue(), "Another Face");
}

TEST_F(SkinUITextAttributesTest, FontObjectsAreMadeOnlyForANamedElementThatTheSkinAsksFor)
{
    // ".font_size" is the id that an element with an empty name would form. It is asked for here,
    // so its absence shows that an element without an id makes no objects.
    Refer({".font_size", "u.text_color.r"});
    CTextAttributesTestValue text("t");
    Graphics::CTextDrawer unnamed(&text, false);
    ASSERT_TRUE(handler.ApplyTextDrawerAttributes(unnamed, BuilderAttributes({})));
    EXPECT_EQ(Model().GetObjects().GetObject(".font_size"), nullptr);
    Graphics::CTextDrawer named(&text, false);
    ASSERT_TRUE(handler.ApplyTextDrawerAttributes(named, BuilderAttributes({{"id", "u"}})));
    // None of these was referred to, although the element has a name; its red component was, and
    // exists.
    for (const char* id : {"u.font_size", "u.font_style", "u.font_weight", "u.font_face"})
        EXPECT_EQ(Model().GetObjects().GetObject(id), nullptr) << id;
    EXPECT_NE(FindParam("u.text_color.r"), nullptr);

    // A ruler's label drawer: its colours, not its font.
    Refer({"r.font_size", "r.text_color.g"});
    Graphics::CTextDrawer label(&text, false);
    // The last argument turns the font objects off, so "r.font_size" is not made even though it is
    // asked for and the element is named.
    ASSERT_TRUE(handler.ApplyTextDrawerAttributes(label, BuilderAttributes({{"id", "r"}}), false));
    EXPECT_EQ(Model().GetObjects().GetObject("r.font_size"), nullptr);
    EXPECT_NE(FindParam("r.text_color.g"), nullptr);
}

} // namespace
} // namespace Mirren::AppEngine

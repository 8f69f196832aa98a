// Texts, images and fonts through the builder: a literal text or a model string bound when the
// model is linked, the image modes drawn into a picture, and font files found beside the skin,
// missing, or named by no attribute.
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/AppEngine/PrivateFontFiles.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/Controls/StringControl.h"
#include "Mirren/DataModel/Controls/StringViewer.h"
#include "Mirren/DataModel/GUIWidgets/GUIStringEditableViewer.h"
#include "Mirren/DataModel/GUIWidgets/GUIStringViewer.h"
#include "Mirren/DataModel/GUIWidgets/GUISysStringEditBox.h"
#include "Mirren/Graphics/ImageGraphics.h"
#include "Mirren/GUI/LightWidgets/BitmapLightWidget.h"
#include "Mirren/GUI/LightWidgets/TextLightWidget.h"
#include "Mirren/GUI/Widgets/Tooltip.h"
#include "tests/Mirren/AppEngine/SkinHalvesPictureSupport.h"
#include "tests/Mirren/AppEngine/SkinUIBuilderTestSupport.h"
#include "tests/Mirren/Graphics/GraphicsTestSupport.h"
#include "tests/Mirren/Graphics/RecordingDrawSurface.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

using DataModel::GUIWidgets::CGUIStringViewer;
using GUI::LightWidgets::CBitmapLightWidget;
using GUI::LightWidgets::CTextLightWidget;

// The font lives in the source fixtures, whose directory is set at compile time. Tests that need
// it copy it into their own folder first, so that a relative "file" attribute can find it there.
const std::string kTextImageFixtureFont =
    std::string(CORVEX_FIXTURES_DIR) + "/fonts/private/CorvexFixtureMono.ttf";

// Gives every test a private skin folder and points the parser at it. The handler, parser, skin
// data and log come from the base class, so they are already constructed when the constructor
// below uses them and still alive when the destructor body runs.
class SkinUITextImageElementsTest : public ::testing::Test,
                                    protected Testing::CSkinUIBuilderTestBase
{
protected:
    SkinUITextImageElementsTest()
    {
        Model().GetObjects().SetMessageLog(&log);
        // The process id and the test name together keep test processes running at the same time
        // from sharing a folder, so one cannot delete files another is still reading.
        folder = std::filesystem::temp_directory_path() /
                 ("skin-texts-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left under the same name would let a file that should be missing be found, so
        // it is cleared before the new one is made.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "fonts");
        // Relative names in attributes, such as "fonts/mono.ttf", are looked up from this
        // directory.
        parser.SetBaseDirectory(folder.string().c_str());
    }
    ~SkinUITextImageElementsTest() override
    {
        // The skin data is unloaded first, while the font files it may have loaded still exist;
        // only then is the folder deleted.
        skinData.Unload();
        std::filesystem::remove_all(folder);
    }

    // Returns a temporary string. A caller that keeps a pointer from c_str() beyond the full
    // expression must first store the result in a named string.
    [[nodiscard]] std::string PathOf(const char* name) const { return (folder / name).string(); }

    // An editable text element, whose start handler must succeed.
    template<typename TWidget>
    TWidget* BuildEditableText(
        bool (CSkinUIElementsHandler::*start)(const Containers::IConstNamedAttributes&),
        CAttributeList attributes)
    {
        // Starts as false so that a start handler that never reports success fails the check. That
        // check does not stop the test, and the widget may be null, so callers test the pointer
        // themselves.
        bool result = false;
        TWidget* const widget = BuildElementWidget<TWidget>(start, BuilderAttributes(attributes),
                                                            &result);
        EXPECT_TRUE(result);
        return widget;
    }

    std::filesystem::path folder;
};

TEST_F(SkinUITextImageElementsTest, AnEmptyOrAbsentStringIdShowsTheLiteralValue)
{
    // The two cases must behave alike: an empty "string_id" counts as none at all. They differ in
    // attribute count, 1 against 2, which is what the trace prints on a failure.
    const CAttributeVector cases[] = {
        {{"value", "Gain"}},
        {{"value", "Gain"}, {"string_id", ""}},
    };
    for (const CAttributeVector& attributes : cases)
    {
        SCOPED_TRACE(attributes.size());
        bool result = false;
        auto* const text = BuildElementWidget<CTextLightWidget>(
            &CSkinUIElementsHandler::StartText, BuilderAttributes(attributes), &result);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(result);
        EXPECT_STREQ(text->GetText().GetValue(), "Gain");
    }
    // Runs once after both cases: a literal text, even one with an empty "string_id", must leave
    // no binding behind that could fail the link.
    EXPECT_TRUE(handler.GetModelFactory().BuildModel());
}

// A surface on which every byte of a text is 10 wide; it keeps the texts written.
class CEvenTextSurface : public Graphics::Testing::CRecordingDrawSurface
{
public:
    // Holds one entry per WriteText call, so comparing the whole vector also checks that the text
    // was written exactly once.
    std::vector<std::string> written;

    // The width depends on the byte count alone and ignores the extent mode, which makes the
    // fitting arithmetic exact and independent of installed fonts.
    [[nodiscard]] Geometry::Rectangle<double> GetTextExtents(const char* text,
                                                             Graphics::TextExtentMode) override
    {
        return {{0.0, -10.0}, {10.0 * static_cast<double>(std::strlen(text)), 12.0}};
    }
    void WriteText(const char* text) override { written.emplace_back(text); }
};

// A text that a skin asks to abbreviate loses its spaces first, then the vowels of its words
// from the first word on, never a word's first letter.
TEST_F(SkinUITextImageElementsTest, AnAbbreviatedTextShortensTheLabelToItsBox)
{
    bool result = false;
    auto* const text = BuildElementWidget<CTextLightWidget>(
        &CSkinUIElementsHandler::StartText,
        BuilderAttributes({{"value", "Low Cut Freq"}, {"fit_text", "abbreviate"}}), &result);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(result);
    Graphics::CTextDrawer& drawer = text->GetTextDrawer();
    // At 10 per byte the box holds 8 bytes. "Low Cut Freq" needs 120, and "LowCutFreq" without
    // spaces still needs 100. Dropping the "o" gives 90 and dropping the "u" gives 80, which fits,
    // so "Freq" keeps its vowel.
    drawer.SetSize({80, 20});
    CEvenTextSurface surface;
    drawer.Draw(surface);
    EXPECT_EQ(surface.written, std::vector<std::string>{"LwCtFreq"});
}

TEST_F(SkinUITextImageElementsTest, AStringIdBindsTheModelStringWhenLinked)
{
    auto* const title = new DataModel::Objects::CCaptureString("Title");
    ASSERT_TRUE(Model().AddString("title", title, nullptr, true));
    bool result = false;
    // The same StartText that makes a CTextLightWidget for a literal makes a CGUIStringViewer
    // here, because a non-empty "string_id" takes precedence over "value".
    auto* const text = BuildElementWidget<CGUIStringViewer>(
        &CSkinUIElementsHandler::StartText,
        BuilderAttributes({{"string_id", "title"}, {"value", "ignored"}}), &result);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(result);
    // Starting the element only notes the binding. The viewer has no string until BuildModel
    // resolves the id, so code running between the two steps must expect null.
    EXPECT_EQ(text->GetViewer().GetString(), nullptr);
    EXPECT_TRUE(handler.GetModelFactory().BuildModel());
    EXPECT_NE(text->GetViewer().GetString(), nullptr);
}

TEST_F(SkinUITextImageElementsTest, AStringIdNamingNothingFailsTheLink)
{
    (void)BuildElementWidget<CGUIStringViewer>(&CSkinUIElementsHandler::StartText,
                                               BuilderAttributes({{"string_id", "nowhere"}}));
    // An unknown id shows up here as a failed link, since ids are resolved by BuildModel.
    EXPECT_FALSE(handler.GetModelFactory().BuildModel());
}

TEST_F(SkinUITextImageElementsTest, EditableTextsAreBoundWritableAtLink)
{
    auto* const title = new DataModel::Objects::CCaptureString("Title");
    ASSERT_TRUE(Model().AddString("title", title, nullptr, true));
    // Both widgets name the same string, so one link has to bind two controls to it.
    auto* const field = BuildEditableText<DataModel::GUIWidgets::CGUIStringEditableViewer>(
        &CSkinUIElementsHandler::StartTextField, {{"string_id", "title"}});
    auto* const box = BuildEditableText<DataModel::GUIWidgets::CGUISysStringEditBox>(
        &CSkinUIElementsHandler::StartTextEditBox, {{"string_id", "title"}});
    ASSERT_NE(field, nullptr);
    ASSERT_NE(box, nullptr);
    // Neither control may be writable before the link; the same getters are checked again after
    // BuildModel.
    EXPECT_EQ(field->GetStringControl().GetWritableString(), nullptr);
    EXPECT_EQ(box->GetStringControl().GetWritableString(), nullptr);
    EXPECT_TRUE(handler.GetModelFactory().BuildModel());
    EXPECT_NE(field->GetStringControl().GetWritableString(), nullptr);
    EXPECT_NE(box->GetStringControl().GetWritableString(), nullptr);
}

TEST_F(SkinUITextImageElementsTest, ATextFieldWithoutStringIdFailsTheLink)
{
    // The start handler succeeds and the widget exists even without an id. "value" does not stand
    // in for it, unlike in StartText, and the failure comes only from BuildModel.
    EXPECT_NE(BuildEditableText<DataModel::GUIWidgets::CGUIStringEditableViewer>(
                  &CSkinUIElementsHandler::StartTextField, {{"value", "x"}}),
              nullptr);
    EXPECT_FALSE(handler.GetModelFactory().BuildModel());
}

TEST_F(SkinUITextImageElementsTest, AnEditBoxWithoutStringIdFailsTheLink)
{
    // Even with no attributes the edit box is created; as with the text field, the absent id is
    // reported at the link.
    EXPECT_NE(BuildEditableText<DataModel::GUIWidgets::CGUISysStringEditBox>(
                  &CSkinUIElementsHandler::StartTextEditBox, {}),
              nullptr);
    EXPECT_FALSE(handler.GetModelFactory().BuildModel());
}

TEST_F(SkinUITextImageElementsTest, TooltipsOfOneWidgetShareAControlUnlessTold)
{
    auto* const title = new DataModel::Objects::CCaptureString("Title");
    ASSERT_TRUE(Model().AddString("title", title, nullptr, true));
    // StartTooltip works on the current level, so a widget has to be opened first. Its level
    // begins without a tooltip control.
    ASSERT_TRUE(handler.StartWidget(BuilderAttributes({})));
    ASSERT_EQ(handler.GetCurrentLevel().tooltip, nullptr);
    EXPECT_TRUE(handler.StartTooltip(BuilderAttributes({{"text", "First"}})));
    GUI::Widgets::CTooltipBase* const first = handler.GetCurrentLevel().tooltip;
    ASSERT_NE(first, nullptr);
    // The tooltip that creates the control adds no area to it; the count grows only when a later
    // tooltip joins, as the next call shows.
    EXPECT_EQ(first->GetAreaCount(), 0);
    // A bound text joins the control made for a literal one: the pointer stays the same and the
    // area count goes from 0 to 1.
    EXPECT_TRUE(handler.StartTooltip(BuilderAttributes({{"string_id", "title"}})));
    EXPECT_EQ(handler.GetCurrentLevel().tooltip, first);
    EXPECT_EQ(first->GetAreaCount(), 1);
    EXPECT_TRUE(handler.StartTooltip(BuilderAttributes({{"text", "Own"}, {"shared", "false"}})));
    // With "shared" set to "false" a new control replaces the first one as the level's current
    // tooltip. The first keeps its count of 1, which shows that nothing was added to it.
    GUI::Widgets::CTooltipBase* const own = handler.GetCurrentLevel().tooltip;
    EXPECT_NE(own, nullptr);
    EXPECT_NE(own, first);
    EXPECT_EQ(first->GetAreaCount(), 1);
    handler.OnWidgetEnd();
    EXPECT_TRUE(handler.GetModelFactory().BuildModel());
}

TEST_F(SkinUITextImageElementsTest, ATooltipStringIdNamingNothingFailsTheLink)
{
    ASSERT_TRUE(handler.StartWidget(BuilderAttributes({})));
    // Succeeds although the id is unknown, because tooltip strings are also resolved only at the
    // link.
    EXPECT_TRUE(handler.StartTooltip(BuilderAttributes({{"string_id", "nowhere"}})));
    handler.OnWidgetEnd();
    EXPECT_FALSE(handler.GetModelFactory().BuildModel());
}

TEST_F(SkinUITextImageElementsTest, ImageModesDrawAsToldWithStretchWinning)
{
    Testing::WriteHalvesPng(PathOf("halves.png"));
    const std::string image = PathOf("halves.png");
    struct CCase
    {
        // Added to the image and width attributes that all cases have in common.
        CAttributeVector extra;
        // Columns 1, 5, 10 and 14 of the 16-pixel-wide widget.
        const char* columns;
    };
    // The picture is 8 wide, red then blue. Drawn once, columns 1 and 5 hit the two halves and 10
    // and 14 lie past its edge. Repeated, 10 and 14 fall on picture columns 2 and 6, giving
    // "rbrb". Stretched to twice the width, 5 falls on column 2 and 10 on column 5, giving "rrbb".
    // With both set, the result equals stretching alone.
    const CCase cases[] = {
        {{}, "rb--"},
        {{{"repeat", "true"}}, "rbrb"},
        {{{"stretch", "true"}}, "rrbb"},
        {{{"repeat", "true"}, {"stretch", "true"}}, "rrbb"},
    };
    for (const CCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.columns);
        // Only the width is given, so the height of 2 must come from the picture.
        CAttributeVector attributes = {{"image", image.c_str()}, {"width", "16"}};
        attributes.insert(attributes.end(), testCase.extra.begin(), testCase.extra.end());
        bool result = false;
        auto* const bitmap = BuildElementWidget<CBitmapLightWidget>(
            &CSkinUIElementsHandler::StartImage, BuilderAttributes(attributes), &result);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_TRUE(result);
        Graphics::CImageGraphics& drawer = bitmap->GetImageDrawer();
        EXPECT_EQ(drawer.GetImageSize(), Core::C2DSize(8, 2));
        // Stops the test on a mismatch, because the target below is made for exactly this size and
        // the sampled columns assume it.
        ASSERT_EQ(drawer.GetSize(), Core::C2DSize(16, 2));
        Graphics::Testing::CImageTarget target(16, 2);
        drawer.Draw(*target.surface);
        std::string seen;
        for (const int x : {1, 5, 10, 14})
            seen += Testing::HalvesColourOf(target.Pixel(x, 1));
        EXPECT_EQ(seen, testCase.columns);
    }
}

TEST_F(SkinUITextImageElementsTest, AnImageTakesItsPictureSizeUnlessGivenOne)
{
    Testing::WriteHalvesPng(PathOf("halves.png"));
    const std::string image = PathOf("halves.png");
    auto* const natural = BuildElementWidget<CBitmapLightWidget>(
        &CSkinUIElementsHandler::StartImage, BuilderAttributes({{"image", image.c_str()}}));
    ASSERT_NE(natural, nullptr);
    EXPECT_EQ(natural->GetImageDrawer().GetSize(), Core::C2DSize(8, 2));
    // A picture that cannot be found still yields a widget: its image size is empty, yet the
    // requested height of 6 is kept.
    auto* const missing = BuildElementWidget<CBitmapLightWidget>(
        &CSkinUIElementsHandler::StartImage,
        BuilderAttributes({{"image", PathOf("missing.png").c_str()}, {"height", "6"}}));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetImageDrawer().GetImageSize(), Core::C2DSize());
    EXPECT_EQ(missing->GetImageDrawer().GetSize().height, 6.0);
}

TEST_F(SkinUITextImageElementsTest, FontFilesLoadBesideTheSkinOrReportWhyNot)
{
    std::filesystem::copy_file(kTextImageFixtureFont, folder / "fonts" / "mono.ttf");
    const std::string missing = PathOf("fonts/missing.ttf");
    struct CCase
    {
        CAttributeVector attributes;
        // The expected return value of the handler, not proof that a font was loaded: it is also
        // true for a missing file that the skin allows to be missing.
        bool isLoaded;
        const char* error;
    };
    // The error names the full path although the attribute is relative. The string is kept in a
    // variable because the cases below hold only a pointer to its characters.
    const std::string missingError = "Could not load font " + missing;
    // Only the value "true" excuses a missing file; "yes" does not. Leaving out "file" fails even
    // with "ignore_missing" set, since there is no name to look for.
    const CCase cases[] = {
        {{{"file", "fonts/mono.ttf"}}, true, nullptr},
        {{{"file", "fonts/missing.ttf"}, {"ignore_missing", "true"}}, true, nullptr},
        {{{"file", "fonts/missing.ttf"}}, false, missingError.c_str()},
        {{{"file", "fonts/missing.ttf"}, {"ignore_missing", "yes"}}, false, missingError.c_str()},
        {{{"ignore_missing", "true"}}, false, "Cannot load font. \"file\" attribute missing."},
    };
    for (const CCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.attributes.front().second);
        // Without this, an error logged by an earlier case would count against a later one that
        // expects none.
        log.Clear();
        // Loading a font must not open a level, whether it succeeds or fails, so the depths are
        // compared before and after the call.
        const CSkinUIElementsHandler::CDepths depths = handler.GetDepths();
        EXPECT_EQ(handler.StartLoadFont(BuilderAttributes(testCase.attributes)),
                  testCase.isLoaded);
        EXPECT_TRUE(handler.GetDepths() == depths);
        if (testCase.error == nullptr)
            EXPECT_TRUE(Messages(Core::kMessageTypeError).empty());
        else
            EXPECT_TRUE(IsLogged(Core::kMessageTypeError, testCase.error));
    }
}

TEST_F(SkinUITextImageElementsTest, ALoadedFontIsTakenAwayWithTheSkin)
{
    std::filesystem::copy_file(kTextImageFixtureFont, folder / "fonts" / "mono.ttf");
    const std::string path = PathOf("fonts/mono.ttf");
    // Has to stop the test on failure: a font that was never loaded would also give 0 at the final
    // check, which would then prove nothing.
    ASSERT_TRUE(handler.StartLoadFont(BuilderAttributes({{"file", "fonts/mono.ttf"}})));
    // The destructor unloads again after this, so Unload has to tolerate a second call.
    skinData.Unload();
    // Unloading removed the file, so nothing is left to remove.
    EXPECT_EQ(RemovePrivateFontFile(path.c_str()), 0);
}

TEST_F(SkinUITextImageElementsTest, TheElementsAreKnownToTheFullPass)
{
    Testing::WriteHalvesPng(PathOf("halves.png"));
    // The other tests call the start methods directly; here the tags have to reach them by name
    // through the parser, which needs the handlers registered first.
    handler.RegisterElementHandlers();
    parser.SetRootElementName(nullptr);
    // The image name is relative here, so it is resolved against the skin folder, while the font
    // is absent on purpose and excused by its attribute.
    EXPECT_TRUE(parser.ParseString("<SKIN><WIDGET><TEXT value='a'/><IMAGE image='halves.png'/>"
                                   "<TOOLTIP text='tip'/></WIDGET>"
                                   "<LOAD_FONT file='none.ttf' ignore_missing='true'/></SKIN>"));
    // A successful parse alone would not show that the tags were handled, so the message for a
    // skipped tag must be absent for each of the four.
    for (const char* name : {"TEXT", "IMAGE", "TOOLTIP", "LOAD_FONT"})
        EXPECT_EQ(CountLogged(2, std::string("Skipping '") + name + "': unknown tag"), 0u)
            << name;
}

} // namespace
} // namespace Mirren::AppEngine

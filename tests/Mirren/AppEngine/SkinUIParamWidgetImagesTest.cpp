// The pictures of the image parameter widgets through the builder, from PNG files the test draws
// into a skin folder of its own, each of a size that tells it apart: which state slot of a knob,
// a slider and a meter each file reaches, the frames a film strip is cut into, and the size a
// linear slider takes from its track and thumb.
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/DataModel/GUIWidgets/GUIImageParamButton.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamKnob.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamLinearMeter.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamMeter.h"
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
#include "Mirren/DataModel/GUIWidgets/SkinLinearParamSlider.h"
#include "Mirren/Graphics/ImageCatalog.h"
#include "Mirren/Graphics/SharedImageResource.h"
#include "Mirren/GUI/WidgetBase.h"
#include "tests/Mirren/AppEngine/SkinUIBuilderTestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace Mirren::AppEngine
{
namespace
{

using Core::C2DSize;
namespace Pushable = DataModel::GUIWidgets::PushableWidget;

// A PNG of one grey of the given size.
void WriteSizedPng(const std::filesystem::path& path, int width, int height)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_paint(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
}

// The size of a slot's picture; (0, 0) for an empty slot.
C2DSize SlotSize(Graphics::ISharedImageResource* image)
{
    return image != nullptr ? image->GetSize() : C2DSize(0, 0);
}

class SkinUIParamWidgetImagesTest : public ::testing::Test,
                                    protected Testing::CSkinUIBuilderTestBase
{
protected:
    SkinUIParamWidgetImagesTest()
    {
        folder = std::filesystem::temp_directory_path() /
                 ("skin-widget-images-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    ~SkinUIParamWidgetImagesTest() override
    {
        skinData.Unload();
        std::filesystem::remove_all(folder);
    }

    // The path of a picture drawn in the folder.
    std::string Picture(const char* name, int width, int height)
    {
        const std::filesystem::path path = folder / name;
        WriteSizedPng(path, width, height);
        return path.string();
    }

    std::filesystem::path folder;
};

// Each state finds its own file beside "image", else the normal picture, so that a knob never
// shows nothing in a state the skin drew no picture for.
TEST_F(SkinUIParamWidgetImagesTest, EachKnobStateTakesItsOwnFileElseTheNormalPicture)
{
    const std::string knob = Picture("knob.png", 20, 40);
    (void)Picture("knob_hover.png", 22, 44);
    (void)Picture("knob_pushed.png", 24, 48);
    const std::string focus = Picture("elsewhere.png", 26, 52);
    auto* const widget = BuildElementWidget<DataModel::GUIWidgets::CGUIImageParamKnob>(
        &CSkinUIElementsHandler::StartImageParamKnob,
        BuilderAttributes({{"image", knob.c_str()}, {"image_focus", focus.c_str()}}));
    ASSERT_NE(widget, nullptr);
    auto& drawer = widget->GetDrawer();
    const struct
    {
        int state;
        C2DSize size;
    } kSlots[] = {
        {Pushable::kNormal, C2DSize(20, 40)}, {Pushable::kDisabled, C2DSize(20, 40)},
        {Pushable::kHover, C2DSize(22, 44)},  {Pushable::kFocused, C2DSize(26, 52)},
        {Pushable::kPushed, C2DSize(24, 48)},
    };
    for (const auto& slot : kSlots)
    {
        SCOPED_TRACE(slot.state);
        EXPECT_EQ(SlotSize(drawer.GetImage(slot.state)), slot.size);
    }
    // One frame of the largest strip (two frames per strip by default).
    EXPECT_EQ(widget->GetSize(), C2DSize(26, 26));
}

TEST_F(SkinUIParamWidgetImagesTest, AKnobWithoutImageHasNoPictureAndNoSize)
{
    auto* const widget = BuildElementWidget<DataModel::GUIWidgets::CGUIImageParamKnob>(
        &CSkinUIElementsHandler::StartImageParamKnob, BuilderAttributes({}));
    ASSERT_NE(widget, nullptr);
    for (int state = 0; state < DataModel::GUIWidgets::CParamKnobGraphics::kStateCount; ++state)
        EXPECT_EQ(widget->GetDrawer().GetImage(state), nullptr) << state;
    EXPECT_EQ(widget->GetSize(), C2DSize(0, 0));
}

// A knob, a button and a meter cut their strip into "images_count" frames, two when it is absent,
// and take the size of one frame.
TEST_F(SkinUIParamWidgetImagesTest, FilmStripsHoldTwoFramesUnlessTold)
{
    using namespace DataModel::GUIWidgets;
    const std::string strip = Picture("strip.png", 30, 120);
    const struct
    {
        const char* count;
        int frames;
        C2DSize size;
    } kCounts[] = {
        {nullptr, 2, C2DSize(30, 60)},
        {"4", 4, C2DSize(30, 30)},
        {"1", 1, C2DSize(30, 120)},
    };
    for (const auto& c : kCounts)
    {
        SCOPED_TRACE(c.count != nullptr ? c.count : "(absent)");
        CAttributeVector values{{"image", strip.c_str()}};
        if (c.count != nullptr)
            values.push_back({"images_count", c.count});
        auto* const knob = BuildElementWidget<CGUIImageParamKnob>(
            &CSkinUIElementsHandler::StartImageParamKnob, BuilderAttributes(values));
        auto* const button = BuildElementWidget<CGUIImageParamButton>(
            &CSkinUIElementsHandler::StartImageParamButton, BuilderAttributes(values));
        auto* const meter = BuildElementWidget<CGUIImageParamMeter>(
            &CSkinUIElementsHandler::StartImageParamMeter, BuilderAttributes(values));
        ASSERT_NE(knob, nullptr);
        ASSERT_NE(button, nullptr);
        ASSERT_NE(meter, nullptr);
        EXPECT_EQ(knob->GetDrawer().GetImagesCount(), c.frames);
        EXPECT_EQ(button->GetDrawer().GetImagesCount(), c.frames);
        EXPECT_EQ(meter->GetDrawer().GetImagesCount(), c.frames);
        EXPECT_EQ(knob->GetSize(), c.size);
        EXPECT_EQ(button->GetSize(), c.size);
        EXPECT_EQ(meter->GetSize(), c.size);
    }
}

// A meter shows only its normal and disabled strips: the other state pictures, beside the image
// or named by attribute, are not read.
TEST_F(SkinUIParamWidgetImagesTest, AMeterReadsOnlyItsNormalAndDisabledPictures)
{
    const std::string meter = Picture("meter.png", 10, 20);
    (void)Picture("meter_disabled.png", 12, 24);
    (void)Picture("meter_focus.png", 14, 28);
    const std::string hover = Picture("hover.png", 16, 32);
    auto* const widget = BuildElementWidget<DataModel::GUIWidgets::CGUIImageParamMeter>(
        &CSkinUIElementsHandler::StartImageParamMeter,
        BuilderAttributes({{"image", meter.c_str()}, {"image_hover", hover.c_str()}}));
    ASSERT_NE(widget, nullptr);
    auto& drawer = widget->GetDrawer();
    EXPECT_EQ(SlotSize(drawer.GetImage(1)), C2DSize(10, 20));
    EXPECT_EQ(SlotSize(drawer.GetImage(0)), C2DSize(12, 24));
    for (int index = 2; index <= Pushable::kPushed; ++index)
        EXPECT_EQ(drawer.GetImage(index), nullptr) << index;
    EXPECT_EQ(widget->GetSize(), C2DSize(12, 12));
}

// The selected part of the track is "image" with "_selected", then the state's suffix:
// "image_selected_hover" names its hover picture.
TEST_F(SkinUIParamWidgetImagesTest, TheSelectedTrackTakesItsHoverPictureFromItsOwnAttribute)
{
    const std::string track = Picture("track.png", 100, 10);
    (void)Picture("track_selected.png", 100, 12);
    const std::string selectedHover = Picture("lit.png", 100, 14);
    (void)Picture("track_hover.png", 100, 16);
    const std::string thumb = Picture("thumb.png", 20, 30);
    auto* const slider = BuildElementWidget<DataModel::GUIWidgets::CSkinLinearParamSlider>(
        &CSkinUIElementsHandler::StartImageParamSlider,
        BuilderAttributes({{"image", track.c_str()},
                           {"image_selected_hover", selectedHover.c_str()},
                           {"thumb_image", thumb.c_str()},
                           {"orientation", "horizontal"}}));
    ASSERT_NE(slider, nullptr);
    auto& bar = slider->GetDrawer().GetBar();
    const struct
    {
        const char* what;
        Graphics::CDynamicImageCatalog& catalog;
        int state;
        C2DSize size;
    } kSlots[] = {
        {"track", bar.GetNormalImages(), GUI::IWidgetBase::kNormal, C2DSize(100, 10)},
        {"track hover", bar.GetNormalImages(), GUI::IWidgetBase::kMouseOver, C2DSize(100, 16)},
        {"track focus", bar.GetNormalImages(), GUI::IWidgetBase::kFocused, C2DSize(100, 10)},
        {"selected", bar.GetSelectedImages(), GUI::IWidgetBase::kNormal, C2DSize(100, 12)},
        {"selected hover", bar.GetSelectedImages(), GUI::IWidgetBase::kMouseOver, C2DSize(100, 14)},
        {"selected disabled", bar.GetSelectedImages(), GUI::IWidgetBase::kDisabled,
         C2DSize(100, 12)},
        {"thumb hover", slider->GetDrawer().GetThumb().GetImages(), GUI::IWidgetBase::kMouseOver,
         C2DSize(20, 30)},
    };
    for (const auto& slot : kSlots)
    {
        SCOPED_TRACE(slot.what);
        EXPECT_EQ(SlotSize(slot.catalog.GetImage(slot.state)), slot.size);
    }
    // No pushed picture: a pushed file beside the track would not be read.
    EXPECT_EQ(bar.GetNormalImages().GetImage(Pushable::kPushed), nullptr);
}

// The size from the track and the thumb with centres in the middle and no margins: the thumb's
// halves stick out beyond both ends of the track, and it is as thick as the thicker of the two.
// "width" and "height" override it.
TEST_F(SkinUIParamWidgetImagesTest, ASliderTakesItsSizeFromItsTrackAndThumb)
{
    const std::string across = Picture("across.png", 100, 10);
    const std::string acrossThumb = Picture("across_thumb.png", 20, 30);
    const std::string upright = Picture("upright.png", 10, 100);
    const std::string uprightThumb = Picture("upright_thumb.png", 30, 20);
    const struct
    {
        const char* what;
        CAttributeVector attributes;
        C2DSize size;
    } kCases[] = {
        {"horizontal",
         {{"image", across.c_str()},
          {"thumb_image", acrossThumb.c_str()},
          {"orientation", "horizontal"}},
         C2DSize(119, 30)},
        {"vertical",
         {{"image", upright.c_str()}, {"thumb_image", uprightThumb.c_str()}},
         C2DSize(30, 119)},
        {"margins inside the thumb",
         {{"image", across.c_str()},
          {"thumb_image", acrossThumb.c_str()},
          {"orientation", "horizontal"},
          {"margin_before", "4"},
          {"margin_after", "6"}},
         C2DSize(109, 30)},
        {"a given width",
         {{"image", across.c_str()},
          {"thumb_image", acrossThumb.c_str()},
          {"orientation", "horizontal"},
          {"width", "150"}},
         C2DSize(150, 30)},
        {"no thumb", {{"image", across.c_str()}, {"orientation", "horizontal"}}, C2DSize(100, 10)},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        auto* const slider = BuildElementWidget<DataModel::GUIWidgets::CSkinLinearParamSlider>(
            &CSkinUIElementsHandler::StartImageParamSlider, BuilderAttributes(c.attributes));
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->GetSize(), c.size);
    }
}

// A linear meter reads the same rule for its size, and its thumb has only the two pictures.
TEST_F(SkinUIParamWidgetImagesTest, ALinearMeterTakesItsSizeFromItsBackgroundAndThumb)
{
    const std::string bar = Picture("bar.png", 100, 10);
    const std::string thumb = Picture("bar_thumb.png", 20, 30);
    (void)Picture("bar_thumb_hover.png", 22, 30);
    auto* const meter = BuildElementWidget<DataModel::GUIWidgets::CGUIImageParamLinearMeter>(
        &CSkinUIElementsHandler::StartImageParamLinearMeter,
        BuilderAttributes({{"image", bar.c_str()},
                           {"thumb_image", thumb.c_str()},
                           {"orientation", "horizontal"}}));
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->GetSize(), C2DSize(119, 30));
    auto& thumbImages = meter->GetDrawer().GetThumb().GetImages();
    EXPECT_EQ(SlotSize(thumbImages.GetImage(1)), C2DSize(20, 30));
    EXPECT_EQ(thumbImages.GetImage(GUI::IWidgetBase::kMouseOver), nullptr);
}

} // namespace
} // namespace Mirren::AppEngine

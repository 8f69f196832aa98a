// The pictures of the image buttons on the headless desktop: the frame an image parameter button
// shows for each value, the state images of the momentary switch and of the action button, and
// reference images of each in every state.
#include "Mirren/DataModel/GUIWidgets/GUIImageActionButton.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamButton.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamToggleSwitch.h"

#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "tests/Support/ButtonWidgetTestSupport.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/RecordingParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Core::C2DPoint;
using Core::C2DSize;
using Corvex::Testing::CFrameStripTestImage;
using Corvex::Testing::CLightWidgetHarness;
using Corvex::Testing::CRecordingParam;
using Corvex::Testing::CSolidTestImage;
using Corvex::Testing::CTestPixel;

constexpr C2DPoint kLooksAt{40, 40};
constexpr int kLooksFrameSide = 20;
constexpr C2DPoint kLooksCentre{kLooksAt.x + kLooksFrameSide / 2, kLooksAt.y + kLooksFrameSide / 2};
constexpr C2DPoint kAwayFromLooks{100, 100};
// The colour of each state's image of the switch and the action button: disabled grey, normal
// blue, focused green, hover yellow, pushed red.
constexpr int kStateColours[5][3] = {
    {128, 128, 128}, {40, 90, 220}, {40, 180, 80}, {230, 200, 30}, {210, 30, 30}};

// The state images, 20 x 20; the pushed one is 24 x 22, so that the fitted size is the largest.
template<typename Drawer>
void FillStateImages(Drawer& drawer, unsigned stateMask = 0x1F)
{
    for (int state = 0; state < 5; ++state)
    {
        if (((stateMask >> state) & 1u) == 0)
            continue;
        const C2DSize size = state == 4 ? C2DSize{24, 22} : C2DSize{20, 20};
        EXPECT_TRUE(drawer.SetImage(state,
            new CSolidTestImage(size, kStateColours[state][0], kStateColours[state][1],
                kStateColours[state][2]),
            nullptr));
    }
    drawer.UpdateSize();
}

class ImageButtonLooksTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(harness.IsShown()); }
    void TearDown() override { DropAll(); }

    // Places the widget; the fixture keeps it until DropAll.
    template<typename Widget>
    Widget& Place(std::unique_ptr<Widget> widget)
    {
        Widget& placedWidget = *widget;
        harness.AddWidget(placedWidget, kLooksAt, false);
        placed.push_back(std::move(widget));
        harness.LetDoubleClickTimePass();
        return placedWidget;
    }
    // A parameter that outlives every placed widget.
    CRecordingParam& NewParam(Objects::ParamType type, double min, double max, double value)
    {
        params.push_back(std::make_unique<CRecordingParam>(type, min, max, value));
        return *params.back();
    }
    void DropAll()
    {
        for (const std::unique_ptr<GUI::CLightWidget>& widget : placed)
            harness.RemoveWidget(*widget);
        placed.clear();
    }
    // An image parameter button of frames per strip, with strips for all five states.
    CGUIImageParamButton& MakeParamButton(CRecordingParam& param, int frames)
    {
        auto button = std::make_unique<CGUIImageParamButton>(&param.Get());
        CParamKnobGraphics& drawer = button->GetDrawer();
        drawer.SetImagesCount(frames);
        for (int state = 0; state < CParamKnobGraphics::kStateCount; ++state)
            EXPECT_TRUE(
                drawer.SetImage(state, new CFrameStripTestImage(frames, state, kLooksFrameSide)));
        drawer.FitToImages();
        return Place(std::move(button));
    }
    // The frame shown at the widget's centre; -1 for anything else.
    [[nodiscard]] int ShownFrame(int frames)
    {
        const Corvex::Testing::CCapturedImage image = harness.Capture();
        const CTestPixel pixel = Corvex::Testing::ReadTestPixel(image.get(), kLooksCentre);
        if (pixel.blue != 255)
            return -1;
        return static_cast<int>(std::lround(pixel.red / 255.0 * (frames - 1)));
    }
    [[nodiscard]] CTestPixel ShownPixel()
    {
        const Corvex::Testing::CCapturedImage image = harness.Capture();
        return Corvex::Testing::ReadTestPixel(image.get(), kLooksCentre);
    }
    void Click()
    {
        harness.Click(kLooksCentre);
        harness.LetDoubleClickTimePass();
    }
    // Captures the widget's five looks against the references prefix-<state>.png.
    void ExpectStateReferences(GUI::ILightWidget& widget, const std::string& prefix)
    {
        const auto matches = [&](const char* state) {
            const auto image = harness.Capture();
            return Corvex::Testing::MatchesReference(image.get(),
                "gui/param-widgets/" + prefix + "-" + state + ".png");
        };
        harness.MoveTo(kAwayFromLooks);
        EXPECT_TRUE(matches("normal"));
        harness.MoveTo(kLooksCentre);
        EXPECT_TRUE(matches("hover"));
        harness.Press();
        EXPECT_TRUE(matches("pushed"));
        harness.MoveTo(kAwayFromLooks);
        harness.Release();
        widget.SetFocus(true);
        EXPECT_TRUE(matches("focus"));
        widget.SetEnabled(false);
        EXPECT_TRUE(matches("disabled"));
    }

    CLightWidgetHarness harness{{120, 120}};
    std::vector<std::unique_ptr<CRecordingParam>> params;
    std::vector<std::unique_ptr<GUI::CLightWidget>> placed;
};

TEST_F(ImageButtonLooksTest, TheImagesCountSetsThePositionsAndTheFrameFollowsTheValue)
{
    struct Case
    {
        const char* name;
        Objects::ParamType type;
        double max;
        int frames;
        std::vector<double> values;
        std::vector<int> shownFrames;
    };
    const Case cases[] = {
        {"integer 0 to 4, 2 images", Objects::kParamTypeInteger, 4.0, 2, {4.0, 0.0, 4.0},
            {1, 0, 1}},
        {"integer 0 to 4, 5 images", Objects::kParamTypeInteger, 4.0, 5,
            {1.0, 2.0, 3.0, 4.0, 0.0}, {1, 2, 3, 4, 0}},
        {"bool, 3 images", Objects::kParamTypeBoolean, 1.0, 3, {1.0, 0.0, 1.0}, {2, 0, 2}},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        CRecordingParam& param = NewParam(row.type, 0.0, row.max, 0.0);
        CGUIImageParamButton& button = MakeParamButton(param, row.frames);
        EXPECT_TRUE(button.GetLoop());
        EXPECT_EQ(ShownFrame(row.frames), 0);
        for (std::size_t i = 0; i < row.values.size(); ++i)
        {
            Click();
            harness.MoveTo(kAwayFromLooks);
            EXPECT_EQ(param->GetValue(), row.values[i]) << "click " << i;
            // Away from the button, focused after the click: the focused strip.
            harness.MoveTo(kAwayFromLooks);
            button.SetFocus(false);
            EXPECT_EQ(ShownFrame(row.frames), row.shownFrames[i]) << "click " << i;
        }
        DropAll();
    }
}

TEST_F(ImageButtonLooksTest, ANewImagesCountShowsTheFrameOfTheValueAtOnce)
{
    // Bound first at 2 of 0..4, then given five frames: frame 2, before any other change.
    CRecordingParam& param = NewParam(Objects::kParamTypeInteger, 0.0, 4.0, 2.0);
    (void)MakeParamButton(param, 5);
    EXPECT_EQ(ShownFrame(5), 2);
}

TEST_F(ImageButtonLooksTest, WithoutLoopTheLastPositionSticks)
{
    CRecordingParam& param = NewParam(Objects::kParamTypeInteger, 0.0, 4.0, 0.0);
    CGUIImageParamButton& button = MakeParamButton(param, 5);
    button.SetLoop(false);
    EXPECT_FALSE(button.GetLoop());
    for (int i = 0; i < 6; ++i)
        Click();
    EXPECT_EQ(param->GetValue(), 4.0);
    EXPECT_EQ(param.GetBeginCount(), 6);
    EXPECT_EQ(param.GetEndCount(), 6);
}

TEST_F(ImageButtonLooksTest, TheStateImagesDrawerTakesFiveSlotsAndFitsTheLargest)
{
    CRecordingParam& param = NewParam(Objects::kParamTypeBoolean, 0.0, 1.0, 0.0);
    CGUIImageParamToggleSwitch& toggle =
        Place(std::make_unique<CGUIImageParamToggleSwitch>(&param.Get()));
    CPushableImageWidgetGraphics& drawer = toggle.GetDrawer();
    drawer.UpdateSize();
    EXPECT_EQ(toggle.GetSize(), (C2DSize{0, 0}));
    auto* const sixth = new CSolidTestImage({50, 50}, 0, 0, 0);
    EXPECT_FALSE(drawer.SetImage(5, sixth, nullptr));
    EXPECT_FALSE(drawer.SetImage(-1, sixth, nullptr));
    delete sixth;
    FillStateImages(drawer);
    EXPECT_EQ(toggle.GetSize(), (C2DSize{24, 22}));
    // A slot set again takes the new image.
    EXPECT_TRUE(drawer.SetImage(1, new CSolidTestImage({30, 10}, 1, 2, 3), nullptr));
    drawer.UpdateSize();
    EXPECT_EQ(toggle.GetSize(), (C2DSize{30, 22}));
}

TEST_F(ImageButtonLooksTest, AHoveredSwitchWithoutAHoverImageDrawsNothing)
{
    CRecordingParam& param = NewParam(Objects::kParamTypeBoolean, 0.0, 1.0, 0.0);
    CGUIImageParamToggleSwitch& toggle =
        Place(std::make_unique<CGUIImageParamToggleSwitch>(&param.Get()));
    FillStateImages(toggle.GetDrawer(), 0x17);
    const CTestPixel normal = ShownPixel();
    EXPECT_EQ(normal.blue, kStateColours[1][2]);
    // The hover state set directly: an empty slot hits nothing, so the pointer would not stay.
    toggle.GetPushableState().SetValue(PushableWidget::kHover);
    const CTestPixel hovered = ShownPixel();
    const Core::CColor background = CLightWidgetHarness::kDefaultBackground;
    EXPECT_EQ(hovered.red, background.red);
    EXPECT_EQ(hovered.green, background.green);
    EXPECT_EQ(hovered.blue, background.blue);
}

TEST_F(ImageButtonLooksTest, TheImageParamButtonInEachState)
{
    CRecordingParam& param = NewParam(Objects::kParamTypeInteger, 0.0, 4.0, 2.0);
    ExpectStateReferences(MakeParamButton(param, 5), "image-param-button");
}

TEST_F(ImageButtonLooksTest, TheToggleSwitchInEachState)
{
    CRecordingParam& param = NewParam(Objects::kParamTypeBoolean, 0.0, 1.0, 0.0);
    CGUIImageParamToggleSwitch& toggle =
        Place(std::make_unique<CGUIImageParamToggleSwitch>(&param.Get()));
    FillStateImages(toggle.GetDrawer());
    ExpectStateReferences(toggle, "image-toggle-switch");
}

TEST_F(ImageButtonLooksTest, TheActionButtonInEachState)
{
    Objects::CAction action(nullptr, false);
    CGUIImageActionButton& button =
        Place(std::make_unique<CGUIImageActionButton>(&action, nullptr));
    FillStateImages(button.GetDrawer());
    ExpectStateReferences(button, "image-action-button");
    // Disabled through its action: the disabled image again.
    button.SetEnabled(true);
    action.SetEnabled(false);
    harness.MoveTo(kAwayFromLooks);
    EXPECT_EQ(ShownPixel().red, kStateColours[0][0]);
    DropAll();
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets

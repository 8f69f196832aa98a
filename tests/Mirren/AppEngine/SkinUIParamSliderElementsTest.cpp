// The slider and linear meter elements through the builder: the centres and margins at the
// pixel scale, the positions count handed to the slider's control, the orientation, and the
// bindings made when the model is linked.
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/Core/Geometry.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamLinearMeter.h"
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamLinearSlider.h"
#include "Mirren/DataModel/GUIWidgets/SkinLinearParamSlider.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "tests/Mirren/AppEngine/SkinUIBuilderTestSupport.h"

#include <gtest/gtest.h>

namespace Mirren::AppEngine
{
namespace
{

using DataModel::GUIWidgets::CGUIImageParamLinearMeter;
using DataModel::GUIWidgets::CGUIInvisibleParamLinearSlider;
using DataModel::GUIWidgets::CSkinLinearParamSlider;

// The start methods are called directly through BuildSlider, and the results are read from the
// widget's drawer, mouse control and parameter binding. As for the pads, a parameter is attached
// only by BuildModel.
class SkinUIParamSliderElementsTest : public ::testing::Test,
                                      protected Testing::CSkinUIBuilderTestBase
{
protected:
    using CAttributes = Containers::IConstNamedAttributes;

    SkinUIParamSliderElementsTest() { Model().GetObjects().SetMessageLog(&log); }
    ~SkinUIParamSliderElementsTest() override { skinData.Unload(); }

    // Runs a start method, picks the widget up from the current level while the element is still
    // open, and only then ends it. The cast yields null if the level holds no widget or one of
    // another type, so callers must check the result before using it.
    template<typename TWidget>
    TWidget* BuildSlider(bool (CSkinUIElementsHandler::*start)(const CAttributes&),
                         const Containers::CNamedAttributes& attributes)
    {
        EXPECT_TRUE((handler.*start)(attributes));
        auto* const widget = dynamic_cast<TWidget*>(handler.GetCurrentLevel().lightParent);
        handler.OnWidgetEnd();
        return widget;
    }
};

TEST_F(SkinUIParamSliderElementsTest, ACentreOfMinusOneStaysWhileTheOtherIsScaled)
{
    // The scale comes from the zoom of the skin data here, not from a "scaling" attribute on the
    // element.
    skinData.SetZoom(2.0);
    auto* const slider = BuildSlider<CSkinLinearParamSlider>(
        &CSkinUIElementsHandler::StartImageParamSlider,
        BuilderAttributes({{"h_center", "-1"},
                           {"v_center", "10"},
                           {"thumb_h_center", "3"},
                           {"margin_before", "4"},
                           {"orientation", "horizontal"}}));
    ASSERT_NE(slider, nullptr);
    // -1 is a marker and not a length, so it must not become -2, while the 10 beside it becomes
    // 20. Each coordinate is treated on its own: the thumb below gets 3 * 2 = 6 horizontally and
    // keeps -1 for the vertical centre that was never given.
    EXPECT_EQ(slider->GetDrawer().GetBarCentre(), Core::C2DPoint(-1, 20));
    EXPECT_EQ(slider->GetDrawer().GetThumbCentre(), Core::C2DPoint(6, -1));
    EXPECT_EQ(slider->GetDrawer().GetBar().GetMarginBefore(), 8);
    EXPECT_TRUE(slider->GetDrawer().GetBar().IsHorizontal());
    // One orientation attribute has to reach both the drawn bar and the mouse control; otherwise
    // the slider would be drawn along one axis and dragged along the other.
    EXPECT_TRUE(slider->GetMouseControl().IsHorizontal());
}

TEST_F(SkinUIParamSliderElementsTest, TheSliderHandsItsPositionsCountAsRead)
{
    // A null value stands for an attribute that is not set at all. Leaving it out and writing "-1"
    // give the same count, -1.
    for (const auto& [value, expected] :
         {std::pair<const char*, int>{nullptr, -1}, {"5", 5}, {"-1", -1}})
    {
        Containers::CNamedAttributes attributes;
        if (value != nullptr)
            attributes.SetValue("positions_count", value);
        auto* const slider = BuildSlider<CSkinLinearParamSlider>(
            &CSkinUIElementsHandler::StartImageParamSlider, attributes);
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->GetBinding().GetPositionsCount(), expected)
            << (value != nullptr ? value : "(absent)");
    }
}

TEST_F(SkinUIParamSliderElementsTest, SlidersAndMetersAreBoundAtLink)
{
    // These names combine the ids of the two elements built below with "value" and "pushed". Both
    // are looked up before BuildModel is called, so they must exist as soon as the elements are
    // built.
    Refer({"vu.value", "s.pushed"});
    auto* const param = new DataModel::Objects::CCaptureParam();
    param->GetWritableInfo().SetMax(1.0);
    ASSERT_TRUE(Model().AddCaptureParam("level", param, nullptr, true));
    auto* const slider = BuildSlider<CGUIInvisibleParamLinearSlider>(
        &CSkinUIElementsHandler::StartInvisibleParamSlider,
        BuilderAttributes({{"id", "s"}, {"param_id", "level"}, {"fine_edit_dialog_enabled", "0"}}));
    auto* const meter = BuildSlider<CGUIImageParamLinearMeter>(
        &CSkinUIElementsHandler::StartImageParamLinearMeter,
        BuilderAttributes({{"id", "vu"}, {"param_id", "level"}, {"orientation", "horizontal"}}));
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(meter, nullptr);
    EXPECT_FALSE(slider->GetMouseControl().isFineEditEnabled);
    EXPECT_TRUE(meter->GetDrawer().GetBar().IsHorizontal());
    EXPECT_TRUE(HasObject("s.pushed"));
    EXPECT_NE(FindConstParam("vu.value"), nullptr);
    EXPECT_TRUE(handler.GetModelFactory().BuildModel());
    // The slider and the meter name the same id, and both must end up on that one parameter
    // object.
    EXPECT_EQ(slider->GetBinding().GetParam(), param);
    EXPECT_EQ(meter->GetViewer().GetParam(), param);
}

} // namespace
} // namespace Mirren::AppEngine

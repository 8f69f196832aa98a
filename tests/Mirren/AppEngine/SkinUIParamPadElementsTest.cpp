// The x/y pad and the zoom selector through the builder: the warning of a pad bound to nothing,
// and the axes bound at link under their own prefixes.
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/GUIWidgets/GUIParamMouseCoordinates.h"
#include "Mirren/DataModel/GUIWidgets/GUIXYZoomSelector.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "tests/Mirren/AppEngine/SkinUIBuilderTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirren::AppEngine
{
namespace
{

using DataModel::GUIWidgets::CGUIParamMouseCoordinates;
using DataModel::GUIWidgets::CGUIXYZoomSelector;

class SkinUIParamPadElementsTest : public ::testing::Test,
                                   protected Testing::CSkinUIBuilderTestBase
{
protected:
    using CAttributes = Containers::IConstNamedAttributes;

    SkinUIParamPadElementsTest() { Model().GetObjects().SetMessageLog(&log); }
    ~SkinUIParamPadElementsTest() override { skinData.Unload(); }

    template<typename TWidget>
    TWidget* BuildPad(bool (CSkinUIElementsHandler::*start)(const CAttributes&),
                      const Containers::CNamedAttributes& attributes, bool* result = nullptr)
    {
        const bool isBuilt = (handler.*start)(attributes);
        if (result != nullptr)
            *result = isBuilt;
        auto* const widget = dynamic_cast<TWidget*>(handler.GetCurrentLevel().lightParent);
        handler.OnWidgetEnd();
        return widget;
    }

    DataModel::Objects::CCaptureParam* AddPadParam(const char* id)
    {
        auto* const param = new DataModel::Objects::CCaptureParam();
        param->GetWritableInfo().SetMax(1.0);
        EXPECT_TRUE(Model().AddCaptureParam(id, param, nullptr, true));
        return param;
    }

    [[nodiscard]] int CountNotConnected() const
    {
        int count = 0;
        for (const std::string& message : Messages(1))
            count += message.find(", not connected to any parameter (x or y)") != std::string::npos
                         ? 1
                         : 0;
        return count;
    }
};

TEST_F(SkinUIParamPadElementsTest, AnXYPadWarnsOnlyWhenNoAxisIsNamed)
{
    AddPadParam("p");
    struct CCase
    {
        CAttributeVector attributes;
        int warnings;
    };
    const CCase cases[] = {
        {{}, 1},
        {{{"x_param_id", "p"}}, 0},
        {{{"y_param_id", "p"}}, 0},
        // An empty id is present: no warning, and the link fails on it.
        {{{"x_param_id", ""}}, 0},
    };
    for (const CCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.attributes.empty() ? "(none)" : testCase.attributes[0].first);
        log.Clear();
        bool result = false;
        ASSERT_NE(BuildPad<CGUIParamMouseCoordinates>(&CSkinUIElementsHandler::StartXYParamPad,
                                                      BuilderAttributes(testCase.attributes),
                                                      &result),
                  nullptr);
        EXPECT_TRUE(result);
        EXPECT_EQ(CountNotConnected(), testCase.warnings);
    }
}

TEST_F(SkinUIParamPadElementsTest, AnXYPadBindsOnlyItsNamedAxes)
{
    DataModel::Objects::CCaptureParam* const y = AddPadParam("y");
    auto* const pad = BuildPad<CGUIParamMouseCoordinates>(
        &CSkinUIElementsHandler::StartXYParamPad, BuilderAttributes({{"y_param_id", "y"}}));
    ASSERT_NE(pad, nullptr);
    EXPECT_TRUE(handler.GetModelFactory().BuildModel());
    EXPECT_EQ(pad->GetXBinding().GetParam(), nullptr);
    EXPECT_EQ(pad->GetYBinding().GetParam(), y);
    EXPECT_TRUE(Messages(1).empty());
}

TEST_F(SkinUIParamPadElementsTest, TheZoomSelectorBindsItsSixAxesAndNeverWarns)
{
    const char* const ids[] = {"x", "y", "xz", "yz", "xo", "yo"};
    DataModel::Objects::CCaptureParam* params[6] = {};
    for (int i = 0; i < 6; ++i)
        params[i] = AddPadParam(ids[i]);
    bool result = false;
    auto* const empty = BuildPad<CGUIXYZoomSelector>(
        &CSkinUIElementsHandler::StartXYZoomSelectPad, BuilderAttributes({}), &result);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(result);
    EXPECT_TRUE(Messages(1).empty());
    auto* const selector = BuildPad<CGUIXYZoomSelector>(
        &CSkinUIElementsHandler::StartXYZoomSelectPad,
        BuilderAttributes({{"x_param_id", "x"},
                           {"y_param_id", "y"},
                           {"x_zoom_param_id", "xz"},
                           {"y_zoom_param_id", "yz"},
                           {"x_offset_param_id", "xo"},
                           {"y_offset_param_id", "yo"},
                           {"color", "#FF0000"}}));
    ASSERT_NE(selector, nullptr);
    EXPECT_TRUE(handler.GetModelFactory().BuildModel());
    EXPECT_EQ(selector->GetXBinding().GetParam(), params[0]);
    EXPECT_EQ(selector->GetYBinding().GetParam(), params[1]);
    EXPECT_EQ(selector->GetXZoomBinding().GetParam(), params[2]);
    EXPECT_EQ(selector->GetYZoomBinding().GetParam(), params[3]);
    EXPECT_EQ(selector->GetXOffsetBinding().GetParam(), params[4]);
    EXPECT_EQ(selector->GetYOffsetBinding().GetParam(), params[5]);
    EXPECT_EQ(empty->GetXBinding().GetParam(), nullptr);
}

} // namespace
} // namespace Mirren::AppEngine

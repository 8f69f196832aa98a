// The knob and meter elements through the builder: the gesture attributes each knob hands its
// controls, pixel lengths at the skin's pixel scale, the bindings made when the model is linked
// and the values the elements expose.
#include "Mirren/AppEngine/ParamWidgetExposure.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamKnob.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamMeter.h"
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamKnob.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "tests/Mirren/AppEngine/SkinUIBuilderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

using DataModel::GUIWidgets::CGUIImageParamKnob;
using DataModel::GUIWidgets::CGUIImageParamMeter;
using DataModel::GUIWidgets::CGUIInvisibleParamKnob;

// Knobs and meters are made by their start handlers through Build, and Link then resolves the
// parameter ids they were given. Parameters are added to the model before the link, so a failed
// binding in a test comes from the element's attributes and not from the order of the calls.
class SkinUIParamKnobElementsTest : public ::testing::Test,
                                    protected Testing::CSkinUIBuilderTestBase
{
protected:
    SkinUIParamKnobElementsTest() { Model().GetObjects().SetMessageLog(&log); }
    // Unloads the skin while the handler and the log of the base class still exist.
    ~SkinUIParamKnobElementsTest() override { skinData.Unload(); }

    using CAttributes = Containers::IConstNamedAttributes;

    // The element's widget, left current by its start handler, then its end.
    template<typename TWidget>
    TWidget* Build(bool (CSkinUIElementsHandler::*start)(const CAttributes&),
                   const Containers::CNamedAttributes& attributes, bool* result = nullptr)
    {
        const bool isBuilt = (handler.*start)(attributes);
        if (result != nullptr)
            *result = isBuilt;
        // Read before the end handler, while the new widget is still the current parent. Null
        // means that the element made no widget of the type asked for.
        auto* const widget = dynamic_cast<TWidget*>(handler.GetCurrentLevel().lightParent);
        handler.OnWidgetEnd();
        return widget;
    }

    // Returns false if a binding failed, which does not mean that the others were left unbound.
    bool Link() { return handler.GetModelFactory().BuildModel(); }
    // Adds a parameter with a maximum of 1.0 and returns it for comparison with a widget's
    // binding. The check inside is an EXPECT because an ASSERT can only be used in a function that
    // returns void.
    DataModel::Objects::CCaptureParam* AddParam(const char* id)
    {
        auto* const param = new DataModel::Objects::CCaptureParam();
        param->GetWritableInfo().SetMax(1.0);
        EXPECT_TRUE(Model().AddCaptureParam(id, param, nullptr, true));
        return param;
    }
};

TEST_F(SkinUIParamKnobElementsTest, KnobsHandTheirGestureAttributesToTheirControls)
{
    struct CCase
    {
        CAttributeList values;
        int resetKey;
        bool isFineEdit;
        int wheelDelay;
        bool isHorizontal;
    };
    // Each row changes at most one attribute, and the first gives the defaults. Key and
    // orientation words are matched with their case, so "Ctrl" and "Horizontal" count for nothing.
    // The fine edit dialog is switched off by "0" and "false" but not by "no", and a wheel delay
    // of "0" is kept as 0, not replaced by the default of 200.
    const CCase cases[] = {
        {{}, 0, true, 200, false},
        {{{"reset_modifier_key", "ctrl"}}, 3, true, 200, false},
        {{{"reset_modifier_key", "Ctrl"}}, 0, true, 200, false},
        {{{"fine_edit_dialog_enabled", "0"}}, 0, false, 200, false},
        {{{"fine_edit_dialog_enabled", "false"}}, 0, false, 200, false},
        {{{"fine_edit_dialog_enabled", "no"}}, 0, true, 200, false},
        {{{"mouse_wheel_end_capture_delay_ms", "0"}}, 0, true, 0, false},
        {{{"orientation", "horizontal"}}, 0, true, 200, true},
        {{{"orientation", "Horizontal"}}, 0, true, 200, false},
    };
    for (const CCase& c : cases)
    {
        const Containers::CNamedAttributes attributes = BuilderAttributes(c.values);
        // An empty list has no first pair to read, hence the separate label for the row without
        // attributes.
        const std::string trace =
            c.values.size() == 0 ? std::string("(none)")
                                 : std::string(c.values.begin()->first) + "=" +
                                       c.values.begin()->second;
        SCOPED_TRACE(trace);
        auto* const image =
            Build<CGUIImageParamKnob>(&CSkinUIElementsHandler::StartImageParamKnob, attributes);
        auto* const invisible = Build<CGUIInvisibleParamKnob>(
            &CSkinUIElementsHandler::StartInvisibleParamKnob, attributes);
        ASSERT_NE(image, nullptr);
        ASSERT_NE(invisible, nullptr);
        EXPECT_EQ(image->GetMouseControl().GetResetModifierKey(), c.resetKey);
        EXPECT_EQ(invisible->GetMouseControl().GetResetModifierKey(), c.resetKey);
        // The fine edit flag has to reach the mouse and the keyboard control alike, since each
        // keeps a copy of its own.
        EXPECT_EQ(image->GetMouseControl().isFineEditEnabled, c.isFineEdit);
        EXPECT_EQ(image->GetKeyboardControl().isFineEditEnabled, c.isFineEdit);
        EXPECT_EQ(invisible->GetKeyboardControl().isFineEditEnabled, c.isFineEdit);
        EXPECT_EQ(image->GetMouseControl().wheelEndCaptureDelayMs, c.wheelDelay);
        EXPECT_EQ(invisible->GetMouseControl().wheelEndCaptureDelayMs, c.wheelDelay);
        EXPECT_EQ(image->GetMouseControl().IsHorizontal(), c.isHorizontal);
    }
}

TEST_F(SkinUIParamKnobElementsTest, PixelLengthsAreScaledAndRoundedAwayFromZero)
{
    struct CCase
    {
        const char* value;
        double zoom;
        int expected;
    };
    // A length is multiplied by the zoom and halves go away from zero: 3 at 1.5 is 4.5 and becomes
    // 5, and -3 becomes -5. The unreadable "x" falls back to the default of -1, which is scaled
    // too and gives -2 at 2.0.
    const CCase cases[] = {
        {"100", 1.5, 150}, {"100", 1.25, 125}, {"3", 1.5, 5},
        {"-3", 1.5, -5},   {"7", 1.0, 7},      {"x", 2.0, -2},
        // Held to what a skin may give, not wrapped past the integers.
        {"2147483647", 1.5, kMaxSkinPixelLength},
        {"-2147483647", 2.0, -kMaxSkinPixelLength},
        {"65536", 1.0, kMaxSkinPixelLength},
        {"65535", 1.0, 65535},
    };
    for (const CCase& c : cases)
    {
        // The zoom is read at the time of the call, so it is set before each length is read.
        skinData.SetZoom(c.zoom);
        EXPECT_EQ(handler.ReadPixelLength(BuilderAttributes({{"pixel_range", c.value}}),
                                          "pixel_range", -1),
                  c.expected)
            << c.value << " at " << c.zoom;
    }
}

TEST_F(SkinUIParamKnobElementsTest, AKnobIsBoundWhenTheModelIsLinked)
{
    DataModel::Objects::CCaptureParam* const gain = AddParam("gain");
    // A string object gives the third knob an id that exists but is not a parameter, a different
    // failure from having no id at all.
    auto* const text = new DataModel::Objects::CCaptureString();
    ASSERT_TRUE(Model().AddString("label", text, nullptr, true));
    auto* const bound = Build<CGUIImageParamKnob>(&CSkinUIElementsHandler::StartImageParamKnob,
                                                  BuilderAttributes({{"param_id", "gain"}}));
    auto* const unbound = Build<CGUIInvisibleParamKnob>(
        &CSkinUIElementsHandler::StartInvisibleParamKnob, BuilderAttributes({}));
    auto* const onString = Build<CGUIImageParamKnob>(
        &CSkinUIElementsHandler::StartImageParamKnob, BuilderAttributes({{"param_id", "label"}}));
    ASSERT_NE(bound, nullptr);
    ASSERT_NE(unbound, nullptr);
    ASSERT_NE(onString, nullptr);
    // Two of the three knobs cannot be bound, so the link as a whole fails. It still goes through
    // all of them, and "gain" is bound in spite of the errors.
    EXPECT_FALSE(Link());
    EXPECT_EQ(bound->GetBinding().GetParam(), gain);
    EXPECT_EQ(unbound->GetBinding().GetParam(), nullptr);
    EXPECT_EQ(onString->GetBinding().GetParam(), nullptr);
    const std::vector<std::string> errors = Messages(Core::kMessageTypeError);
    // The count is asserted because the entries are indexed next. Errors come in the order in
    // which the elements were built, and the first starts with a colon because the knob without
    // "param_id" has no id to print.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], ": Unknown identifier (object does not exist).");
    EXPECT_NE(errors[1].find("label: Unknown parameter identifier"), std::string::npos)
        << errors[1];
}

TEST_F(SkinUIParamKnobElementsTest, AKnobExposesItsValuePushedStateAndDefaultKeys)
{
    Refer({"k.value", "k.capturing", "k.pushed", "k.default_keys_enabled"});
    AddParam("gain");
    bool result = false;
    auto* const knob = Build<CGUIImageParamKnob>(
        &CSkinUIElementsHandler::StartImageParamKnob,
        BuilderAttributes({{"id", "k"}, {"param_id", "gain"}, {"default_keys_enabled", "0"}}),
        &result);
    ASSERT_NE(knob, nullptr);
    EXPECT_TRUE(result);
    // Turning the default keys off disables the keyboard control, yet "k.default_keys_enabled" is
    // still exposed.
    EXPECT_FALSE(knob->GetKeyboardControl().IsEnabled());
    for (const char* id : {"k.value", "k.capturing", "k.pushed", "k.default_keys_enabled"})
        EXPECT_TRUE(HasObject(id)) << id;
    // Without an id nothing is exposed and the element still succeeds.
    auto* const plain = Build<CGUIInvisibleParamKnob>(
        &CSkinUIElementsHandler::StartInvisibleParamKnob, BuilderAttributes({{"id", ""}}),
        &result);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(result);
    // Default keys are on when the attribute is absent.
    EXPECT_TRUE(plain->GetKeyboardControl().IsEnabled());
}

TEST_F(SkinUIParamKnobElementsTest, AMeterShowsItsParameterAndExposesItsValueReadOnly)
{
    Refer({"vu.value"});
    DataModel::Objects::CCaptureParam* const level = AddParam("level");
    bool result = false;
    // The image count is taken when the element starts, so it can be checked before the link; the
    // parameter is there only after it.
    auto* const meter = Build<CGUIImageParamMeter>(
        &CSkinUIElementsHandler::StartImageParamMeter,
        BuilderAttributes({{"id", "vu"}, {"param_id", "level"}, {"images_count", "5"}}), &result);
    ASSERT_NE(meter, nullptr);
    EXPECT_TRUE(result);
    EXPECT_EQ(meter->GetDrawer().GetImagesCount(), 5);
    EXPECT_TRUE(Link());
    EXPECT_EQ(meter->GetViewer().GetParam(), level);
    // The displayed value can be found as a constant one only, so the skin can follow the meter
    // but not set it.
    EXPECT_NE(FindConstParam("vu.value"), nullptr);
    EXPECT_EQ(FindParam("vu.value"), nullptr);
}

} // namespace
} // namespace Mirren::AppEngine

// The button and toggle switch elements through the builder: the loop flag and its value, the
// reset key, the default keys, the pushed state, and the bindings made when the model is linked.
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamButton.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamToggleSwitch.h"
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamButton.h"
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamToggleSwitch.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "tests/Mirren/AppEngine/SkinUIBuilderTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirren::AppEngine
{
namespace
{

using DataModel::GUIWidgets::CGUIImageParamButton;
using DataModel::GUIWidgets::CGUIImageParamToggleSwitch;
using DataModel::GUIWidgets::CGUIInvisibleParamButton;
using DataModel::GUIWidgets::CGUIInvisibleParamToggleSwitch;

// Each test fills a set of attributes, runs a start handler with it through BuildButton and checks
// the widget that comes back. Values exposed under an element's id are looked up in the model
// afterwards. Bindings are checked only after BuildModel has run, since an element names its
// parameter by id and the link resolves that id.
class SkinUIParamButtonElementsTest : public ::testing::Test,
                                      protected Testing::CSkinUIBuilderTestBase
{
protected:
    using CAttributes = Containers::IConstNamedAttributes;

    // Messages about the model's objects go to the fixture's log from the start, before a test
    // adds or looks up an object.
    SkinUIParamButtonElementsTest() { Model().GetObjects().SetMessageLog(&log); }
    // A derived destructor runs before the base's members are destroyed, so the skin is unloaded
    // while those members still exist.
    ~SkinUIParamButtonElementsTest() override { skinData.Unload(); }

    // The element's widget, left current by its start handler, then its end.
    template<typename TWidget>
    TWidget* BuildButton(bool (CSkinUIElementsHandler::*start)(const CAttributes&),
                         const Containers::CNamedAttributes& attributes, bool* result = nullptr)
    {
        const bool isBuilt = (handler.*start)(attributes);
        if (result != nullptr)
            *result = isBuilt;
        // The level's parent has to be read before OnWidgetEnd closes the element. A widget of
        // another type makes the cast give null, so callers assert on the result before they use
        // it.
        auto* const widget = dynamic_cast<TWidget*>(handler.GetCurrentLevel().lightParent);
        handler.OnWidgetEnd();
        return widget;
    }
};

TEST_F(SkinUIParamButtonElementsTest, LoopIsOnUnlessTheElementSaysFalse)
{
    // Of these values just "0" and "false" switch the loop off; an absent attribute and a word
    // such as "no" leave it on.
    for (const auto& [value, expected] : {std::pair<const char*, bool>{nullptr, true},
                                          {"0", false},
                                          {"false", false},
                                          {"no", true},
                                          {"1", true}})
    {
        Containers::CNamedAttributes attributes;
        if (value != nullptr)
            attributes.SetValue("loop", value);
        // A null pointer cannot be shown as text, so the absent case gets a label of its own.
        SCOPED_TRACE(value != nullptr ? value : "(absent)");
        auto* const image = BuildButton<CGUIImageParamButton>(
            &CSkinUIElementsHandler::StartImageParamButton, attributes);
        auto* const invisible = BuildButton<CGUIInvisibleParamButton>(
            &CSkinUIElementsHandler::StartInvisibleParamButton, attributes);
        ASSERT_NE(image, nullptr);
        ASSERT_NE(invisible, nullptr);
        EXPECT_EQ(image->GetLoop(), expected);
        EXPECT_EQ(invisible->GetLoop(), expected);
    }
}

TEST_F(SkinUIParamButtonElementsTest, AButtonExposesPushedAndLoopOnlyWithAnId)
{
    // The two ids that start with a dot are what a missing element id would yield. Referring to
    // them matters: otherwise their absence below could simply mean that the skin never asked for
    // them.
    Refer({"b.pushed", "b.loop", ".pushed", ".loop"});
    bool result = false;
    ASSERT_NE(BuildButton<CGUIInvisibleParamButton>(
                  &CSkinUIElementsHandler::StartInvisibleParamButton, BuilderAttributes({}),
                  &result),
              nullptr);
    EXPECT_TRUE(result);
    EXPECT_FALSE(HasObject(".pushed"));
    EXPECT_FALSE(HasObject(".loop"));
    auto* const button = BuildButton<CGUIImageParamButton>(
        &CSkinUIElementsHandler::StartImageParamButton,
        BuilderAttributes({{"id", "b"}, {"loop", "false"}, {"loop.name", "Wrap"}}), &result);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(result);
    EXPECT_TRUE(HasObject("b.pushed"));
    Param* const loop = FindParam("b.loop");
    ASSERT_NE(loop, nullptr);
    // The attribute "false" reads back as 0.0, and "loop.name" gives the exposed value its display
    // name.
    EXPECT_EQ(loop->GetValue(), 0.0);
    EXPECT_STREQ(loop->GetInfo().GetName(), "Wrap");
    // The value works in both directions: writing 1.0 turns on the loop of the button that was
    // built with it off.
    loop->SetValue(1.0);
    EXPECT_TRUE(button->GetLoop());
}

TEST_F(SkinUIParamButtonElementsTest, SwitchesTakeTheirDefaultKeysAndAreBoundAtLink)
{
    Refer({"s.default_keys_enabled", "s.pushed"});
    auto* const param = new DataModel::Objects::CCaptureParam();
    param->GetWritableInfo().SetMax(1.0);
    ASSERT_TRUE(Model().AddCaptureParam("gate", param, nullptr, true));
    // Only the image switch turns its default keys off, so the invisible one shows that an absent
    // attribute leaves them on.
    auto* const image = BuildButton<CGUIImageParamToggleSwitch>(
        &CSkinUIElementsHandler::StartImageParamToggleSwitch,
        BuilderAttributes({{"id", "s"}, {"param_id", "gate"}, {"default_keys_enabled", "false"}}));
    auto* const invisible = BuildButton<CGUIInvisibleParamToggleSwitch>(
        &CSkinUIElementsHandler::StartInvisibleParamToggleSwitch,
        BuilderAttributes({{"param_id", "gate"}}));
    ASSERT_NE(image, nullptr);
    ASSERT_NE(invisible, nullptr);
    EXPECT_FALSE(image->GetUserControl().GetKeysEnabled().IsEnabled());
    EXPECT_TRUE(invisible->GetUserControl().GetKeysEnabled().IsEnabled());
    EXPECT_TRUE(HasObject("s.default_keys_enabled"));
    EXPECT_TRUE(HasObject("s.pushed"));
    // One link binds both switches, and two widgets may share the same parameter.
    EXPECT_TRUE(handler.GetModelFactory().BuildModel());
    EXPECT_EQ(image->GetBinding().GetParam(), param);
    EXPECT_EQ(invisible->GetBinding().GetParam(), param);
}

} // namespace
} // namespace Mirren::AppEngine

// Controls and viewers bound to the objects of a real skin model through the builder: bindings are
// queued when an element is read, run by the linking step of the model build and undone when the
// skin is disconnected; a control's own values as model objects; the enumerated attributes.
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/Controls/ActionControl.h"
#include "Mirren/DataModel/Controls/ParamControl.h"
#include "Mirren/DataModel/Controls/ParamTextViewer.h"
#include "Mirren/DataModel/Controls/ParamViewerConfig.h"
#include "Mirren/DataModel/Controls/StringViewer.h"
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamKnob.h"
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "tests/Mirren/AppEngine/SkinUIBuilderTestSupport.h"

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

using DataModel::Controls::CActionControl;
using DataModel::Controls::CParamControl;
using DataModel::Controls::CParamTextViewer;
using DataModel::Controls::CParamViewerConfig;
using DataModel::Controls::CStringViewer;

// A string viewer that counts its disconnections.
class CBindingTestStringViewer final : public CStringViewer
{
public:
    // Counts first and then forwards, so the string is still let go. The tests can check both the
    // number of calls and that GetString() is null afterwards.
    void Disconnect() override
    {
        ++disconnections;
        CStringViewer::Disconnect();
    }
    int disconnections = 0;
};

// Made before the skin and destroyed after it: the model's values over them go first.
struct CBindingTestControls
{
    CParamControl control;
    CParamControl xControl;
    CParamControl yControl;
};

// C++ builds base classes in the order listed and destroys them in reverse, so the controls must
// stay ahead of the builder base that holds skinData. With the two swapped, the controls would die
// while the skin still held values over them.
class SkinUIBindingsTest : protected CBindingTestControls,
                           public Testing::CSkinUIBuilderTestBase,
                           public ::testing::Test
{
protected:
    // The model's objects report into the same log the handler was given, so Errors() sees
    // messages from both. The builder base, with its log and skinData, is complete before this
    // body runs.
    SkinUIBindingsTest() { Model().GetObjects().SetMessageLog(&log); }

    // The returned pointer serves for comparing with what a control ended up bound to. The tests
    // never delete the param once it has been handed to the model.
    DataModel::Objects::CCaptureParam* AddParam(const char* id)
    {
        auto* const param = new DataModel::Objects::CCaptureParam();
        // EXPECT rather than ASSERT, because an ASSERT returns without a value and so cannot be
        // used in a function that returns a pointer.
        EXPECT_TRUE(Model().AddCaptureParam(id, param, nullptr, true));
        return param;
    }

    DataModel::Objects::CAction* AddAction(const char* id)
    {
        auto* const action = new DataModel::Objects::CAction(nullptr, false);
        EXPECT_TRUE(Model().AddConstAction(id, action, nullptr, true));
        return action;
    }

    // The linking step of the model build, which runs the queued bindings.
    bool Link() { return handler.GetModelFactory().BuildModel(); }
    // Keeps log order and drops other severities. Linking does not clear the log, so errors add up
    // over several Link() calls in a test unless log.Clear() runs between them.
    std::vector<std::string> Errors() const { return Messages(Core::kMessageTypeError); }
};

// With both attributes present a1 wins, with only action_id a2 is bound, and with neither the
// binding is still queued and fails: Link() returns false, the control has no action and one error
// is logged.
TEST_F(SkinUIBindingsTest, AnActionElementBindsActionBeforeActionId)
{
    struct CCase
    {
        Containers::CNamedAttributes attributes;
        int expected; // 1: a1, 2: a2, 0: none
    };
    const CCase cases[] = {
        {BuilderAttributes({{"action", "a1"}, {"action_id", "a2"}}), 1},
        {BuilderAttributes({{"action_id", "a2"}}), 2},
        {BuilderAttributes({}), 0},
    };
    // Added once for all the rows. Disconnecting at the end of a row undoes the binding but leaves
    // the model's actions in place, so the second row can still find a2.
    DataModel::Objects::CAction* const a1 = AddAction("a1");
    DataModel::Objects::CAction* const a2 = AddAction("a2");
    for (const CCase& c : cases)
    {
        // Each row must see its own errors alone. If the failing row were moved to the front, its
        // message would otherwise show up in the rows after it.
        log.Clear();
        CActionControl actionControl;
        // The call names only action_id. The handler itself looks at "action" first, which is why
        // the first row yields a1.
        handler.AddConnectCommand("action_id", &actionControl, c.attributes, nullptr);
        const bool linked = Link();
        EXPECT_EQ(linked, c.expected != 0);
        const DataModel::Objects::IConstAction* const expected = c.expected == 1   ? a1
                                                                 : c.expected == 2 ? a2
                                                                                   : nullptr;
        EXPECT_EQ(actionControl.GetAction(), expected);
        const std::vector<std::string> expectedErrors =
            c.expected == 0
                ? std::vector<std::string>{": Unknown identifier (object does not exist)."}
                : std::vector<std::string>{};
        EXPECT_EQ(Errors(), expectedErrors);
        // actionControl goes out of scope at the end of this pass, so the skin has to drop its
        // binding now or it would keep the address of a dead control.
        skinData.Disconnect();
    }
}

// The prefix is put in front of the attribute name: "x_" with "param_id" reads x_param_id and
// finds x. There is no fallback, so the control named missing stays unbound although a plain
// param_id naming gain is there.
TEST_F(SkinUIBindingsTest, APrefixedBindingReadsOnlyThePrefixedAttribute)
{
    DataModel::Objects::CCaptureParam* const gain = AddParam("gain");
    DataModel::Objects::CCaptureParam* const x = AddParam("x");
    CParamControl prefixed;
    CParamControl unprefixed;
    CParamControl missing;
    const auto both = BuilderAttributes({{"param_id", "gain"}, {"x_param_id", "x"}});
    const auto plain = BuilderAttributes({{"param_id", "gain"}});
    handler.AddConnectCommand("param_id", &prefixed, both, "x_");
    handler.AddConnectCommand("param_id", &unprefixed, both, nullptr);
    handler.AddConnectCommand("param_id", &missing, plain, "x_");
    // One failed binding out of three is enough for a false result, even though the other two are
    // bound.
    EXPECT_FALSE(Link());
    EXPECT_EQ(prefixed.GetParam(), x);
    EXPECT_EQ(unprefixed.GetParam(), gain);
    EXPECT_EQ(missing.GetParam(), nullptr);
    EXPECT_EQ(Errors(), std::vector<std::string>{": Unknown identifier (object does not exist)."});
    // The three controls are locals and die before the fixture's skin does, so the skin must
    // release them before the body returns.
    skinData.Disconnect();
}

// The good binding sits between two failing ones. It shows that a failure does not stop the run,
// and that messages follow the order of queueing.
TEST_F(SkinUIBindingsTest, FailedBindingsAreReportedInOrderAndTheOthersStillRun)
{
    AddParam("gain");
    // Without this string the first binding would fail as an unknown identifier, and the wrong
    // type case would not be tested at all.
    ASSERT_TRUE(
        Model().AddString("name", new DataModel::Objects::CCaptureString("n"), nullptr, true));
    CParamTextViewer wrongType;
    CParamTextViewer good;
    CParamTextViewer absent;
    handler.AddConnectCommand("param_id", &wrongType,
                               BuilderAttributes({{"param_id", "name"}}), nullptr);
    handler.AddConnectCommand("param_id", &good, BuilderAttributes({{"param_id", "gain"}}),
                               nullptr);
    handler.AddConnectCommand("param_id", &absent, BuilderAttributes({{"param_id", "nope"}}),
                               nullptr);
    EXPECT_FALSE(Link());
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "name: Unknown read only parameter identifier (wrong object type).",
                            "nope: Unknown identifier (object does not exist)."}));
    EXPECT_EQ(wrongType.GetParam(), nullptr);
    EXPECT_NE(good.GetParam(), nullptr);
    EXPECT_EQ(absent.GetParam(), nullptr);
    skinData.Disconnect();
}

// The id is looked up when Link() runs and not when the command is queued. An earlier lookup would
// miss the param, leave the control unbound and log an error.
TEST_F(SkinUIBindingsTest, AnObjectMadeAfterTheElementIsFoundAtLinkTime)
{
    handler.AddConnectCommand("param_id", &control, BuilderAttributes({{"param_id", "late"}}),
                               nullptr);
    // As a collection or a script does while the model is built.
    DataModel::Objects::CCaptureParam* const late = AddParam("late");
    EXPECT_TRUE(Link());
    EXPECT_EQ(control.GetParam(), late);
    EXPECT_TRUE(Errors().empty());
    skinData.Disconnect();
}

// A binding without a target (an element whose control was not made) queues no lookup: its id is
// neither looked for nor reported, and the skin's disconnection passes over it.
TEST_F(SkinUIBindingsTest, ABindingWithoutTargetLooksNothingUp)
{
    // The cast gives the null a control type, which a bare nullptr does not have.
    handler.AddConnectCommand("param_id", static_cast<CParamControl*>(nullptr),
                              BuilderAttributes({{"param_id", "nowhere"}}), nullptr);
    EXPECT_TRUE(Link());
    EXPECT_TRUE(Errors().empty());
    skinData.Disconnect();
}

// A binding is undone because it was queued, not because it succeeded: the viewer whose id was
// never found is disconnected once too.
TEST_F(SkinUIBindingsTest, EveryBindingIsUndoneWhenTheSkinDisconnects)
{
    ASSERT_TRUE(
        Model().AddString("name", new DataModel::Objects::CCaptureString("n"), nullptr, true));
    CBindingTestStringViewer bound;
    CBindingTestStringViewer failed;
    handler.AddConnectCommand("string_id", &bound, BuilderAttributes({{"string_id", "name"}}),
                               nullptr);
    handler.AddConnectCommand("string_id", &failed, BuilderAttributes({{"string_id", "x"}}),
                               nullptr);
    EXPECT_FALSE(Link());
    EXPECT_NE(bound.GetString(), nullptr);
    // Linking must not disconnect a viewer on its way to binding it, or the counts below would be
    // off by one.
    EXPECT_EQ(bound.disconnections, 0);
    skinData.Disconnect();
    EXPECT_EQ(bound.disconnections, 1);
    EXPECT_EQ(failed.disconnections, 1);
    EXPECT_EQ(bound.GetString(), nullptr);
    // Run once: a second disconnection finds nothing left.
    skinData.Disconnect();
    EXPECT_EQ(bound.disconnections, 1);
}

TEST_F(SkinUIBindingsTest, ADescriptionIsBoundByItsPrefixedInfoId)
{
    // No line below adds objects under these ids. Listing them as required and then adding gain
    // and pan is what lets the bindings find them.
    Refer({"gain.info", "pan.info"});
    DataModel::Objects::CCaptureParam* const gain = AddParam("gain");
    DataModel::Objects::CCaptureParam* const pan = AddParam("pan");
    CParamViewerConfig plain;
    CParamViewerConfig axis;
    // One element carries both ids. The null prefix reads param_info_id and gets gain's
    // description; "x_" reads x_param_info_id and gets pan's.
    const auto attributes =
        BuilderAttributes({{"param_info_id", "gain.info"}, {"x_param_info_id", "pan.info"}});
    handler.BindParamInfo(&plain, attributes, nullptr);
    handler.BindParamInfo(&axis, attributes, "x_");
    EXPECT_TRUE(Link());
    // Compared by address: the config refers to the param's own description and not to a copy.
    EXPECT_EQ(plain.GetParamInfo(), &gain->GetInfo());
    EXPECT_EQ(axis.GetParamInfo(), &pan->GetInfo());

    // "gain" names the param itself, not its description, so the object is found but has the wrong
    // type. The single error expected below also shows that the first Link() logged none.
    CParamViewerConfig wrong;
    handler.BindParamInfo(&wrong, BuilderAttributes({{"param_info_id", "gain"}}), nullptr);
    EXPECT_FALSE(Link());
    EXPECT_EQ(wrong.GetParamInfo(), nullptr);
    EXPECT_EQ(Errors(), std::vector<std::string>{
                            "gain: Unknown parameter info identifier (wrong object type)."});
    skinData.Disconnect();
    // plain was bound by the first Link(), and one disconnection still releases it after a second
    // one has run.
    EXPECT_EQ(plain.GetParamInfo(), nullptr);
}

// ---- control sub-objects ----

TEST_F(SkinUIBindingsTest, AControlWithoutIdExposesNothing)
{
    // Both ids are requested, so the null lookups below come from the missing control id and not
    // from a lack of demand.
    Refer({".value", ".capturing"});
    // Having no id is not a failure: the call returns true and adds nothing.
    EXPECT_TRUE(handler.ExposeControlState(control, BuilderAttributes({}), nullptr));
    EXPECT_TRUE(handler.ExposeControlState(control, BuilderAttributes({{"id", ""}}), nullptr));
    EXPECT_EQ(Model().GetObjects().GetObject(".value"), nullptr);
    EXPECT_EQ(Model().GetObjects().GetObject(".capturing"), nullptr);
}

// The element's value.max of 10 does not reach the exposed object, whose range stays 0 to 1.
// Capturing the object captures the control behind it.
TEST_F(SkinUIBindingsTest, TheValueOfAControlIsAnIntegerOfZeroToOneWithTheControlsCapture)
{
    Refer({"gain.value"});
    ASSERT_TRUE(handler.ExposeControlState(
        control, BuilderAttributes({{"id", "gain"}, {"value.max", "10"}}), nullptr));
    auto* const value = Model().GetObjects().GetTypedObject<ISkinModel::Param>("gain.value", false);
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value->GetInfo().GetName(), "gain.value");
    EXPECT_EQ(value->GetInfo().GetType(), DataModel::Objects::kParamTypeInteger);
    EXPECT_EQ(value->GetInfo().GetMin(), 0.0);
    EXPECT_EQ(value->GetInfo().GetMax(), 1.0);
    // Only gain.value was requested, so the capture state is not made, whereas the pad test lists
    // its capturing ids and gets them.
    EXPECT_EQ(Model().GetObjects().GetObject("gain.capturing"), nullptr);
    value->BeginCapture();
    EXPECT_TRUE(control.IsCaptured());
    value->EndCapture();
    EXPECT_FALSE(control.IsCaptured());
}

// The prefix goes after the dot: id "pad" with "x_" gives pad.x_value and pad.x_capturing. One
// call per axis makes both objects.
TEST_F(SkinUIBindingsTest, APadExposesTheValueAndCaptureStateOfEachAxis)
{
    Refer({"pad.x_value", "pad.y_value", "pad.x_capturing", "pad.y_capturing"});
    // The fixture's controls are used instead of locals because this test ends without unloading
    // the skin, and the exposed objects must not outlive their controls.
    CParamControl& x = xControl;
    CParamControl& y = yControl;
    const auto attributes = BuilderAttributes({{"id", "pad"}});
    ASSERT_TRUE(handler.ExposeControlState(x, attributes, "x_"));
    ASSERT_TRUE(handler.ExposeControlState(y, attributes, "y_"));
    for (const char* id : {"pad.x_value", "pad.y_value"})
        EXPECT_NE(Model().GetObjects().GetTypedObject<ISkinModel::Param>(id, false), nullptr) << id;
    auto* const xCapturing =
        Model().GetObjects().GetTypedObject<ISkinModel::ConstParam>("pad.x_capturing", false);
    auto* const yCapturing =
        Model().GetObjects().GetTypedObject<ISkinModel::ConstParam>("pad.y_capturing", false);
    ASSERT_NE(xCapturing, nullptr);
    ASSERT_NE(yCapturing, nullptr);
    EXPECT_EQ(xCapturing->GetInfo().GetType(), DataModel::Objects::kParamTypeBoolean);
    EXPECT_EQ(xCapturing->GetValue(), 0.0);
    // Capturing one axis must leave the other at 0, which shows that each state object follows its
    // own control.
    x.BeginCapture();
    EXPECT_EQ(xCapturing->GetValue(), 1.0);
    EXPECT_EQ(yCapturing->GetValue(), 0.0);
    x.EndCapture();
    EXPECT_EQ(xCapturing->GetValue(), 0.0);
}

TEST_F(SkinUIBindingsTest, PushedFollowsTheWidgetsPushedState)
{
    Refer({"k.pushed"});
    // Declared before the knob, which is given its address, so that it is destroyed after it.
    DataModel::Objects::CCaptureParam param;
    DataModel::GUIWidgets::CGUIInvisibleParamKnob knob(&param, &timers);
    DataModel::GUIWidgets::CPushableWidgetState& state = knob.GetPushableState();
    EXPECT_TRUE(handler.ExposePushedState(state, BuilderAttributes({{"id", ""}})));
    EXPECT_EQ(Model().GetObjects().GetObject(".pushed"), nullptr);
    ASSERT_TRUE(handler.ExposePushedState(state, BuilderAttributes({{"id", "k"}})));
    auto* const pushed =
        Model().GetObjects().GetTypedObject<ISkinModel::ConstParam>("k.pushed", false);
    ASSERT_NE(pushed, nullptr);
    // The description's name is fixed here and does not repeat the id, unlike the value object,
    // which is called "gain.value".
    EXPECT_STREQ(pushed->GetInfo().GetName(), "Pushed");
    EXPECT_EQ(pushed->GetValue(), 0.0);
    // The flag is set before the event is raised, so that whoever is notified finds the new state.
    state.GetPushedFlag() = true;
    state.GetPushedChangedEvent().Notify();
    EXPECT_EQ(pushed->GetValue(), 1.0);
    // The converter hands back an array through the out pointer, and the caller must free it with
    // delete[].
    char* text = nullptr;
    pushed->GetInfo().GetValueToText()->ValueToText(1.0, &text);
    EXPECT_STREQ(text, "down");
    delete[] text;
    // The model's values go before the widget.
    skinData.Unload();
}

// ---- readers ----

TEST(SkinUIAttributeReadersTest, EnumeratedWordsReadExactly)
{
    using H = CSkinUIElementsHandler;
    struct CCase
    {
        const char* name;
        const char* value; // null: absent
        // A plain function pointer lets ReadImportFlags stand in the table directly. The other
        // readers need extra arguments, so lambdas without captures wrap them and convert to this
        // type.
        int (*read)(const Containers::IConstNamedAttributes&);
        int expected;
    };
    static const auto pen = [](const Containers::IConstNamedAttributes& a)
    { return H::ReadPenStyle(a, "pen_style"); };
    static const auto graph = [](const Containers::IConstNamedAttributes& a)
    { return H::ReadGraphStyle(a, "graph_style"); };
    static const auto draw = [](const Containers::IConstNamedAttributes& a)
    { return H::Read3DDrawStyle(a, "x_"); };
    // Case matters: "Dash" gives 0, the same as an absent attribute. For draw styles the default
    // is 2, and an unprefixed draw_style is ignored under "x_". Import flags start at 15 and lose
    // a bit when switched off: defines leaves 15 - 8 = 7, variables 15 - 2 = 13.
    const CCase cases[] = {
        {"pen_style", "Dash", pen, 0},
        {"pen_style", "dash", pen, 1},
        {"pen_style", "dot", pen, 2},
        {"pen_style", "dash_dot", pen, 3},
        {"pen_style", "dash_dot_dot", pen, 4},
        {"pen_style", nullptr, pen, 0},
        {"graph_style", "filled", graph, 2},
        {"graph_style", "bargraph", graph, 1},
        {"graph_style", "other", graph, 0},
        {"x_draw_style", nullptr, draw, 2},
        {"x_draw_style", "points", draw, 0},
        {"x_draw_style", "wireframe", draw, 1},
        {"draw_style", "points", draw, 2},
        {"import_defines", "0", &H::ReadImportFlags, 7},
        {"import_variables", "false", &H::ReadImportFlags, 13},
        {"import_templates", "1", &H::ReadImportFlags, 15},
        {"import_templates", nullptr, &H::ReadImportFlags, 15},
    };
    for (const CCase& c : cases)
    {
        // A fresh set for each row, so a reader sees at most the one attribute under test, and
        // none at all when the value is null.
        Containers::CNamedAttributes attributes;
        if (c.value != nullptr)
            attributes.SetValue(c.name, c.value);
        // All rows share this one check, so the streamed name and value tell which of them failed.
        EXPECT_EQ(c.read(attributes), c.expected)
            << c.name << "=" << (c.value != nullptr ? c.value : "(absent)");
    }
}

} // namespace
} // namespace Mirren::AppEngine

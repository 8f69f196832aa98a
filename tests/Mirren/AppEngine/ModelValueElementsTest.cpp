// The creators of stored model values read from fixtures with the real parser, factory and skin
// model: parameters, strings, curves, surfaces, properties, groups, the persistence and exposure
// lists, and the group listener on its own.
#include "Mirren/AppEngine/EngineObjects.h"
#include "Mirren/AppEngine/GroupModelListener.h"
#include "Mirren/Core/Capture.h"
#include "Mirren/DataModel/CaptureCurve.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureSurface.h"
#include "Mirren/DataModel/ModelObjectLookup.h"
#include "Mirren/DataModel/ObjectsGroup.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/Core/RefreshTime.h"
#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/TypedObjectLookup.h"

#include "tests/Mirren/AppEngine/ModelFactoryTestSupport.h"
#include "tests/Mirren/AppEngine/ModelStateTestSupport.h"

namespace Mirren::AppEngine::Testing
{
namespace
{

// A refreshable object, as a model's timer proxies are.
class CValuesRefreshable final : public Runtime::IDynamicObject, public Core::IRefreshTime
{
public:
    const void* GetInterface(const char* id) const override
    {
        // Shares the lookup of the non-const overload; the cast is harmless because that lookup
        // changes nothing in the object.
        return const_cast<CValuesRefreshable*>(this)->GetInterface(id);
    }
    void* GetInterface(const char* id) override
    {
        // An interface has to be listed here to be found by its id. Without IRefreshTime the
        // period of this object could not be reached through the model's dictionary.
        return Runtime::AnswerInterface<Runtime::IDynamicObject, Core::IRefreshTime>(*this, id);
    }
    void SetRefreshTime(int ms) override { period = ms; }
    int GetRefreshTime() const override { return period; }

    // Differs from the 50 and 200 the root element test expects, so a period that was not applied
    // is noticed.
    int period = 10;
};

// An engine that compiles every script into a command counting its runs, and records each
// request as "<script> <id> <file name> <line>".
class CValuesScriptEngine final : public IAppScriptEngine, public IScriptCommandCompiler
{
public:
    // Counts into an integer that belongs to the engine factory, so the number of runs can be read
    // without access to the command itself.
    struct CRun final : public Core::ICommand
    {
        explicit CRun(int& runs) : runs(runs) {}
        void Execute() override { ++runs; }
        int& runs;
    };

    // Both references lead to the factory that made the engine. They may be used while that
    // factory lives, and all engines of one factory write to the same record.
    CValuesScriptEngine(std::vector<std::string>& requests, int& runs)
        : requests(requests), runs(runs)
    {
    }
    void Disconnect() override {}
    // Building succeeds without looking at the objects, since the tests are about which scripts
    // are requested and run, not about compiling them.
    bool PreCompileModel(const Runtime::IConstDynamicObjectsDictionary&, Core::IMessageLog*) override
    {
        return true;
    }
    bool BuildScriptModel(const Runtime::IConstDynamicObjectsDictionary&, int) override
    {
        return true;
    }
    Core::ICommand* CreateScriptCommand(const char* script, const char* objectId, const char* file,
                                        int line) override
    {
        const std::string path(file);
        // The directory is cut off because it depends on where the fixtures lie: "/a/b/script.xml"
        // becomes "script.xml". With no slash, rfind gives npos, and npos + 1 wraps to 0, which
        // keeps the whole name.
        requests.push_back(std::string(script) + " " + objectId + " " +
                           path.substr(path.rfind('/') + 1) + " " + std::to_string(line));
        // Each request gets a command of its own, even for the same script text.
        return new CRun(runs);
    }

private:
    std::vector<std::string>& requests;
    int& runs;
};

class CValuesScriptEngineFactory final : public IAppScriptEngineFactory
{
public:
    IAppScriptEngine* CreateScriptEngine(bool isJitEnabled, bool isGarbageCollected) override
    {
        // Each pair is JIT first, garbage collection second. The length of the list also tells how
        // many engines were asked for.
        settings.emplace_back(isJitEnabled, isGarbageCollected);
        return new CValuesScriptEngine(requests, runs);
    }
    std::vector<std::pair<bool, bool>> settings;
    std::vector<std::string> requests;
    int runs = 0;
};

class ModelValueElementsTest : public ::testing::Test
{
protected:
    // Gives null for an id the model does not have. Tests that call a method on the result
    // directly rely on the fixture containing the id.
    DataModel::ParamObject* Param(const char* id)
    {
        return DataModel::FindParamObject(model.GetObjects(), id, nullptr, nullptr);
    }

    // Leaves out the progress messages and keeps the others in the order they were logged, each
    // with its numeric type in front, such as "0|Fatal error: model parsing failed". Comparing the
    // whole list also catches messages nobody expected.
    [[nodiscard]] std::vector<std::string> NonProgress() const
    {
        std::vector<std::string> lines;
        for (const auto& entry : log.GetEntries())
            if (entry.type != Core::kMessageTypeInformation)
                lines.push_back(std::to_string(entry.type) + "|" + entry.message.c_str());
        return lines;
    }

    // The model is declared last and so destroyed first, while the invoker, timers and log it was
    // given still exist.
    System::CMutexThreadInvoker invoker;
    System::CMessageLoop timers;
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser{&log};
    CSkinModel model{&timers, &invoker, nullptr, &log};
};

TEST_F(ModelValueElementsTest, BuildsStoredValues)
{
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    const std::string file = ModelFixture("values.xml");
    // The fixture holds elements that are meant to fail, so the build as a whole reports false.
    // The objects that could be made stay in the model, and the checks below read them from there.
    EXPECT_FALSE(factory.ParseModel(file.c_str(), false));
    EXPECT_EQ(NonProgress(),
              (std::vector<std::string>{
                  "0|missing wav_file_loader attribute",
                  // Without pre-parse every id is referenced: the text sub-objects come first.
                  "0|'dup.enum_values' : this object identifier already exists, use another "
                  "identifier.",
                  "0|'dup.value_format' : this object identifier already exists, use another "
                  "identifier.",
                  "0|'dup' : this object identifier already exists, use another identifier.",
                  "1|PARAM, '%.3f' : Invalid value format. Using default.",
                  "1|PARAM, 'max' : 'nan' is not a finite number, ignored (" + file + ":19)",
                  "1|PARAM, 'default' : 'inf' is not a finite number, ignored (" + file + ":19)",
                  "0|Fatal error: model parsing failed"}));
    // A bound that is not finite is ignored, so the maximum keeps 0.0, the same value the
    // parameter "bare" has.
    EXPECT_EQ(Param("nan")->GetInfo().GetMax(), 0.0);
    // The bounds of this parameter were read in spite of the messages above, which concern single
    // attributes.
    EXPECT_EQ(Param("fmt")->GetInfo().GetMax(), 2.0);

    // Without attributes a parameter is real, with a maximum and value of 0.0, and its text shows
    // one decimal.
    auto* const bare = Param("bare");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetInfo().GetType(), DataModel::Objects::kParamTypeReal);
    EXPECT_EQ(bare->GetInfo().GetMax(), 0.0);
    EXPECT_EQ(bare->GetValue(), 0.0);
    // The text is a new array on each call and belongs to the caller, so it is freed with
    // delete[].
    const std::unique_ptr<const char[]> bareText(bare->GetValueAsText());
    EXPECT_STREQ(bareText.get(), "0.0");

    auto* const g = Param("g");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetValue(), 2.0);
    // The sub-object is a live view of the bound: writing 5.0 to "g.min" moves the minimum of "g"
    // itself, with no rebuild.
    auto* const gMin = Param("g.min");
    ASSERT_NE(gMin, nullptr);
    gMin->SetValue(5.0);
    EXPECT_EQ(g->GetInfo().GetMin(), 5.0);

    // The same write of 3.0 is cut to 1.0 on one parameter and kept on the other, so clipping is
    // set for each parameter and is not a general rule.
    Param("clip0")->SetValue(3.0);
    EXPECT_EQ(Param("clip0")->GetValue(), 1.0);
    Param("clipfalse")->SetValue(3.0);
    EXPECT_EQ(Param("clipfalse")->GetValue(), 3.0);

    ASSERT_NE(Param("bad"), nullptr);
    // The second "dup" is refused with its text sub-objects, which let go of its description
    // before it goes (the model's release would otherwise reach into it).
    EXPECT_EQ(Param("dup")->GetInfo().GetMax(), 3.0);
    EXPECT_EQ(Param("dup")->GetValue(), 1.0);

    auto* const s = DataModel::FindStringObject(model.GetObjects(), "s", nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->GetValue(), "hello");

    auto* const curve = model.GetObjects().GetTypedObject<ISkinModel::Curve>("cv", false);
    ASSERT_NE(curve, nullptr);
    // The curve gives 0.5 at 0.9, the same value as the constant function used in the notification
    // test below.
    EXPECT_EQ(curve->GetValue().Evaluate(0.9), 0.5);
    const std::unique_ptr<const char[]> curveText(curve->GetValueAsText());
    EXPECT_STREQ(curveText.get(), "Shape");
    auto* const surface =
        model.GetObjects().GetTypedObject<ISkinModel::Surface>("sf", false);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetValue().Evaluate(0.1, 0.7), 0.25);
    EXPECT_NE(model.GetObjects().GetObject("pr"), nullptr);

    // param_ids wins over object_ids; "persistent" counts even for a failed description read.
    const auto& persistent = model.GetPersistentObjects();
    for (const char* id : {"g", "bad", "s"})
        EXPECT_NE(persistent.GetObject(id), nullptr) << id;
    // An object that is not listed must stay out, or the checks above would pass for a list that
    // takes in everything.
    EXPECT_EQ(persistent.GetObject("clip0"), nullptr);
    EXPECT_NE(model.GetExposedObjects().GetObject("g"), nullptr);
    EXPECT_NE(model.GetExposedObjects().GetObject("s"), nullptr);
}

// Two events are compared: the set event follows each write, the value-changed event follows a new
// function object. A listener that must react to changes alone belongs on the second one.
TEST_F(ModelValueElementsTest, ACurveNotifiesAChangeOnlyForAnotherFunctionObject)
{
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    (void)factory.ParseModel(ModelFixture("values.xml").c_str(), false);
    auto* const curve = model.GetObjects().GetTypedObject<ISkinModel::Curve>("cv", false);
    ASSERT_NE(curve, nullptr);
    struct CCount final : public Core::ICommand
    {
        void Execute() override { ++count; }
        int count = 0;
    } changed;
    const int& changes = changed.count;
    curve->GetValueChangedEvent().AddListener(changed);
    auto* const captureCurve = dynamic_cast<DataModel::Objects::CCaptureCurve*>(curve);
    ASSERT_NE(captureCurve, nullptr);
    decltype(changed) written;
    captureCurve->GetSetEvent().AddListener(written);
    // Writing back the function the curve already holds counts as a write, not as a change.
    curve->SetValue(curve->GetValue());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(written.count, 1);
    // This constant gives 0.5 as the old function did at the point read in the first test, but it
    // is another object. The object's identity decides, not the results it computes.
    curve->SetValue(Math::CConstantFunction(0.5));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(written.count, 2);
    // Both counters are locals while the curve lives on in the fixture's model, so they have to be
    // removed before the test ends.
    captureCurve->GetSetEvent().RemoveListener(written);
    curve->GetValueChangedEvent().RemoveListener(changed);
}

TEST_F(ModelValueElementsTest, OnlyReferencedIdsAreMadeAfterThePreParse)
{
    for (const bool isPreParsing : {false, true})
    {
        SCOPED_TRACE(isPreParsing ? "pre-parse" : "no pre-parse");
        // Each pass gets its own model, so objects and required ids of the first pass cannot
        // influence the second.
        CSkinModel values{&timers, &invoker, nullptr, &log};
        CSkinModelFactory factory(&log, &parser, &values, nullptr);
        EXPECT_TRUE(factory.ParseModel(ModelFixture("unreferenced.xml").c_str(), isPreParsing));
        EXPECT_NE(values.GetObjects().GetObject("used"), nullptr);
        // With a pre-parse "unused" is skipped because nothing refers to it; without one it is
        // made like the others. Skipping is no failure, so the parse succeeds both ways.
        EXPECT_EQ(values.GetObjects().GetObject("unused") != nullptr, !isPreParsing);
    }
}

TEST_F(ModelValueElementsTest, GroupsJoinListedAndMatchingObjects)
{
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    EXPECT_FALSE(factory.ParseModel(ModelFixture("group.xml").c_str(), false));
    // The group without an alias fails the build but does not stop the other groups from being
    // made.
    EXPECT_EQ(NonProgress(), (std::vector<std::string>{"0|Cannot create group with empty alias.",
                                                        "0|Fatal error: model parsing failed"}));
    auto* const grp =
        Runtime::FindTypedObject<DataModel::IObjectsGroup>(model.GetObjects(), "grp", nullptr,
                                                           nullptr);
    ASSERT_NE(grp, nullptr);
    const auto& members = grp->GetObjects();
    // A member is found under its name in the group, which may differ from its id in the model:
    // "x" is the model's "a" and "z" is "c", while "b" keeps its id. The pointers are equal, so a
    // group refers to the model's objects and holds no copies.
    EXPECT_EQ(members.GetObject("x"), model.GetObjects().GetObject("a"));
    EXPECT_EQ(members.GetObject("b"), model.GetObjects().GetObject("b"));
    EXPECT_EQ(members.GetObject("z"), model.GetObjects().GetObject("c"));
    auto* const fx = Runtime::FindTypedObject<DataModel::IObjectsGroup>(model.GetObjects(), "fx",
                                                                        nullptr, nullptr);
    ASSERT_NE(fx, nullptr);
    // This group picks its members by a pattern and renames them: "fx.gain" becomes "mygain", and
    // below "fx.mix" becomes "mymix". Ids that do not match stay out.
    EXPECT_EQ(fx->GetObjects().GetObject("mygain"), model.GetObjects().GetObject("fx.gain"));
    EXPECT_EQ(fx->GetObjects().GetObject("other"), nullptr);
    // Objects registered later join; removed ones leave.
    ASSERT_TRUE(model.AddCaptureParam("fx.mix", new DataModel::Objects::CCaptureParam(), nullptr,
                                      true));
    EXPECT_NE(fx->GetObjects().GetObject("mymix"), nullptr);
    // Removal uses the id in the model, "fx.mix", and the group has to drop the entry it knows as
    // "mymix".
    model.RemoveObject("fx.mix");
    EXPECT_EQ(fx->GetObjects().GetObject("mymix"), nullptr);
}

TEST_F(ModelValueElementsTest, TheRootElementSetsPeriodsAndIdAndLeavesTheModelDisabled)
{
    auto* const fast = new CValuesRefreshable();
    auto* const slow = new CValuesRefreshable();
    // The true passes ownership to the model. The test keeps plain pointers, which stay valid as
    // long as the objects are in the dictionary.
    ASSERT_TRUE(model.GetObjects().AddObject("fast", fast, true));
    ASSERT_TRUE(model.GetObjects().AddObject("slow", slow, true));
    // Enabled on purpose, so that the disabled state at the end must come from the build and not
    // from the initial state.
    model.SetEnabled(true);
    CValuesScriptEngineFactory engines;
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    (void)factory.ExchangeScriptEngineFactory(&engines);
    // Without this the factory may enable the model after a successful build, which would hide the
    // state the root element leaves.
    factory.SetEnableAfterBuild(false);
    EXPECT_TRUE(factory.ParseModel(ModelFixture("root-attributes.xml").c_str(), false));
    ASSERT_NE(model.GetScriptEngine(), nullptr);
    // JIT off, garbage collection on by default.
    EXPECT_EQ(engines.settings, (std::vector<std::pair<bool, bool>>{{false, true}}));
    // The objects were in the model before the parse, so the root element's periods reach existing
    // objects by id.
    EXPECT_EQ(fast->period, 50);
    EXPECT_EQ(slow->period, 200);
    EXPECT_EQ(model.GetId(), std::string("root"));
    EXPECT_FALSE(model.IsEnabled());
    EXPECT_FALSE(factory.IsScriptsOff());
}

// A collection item applies its own (empty) MODEL attributes to its own model; the engine of
// the model that holds the collection keeps that model's settings.
TEST_F(ModelValueElementsTest, CollectionItemsLeaveTheirOwnersScriptSettings)
{
    CValuesScriptEngineFactory engines;
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    (void)factory.ExchangeScriptEngineFactory(&engines);
    // The attributes turn both settings off. Garbage collection is on by default, so an item's
    // empty attributes would show as true in the recorded pair if they reached this engine.
    ASSERT_TRUE(factory.ParseModelText(
        "<MODEL script_jit_enabled='false' script_gc_enabled='false'>"
        "<COLLECTION id='coll' count='2'><PARAM id='$item_id$.x'/></COLLECTION></MODEL>"))
        << ::testing::PrintToString(NonProgress());
    // The item id replaces the placeholder, and items count from 0: with a count of 2 the last one
    // is "coll[1]" and its parameter "coll[1].x".
    ASSERT_NE(Param("coll[1].x"), nullptr);
    ASSERT_NE(model.GetScriptEngine(), nullptr);
    // One entry means one engine; the two items have not asked for engines of their own.
    EXPECT_EQ(engines.settings, (std::vector<std::pair<bool, bool>>{{false, false}}));
}

TEST_F(ModelValueElementsTest, TheRootElementMakesTheEngineObjectsOfATopLevelModel)
{
    // The ids found are collected in this order, so the expected lists in the cases must keep it
    // too.
    const char* const kEngineIds[] = {kAliveId, kGuiBeginCaptureId, kGuiEndCaptureId,
                                      kGuiCapturingId};
    const struct
    {
        const char* label;
        bool isPreParsing;
        bool hasGuiCapture;
        bool hasParent;
        // The ids expected in the built model. A pre-parse limits them to those the skin refers
        // to, a missing GUI capture removes the three capture objects, and a parent model removes
        // all four.
        std::vector<std::string> made;
    } kCases[] = {
        {"every id referenced", false, true, false,
         {kAliveId, kGuiBeginCaptureId, kGuiEndCaptureId, kGuiCapturingId}},
        {"referenced by the skin", true, true, false, {kAliveId, kGuiCapturingId}},
        {"without GUI", false, false, false, {kAliveId}},
        {"in a parent model", false, true, true, {}},
    };
    // Declared before the models of the loop, so it outlives the objects that are built on it.
    Core::CCapture guiCapture;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        // Made in each pass but given to the factory in the last case alone. Elsewhere it just has
        // to stay empty.
        CSkinModel parent{&timers, &invoker, nullptr, &log};
        CSkinModel own{&timers, &invoker, nullptr, &log};
        CSkinModelFactory factory(&log, &parser, &own, c.hasParent ? &parent : nullptr);
        factory.SetGuiCapture(c.hasGuiCapture ? &guiCapture : nullptr);
        factory.SetEnableAfterBuild(false);
        EXPECT_TRUE(factory.ParseModel(ModelFixture("engine-objects.xml").c_str(),
                                       c.isPreParsing));
        std::vector<std::string> made;
        for (const char* id : kEngineIds)
        {
            if (own.GetObjects().GetObject(id) != nullptr)
                made.emplace_back(id);
            // Building a model inside a parent must not put the engine objects into the parent
            // either.
            EXPECT_EQ(parent.GetObjects().GetObject(id), nullptr) << id;
        }
        EXPECT_EQ(made, c.made);
        if (c.hasParent)
            continue;
        // Made after the model was disabled: "alive" tells the state and changes it.
        auto* const alive = DataModel::FindParamObject(own.GetObjects(), kAliveId, nullptr,
                                                       nullptr);
        ASSERT_NE(alive, nullptr);
        EXPECT_EQ(alive->GetValue(), 0.0);
        // The value works both ways: it reads 0.0 for the disabled model, and writing 1.0 enables
        // that model.
        alive->SetValue(1.0);
        EXPECT_TRUE(own.IsEnabled());
    }
}

TEST_F(ModelValueElementsTest, AxisTextSubObjectsWriteTheLiveAxis)
{
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    (void)factory.ParseModel(ModelFixture("values.xml").c_str(), false);
    auto* const curve = dynamic_cast<DataModel::Objects::CCaptureCurve*>(
        model.GetObjects().GetTypedObject<ISkinModel::Curve>("cv", false));
    auto* const surface = dynamic_cast<DataModel::Objects::CCaptureSurface*>(
        model.GetObjects().GetTypedObject<ISkinModel::Surface>("sf", false));
    ASSERT_NE(curve, nullptr);
    ASSERT_NE(surface, nullptr);
    using DataModel::Objects::IConstParamInfo;
    const struct
    {
        const char* subObjectId;
        const char* written;
        // A reference to the axis inside the curve or surface, not a copy, so a text written later
        // in the loop is seen when the value is converted.
        const IConstParamInfo& axis;
        double value;
        const char* text;
    } kCases[] = {
        {"cv.x_value_format", ".3", curve->GetInfo().GetInputInfo(), 0.0, "0.000"},
        {"cv.y_enum_values", "Low;High", curve->GetInfo().GetValueInfo(), 1.0, "High"},
        {"sf.z_value_format", ".2", surface->GetInfo().GetZInfo(), 0.25, "0.25"},
        {"sf.x_enum_values", "Left;Right", surface->GetInfo().GetXInfo(), 0.0, "Left"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.subObjectId);
        auto* const text =
            DataModel::FindStringObject(model.GetObjects(), c.subObjectId, nullptr, nullptr);
        ASSERT_NE(text, nullptr);
        // Nothing is rebuilt after this write; the sub-object has to pass the text on to the axis
        // at once.
        text->SetValue(c.written);
        char* converted = nullptr;
        // Checked before the call, because the converter is reached through a pointer and null
        // would end the whole test program.
        ASSERT_NE(c.axis.GetValueToText(), nullptr);
        c.axis.GetValueToText()->ValueToText(c.value, &converted);
        // The converter hands over a new array, which is freed here even when the comparison
        // fails.
        const std::unique_ptr<char[]> owned(converted);
        EXPECT_STREQ(converted, c.text);
    }
}

TEST_F(ModelValueElementsTest, ARefusedCurveLeavesTheFirstOneAndItsAxisSubObjects)
{
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    // The creators are called directly, with no parse to collect the ids in use. The star makes
    // each id count as required, including those of the axis sub-objects.
    model.GetRequiredIds().Add("*");
    Containers::CNamedAttributes first;
    first.SetValue("id", "cv");
    first.SetValue("x_max", "4");
    Containers::CNamedAttributes second;
    second.SetValue("id", "cv");
    // The two curves share an id and differ in this bound, 4 against 9, so the axis found later
    // tells which curve was kept.
    second.SetValue("x_max", "9");
    EXPECT_TRUE(factory.CreateCurve(first));
    // Its axis sub-objects are refused first, then the curve; the model releases all of them.
    EXPECT_FALSE(factory.CreateCurve(second));
    auto* const curve = dynamic_cast<DataModel::Objects::CCaptureCurve*>(
        model.GetObjects().GetTypedObject<ISkinModel::Curve>("cv", false));
    ASSERT_NE(curve, nullptr);
    const auto& axis = curve->GetInfo().GetInputInfo();
    // Still the 4 of the first curve: the refused one has replaced nothing.
    EXPECT_EQ(axis.GetMax(), 4.0);
    auto* const format = DataModel::FindStringObject(model.GetObjects(), "cv.x_value_format",
                                                     nullptr, nullptr);
    ASSERT_NE(format, nullptr);
    // The sub-object must still lead to the first curve's axis. The format ".2" makes 1.0 read
    // "1.00", so releasing the second curve did not cut this link.
    format->SetValue(".2");
    char* text = nullptr;
    axis.GetValueToText()->ValueToText(1.0, &text);
    const std::unique_ptr<char[]> owned(text);
    EXPECT_STREQ(text, "1.00");
}

TEST_F(ModelValueElementsTest, APropertyRunsTheModelsPostCreateCallbacksOnItsValues)
{
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    (void)factory.ParseModel(ModelFixture("values.xml").c_str(), false);
    auto* const property = model.GetObjects().GetTypedObject<ISkinModel::Property>("pr", false);
    ASSERT_NE(property, nullptr);
    // Without a factory the value is stored as it is.
    property->SetValue(CNumberValue(1));
    // With no factory set, storing a value still works and simply has no callbacks to run.
    EXPECT_EQ(NumberOf(&property->GetValue()), 1);
    // A factory set after the build serves the next store; its one callback follows the
    // property from then on.
    CCallbackFactoryProbe callbacks;
    (void)model.SetPropertyInitFactory(&callbacks);
    // The first store after the factory is set creates the callback, connects it and runs it with
    // 2. The next store reuses it with 3, so one creation and three events are recorded.
    property->SetValue(CNumberValue(2));
    property->SetValue(CNumberValue(3));
    EXPECT_EQ(callbacks.log.created, 1);
    EXPECT_EQ(callbacks.log.events, (std::vector<std::string>{"connect Sample", "run 2", "run 3"}));
    // What the property holds is the last value stored. The factory is then taken off the model,
    // which outlives this local probe.
    EXPECT_EQ(NumberOf(&property->GetValue()), 3);
    (void)model.SetPropertyInitFactory(nullptr);
}

TEST_F(ModelValueElementsTest, ExposedObjectsAreLeftToASuccessfulPreParse)
{
    const struct
    {
        const char* label;
        const char* preParsedFixture; // null: no pre-parse
        bool isAdded;
    } kCases[] = {
        {"no pre-parse", nullptr, true},
        {"successful pre-parse", "unreferenced.xml", false},
        {"failed pre-parse", "wrong-root.xml", true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        CSkinModel exposing{&timers, &invoker, nullptr, &log};
        CSkinModelFactory factory(&log, &parser, &exposing, nullptr);
        // Runs the pre-parse alone, without building, so the creator below meets the state that
        // pass has left in the factory.
        if (c.preParsedFixture != nullptr)
            (void)factory.PreParseModel(ModelFixture(c.preParsedFixture).c_str());
        Containers::CNamedAttributes attributes;
        attributes.SetValue("object_ids", "late;other");
        // True in each case: leaving the ids to the pre-parse is not an error. The text is split
        // at the semicolon into "late" and "other".
        EXPECT_TRUE(factory.CreateExposedObjects(attributes));
        // After a successful pre-parse the creator adds nothing. A failed one counts as none, so
        // the creator adds the ids itself.
        EXPECT_EQ(exposing.GetExposedIds().IsExposed("late"), c.isAdded);
        EXPECT_EQ(exposing.GetExposedIds().IsExposed("other"), c.isAdded);
    }
}

TEST_F(ModelValueElementsTest, AValueChangedScriptRunsOnEachChange)
{
    CValuesScriptEngineFactory engines;
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    (void)factory.ExchangeScriptEngineFactory(&engines);
    // The build fails as a whole, but the script of "vol" is still compiled and connected.
    EXPECT_FALSE(factory.ParseModel(ModelFixture("script.xml").c_str(), false));
    // The request carries the object's id and the place of the element, file and line, for the
    // engine's use. One entry means that "broken" has asked for no script.
    EXPECT_EQ(engines.requests, std::vector<std::string>{"changed() vol script.xml 3"});
    auto* const vol = Param("vol");
    ASSERT_NE(vol, nullptr);
    vol->SetValue(0.5);
    vol->SetValue(0.25);
    // Two writes with different values give two runs; the build itself has run nothing.
    EXPECT_EQ(engines.runs, 2);
    // A parameter without a compiled script changes like any other, and the count stays where it
    // was.
    Param("broken")->SetValue(1.0);
    EXPECT_EQ(engines.runs, 2);
}

TEST_F(ModelValueElementsTest, NoScriptWithoutEngineOrWithScriptsOff)
{
    CValuesScriptEngineFactory engines;
    for (const bool hasEngine : {false, true})
    {
        CSkinModel scripted{&timers, &invoker, nullptr, &log};
        CSkinModelFactory factory(&log, &parser, &scripted, nullptr);
        (void)factory.ExchangeScriptEngineFactory(hasEngine ? &engines : nullptr);
        // The flag follows hasEngine, so each pass has a single reason for not compiling: first no
        // engine with scripts on, then an engine with scripts off.
        factory.SetScriptsOff(hasEngine);
        // MODEL clears the flag; the creator is called directly to keep it.
        Containers::CNamedAttributes attributes;
        attributes.SetValue("id", "vol");
        attributes.SetValue("on_value_changed_script", "changed()");
        scripted.GetRequiredIds().Add("*");
        // The script is left out quietly: the parameter is made and the creator reports success.
        EXPECT_TRUE(factory.CreateParam(attributes));
        ASSERT_NE(scripted.GetObjects().GetObject("vol"), nullptr);
    }
    // Checked after both passes. In the second one a factory was set, so a request would have been
    // recorded.
    EXPECT_TRUE(engines.requests.empty());
}

class GroupModelListenerTest : public ::testing::Test
{
protected:
    void Add(const char* id)
    {
        // The dictionary owns the new object, and the group merely refers to it. ASSERT_TRUE
        // leaves this helper on failure, not the calling test.
        ASSERT_TRUE(dictionary.AddObject(id, new Runtime::CDynamicObject(), true));
    }

    CAppObjectsDictionary dictionary;
    // Declared after the dictionary, so the group is destroyed while the objects it refers to
    // still exist.
    DataModel::CObjectsGroup group;
};

TEST_F(GroupModelListenerTest, FollowsTheDictionary)
{
    // Added before the listener exists, so these two can reach the group through Start() alone and
    // not through a notification.
    Add("x.a");
    Add("y.a");
    // The pattern "x.*" takes "x.a" and leaves "y.a". Without an alias the members keep their ids.
    CGroupModelListener listener(&dictionary, &group, "x.*", nullptr);
    EXPECT_TRUE(listener.Start());
    EXPECT_NE(group.GetObjects().GetObject("x.a"), nullptr);
    EXPECT_EQ(group.GetObjects().GetObject("y.a"), nullptr);
    // From here on the listener works by notification: an added object joins and a removed one
    // leaves with no further call to Start().
    Add("x.b");
    EXPECT_EQ(group.GetObjects().GetObject("x.b"), dictionary.GetObject("x.b"));
    dictionary.RemoveObject("x.b");
    EXPECT_EQ(group.GetObjects().GetObject("x.b"), nullptr);
    listener.Disconnect();
    // A second Disconnect() must do no harm. Disconnecting is final, though: Start() then reports
    // false, and objects added later are not followed.
    listener.Disconnect();
    EXPECT_FALSE(listener.Start());
    Add("x.c");
    EXPECT_EQ(group.GetObjects().GetObject("x.c"), nullptr);
}

TEST_F(GroupModelListenerTest, RenamesByTheAliasAndNeedsADictionary)
{
    Add("dsp.eq3.gain");
    // The star in the pattern takes "3.gain" from "dsp.eq3.gain" and puts it in place of the star
    // in the alias, which gives "eq3.gain".
    CGroupModelListener listener(&dictionary, &group, "dsp.eq*", "eq*");
    EXPECT_TRUE(listener.Start());
    EXPECT_NE(group.GetObjects().GetObject("eq3.gain"), nullptr);
    CGroupModelListener orphan(nullptr, &group, "*", nullptr);
    // With no dictionary there is nothing to follow, so Start() reports false instead of failing
    // in the call.
    EXPECT_FALSE(orphan.Start());
    // The group lets go of its members while the dictionary and both listeners are still alive.
    group.Disconnect();
}

} // namespace
} // namespace Mirren::AppEngine::Testing

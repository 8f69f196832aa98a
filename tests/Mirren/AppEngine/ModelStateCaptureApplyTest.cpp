// Capturing a model state from real model objects and applying it back: what the persistence
// policy keeps out, collection counts before values, the reset of objects without an entry,
// locked values, metadata, groups, post-create callbacks and collections that clamp their count.
#include "Mirren/AppEngine/ModelState.h"

#include "Mirren/Runtime/NamedObjectsFactory.h"

#include "ModelStateTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirren::AppEngine
{
namespace
{

using DataModel::Objects::CMTSharedMetadata;
using Serialization::CXmlDataObject;
using Testing::Builder;
using Testing::CCallbackFactoryProbe;
using Testing::CModel;
using Testing::CNumberValue;
using Testing::CNumberValueRegistration;
using Testing::NamesOf;
using Testing::NumberOf;

// Stream attributes naming the context (none for null).
Containers::CNamedAttributes Context(const char* context)
{
    // A null context gives an empty set, so the attribute is absent rather than set to an empty
    // text.
    Containers::CNamedAttributes attributes;
    if (context != nullptr)
        attributes.SetValue("ApplicativeContext", context);
    return attributes;
}

// The state written to XML and read back, as a host keeps it; the document's stream carries
// attributes when given.
CModelState ThroughXml(const CModelState& state,
                       DataModel::Objects::IPostCreateCallBackFactory* factory = nullptr,
                       const Containers::IConstNamedAttributes* attributes = nullptr)
{
    CXmlDataObject xml("state");
    // The attributes go on before the write and the read because the state read back takes its
    // context from the stream, and that context decides how locked values are treated when it is
    // applied.
    xml.SetAttributes(attributes);
    EXPECT_TRUE(state.Serialize(xml));
    // The factory is handed over before reading, since property entries get their callbacks while
    // they are read.
    CModelState read(factory);
    EXPECT_TRUE(read.DeSerialize(xml));
    return read;
}

// The number of the writable parameter item of the object's metadata.
double MetadataNumber(const DataModel::Objects::CCaptureParam& param, const char* item)
{
    // The metadata pointer is dereferenced at once, so the parameter must have been added with
    // metadata.
    const Runtime::INamedObjectsFactory& metadata = *param.GetInfo().GetMetadata();
    // The static cast is right only because the interface id asked for is that of the same type.
    // An object created here must go back through DestroyObject with that id.
    auto* const value = static_cast<Builder::Param*>(
        metadata.CreateObject(item, Runtime::TTypeIds<Builder::Param>::GetInterfaceId(), nullptr));
    EXPECT_NE(value, nullptr) << item;
    if (value == nullptr)
        return -1.0;
    const double number = value->GetValue();
    EXPECT_TRUE(metadata.DestroyObject(value, Runtime::TTypeIds<Builder::Param>::GetInterfaceId()));
    return number;
}

void SetMetadataNumber(const DataModel::Objects::CCaptureParam& param, const char* item,
                       double number)
{
    const Runtime::INamedObjectsFactory& metadata = *param.GetInfo().GetMetadata();
    auto* const value = static_cast<Builder::Param*>(
        metadata.CreateObject(item, Runtime::TTypeIds<Builder::Param>::GetInterfaceId(), nullptr));
    // A fatal assertion leaves this helper but not the calling test, which is why the caller reads
    // the item back before relying on it.
    ASSERT_NE(value, nullptr) << item;
    value->SetValue(number);
    EXPECT_TRUE(metadata.DestroyObject(value, Runtime::TTypeIds<Builder::Param>::GetInterfaceId()));
}

TEST(ModelStateCaptureApplyTest, PolicyKeepsOutParametersButNeverCounts)
{
    CMTSharedMetadata notPersistent;
    notPersistent.SetPersistent(false);
    CModel model;
    model.AddParam("hidden", 1.0, &notPersistent);
    model.AddParam("kept", 2.0);
    // A count of 2 differs from both zero and the limit of 8, so the captured number can only be
    // the current one.
    model.AddCollection("voices", 8)->SetCount(2);
    CModel& voices = model.AddGroup("voice0");
    voices.AddParam("level", 3.0, &notPersistent);

    CModelState state;
    // The missing factory makes the result false, yet the capture is carried out, as the entries
    // checked next show.
    EXPECT_FALSE(state.Capture(model.GetObjects(), nullptr, false)) << "no factory";
    EXPECT_EQ(NamesOf(state.GetParams()), "kept");
    ASSERT_EQ(state.GetCollectionCounts().size(), 1u);
    EXPECT_EQ(state.GetCollectionCounts()[0].GetName(), std::string("voices.count"));
    EXPECT_EQ(state.GetCollectionCounts()[0].GetValue(), 2);
    ASSERT_EQ(state.GetGroups().size(), 1u);
    // The group keeps its entry although the policy keeps out its one parameter, so an empty
    // nested state is a normal result.
    EXPECT_EQ(NamesOf(state.GetGroups()[0].GetValue().GetParams()), "");
}

// One object of every kind that has a value: a parameter at 1, a string "Default", a curve at
// 0.25, a surface at 0.5 and a property at 3 by default.
struct CEveryKind
{
    // The objects are created in the order in which the members are declared, which is the order
    // the initializers are written in.
    explicit CEveryKind(CModel& model)
        : param(model.AddParam("gain", 1.0)), text(model.AddString("title", "Default")),
          curve(model.AddCurve("shape", 0.25)), surface(model.AddSurface("field", 0.5)),
          property(model.AddProperty("data", 3))
    {
    }

    // The parameter, curve and surface at level, the string at title, the property at number.
    void Set(double level, const char* title, int32_t number)
    {
        param->SetValue(level);
        text->SetValue(title);
        // Constant functions let one number describe a whole curve or surface, so Holds can
        // compare a single point.
        curve->SetValue(Math::CConstantFunction(level));
        surface->SetValue(Math::CConstantBinaryFunction(level));
        property->SetValue(CNumberValue(number));
    }

    // Success when every object holds the value given; otherwise each one that differs.
    [[nodiscard]] ::testing::AssertionResult Holds(double paramLevel, double curveLevel,
                                                   double surfaceLevel, const char* title,
                                                   int32_t number) const
    {
        // Differences are gathered instead of stopping at the first, so one failure shows which
        // kinds were missed and what they hold.
        std::string differences;
        const auto note = [&](bool isSame, const char* what, const std::string& held)
        {
            if (!isSame)
                differences += std::string("\n") + what + " holds " + held;
        };
        note(param->GetValue() == paramLevel, "the parameter", std::to_string(param->GetValue()));
        // A null text is reported as a difference, because building a std::string from null is
        // undefined.
        const char* const heldTitle = text->GetValue();
        note(heldTitle != nullptr && std::string(heldTitle) == title, "the string",
             heldTitle == nullptr ? "null" : heldTitle);
        const double heldCurve = curve->GetValue().Evaluate(0.0);
        note(heldCurve == curveLevel, "the curve", std::to_string(heldCurve));
        const double heldSurface = surface->GetValue().Evaluate(0.0, 0.0);
        // Exact comparison is sound for the numbers used here: 7, 4, 1, 0.5 and 0.25 have exact
        // binary forms.
        note(heldSurface == surfaceLevel, "the surface", std::to_string(heldSurface));
        const int32_t heldNumber = NumberOf(&property->GetValue());
        note(heldNumber == number, "the property", std::to_string(heldNumber));
        if (differences.empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << differences;
    }

    // These pointers are not freed here, so the model they were added to has to outlive this
    // struct.
    DataModel::Objects::CCaptureParam* param;
    DataModel::Objects::CCaptureString* text;
    DataModel::Objects::CCaptureCurve* curve;
    DataModel::Objects::CCaptureSurface* surface;
    DataModel::Objects::CCaptureCustomProperty* property;
};

TEST(ModelStateCaptureApplyTest, EveryKindIsRestoredThroughAStoredState)
{
    // The stored property names its class by id, and reading it back needs that class registered.
    // Declared first, the registration is also destroyed last, after the states that hold such
    // values.
    const CNumberValueRegistration registration;
    CModel model;
    CEveryKind objects(model);
    objects.Set(7.0, "Saved", 9);

    CModelState captured;
    captured.Capture(model.GetObjects(), nullptr, false);
    CModelState stored = ThroughXml(captured);

    // The values now differ both from the saved ones and from the defaults, so neither an apply
    // that does nothing nor a reset to defaults could pass.
    objects.Set(2.0, "Changed", 1);
    stored.Apply(model.GetObjects());
    EXPECT_TRUE(objects.Holds(7.0, 7.0, 7.0, "Saved", 9));
}

TEST(ModelStateCaptureApplyTest, StoredCountsReachCollectionsBeforeAnyValue)
{
    CModel model;
    auto* const voices = model.AddCollection("voices", 8);
    auto* const sends = model.AddCollection("sends", 8);
    // Each new voice brings its level; the second voice brings the collection "sends".
    voices->onCountChanged = [&](int count) {
        // The loop starts at 1 because the first voice brings no parameter: a count of 3 adds
        // "level1" and "level2". The lookup before adding keeps a repeated count from creating a
        // name twice.
        for (int index = 1; index < count; ++index)
        {
            const std::string name = "level" + std::to_string(index);
            if (model.GetObjects().GetObject(name.c_str()) == nullptr)
                model.AddParam(name.c_str(), 0.0);
        }
    };
    static_cast<void>(sends);
    voices->SetCount(1);

    // Neither "level1" nor "level2" exists at this point. Were the parameter values applied before
    // the counts, they would find no object and be lost.
    CModelState state;
    state.GetCollectionCounts().emplace_back("sends.count", 2);
    state.GetCollectionCounts().emplace_back("voices.count", 3);
    state.GetParams().emplace_back("level1", 4.0);
    state.GetParams().emplace_back("level2", 5.0);
    state.Apply(model.GetObjects());

    EXPECT_EQ(voices->GetCount(), 3);
    EXPECT_EQ(sends->GetCount(), 2);
    const auto* const level2 = Runtime::QueryInterface<Builder::Param>(
        model.GetObjects().GetObject("level2"));
    // The object comes into being during the apply, so its presence shows that the count arrived
    // and the value of 5 that it was then still set.
    ASSERT_NE(level2, nullptr);
    EXPECT_EQ(level2->GetValue(), 5.0);
}

TEST(ModelStateCaptureApplyTest, CountsOfCollectionsThatANewCountCreatedAreApplied)
{
    CModel model;
    auto* const outer = model.AddCollection("outer", 8);
    Testing::CClampingCollection* inner = nullptr;
    // The null check makes the callback create the inner collection once, even if the outer count
    // is set again. The pointer is captured by reference so that the test sees the new object.
    outer->onCountChanged = [&](int count) {
        if (count > 0 && inner == nullptr)
            inner = model.AddCollection("inner", 8);
    };
    CModelState state;
    // "inner" comes first in name order, before the count that creates it.
    state.GetCollectionCounts().emplace_back("inner.count", 2);
    state.GetCollectionCounts().emplace_back("outer.count", 1);
    // When "inner.count" is first looked up its collection does not exist. One forward pass would
    // drop the 2, so the counts have to be looked at again after a count has created new objects.
    state.Apply(model.GetObjects());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetCount(), 2);
}

TEST(ModelStateCaptureApplyTest, ACollectionThatClampsItsCountEndsTheWalk)
{
    CModel model;
    auto* const voices = model.AddCollection("voices", 4);
    auto* const other = model.AddCollection("other", 8);
    voices->SetCount(1);
    // The SetCount above was also counted, so the counter is cleared to leave the calls made by
    // Apply.
    voices->setCalls = 0;
    CModelState state;
    state.GetCollectionCounts().emplace_back("other.count", 3);
    // The 5 lies above the limit of 4, so the collection can never report the stored count.
    // Repeating until the two agree would not end. One call shows that a count is tried once, and
    // "other" still gets its 3.
    state.GetCollectionCounts().emplace_back("voices.count", 5);
    state.Apply(model.GetObjects());
    EXPECT_EQ(voices->GetCount(), 4);
    EXPECT_EQ(voices->setCalls, 1);
    EXPECT_EQ(other->GetCount(), 3);
}

TEST(ModelStateCaptureApplyTest, CompleteStatesResetWhatTheyDoNotHoldIncrementalOnesDoNot)
{
    const CNumberValueRegistration registration;
    CModel model;
    CEveryKind objects(model);

    objects.Set(7.0, "Changed", 9);
    CModelState incremental;
    // Capturing an empty dictionary with the last argument true gives an incremental state without
    // entries, so applying it must leave the changed values alone.
    incremental.Capture(Runtime::CDynamicObjectsDictionary(), nullptr, true);
    incremental.Apply(model.GetObjects());
    EXPECT_TRUE(objects.Holds(7.0, 7.0, 7.0, "Changed", 9));

    // A default constructed state is a complete one: having no entries, it means that every object
    // goes back to its default.
    CModelState empty;
    empty.Apply(model.GetObjects());
    EXPECT_TRUE(objects.Holds(1.0, 0.25, 0.5, "Default", 3));

    // A complete state resets only the objects it holds no entry for.
    objects.Set(7.0, "Changed", 9);
    CModelState onlyGain;
    onlyGain.GetParams().emplace_back("gain", 4.0);
    onlyGain.Apply(model.GetObjects());
    EXPECT_TRUE(objects.Holds(4.0, 0.25, 0.5, "Default", 3));
}

TEST(ModelStateCaptureApplyTest, LockedValuesStayInTheirLockContext)
{
    CMTSharedMetadata lockable;
    // The lock is on from the start through its default. It does not stop the direct SetValue
    // below, only what certain states do when applied.
    lockable.SetLockedDefault(true);
    CModel model;
    auto* const param = model.AddParam("gain", 1.0, &lockable);
    param->SetValue(5.0);

    const Containers::CNamedAttributes preset = Context("Preset");
    CModelState presetState;
    presetState.Capture(model.GetObjects(), &preset, false);
    // The value is captured despite the lock. What keeps a preset from changing it is decided when
    // the state is applied.
    EXPECT_EQ(NamesOf(presetState.GetParams()), "gain");
    EXPECT_EQ(NamesOf(presetState.GetMeta()), "") << "\"locked\" stays out of a preset";

    const Containers::CNamedAttributes undo = Context("Undo");
    CModelState undoState;
    undoState.Capture(model.GetObjects(), &undo, false);
    ASSERT_EQ(NamesOf(undoState.GetMeta()), "gain.meta");
    EXPECT_EQ(NamesOf(undoState.GetMeta()[0].GetValue().GetParams()), "locked");

    // The parameter moves away from the captured 5, so a 2 after an apply means left alone and a 5
    // means restored.
    param->SetValue(2.0);
    presetState.Apply(model.GetObjects());
    EXPECT_EQ(param->GetValue(), 2.0) << "a preset leaves a locked value";
    CModelState readAsPreset = ThroughXml(presetState, nullptr, &preset);
    EXPECT_STREQ(readAsPreset.GetContextAttributes().GetValue("ApplicativeContext"), "Preset");
    readAsPreset.Apply(model.GetObjects());
    EXPECT_EQ(param->GetValue(), 2.0);
    // The same entries are read here without attributes, so the difference from the case before
    // comes from the context alone.
    ThroughXml(presetState).Apply(model.GetObjects());
    EXPECT_EQ(param->GetValue(), 5.0) << "a stream without context loads it";
    // The previous step restored 5, so the value is moved again to make the effect of the undo
    // state visible.
    param->SetValue(2.0);
    undoState.Apply(model.GetObjects());
    EXPECT_EQ(param->GetValue(), 5.0);
}

TEST(ModelStateCaptureApplyTest, MetadataItemsAreCapturedAndAppliedBack)
{
    CMTSharedMetadata lockable;
    lockable.SetLockedDefault(false);
    CModel model;
    auto* const param = model.AddParam("gain", 1.0, &lockable);
    model.AddParam("plain", 1.0);

    const Containers::CNamedAttributes undo = Context("Undo");
    CModelState state;
    state.Capture(model.GetObjects(), &undo, false);
    // "plain" was added without metadata of its own and yields no entry.
    EXPECT_EQ(NamesOf(state.GetMeta()), "gain.meta");

    SetMetadataNumber(*param, "locked", 1.0);
    // Confirms that the flag really moved to 1. Without this, the final check for 0 could pass on
    // an item that never changed.
    ASSERT_EQ(MetadataNumber(*param, "locked"), 1.0);
    ThroughXml(state).Apply(model.GetObjects());
    EXPECT_EQ(MetadataNumber(*param, "locked"), 0.0);
}

TEST(ModelStateCaptureApplyTest, GroupsInsideGroupsAreCapturedAndApplied)
{
    CModel model;
    CModel& strip = model.AddGroup("strip");
    auto* const mute = strip.AddParam("mute", 0.0);
    CModel& eq = strip.AddGroup("eq");
    auto* const low = eq.AddParam("low", 0.0);
    auto* const bands = eq.AddCollection("bands", 4);
    mute->SetValue(1.0);
    low->SetValue(3.0);
    bands->SetCount(2);

    CModelState state;
    // One capture from the root walks down through both groups, so the nested objects need no call
    // of their own.
    state.Capture(model.GetObjects(), nullptr, false);
    ASSERT_EQ(NamesOf(state.GetGroups()), "strip");
    const CModelState& stripState = state.GetGroups()[0].GetValue();
    ASSERT_EQ(NamesOf(stripState.GetGroups()), "eq");
    EXPECT_EQ(NamesOf(stripState.GetGroups()[0].GetValue().GetCollectionCounts()), "bands.count");

    // All three values go to 0, so each expected number below has to come from the stored state,
    // two levels deep for "low" and "bands".
    mute->SetValue(0.0);
    low->SetValue(0.0);
    bands->SetCount(0);
    ThroughXml(state).Apply(model.GetObjects());
    EXPECT_EQ(mute->GetValue(), 1.0);
    EXPECT_EQ(low->GetValue(), 3.0);
    EXPECT_EQ(bands->GetCount(), 2);
}

TEST(ModelStateCaptureApplyTest, PostCreateCallbacksRunOnTheFirstApplyOnly)
{
    const CNumberValueRegistration registration;
    CModel model;
    auto* const property = model.AddProperty("data", 0);
    property->SetValue(CNumberValue(4));
    CCallbackFactoryProbe factory;
    CModelState captured(&factory);
    EXPECT_TRUE(captured.Capture(model.GetObjects(), nullptr, false));
    // A capture with a factory marks the callbacks as done and connects them without running them,
    // since the captured property already holds its value.
    EXPECT_TRUE(captured.AreCallbacksDone());
    EXPECT_EQ(factory.log.events, std::vector<std::string>{"connect data"});

    CModelState stored = ThroughXml(captured, &factory);
    // Both states log into the same factory, so what the capture and the read logged is cleared
    // first.
    factory.log.events.clear();
    EXPECT_TRUE(stored.Apply(model.GetObjects()));
    // The callback is connected to the object before it runs, and the 4 shows that it runs on the
    // stored value.
    EXPECT_EQ(factory.log.events, (std::vector<std::string>{"connect data", "run 4"}));
    stored.Apply(model.GetObjects());
    EXPECT_EQ(factory.log.events.size(), 2u) << "a second apply runs no callback";

    // The reset arms the callbacks again, so the next apply behaves like a first one.
    stored.ResetPropertyCallbacks();
    factory.log.events.clear();
    stored.Apply(model.GetObjects());
    EXPECT_EQ(factory.log.events, (std::vector<std::string>{"connect data", "run 4"}));
}

} // namespace
} // namespace Mirren::AppEngine

// The plug-in's curves, strings, surfaces and custom properties as skin model objects: the ids,
// kinds and pause switches of every family in order, the read-only input property entered twice,
// values crossing in both directions tick by tick, the change commands, and the metadata of the
// MIDI controller's description.
#include "Mirren/Audio/PluginGUI/PluginSkinObjects.h"

#include "Mirren/Audio/Plugin/ConstMTCaptureObjectFactories.h"
#include "Mirren/Audio/Plugin/GUIConnections.h"
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/Audio/Plugin/MTRefCountCaptureObjectFactories.h"
#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/CaptureKind.h"
#include "Mirren/DataModel/ConstCaptureObjectTimerProxy.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/MetadataReaders.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Function.h"
#include "Mirren/System/MutexThreadInvoker.h"

#include "tests/Mirren/DataModel/SkinModelDoubles.h"
#include "tests/Mirren/DataModel/TimerProxySteppedTimer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{

using DataModel::Testing::CExposureDouble;
using DataModel::Testing::CSkinModelDouble;
using DataModel::Testing::CSteppedTimerProvider;
namespace Objects = DataModel::Objects;

// count descriptions named "v0", "v1", ...
template<typename IConstInfo, typename CInfo>
class CSkinValuesInfos final : public Containers::IConstVector<IConstInfo>
{
public:
    // The name string is a temporary that lives only until the end of the push_back statement, so
    // CInfo must not keep the bare pointer. A count of 2 gives "v0" and "v1"; a count of 0 leaves
    // the list empty.
    explicit CSkinValuesInfos(int count)
    {
        for (int index = 0; index < count; ++index)
            infos.push_back(std::make_unique<CInfo>(("v" + std::to_string(index)).c_str()));
    }
    [[nodiscard]] int GetCount() const override { return static_cast<int>(infos.size()); }
    [[nodiscard]] const IConstInfo& GetAt(int index) const override
    {
        // The index is not checked here; callers stay within 0 to GetCount() - 1. Each description
        // is a heap object of its own, so the returned reference does not depend on the vector's
        // storage.
        return *infos[static_cast<std::size_t>(index)];
    }

private:
    std::vector<std::unique_ptr<CInfo>> infos;
};

// The descriptions' defaults, as the first values of read-only factories.
template<typename IConstInfo, typename CInfo>
class CSkinValuesDefaults final
    : public Containers::IConstValueVector<typename DataModel::TCaptureKind<IConstInfo>::Value>
{
public:
    // Keeps a reference to the descriptions and owns nothing, so the list passed in has to outlive
    // this object.
    explicit CSkinValuesDefaults(const CSkinValuesInfos<IConstInfo, CInfo>& infos) : infos(infos) {}
    [[nodiscard]] int GetCount() const override { return infos.GetCount(); }
    [[nodiscard]] typename DataModel::TCaptureKind<IConstInfo>::Value GetAt(int index) const override
    {
        // Asked of the description at each call, with no copy held here, so a default changed in
        // the description is what the next call returns.
        return infos.GetAt(index).GetDefault();
    }

private:
    const CSkinValuesInfos<IConstInfo, CInfo>& infos;
};

// count input values and count output values of one kind, as the plug-in shares them.
template<typename IConstInfo, typename CInfo>
struct SSkinValuesOfKind
{
    using Value = typename DataModel::TCaptureKind<IConstInfo>::Value;

    explicit SSkinValuesOfKind(int count) : infos(count) {}

    // The member order matters: defaults binds to infos, and the factories below are built from
    // both. As members are destroyed in reverse order, infos also goes last. Moving it below the
    // others would hand them an object not yet constructed.
    CSkinValuesInfos<IConstInfo, CInfo> infos;
    CSkinValuesDefaults<IConstInfo, CInfo> defaults{infos};
    // Input factories are built from the descriptions alone; the output factories on the next line
    // also take the separate list of first values.
    TMTRefCountCaptureObjectFactories<Value, IConstInfo, CInfo> inputs{infos, nullptr};
    TConstMTCaptureObjectFactories<IConstInfo, CInfo> outputs{infos, defaults, nullptr};
};

// Stands in for a change command and only counts its runs. The count is not cleared by itself, so
// a test that compares several rounds sets it back to 0 between them.
class CSkinValuesCountingCommand final : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

// One curve and one surface, two strings (the second not persistent, with a "locked" entry a user
// may change) and two custom properties
// (the second read-only) each way, on a model whose timer ticks when the test says so.
struct SkinValuesFixture
{
    // The body runs once all members exist, so the addresses taken here are valid. They point into
    // this very fixture, which therefore must stay where it was built. Only the second input
    // string and the second input property get metadata; the outputs keep what their factories
    // gave them, which is why an output property has no ".rw" entry.
    SkinValuesFixture()
    {
        notPersistent.SetPersistent(false);
        notPersistent.SetLockedDefault(false);
        // Index 1 is the second string, "dsp.input_string1" in the model. The metadata goes to the
        // factory's own writable description, and the tests later read it back through that
        // factory's GetInfo().
        strings.inputs.GetFactory(1).GetWritableInfo().SetMetadata(&notPersistent);
        readOnly.SetReadOnly();
        properties.inputs.GetFactory(1).GetWritableInfo().SetMetadata(&readOnly);
        connections.inputCurves = &curves.inputs;
        connections.outputCurves = &curves.outputs;
        connections.inputStrings = &strings.inputs;
        connections.outputStrings = &strings.outputs;
        connections.inputSurfaces = &surfaces.inputs;
        connections.outputSurfaces = &surfaces.outputs;
        connections.inputProperties = &properties.inputs;
        connections.outputProperties = &properties.outputs;
    }

    // A null filter enters everything; otherwise only the ids the filter exposes are built. The
    // connections are handed over here, so a test that adds some, as the controller test does,
    // sets them before this call.
    void Create(const AppEngine::ISkinModelExposure* filter)
    {
        CreatePluginSkinObjects(connections, model, filter, &commandA, &commandB, nullptr, nullptr,
                                false);
    }

    // Finds an entry by its full id and casts it at run time to the interface the test wants to
    // use. The interface has to match how the entry was registered: "dsp.input_property1" can be
    // had as ConstProperty but not as Property, while its ".rw" twin can be had as Property.
    template<class Face>
    Face& Get(const char* id)
    {
        auto* face = dynamic_cast<Face*>(model.values.at(id));
        EXPECT_NE(face, nullptr) << id;
        return *face;
    }

    // Both metadata objects are declared before the families whose descriptions receive their
    // addresses, so they are destroyed after them.
    Objects::CMTSharedMetadata notPersistent;
    Objects::CMTSharedMetadata readOnly;
    SSkinValuesOfKind<Objects::IConstCurveInfo, Objects::CCurveInfo> curves{1};
    SSkinValuesOfKind<Objects::IConstStringInfo, Objects::CStringInfo> strings{2};
    SSkinValuesOfKind<Objects::IConstSurfaceInfo, Objects::CSurfaceInfo> surfaces{1};
    SSkinValuesOfKind<Objects::IConstCustomPropertyInfo, Objects::CCustomPropertyInfo> properties{2};
    CGUIConnections connections;
    CSkinValuesCountingCommand commandA;
    CSkinValuesCountingCommand commandB;
    CSteppedTimerProvider timers;
    System::CMutexThreadInvoker invoker;
    // Declared last, so it is destroyed first, while the invoker and timers it was given, and the
    // values and commands its objects were created from, still exist.
    CSkinModelDouble model{"plugin", &invoker, &timers};
};

// Building a std::string from a null pointer is undefined, so null becomes a visible text that
// makes a comparison fail with a readable message.
std::string SkinValuesText(const char* text)
{
    return text != nullptr ? text : "(null)";
}

TEST(PluginSkinValuesTest, EveryFamilyFollowsInOrderWithItsPauseSwitches)
{
    SkinValuesFixture fixture;
    fixture.Create(nullptr);
    const std::string paused = "plain param";
    // There are 25 entries: 12 values (2 curves, 4 strings, 2 surfaces, 4 properties), a pause
    // switch for each, and one extra ".rw" entry for the read-only input property. Inputs come
    // before outputs within a family, and a switch directly follows the entries of its value.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"dsp.input_curve0", "curve timer"},
        {"dsp.input_curve0.paused", paused},
        {"dsp.output_curve0", "const curve timer"},
        {"dsp.output_curve0.paused", paused},
        {"dsp.input_string0", "string timer"},
        {"dsp.input_string0.paused", paused},
        {"dsp.input_string1", "string timer"},
        {"dsp.input_string1.paused", paused},
        {"dsp.output_string0", "const string timer"},
        {"dsp.output_string0.paused", paused},
        {"dsp.output_string1", "const string timer"},
        {"dsp.output_string1.paused", paused},
        {"dsp.input_surface0", "surface timer"},
        {"dsp.input_surface0.paused", paused},
        {"dsp.output_surface0", "const surface timer"},
        {"dsp.output_surface0.paused", paused},
        {"dsp.input_property0", "property timer"},
        {"dsp.input_property0.paused", paused},
        // Read-only: entered twice, read-only under its id and writable under ".rw".
        {"dsp.input_property1", "const property timer"},
        {"dsp.input_property1.rw", "property timer"},
        {"dsp.input_property1.paused", paused},
        {"dsp.output_property0", "const property timer"},
        {"dsp.output_property0.paused", paused},
        {"dsp.output_property1", "const property timer"},
        {"dsp.output_property1.paused", paused},
    };
    // Has to stop the test on a mismatch, because the loop uses the expected list's index on the
    // model's order.
    ASSERT_EQ(fixture.model.order.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index)
    {
        const auto& [id, kind] = expected[index];
        SCOPED_TRACE(id);
        EXPECT_EQ(fixture.model.order[index], id);
        EXPECT_EQ(fixture.model.registrations.at(id), kind);
        if (kind != paused)
            continue;
        // A boolean switch, off, named after the object it pauses.
        const Objects::IConstParamInfo& info = fixture.model.params.at(id)->GetInfo();
        // For "dsp.input_curve0.paused" the description's name is "dsp.input_curve0". For the
        // property entered twice the switch carries the plain id, without ".rw".
        EXPECT_EQ(std::string(info.GetName()) + ".paused", id);
        EXPECT_EQ(info.GetType(), Objects::kParamTypeBoolean);
        EXPECT_EQ(fixture.model.params.at(id)->GetValue(), 0.0);
    }
}

TEST(PluginSkinValuesTest, AFilterBuildsOnlyTheValuesItExposes)
{
    SkinValuesFixture fixture;
    // A pause switch alone builds nothing; ".rw" follows its id.
    const CExposureDouble filter{"dsp.input_surface0", "dsp.output_string1.paused",
                                 "dsp.input_property1", "dsp.input_property1.rw"};
    fixture.Create(&filter);
    EXPECT_EQ(fixture.model.order,
              (std::vector<std::string>{"dsp.input_surface0", "dsp.input_property1",
                                        "dsp.input_property1.rw"}));
    // One timer per proxy.
    EXPECT_EQ(fixture.timers.GetTimers().size(), 3U);
}

TEST(PluginSkinValuesTest, TextsCrossBothWaysOnTheTicksAndTellTheCommandsWhenPersistent)
{
    SkinValuesFixture fixture;
    fixture.Create(nullptr);
    using String = AppEngine::ISkinModel::String;
    using ConstString = AppEngine::ISkinModel::ConstString;
    // The last column is the number of runs expected of each command after one tick: 1 for the
    // first string, 0 for the second, which the fixture marked as not persistent.
    const struct
    {
        const char* id;
        int index;
        int commands;
    } cases[] = {{"dsp.input_string0", 0, 1}, {"dsp.input_string1", 1, 0}};
    for (const auto& input : cases)
    {
        SCOPED_TRACE(input.id);
        // The first round ends with a write through the proxy, and such a write can run the
        // commands as well, so each round starts again from 0.
        fixture.commandA.count = 0;
        fixture.commandB.count = 0;
        auto& proxy = fixture.Get<String>(input.id);
        fixture.strings.inputs.GetFactory(input.index).SetValue("from the plug-in");
        // Setting the value on the plug-in's side runs nothing yet; the commands follow only when
        // the timer ticks.
        EXPECT_EQ(fixture.commandA.count, 0);
        fixture.timers.Tick();
        EXPECT_EQ(SkinValuesText(proxy.GetValue()), "from the plug-in");
        EXPECT_EQ(fixture.commandA.count, input.commands);
        EXPECT_EQ(fixture.commandB.count, input.commands);
        proxy.SetValue("from the skin");
        // No tick lies between the skin's write and this read, so the write must reach the factory
        // at once. CreateValue hands over a new array, which the unique_ptr releases with
        // delete[].
        const std::unique_ptr<char[]> kept(fixture.strings.inputs.GetFactory(input.index).CreateValue());
        EXPECT_EQ(SkinValuesText(kept.get()), "from the skin");
    }

    auto& output = fixture.Get<ConstString>("dsp.output_string0");
    fixture.strings.outputs.GetFactory(0).SetValue("level");
    fixture.timers.Tick();
    EXPECT_EQ(SkinValuesText(output.GetValue()), "level");
}

TEST(PluginSkinValuesTest, AChangedMetadataValueTellsBothCommandsEvenWhenNotPersistent)
{
    SkinValuesFixture fixture;
    fixture.Create(nullptr);
    // Changes the string's value first to show that it leaves the commands at 0. The count of 1 at
    // the end can then come only from the metadata entry, with no reset needed.
    fixture.strings.inputs.GetFactory(1).SetValue("not saved");
    fixture.timers.Tick();
    EXPECT_EQ(fixture.commandA.count, 0);
    // The entry is looked up through the factory's description, the way a user of the value
    // reaches it, and the caller owns the returned object.
    const std::unique_ptr<AppEngine::ISkinModel::Param> locked(
        DataModel::GetLockedEntry(fixture.strings.inputs.GetAt(1).GetInfo().GetMetadata()));
    ASSERT_NE(locked, nullptr);
    // The fixture set the default to false, so 1.0 is a real change; the commands are checked
    // after the next tick.
    locked->SetValue(1.0);
    fixture.timers.Tick();
    EXPECT_EQ(fixture.commandA.count, 1);
    EXPECT_EQ(fixture.commandB.count, 1);
}

TEST(PluginSkinValuesTest, WritingThePauseSwitchFreezesAValueUntilItIsCleared)
{
    SkinValuesFixture fixture;
    fixture.Create(nullptr);
    auto& output = fixture.Get<AppEngine::ISkinModel::ConstString>("dsp.output_string1");
    auto& paused = fixture.Get<AppEngine::ISkinModel::Param>("dsp.output_string1.paused");
    fixture.strings.outputs.GetFactory(1).SetValue("first");
    fixture.timers.Tick();
    // Read as a skin reads on the tick's notification: the proxy copies lazily.
    EXPECT_EQ(SkinValuesText(output.GetValue()), "first");
    paused.SetValue(1.0);
    EXPECT_EQ(paused.GetValue(), 1.0);
    // The factory takes the new text although the proxy is paused. The tick passes without the
    // proxy picking it up, so the skin still reads "first".
    fixture.strings.outputs.GetFactory(1).SetValue("second");
    fixture.timers.Tick();
    EXPECT_EQ(SkinValuesText(output.GetValue()), "first");
    paused.SetValue(0.0);
    // Clearing the switch is followed by one more tick before the read. "second" is not set again:
    // the text stored during the pause is what the proxy now delivers.
    fixture.timers.Tick();
    EXPECT_EQ(SkinValuesText(output.GetValue()), "second");
}

TEST(PluginSkinValuesTest, AReadOnlyInputPropertyTellsTheCommandsThroughItsWritableEntry)
{
    SkinValuesFixture fixture;
    fixture.Create(nullptr);
    using Property = AppEngine::ISkinModel::Property;
    auto& writable = fixture.Get<Property>("dsp.input_property1.rw");
    auto& readOnly = fixture.Get<AppEngine::ISkinModel::ConstProperty>("dsp.input_property1");
    // The entry under the plain id must not merely be registered as read-only: a skin must also be
    // unable to cast it back to the writable interface.
    EXPECT_EQ(dynamic_cast<Property*>(&readOnly), nullptr);
    const Objects::IDynamicPropertyValue& value =
        fixture.properties.inputs.GetAt(1).GetInfo().GetDefault();
    // Every write through a writable proxy announces itself, changed or not.
    writable.SetValue(value);
    // The timer has not ticked in this test, so the single run of each command comes straight from
    // the write.
    EXPECT_EQ(fixture.commandA.count, 1);
    EXPECT_EQ(fixture.commandB.count, 1);
    // The pause switch of the id pauses the writable entry.
    auto& paused = fixture.Get<AppEngine::ISkinModel::Param>("dsp.input_property1.paused");
    paused.SetValue(1.0);
    using PropertyProxy = DataModel::TConstCaptureObjectTimerProxy<
        const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>;
    // Both entries are cast to the read-only proxy type, which the writable one can be cast to as
    // well, so that IsPaused() can be asked of each.
    auto* writableProxy = dynamic_cast<PropertyProxy*>(&writable);
    auto* readOnlyProxy = dynamic_cast<PropertyProxy*>(&readOnly);
    ASSERT_NE(writableProxy, nullptr);
    ASSERT_NE(readOnlyProxy, nullptr);
    EXPECT_TRUE(writableProxy->IsPaused());
    // The read-only entry keeps running while its twin is paused, although the switch bears the
    // read-only entry's id.
    EXPECT_FALSE(readOnlyProxy->IsPaused());
}

TEST(PluginSkinValuesTest, TheControllerDescriptionsMetadataIsEnteredUnderItsId)
{
    // The controller, metadata and description live outside the loop and so outlast each round's
    // fixture, which only points to them.
    CMIDIController controller(0, 0);
    Objects::CMTSharedMetadata metadata;
    metadata.SetSelfPlugin();
    DataModel::CObjectInfo description("Controller");
    description.SetMetadata(&metadata);
    for (const bool isExposed : {true, false})
    {
        SCOPED_TRACE(isExposed);
        SkinValuesFixture fixture;
        fixture.connections.midiController = &controller;
        fixture.connections.midiControllerInfo = &description;
        // The second filter names an unrelated id instead of being null, since a null filter would
        // expose everything. The controller is connected in both rounds, so only the filter can
        // account for the metadata's absence.
        const CExposureDouble filter =
            isExposed ? CExposureDouble{"dsp.controller"} : CExposureDouble{"midi.last_message.cc"};
        fixture.Create(&filter);
        EXPECT_EQ(fixture.model.metadata.count("dsp.controller"), isExposed ? 1U : 0U);
        if (isExposed)
        {
            EXPECT_EQ(fixture.model.metadata.at("dsp.controller"), description.GetMetadata());
        }
    }
}

} // namespace
} // namespace Mirren::Audio::Plugin

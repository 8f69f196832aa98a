// The entries a registration brings with its object: the description views, the object's own
// change event, the objects of its description's metadata (recursively), each through the
// filter; the order of the entries per kind; refused names and what they stop.
#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/AppEngine/SkinModelExposure.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/ValueChangedEventProvider.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/CaptureCurve.h"
#include "Mirren/DataModel/CaptureCustomProperty.h"
#include "Mirren/DataModel/CaptureDynamicObjectBuilder.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/CaptureSurface.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/System/MessageLoop.h"
#include "Mirren/System/MutexThreadInvoker.h"
#include "SkinModelTestSupport.h"
#include "tests/Mirren/AppEngine/ModelStateTestSupport.h"
#include "tests/Mirren/AppEngine/DictionaryEventRecorder.h"
#include "tests/Mirren/DataModel/MetadataTestDoubles.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

using DataModel::Objects::CCaptureParam;
using DataModel::Objects::IConstParamInfo;
using Names = std::vector<std::string>;

// The model lives on the test thread: commands handed to its invoker run at once.
class SkinModelSubObjectsTest : public ::testing::Test
{
protected:
    // The names entered since the recorder started, without the "added " of its events.
    [[nodiscard]] Names Entered() const
    {
        // Keeps the recorder's order, so the catalogue tests check sequence as well as content.
        // Events of other kinds, such as those a release causes, are passed over. "added x.info"
        // becomes "x.info", as the prefix is six characters long.
        Names names;
        for (const std::string& event : recorder.events)
            if (event.rfind("added ", 0) == 0)
                names.push_back(event.substr(6));
        return names;
    }
    // The tests read a null result as "no entry of this name", so the same call serves to check
    // that something was entered and that it was not.
    [[nodiscard]] Runtime::IDynamicObject* Entry(const char* name) const
    {
        return model.GetObjects().GetObject(name);
    }
    // Gives the interface pointer itself, so a test can compare its address with the description
    // inside the registered object and tell a borrowed view from a copy.
    [[nodiscard]] const IConstParamInfo* ViewOf(const char* name) const
    {
        return Runtime::QueryInterface<IConstParamInfo>(Entry(name));
    }

    // The order of these members matters. The model is built with pointers to the loop, the
    // invoker and the log, and the recorder with the model's dictionary. Members are destroyed in
    // reverse, so the recorder goes before the model, and the model before the three things it
    // points to.
    System::CMutexThreadInvoker invoker;
    System::CMessageLoop timers;
    CoreUtilities::CMemMessageLog log;
    CSkinModel model{&timers, &invoker, nullptr, &log};
    Testing::CEventRecorder recorder{model.GetObjects()};
};

// The three parameter forms, by what their catalogues differ in.
enum class EParamForm
{
    // Registered with AddConstParam: no actions at all.
    ReadOnly,
    // Registered with AddParam: its actions come after the entries of its metadata.
    Writable,
    // Registered with AddCaptureParam: its actions come before the entries of its metadata, and
    // the values derived from its description can be written.
    Editable
};

// The entries of a parameter registered under id, in order, with the entries of its metadata.
[[nodiscard]] Names ParamEntries(const std::string& id, EParamForm form,
                                 const Names& metadata = {})
{
    // The description view directly follows the object and, unlike the derived values below, has
    // no change event of its own.
    Names names{id, id + ".info"};
    // Ten derived values, each followed at once by its change event. Without metadata a read-only
    // parameter thus has 2 + 20 + 1 = 23 entries, and the two other forms have 26 with their three
    // actions. ".text_value" is a string, hence its own length, default and capturing state.
    for (const char* derived : {".default", ".min", ".max", ".unit", ".name", ".text_value",
                                ".text_value.length", ".text_value.default",
                                ".text_value.capturing", ".capturing"})
    {
        names.push_back(id + derived);
        names.push_back(id + derived + ".value_changed");
    }
    // The same three names serve both forms; only their place relative to the metadata differs,
    // which is why they are inserted at one of two points below.
    const Names actions{id + ".BeginCapture", id + ".EndCapture", id + ".ResetValue"};
    if (form == EParamForm::Editable)
        names.insert(names.end(), actions.begin(), actions.end());
    // The caller passes complete names here, already prefixed with id and ".meta.". For an item
    // with metadata of its own the list is the result of another call of this function.
    names.insert(names.end(), metadata.begin(), metadata.end());
    if (form == EParamForm::Writable)
        names.insert(names.end(), actions.begin(), actions.end());
    // The object's own change event closes the catalogue. A test that takes this name beforehand
    // can therefore expect all the other entries to be there.
    names.push_back(id + ".value_changed");
    return names;
}

// The entries of the other kinds under id: the object, its views, its ".capturing", the actions
// of a writable one and its change event.
[[nodiscard]] Names ValueEntries(const std::string& id, bool isWritable, const Names& views = {})
{
    // A writable curve "x" with two views gives nine names: the object, two views, the capturing
    // state and its event, three actions and the change event.
    Names names{id};
    // Views are given as suffixes such as ".x_info" and get no ".value_changed", since they show a
    // description and are not values.
    for (const std::string& view : views)
        names.push_back(id + view);
    names.insert(names.end(), {id + ".capturing", id + ".capturing.value_changed"});
    if (isWritable)
        names.insert(names.end(), {id + ".BeginCapture", id + ".EndCapture", id + ".ResetValue"});
    names.push_back(id + ".value_changed");
    return names;
}

// A string's entries: its ".length" and ".default" before those of every value.
[[nodiscard]] Names StringEntries(const std::string& id, bool isWritable)
{
    // A read-only string gives eight names: itself, three derived values with an event each, and
    // its change event. A writable one has three actions more, so eleven.
    Names names{id};
    for (const char* derived : {".length", ".default", ".capturing"})
    {
        names.push_back(id + derived);
        names.push_back(id + derived + ".value_changed");
    }
    if (isWritable)
        names.insert(names.end(), {id + ".BeginCapture", id + ".EndCapture", id + ".ResetValue"});
    names.push_back(id + ".value_changed");
    return names;
}

// One kind, registered under "x" with everything admitted, and the entries it brings in order.
struct CKindCase
{
    // Shown in the trace, so that a failure inside the shared loop says which kind it belongs to.
    const char* kind;
    // Makes a fresh object on each call and hands it to the model; returns what the registration
    // returned.
    std::function<bool(ISkinModel&)> add;
    Names entries;
};

// The order of entries is part of the contract checked here. A new derived entry for a kind has to
// be added to the helper above at the very place where the model enters it.
TEST_F(SkinModelSubObjectsTest, EachKindEntersItsCatalogueInOrder)
{
    // The null filter admits every name. The closing true hands the new object over to the model;
    // tests that register a local or a member pass false and keep it.
    const CKindCase kCases[] = {
        {"read-only parameter", [](ISkinModel& m)
         { return m.AddConstParam("x", new CCaptureParam(), nullptr, true); },
         ParamEntries("x", EParamForm::ReadOnly)},
        {"writable parameter", [](ISkinModel& m)
         { return m.AddParam("x", new CCaptureParam(), nullptr, true); },
         ParamEntries("x", EParamForm::Writable)},
        {"editable parameter", [](ISkinModel& m)
         { return m.AddCaptureParam("x", new CCaptureParam(), nullptr, true); },
         ParamEntries("x", EParamForm::Editable)},
        {"read-only string", [](ISkinModel& m)
         { return m.AddConstString("x", new DataModel::Objects::CCaptureString(), nullptr, true); },
         StringEntries("x", false)},
        {"writable string", [](ISkinModel& m)
         { return m.AddString("x", new DataModel::Objects::CCaptureString(), nullptr, true); },
         StringEntries("x", true)},
        {"curve", [](ISkinModel& m)
         { return m.AddCurve("x", new DataModel::Objects::CCaptureCurve(), nullptr, true); },
         ValueEntries("x", true, {".x_info", ".y_info"})},
        {"read-only curve", [](ISkinModel& m)
         { return m.AddConstCurve("x", new DataModel::Objects::CCaptureCurve(), nullptr, true); },
         ValueEntries("x", false, {".x_info", ".y_info"})},
        {"writable surface", [](ISkinModel& m)
         { return m.AddSurface("x", new DataModel::Objects::CCaptureSurface(), nullptr, true); },
         ValueEntries("x", true, {".x_info", ".y_info", ".z_info"})},
        {"custom property", [](ISkinModel& m)
         {
             return m.AddProperty("x", new DataModel::Objects::CCaptureCustomProperty(), nullptr,
                                  true);
         },
         ValueEntries("x", true)},
        {"read-only surface", [](ISkinModel& m)
         {
             return m.AddConstSurface("x", new DataModel::Objects::CCaptureSurface(), nullptr,
                                      true);
         },
         ValueEntries("x", false, {".x_info", ".y_info", ".z_info"})},
        {"writable group", [](ISkinModel& m)
         {
             return m.AddObjectsGroupDisconnect("x", new DataModel::Testing::CGroupDouble(),
                                                nullptr, true);
         },
         ValueEntries("x", true)},
        {"read-only group", [](ISkinModel& m)
         {
             return m.AddConstObjectsGroupDisconnect("x", new DataModel::Testing::CGroupDouble(),
                                                     nullptr, true);
         },
         ValueEntries("x", false)},
        {"action", [](ISkinModel& m)
         {
             return m.AddConstActionDisconnect("x", new DataModel::Objects::CAction(nullptr, false),
                                               nullptr, true);
         },
         {"x", "x.running", "x.running.value_changed", "x.name", "x.name.value_changed"}},
        {"collection", [](ISkinModel& m)
         {
             return m.AddCollectionDisconnect("x", new Testing::CClampingCollection(4), nullptr,
                                              true);
         },
         {"x"}},
        {"event", [](ISkinModel& m)
         { return m.AddEvent("x", new Core::CEventProvider(), nullptr, true); },
         {"x"}},
    };
    for (const CKindCase& c : kCases)
    {
        SCOPED_TRACE(c.kind);
        // The recorder runs for the whole test, so what the previous case entered has to be
        // dropped first.
        recorder.events.clear();
        EXPECT_TRUE(c.add(model));
        EXPECT_EQ(Entered(), c.entries);
        // Every case uses the id "x". Without this release the next registration would find the
        // name taken and be refused.
        model.ReleaseObjects();
    }
    // A refused name leaves a message in the log, so an empty log shows that no kind collided with
    // its own sub-entries.
    EXPECT_TRUE(log.GetEntries().empty());
}

// Compares addresses throughout: a view or event that was a copy with equal content would fail.
TEST_F(SkinModelSubObjectsTest, ViewsShowTheDescriptionsAndTheEventIsTheObjectsOwn)
{
    // These locals are destroyed before the fixture's model, so they are registered with false and
    // the model has to let go of them before the test returns.
    CCaptureParam gain;
    DataModel::Objects::CCaptureCurve curve;
    DataModel::Objects::CCaptureSurface surface;
    ASSERT_TRUE(model.AddParam("gain", &gain, nullptr, false));
    ASSERT_TRUE(model.AddCurve("curve", &curve, nullptr, false));
    ASSERT_TRUE(model.AddSurface("surface", &surface, nullptr, false));

    EXPECT_EQ(ViewOf("gain.info"), &gain.GetInfo());
    // A curve's x view is the description of its input and its y view that of its value, while a
    // surface has a separate description for each of its three axes.
    EXPECT_EQ(ViewOf("curve.x_info"), &curve.GetInfo().GetInputInfo());
    EXPECT_EQ(ViewOf("curve.y_info"), &curve.GetInfo().GetValueInfo());
    EXPECT_EQ(ViewOf("surface.x_info"), &surface.GetInfo().GetXInfo());
    EXPECT_EQ(ViewOf("surface.y_info"), &surface.GetInfo().GetYInfo());
    EXPECT_EQ(ViewOf("surface.z_info"), &surface.GetInfo().GetZInfo());

    auto* const changed =
        Runtime::QueryInterface<Core::IEventProvider>(Entry("gain.value_changed"));
    EXPECT_EQ(changed, &gain.GetValueChangedEvent()) << "the object's event, not a copy";
    // The views and the event are borrowed: releasing leaves the objects alone.
    model.ReleaseObjects();
}

// The filter decides name by name: an object that is kept out does not keep its sub-objects out,
// and an admitted object does not bring them in.
TEST_F(SkinModelSubObjectsTest, EachNameIsAskedOfTheFilterOnItsOwn)
{
    // With false only the exact names added are admitted; prefixes of those names are not.
    CSkinModelExposure onlyTheEvent(false);
    onlyTheEvent.Add("gain.value_changed");
    // Succeeds although "gain" itself is not entered. A name held back by the filter is no
    // failure, unlike a name that is already taken.
    EXPECT_TRUE(model.AddCaptureParam("gain", new CCaptureParam(), &onlyTheEvent, true));
    EXPECT_EQ(Entered(), (Names{"gain.value_changed"}));

    recorder.events.clear();
    CSkinModelExposure theObjectAndItsView(false);
    theObjectAndItsView.Add("pan");
    theObjectAndItsView.Add("pan.info");
    EXPECT_TRUE(model.AddParam("pan", new CCaptureParam(), &theObjectAndItsView, true));
    EXPECT_EQ(Entered(), (Names{"pan", "pan.info"}));
}

// Removal goes by the exact name and does not follow the "gain." prefix. The entries left behind
// keep their names occupied; ReleaseObjects is the call that clears the whole set.
TEST_F(SkinModelSubObjectsTest, RemovingAnObjectLeavesItsSubObjects)
{
    ASSERT_TRUE(model.AddParam("gain", new CCaptureParam(), nullptr, true));
    model.RemoveObject("gain");
    EXPECT_EQ(Entry("gain"), nullptr);
    EXPECT_NE(Entry("gain.info"), nullptr);
    EXPECT_NE(Entry("gain.value_changed"), nullptr);
}

// A refused view stops the registration at that point, whereas a refused derived value or action,
// tested further down, lets the remaining entries be made.
TEST_F(SkinModelSubObjectsTest, ATakenViewNameRefusesTheObjectsLaterSubObjects)
{
    // Enters "a.x_info" as a view of "a", so the next registration collides with a name that was
    // not registered explicitly.
    ASSERT_TRUE(model.AddCurve("a", new DataModel::Objects::CCaptureCurve(), nullptr, true));
    EXPECT_FALSE(model.AddCurve("a.x_info", new DataModel::Objects::CCaptureCurve(), nullptr,
                                true))
        << "the first curve's view holds the id";

    // Drops the entries of "a", so that the comparison below sees only what the second half of the
    // test entered.
    recorder.events.clear();
    ASSERT_TRUE(model.AddEvent("s.x_info", new Core::CEventProvider(), nullptr, true));
    EXPECT_FALSE(model.AddSurface("s", new DataModel::Objects::CCaptureSurface(), nullptr, true));
    // The event registered by hand comes first, then the surface. "s" stays entered although its
    // registration returned false, so false does not mean that nothing was added.
    EXPECT_EQ(Entered(), (Names{"s.x_info", "s"}))
        << "no later view and no other sub-object after the refused view";
    // One message for each refusal: the first about "a.x_info", the second, checked below, about
    // "s.x_info".
    ASSERT_EQ(log.GetEntries().size(), 2u);
    EXPECT_STREQ(log.GetEntries()[1].message.c_str(),
                 "'s.x_info' : this object identifier already exists, use another identifier.");
}

// The change event is the last entry of a parameter, so everything before it has been made when
// the refusal comes. The call reports false and takes nothing back.
TEST_F(SkinModelSubObjectsTest, ATakenEventNameFailsTheRegistrationButKeepsTheObject)
{
    ASSERT_TRUE(model.AddEvent("gain.value_changed", new Core::CEventProvider(), nullptr, true));
    EXPECT_FALSE(model.AddParam("gain", new CCaptureParam(), nullptr, true));
    EXPECT_NE(Entry("gain"), nullptr);
    EXPECT_NE(Entry("gain.info"), nullptr);
}

TEST_F(SkinModelSubObjectsTest, ADescriptionWithoutMetadataBringsNoMetadataEntries)
{
    auto* const gain = new CCaptureParam();
    // Checks the precondition: a new parameter has a null metadata pointer, not an empty
    // container.
    ASSERT_EQ(gain->GetInfo().GetMetadata(), nullptr);
    EXPECT_TRUE(model.AddParam("gain", gain, nullptr, true));
    for (const std::string& name : Entered())
        EXPECT_EQ(name.find(".meta."), std::string::npos) << name;
    // Null metadata counts as success when passed directly too, so a caller need not check for it
    // before the call.
    EXPECT_TRUE(model.AddMetadataObjects("gain", nullptr, nullptr));
}

// Goes through the same metadata three times: with every name admitted, with a filter that admits
// prefixes, and with one that admits exact names only.
TEST_F(SkinModelSubObjectsTest, MetadataItemsAreRegisteredAsObjectsOfTheirKindsRecursively)
{
    // An item whose own description carries metadata: its entries recurse one level down.
    const std::unique_ptr<DataModel::Objects::CMTSharedMetadata> inner =
        DataModel::Testing::MakeMetadata();
    // Gives the inner metadata its single expected item, which shows up as "read_only" in the
    // nested names below.
    inner->SetReadOnly();
    DataModel::Objects::CParamInfo depthInfo = DataModel::Testing::MakeParamInfo(0.5, "Depth");
    // The inner metadata hangs on the description of the item, not on the item's value. This is
    // what produces names with two ".meta." parts, such as "gain.meta.depth.meta.read_only".
    depthInfo.SetMetadata(inner.get());
    const std::unique_ptr<DataModel::Objects::CMTSharedMetadata> metadata =
        DataModel::Testing::MakeMetadata();
    // An item exists once it has been set, even to false, so "persistent" is expected among the
    // entries.
    metadata->SetPersistent(false);
    ASSERT_NE(metadata->AddParam("depth", &depthInfo), nullptr);

    auto* const gain = new CCaptureParam();
    gain->GetWritableInfo().SetMetadata(metadata.get());
    EXPECT_TRUE(model.AddParam("gain", gain, nullptr, true));
    // The nested catalogue belongs inside that of depth, before "gain.meta.depth.value_changed",
    // and not after it. Both levels are read-only, so neither has actions.
    const Names depth =
        ParamEntries("gain.meta.depth", EParamForm::ReadOnly,
                     ParamEntries("gain.meta.depth.meta.read_only", EParamForm::ReadOnly));
    // Items appear in the order in which they were put into the metadata: persistent first, then
    // depth.
    Names items = ParamEntries("gain.meta.persistent", EParamForm::ReadOnly);
    items.insert(items.end(), depth.begin(), depth.end());
    // gain is writable, so the whole block of items is expected between
    // "gain.capturing.value_changed" and "gain.BeginCapture".
    EXPECT_EQ(Entered(), ParamEntries("gain", EParamForm::Writable, items));
    EXPECT_NE(Runtime::QueryInterface<ISkinModel::ConstParam>(Entry("gain.meta.persistent")),
              nullptr);

    // A skin that refers to the deep name alone: its prefixes bring the path down to it.
    recorder.events.clear();
    // With true the prefixes of an added name are admitted as well. "pan.meta" is such a prefix
    // too, but no object bears that name, so three entries result and not four.
    CSkinModelExposure referred(true);
    referred.Add("pan.meta.persistent.value_changed");
    auto* const pan = new CCaptureParam();
    pan->GetWritableInfo().SetMetadata(metadata.get());
    EXPECT_TRUE(model.AddParam("pan", pan, &referred, true));
    EXPECT_EQ(Entered(),
              (Names{"pan", "pan.meta.persistent", "pan.meta.persistent.value_changed"}));

    // Without the item's own name nothing is made for the item.
    recorder.events.clear();
    // The item's change event is asked for, but "mix.meta.persistent" is not admitted. An item
    // that is held back is not made at all, so nothing remains that could supply the event. A
    // directly registered object differs: there the event is entered even without its object.
    CSkinModelExposure exact(false);
    exact.Add("mix.meta.persistent.value_changed");
    auto* const mix = new CCaptureParam();
    mix->GetWritableInfo().SetMetadata(metadata.get());
    EXPECT_TRUE(model.AddParam("mix", mix, &exact, true));
    EXPECT_EQ(Entered(), Names{});
    // Lets go of the parameters while the metadata they were given still exists; both metadata
    // objects are locals of this test.
    model.ReleaseObjects();
}

// An item that offers none of the value interfaces is skipped without an entry and without a
// failure, so unknown items do not spoil the registration of the others.
TEST_F(SkinModelSubObjectsTest, AnItemOfNoValueKindCountsAsRegistered)
{
    Testing::CFakeMetadata metadata;
    metadata.Item("stored");
    EXPECT_TRUE(model.AddMetadataObjects("gain", &metadata, nullptr));
    EXPECT_EQ(Entered(), Names{});
}

// Counts the notifications of one event while it lives.
class CNotifications
{
public:
    // In the body, event means the constructor's argument. The command is a member and is
    // therefore complete before it is added as a listener.
    explicit CNotifications(Core::IEventProvider& event) : event(event) { event.AddListener(command); }
    // The command holds the address of this object and the event knows that command, so a copy
    // would count into the wrong object and remove a listener it had not added.
    CNotifications(const CNotifications&) = delete;
    CNotifications& operator=(const CNotifications&) = delete;
    ~CNotifications() { event.RemoveListener(command); }

    // Starts at zero with the listener, so changes made before the object was created are not
    // counted.
    int count = 0;

private:
    void Count() { ++count; }

    // Must outlive this object, because the destructor still calls it to remove the listener.
    Core::IEventProvider& event;
    Core::TCommand<CNotifications> command{this, &CNotifications::Count};
};

// A parameter named Gain from min to max at defaultValue, with the unit dB.
void Describe(CCaptureParam& param, double min, double max, double defaultValue)
{
    const DataModel::Objects::CParamInfo info(DataModel::Objects::kParamTypeReal, min, max,
                                              defaultValue, "Gain", "dB");
    param.GetWritableInfo().CopyFrom(&info);
    // The value starts at the default, so a test of the reset first has to move it away to see a
    // change.
    param.SetValue(defaultValue);
}

// Adds a parameter that the test owns and the model only borrows. As a member of the derived class
// it is destroyed before the model in the base class, so waiting for the model's destructor would
// be too late; the release has to come in TearDown.
class SkinModelDerivedValuesTest : public SkinModelSubObjectsTest
{
protected:
    // The model keeps pointers into gain until it is released.
    void TearDown() override { model.ReleaseObjects(); }

    // Asks for the read-only interface, which writable entries offer as well, so it serves for
    // reading in either case. Whether an entry can be written is a question for IsWritable.
    [[nodiscard]] ISkinModel::ConstParam& Number(const char* name) const
    {
        auto* const value = Runtime::QueryInterface<ISkinModel::ConstParam>(Entry(name));
        EXPECT_NE(value, nullptr) << name;
        return *value;
    }
    [[nodiscard]] ISkinModel::ConstString& Text(const char* name) const
    {
        auto* const value = Runtime::QueryInterface<ISkinModel::ConstString>(Entry(name));
        EXPECT_NE(value, nullptr) << name;
        return *value;
    }
    // Judges by the interfaces an entry offers: a read-only value exposes neither the writable
    // parameter nor the writable string interface.
    [[nodiscard]] bool IsWritable(const char* name) const
    {
        return Runtime::QueryInterface<ISkinModel::Param>(Entry(name)) != nullptr ||
               Runtime::QueryInterface<ISkinModel::String>(Entry(name)) != nullptr;
    }

    CCaptureParam gain;
};

// A derived number: what it reads and the range its description gives.
struct CNumberCase
{
    // The last three numbers belong to the derived value's own description, not to that of the
    // parameter it is derived from.
    const char* name;
    double value;
    double min;
    double max;
    double defaultValue;
};

// The default takes over the parameter's range, while min and max cannot move here and so have a
// range of one point: "gain.max" reads 10 and has 10 as minimum, maximum and default.
TEST_F(SkinModelDerivedValuesTest, AReadOnlyParametersRangeIsShownAndNotWritable)
{
    Describe(gain, 0.0, 10.0, 2.0);
    ASSERT_TRUE(model.AddConstParam("gain", &gain, nullptr, false));
    const CNumberCase kCases[] = {
        {"gain.default", 2.0, 0.0, 10.0, 2.0},
        {"gain.min", 0.0, 0.0, 0.0, 0.0},
        {"gain.max", 10.0, 10.0, 10.0, 10.0},
    };
    for (const CNumberCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const ISkinModel::ConstParam& number = Number(c.name);
        EXPECT_EQ(number.GetValue(), c.value);
        EXPECT_EQ(number.GetInfo().GetMin(), c.min);
        EXPECT_EQ(number.GetInfo().GetMax(), c.max);
        EXPECT_EQ(number.GetInfo().GetDefault(), c.defaultValue);
        EXPECT_FALSE(IsWritable(c.name));
    }
    EXPECT_STREQ(Text("gain.unit").GetValue(), "dB");
    // The names of derived values are made from the parameter's name and a suffix: "Gain" gives
    // "Gain Unit", "Gain Name" and "Gain Min".
    EXPECT_STREQ(Text("gain.unit").GetInfo().GetName(), "Gain Unit");
    EXPECT_STREQ(Text("gain.name").GetValue(), "Gain");
    EXPECT_STREQ(Text("gain.name").GetInfo().GetDefault(), "Gain") << "its own default text";
    EXPECT_STREQ(Text("gain.name").GetInfo().GetName(), "Gain Name");
    EXPECT_STREQ(Number("gain.min").GetInfo().GetName(), "Gain Min");
    EXPECT_FALSE(IsWritable("gain.unit"));
    EXPECT_FALSE(IsWritable("gain.name"));
}

// An editable parameter's limits can themselves be moved, so the values derived from them have the
// whole finite range of double instead of the current limits.
TEST_F(SkinModelDerivedValuesTest, AnEditableParametersDescriptionIsWrittenThroughItsValues)
{
    Describe(gain, 0.0, 10.0, 0.0);
    ASSERT_TRUE(model.AddCaptureParam("gain", &gain, nullptr, false));
    const ISkinModel::ConstParam& min = Number("gain.min");
    EXPECT_EQ(min.GetInfo().GetMin(), -std::numeric_limits<double>::max());
    EXPECT_EQ(min.GetInfo().GetMax(), std::numeric_limits<double>::max());
    EXPECT_EQ(min.GetInfo().GetDefault(), 0.0);
    EXPECT_EQ(Number("gain.default").GetInfo().GetMin(), -std::numeric_limits<double>::max());

    const char* const kFollowers[] = {"gain.default", "gain.min", "gain.max", "gain.unit",
                                      "gain.name"};
    // Held by pointer because a counter can be neither copied nor moved; its address is registered
    // with the event.
    std::vector<std::unique_ptr<CNotifications>> notifications;
    for (const char* name : kFollowers)
        notifications.push_back(std::make_unique<CNotifications>(
            Runtime::QueryInterface<Core::IValueChangedEventProvider>(Entry(name))
                ->GetValueChangedEvent()));
    auto* const writableMin = Runtime::QueryInterface<ISkinModel::Param>(Entry("gain.min"));
    ASSERT_NE(writableMin, nullptr);
    // One write notifies all five followers once each, including "gain.unit", whose text has not
    // changed: the notification is for the description as a whole, not for the single field.
    writableMin->SetValue(5.0);
    EXPECT_EQ(gain.GetInfo().GetMin(), 5.0);
    for (std::size_t i = 0; i < notifications.size(); ++i)
        EXPECT_EQ(notifications[i]->count, 1) << kFollowers[i];

    auto* const writableName = Runtime::QueryInterface<ISkinModel::String>(Entry("gain.name"));
    ASSERT_NE(writableName, nullptr);
    // Writes through to the description. Entry names are built from the id given at registration
    // and not from this text, so renaming does not move any entry.
    writableName->SetValue("Level");
    EXPECT_STREQ(gain.GetInfo().GetName(), "Level");
    EXPECT_NE(Entry("gain"), nullptr) << "the id stays";
}

// Separates two things: a derived value reads the current description each time, while its own
// range and name were fixed when it was registered.
TEST_F(SkinModelDerivedValuesTest, ADerivedValueKeepsTheDescriptionItHadAtRegistration)
{
    Describe(gain, 0.0, 10.0, 2.0);
    ASSERT_TRUE(model.AddParam("gain", &gain, nullptr, false));
    DataModel::Objects::CParamInfo changed(DataModel::Objects::kParamTypeReal, -5.0, 20.0, 3.0,
                                           "Level");
    // Replaces the whole description after the registration: the range goes from 0..10 to -5..20,
    // the default from 2 to 3 and the name from Gain to Level.
    gain.GetWritableInfo().CopyFrom(&changed);
    const ISkinModel::ConstParam& defaultValue = Number("gain.default");
    EXPECT_EQ(defaultValue.GetValue(), 3.0) << "the value follows";
    // Still the range 0..10 and, below, the name "Gain Default", although the parameter itself now
    // has other limits and another name.
    EXPECT_EQ(defaultValue.GetInfo().GetMin(), 0.0);
    EXPECT_EQ(defaultValue.GetInfo().GetMax(), 10.0);
    EXPECT_STREQ(defaultValue.GetInfo().GetName(), "Gain Default");
    EXPECT_STREQ(Text("gain.name").GetValue(), "Level");
    EXPECT_STREQ(Text("gain.name").GetInfo().GetName(), "Gain Name");
}

TEST_F(SkinModelDerivedValuesTest, CapturingFollowsTheGestureAndIsNamedAfterTheId)
{
    Describe(gain, 0.0, 10.0, 2.0);
    ASSERT_TRUE(model.AddParam("gain", &gain, nullptr, false));
    const ISkinModel::ConstParam& capturing = Number("gain.capturing");
    // Begins with the registration id in lower case and not with the description's name Gain,
    // unlike "Gain Default" and the other derived names.
    EXPECT_STREQ(capturing.GetInfo().GetName(), "gain Capturing");
    EXPECT_EQ(capturing.GetInfo().GetType(), DataModel::Objects::kParamTypeBoolean);
    CNotifications notifications(
        Runtime::QueryInterface<Core::IEventProvider>(Entry("gain.capturing.value_changed"))[0]);
    EXPECT_EQ(capturing.GetValue(), 0.0);
    // Each end of the gesture notifies once: the state goes 0, 1, 0 and the counter 0, 1, 2.
    gain.BeginCapture();
    EXPECT_EQ(capturing.GetValue(), 1.0);
    EXPECT_EQ(notifications.count, 1);
    gain.EndCapture();
    EXPECT_EQ(capturing.GetValue(), 0.0);
    EXPECT_EQ(notifications.count, 2);
}

// Unlike a refused view, a refused derived value only loses its own entries: the value and its
// change event. The registration continues and reports false at the end.
TEST_F(SkinModelDerivedValuesTest, ATakenDerivedNameFailsButTheOtherEntriesAreMade)
{
    Describe(gain, 0.0, 10.0, 2.0);
    auto* const taken = new Core::CEventProvider();
    ASSERT_TRUE(model.AddEvent("gain.min", taken, nullptr, true));
    ASSERT_TRUE(model.AddEvent("gain.capturing", new Core::CEventProvider(), nullptr, true));
    EXPECT_FALSE(model.AddParam("gain", &gain, nullptr, false));
    // The earlier holder of the name keeps it; a refused entry does not replace it.
    EXPECT_EQ(Runtime::QueryInterface<Core::IEventProvider>(Entry("gain.min")), taken);
    EXPECT_EQ(Entry("gain.min.value_changed"), nullptr);
    EXPECT_EQ(Entry("gain.capturing.value_changed"), nullptr);
    // "gain.max" comes after the refused "gain.min" in the catalogue, so finding it shows that the
    // registration went on.
    EXPECT_EQ(Number("gain.max").GetValue(), 10.0);
    EXPECT_NE(Entry("gain.value_changed"), nullptr);
    // The refused wrappers (and the refused capture state's multiplexer) are gone already: a
    // gesture notifies nothing that was freed.
    gain.BeginCapture();
    gain.EndCapture();
}

TEST_F(SkinModelDerivedValuesTest, LengthCountsTheBytesOfTheText)
{
    const struct
    {
        // The first text is split in two literals because a hex escape takes in every hex digit
        // that follows, and a, b and c are such digits. It has two bytes for one accented letter
        // and three for abc, so 5 and not 4. Null counts as 0, like the empty text.
        const char* text;
        double length;
    } kCases[] = {{"\xC3\xA9" "abc", 5.0}, {"", 0.0}, {nullptr, 0.0}};
    auto* const text = new DataModel::Objects::CCaptureString();
    ASSERT_TRUE(model.AddString("text", text, nullptr, true));
    const ISkinModel::ConstParam& length = Number("text.length");
    EXPECT_EQ(length.GetInfo().GetMax(), 1e16);
    CNotifications notifications(
        *Runtime::QueryInterface<Core::IEventProvider>(Entry("text.length.value_changed")));
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.text == nullptr ? "null" : c.text);
        text->SetValue(c.text);
        EXPECT_EQ(length.GetValue(), c.length);
    }
    // Only a lower bound: the three texts give the lengths 5, 0 and 0, and the step from empty to
    // null need not count as a change.
    EXPECT_GE(notifications.count, 2) << "the string's changes notify the length";
}

// A refused ".length" gives its wrapper back at once but keeps the length it made owned by the
// model until release: freed then, neither earlier (a later change of the string would reach
// it) nor never (the leak checker of the address-sanitizer build reports it).
TEST_F(SkinModelDerivedValuesTest, ARefusedLengthIsKeptUntilRelease)
{
    // Occupies the name, so that the string's own length is refused while its later entries,
    // ".default" and the change event, are still made.
    ASSERT_TRUE(model.AddEvent("text.length", new Core::CEventProvider(), nullptr, true));
    auto* const text = new DataModel::Objects::CCaptureString();
    EXPECT_FALSE(model.AddString("text", text, nullptr, true));
    EXPECT_EQ(Entry("text.length.value_changed"), nullptr);
    EXPECT_NE(Entry("text.default"), nullptr);
    EXPECT_NE(Entry("text.value_changed"), nullptr);
    // Changes the string between the refusal and the release, the moment at which a length freed
    // too early would be reached through the string's change event.
    text->SetValue("abc");
    model.ReleaseObjects();
    EXPECT_EQ(Entry("text.length"), nullptr);
}

// The running state is 1 only during Execute, so it has to be read from inside the action's own
// command.
TEST_F(SkinModelDerivedValuesTest, RunningShowsWhetherTheActionRuns)
{
    struct CProbe
    {
        // Set only after the registration: the entry it points to needs the action, and the action
        // needs the command that calls Look.
        const ISkinModel::ConstParam* running = nullptr;
        // Neither of the two states, so a 1 seen later proves that Look has run.
        double seen = -1.0;
        void Look() { seen = running->GetValue(); }
    } probe;
    Core::TCommand<CProbe> look(&probe, &CProbe::Look);
    auto* const action = new DataModel::Objects::CAction(&look, false);
    // Named before the registration, because a derived value takes its name from the description
    // at that time; this gives "Load Running".
    action->GetWritableInfo().SetName("Load");
    ASSERT_TRUE(model.AddConstAction("load", action, nullptr, true));
    probe.running = &Number("load.running");
    EXPECT_EQ(probe.running->GetValue(), 0.0);
    // Runs the command before it returns, so the probe has its reading by the next line and the
    // state is back at 0.
    action->Execute();
    EXPECT_EQ(probe.seen, 1.0);
    EXPECT_EQ(probe.running->GetValue(), 0.0);
    EXPECT_STREQ(probe.running->GetInfo().GetName(), "Load Running");
    const auto text = [&](double value)
    {
        const DataModel::Objects::IParamValueToText* const converter =
            probe.running->GetInfo().GetValueToText();
        // Returns a text that matches neither expectation, so a missing converter shows up as a
        // failed comparison and not as a call through null.
        if (converter == nullptr)
            return std::string("no converter");
        // The converter allocates the text and the caller frees it with delete[]; it is copied
        // into a string before that.
        char* shown = nullptr;
        converter->ValueToText(value, &shown);
        const std::string result(shown);
        delete[] shown;
        return result;
    };
    EXPECT_EQ(text(0.0), "stopped");
    EXPECT_EQ(text(1.0), "running");
    EXPECT_STREQ(Text("load.name").GetValue(), "Load");
}

TEST_F(SkinModelDerivedValuesTest, TextValueFollowsTheParameterWhileTheModelIsEnabled)
{
    Describe(gain, 0.0, 10.0, 2.0);
    ASSERT_TRUE(model.AddParam("gain", &gain, nullptr, false));
    const ISkinModel::ConstString& text = Text("gain.text_value");
    EXPECT_STREQ(text.GetInfo().GetName(), "Gain Value");
    EXPECT_FALSE(IsWritable("gain.text_value"));
    // Copied into a string, because the pointer returned by GetValue need not keep this text once
    // the parameter changes.
    const std::string atRegistration = text.GetValue();

    model.SetEnabled(true);
    // The model is enabled now, so the change reaches the text. The test looks only for the digit
    // and does not tie itself to a number format or to the place of the unit.
    gain.SetValue(7.0);
    const std::string atSeven = text.GetValue();
    EXPECT_NE(atSeven, atRegistration);
    EXPECT_NE(atSeven.find('7'), std::string::npos) << atSeven;

    model.SetEnabled(false);
    // The parameter goes to 3 while the model is disabled, and the text stays at that for 7.
    gain.SetValue(3.0);
    EXPECT_EQ(text.GetValue(), atSeven) << "paused with the model";
    // Enabling alone brings the text up to date; the parameter is not set again, so a change made
    // during the pause is not lost.
    model.SetEnabled(true);
    EXPECT_NE(std::string(text.GetValue()).find('3'), std::string::npos) << text.GetValue();
}

class SkinModelDerivedActionsTest : public SkinModelDerivedValuesTest
{
protected:
    // Runs an action entry by name. It returns nothing because ASSERT_NE needs a void function; a
    // missing entry ends only this helper with a failure, and the test goes on.
    void Run(const char* name) const
    {
        auto* const action =
            Runtime::QueryInterface<DataModel::Objects::IConstAction>(Entry(name));
        ASSERT_NE(action, nullptr) << name;
        action->Execute();
    }
};

TEST_F(SkinModelDerivedActionsTest, ResetSetsTheDefaultAndTellsOnlyOfAChange)
{
    Describe(gain, 0.0, 10.0, 4.0);
    // Moves the value away from the default of 4, so that the first reset is a real change, and
    // does so before the counter exists.
    gain.SetValue(7.0);
    ASSERT_TRUE(model.AddParam("gain", &gain, nullptr, false));
    CNotifications notifications(gain.GetValueChangedEvent());
    Run("gain.ResetValue");
    EXPECT_EQ(gain.GetValue(), 4.0);
    EXPECT_EQ(notifications.count, 1);
    // The value is 4 already, so the action runs but listeners are not told; the count stays at 1.
    Run("gain.ResetValue");
    EXPECT_EQ(notifications.count, 1) << "already at the default";
}

TEST_F(SkinModelDerivedActionsTest, ResetOfAnEditableParameterLimitsADefaultMovedOutOfRange)
{
    Describe(gain, 0.0, 10.0, 4.0);
    ASSERT_TRUE(model.AddCaptureParam("gain", &gain, nullptr, false));
    auto* const defaultValue = Runtime::QueryInterface<ISkinModel::Param>(Entry("gain.default"));
    ASSERT_NE(defaultValue, nullptr);
    // Accepted although the parameter's maximum is 10, since an editable parameter's default has
    // the whole range of double. The reset then limits 20 to 10 and leaves the value at the
    // maximum.
    defaultValue->SetValue(20.0);
    Run("gain.ResetValue");
    EXPECT_EQ(gain.GetValue(), 10.0);
}

// The group holds one item for each case the reset has to tell apart: a writable number, a
// read-only string, an action, which has no value, and a nested group with a writable string.
TEST_F(SkinModelDerivedActionsTest, ResetOfAGroupResetsItsWritableValuesAtAnyDepth)
{
    const DataModel::CCaptureDynamicObjectBuilder builder(nullptr, nullptr, nullptr);
    auto* const level = new CCaptureParam();
    Describe(*level, 0.0, 10.0, 4.0);
    level->SetValue(9.0);
    // Both strings get this description and so the same default text. That "fixed" keeps its text
    // is therefore due to its read-only interface and not to a missing default.
    const DataModel::Objects::CStringInfo fixedInfo("Fixed", nullptr, "default");
    auto* const fixed = new DataModel::Objects::CCaptureString("kept");
    fixed->GetWritableInfo().CopyFrom(&fixedInfo);
    auto* const nestedText = new DataModel::Objects::CCaptureString("typed");
    nestedText->GetWritableInfo().CopyFrom(&fixedInfo);
    auto* const action = new DataModel::Objects::CAction(nullptr, false);

    auto* const nested = new DataModel::Testing::CGroupDouble();
    // The cast selects the interface under which the group offers the object, and the reset goes
    // by that: this string is offered as a writable one.
    nested->Add("text", builder.CreateCaptureDynamicObject(
                            static_cast<ISkinModel::String*>(nestedText), true, 0));
    auto* const group = new DataModel::Testing::CGroupDouble();
    group->Add("level", builder.CreateCaptureDynamicObject(
                            static_cast<ISkinModel::Param*>(level), true, 0));
    // The same class as the nested string, but offered through the read-only interface; this cast
    // alone makes the difference.
    group->Add("fixed", builder.CreateCaptureDynamicObject(
                            static_cast<ISkinModel::ConstString*>(fixed), true, 0));
    group->Add("action", builder.CreateCaptureDynamicObject(
                             static_cast<DataModel::Objects::IConstAction*>(action), true, 0));
    group->Add("nested", builder.CreateCaptureDynamicObject(
                             static_cast<DataModel::IObjectsGroup*>(nested), true, 0));
    ASSERT_TRUE(model.AddObjectsGroupDisconnect("group", group, nullptr, true));

    // Goes from 9 to 4 for the level and from "typed" to "default" for the string one group
    // further down.
    Run("group.ResetValue");
    EXPECT_EQ(level->GetValue(), 4.0);
    EXPECT_STREQ(nestedText->GetValue(), "default");
    EXPECT_STREQ(fixed->GetValue(), "kept") << "a read-only value is left alone";
}

TEST_F(SkinModelDerivedActionsTest, CaptureActionsBracketAGestureAndAreDescribed)
{
    Describe(gain, 0.0, 10.0, 4.0);
    ASSERT_TRUE(model.AddParam("gain", &gain, nullptr, false));
    // Listens to the parameter's own events and not to entries of the model, which shows that the
    // actions start and end a gesture on the parameter itself.
    CNotifications begins(gain.GetBeginCaptureEvent());
    CNotifications ends(gain.GetEndCaptureEvent());
    Run("gain.BeginCapture");
    EXPECT_EQ(Number("gain.capturing").GetValue(), 1.0);
    Run("gain.EndCapture");
    EXPECT_EQ(Number("gain.capturing").GetValue(), 0.0);
    EXPECT_EQ(begins.count, 1);
    EXPECT_EQ(ends.count, 1);

    const struct
    {
        // Unlike the derived values, the actions have fixed names without the parameter's name:
        // "Reset", not "Gain Reset". The capture actions have an empty comment.
        const char* entry;
        const char* name;
        const char* comment;
    } kDescriptions[] = {
        {"gain.ResetValue", "Reset", "Reset To Default Value"},
        {"gain.BeginCapture", "Begin Capture", ""},
        {"gain.EndCapture", "End Capture", ""},
    };
    for (const auto& c : kDescriptions)
    {
        SCOPED_TRACE(c.entry);
        auto* const action =
            Runtime::QueryInterface<DataModel::Objects::IConstAction>(Entry(c.entry));
        ASSERT_NE(action, nullptr);
        EXPECT_STREQ(action->GetInfo()->GetName(), c.name);
        EXPECT_STREQ(action->GetInfo()->GetComment(), c.comment);
    }
}

// The object could be changed, but it was registered as read-only; the way of registration decides
// whether actions are made, not the class of the object.
TEST_F(SkinModelDerivedActionsTest, AReadOnlyValueHasNoActions)
{
    Describe(gain, 0.0, 10.0, 4.0);
    ASSERT_TRUE(model.AddConstParam("gain", &gain, nullptr, false));
    for (const char* name : {"gain.ResetValue", "gain.BeginCapture", "gain.EndCapture"})
        EXPECT_EQ(Entry(name), nullptr) << name;
}

// A taken action name costs only that action. "gain.ResetValue" and "gain.EndCapture" come after
// the refused one in the catalogue and are still made.
TEST_F(SkinModelDerivedActionsTest, ATakenActionNameFailsButTheOtherActionsAreMade)
{
    Describe(gain, 0.0, 10.0, 4.0);
    ASSERT_TRUE(model.AddEvent("gain.BeginCapture", new Core::CEventProvider(), nullptr, true));
    EXPECT_FALSE(model.AddParam("gain", &gain, nullptr, false));
    gain.SetValue(8.0);
    // Runs the action instead of only looking for its entry: the value goes from 8 back to 4, so
    // the action made after the refusal is fully connected.
    Run("gain.ResetValue");
    EXPECT_EQ(gain.GetValue(), 4.0);
    EXPECT_NE(Entry("gain.EndCapture"), nullptr);
}

} // namespace
} // namespace Mirren::AppEngine

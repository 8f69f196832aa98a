// The entries a registration brings with its object: the description views, the object's own
// change event, the objects of its description's metadata (recursively), each through the
// filter; the order of the entries per kind; refused names and what they stop.
#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/AppEngine/SkinModelExposure.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/CaptureCurve.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/CaptureSurface.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/System/MessageLoop.h"
#include "Mirren/System/MutexThreadInvoker.h"
#include "SkinModelTestSupport.h"
#include "tests/Mirren/AppEngine/DictionaryEventRecorder.h"
#include "tests/Mirren/DataModel/MetadataTestDoubles.h"

#include <gtest/gtest.h>

#include <functional>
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
        Names names;
        for (const std::string& event : recorder.events)
            if (event.rfind("added ", 0) == 0)
                names.push_back(event.substr(6));
        return names;
    }
    [[nodiscard]] Runtime::IDynamicObject* Entry(const char* name) const
    {
        return model.GetObjects().GetObject(name);
    }
    [[nodiscard]] const IConstParamInfo* ViewOf(const char* name) const
    {
        return Runtime::QueryInterface<IConstParamInfo>(Entry(name));
    }

    System::CMutexThreadInvoker invoker;
    System::CMessageLoop timers;
    CoreUtilities::CMemMessageLog log;
    CSkinModel model{&timers, &invoker, nullptr, &log};
    Testing::CEventRecorder recorder{model.GetObjects()};
};

// One kind, registered under "x" with everything admitted, and the entries it brings in order.
struct CKindCase
{
    const char* kind;
    std::function<bool(ISkinModel&)> add;
    Names entries;
};

TEST_F(SkinModelSubObjectsTest, EachKindEntersItsCatalogueInOrder)
{
    const CKindCase kCases[] = {
        {"read-only parameter", [](ISkinModel& m)
         { return m.AddConstParam("x", new CCaptureParam(), nullptr, true); },
         {"x", "x.info", "x.value_changed"}},
        {"writable parameter", [](ISkinModel& m)
         { return m.AddParam("x", new CCaptureParam(), nullptr, true); },
         {"x", "x.info", "x.value_changed"}},
        {"editable parameter", [](ISkinModel& m)
         { return m.AddCaptureParam("x", new CCaptureParam(), nullptr, true); },
         {"x", "x.info", "x.value_changed"}},
        {"read-only string", [](ISkinModel& m)
         { return m.AddConstString("x", new DataModel::Objects::CCaptureString(), nullptr, true); },
         {"x", "x.value_changed"}},
        {"writable string", [](ISkinModel& m)
         { return m.AddString("x", new DataModel::Objects::CCaptureString(), nullptr, true); },
         {"x", "x.value_changed"}},
        {"curve", [](ISkinModel& m)
         { return m.AddCurve("x", new DataModel::Objects::CCaptureCurve(), nullptr, true); },
         {"x", "x.x_info", "x.y_info", "x.value_changed"}},
        {"read-only surface", [](ISkinModel& m)
         {
             return m.AddConstSurface("x", new DataModel::Objects::CCaptureSurface(), nullptr,
                                      true);
         },
         {"x", "x.x_info", "x.y_info", "x.z_info", "x.value_changed"}},
        {"writable group", [](ISkinModel& m)
         {
             return m.AddObjectsGroupDisconnect("x", new DataModel::Testing::CGroupDouble(),
                                                nullptr, true);
         },
         {"x", "x.value_changed"}},
        {"read-only group", [](ISkinModel& m)
         {
             return m.AddConstObjectsGroupDisconnect("x", new DataModel::Testing::CGroupDouble(),
                                                     nullptr, true);
         },
         {"x", "x.value_changed"}},
        {"event", [](ISkinModel& m)
         { return m.AddEvent("x", new Core::CEventProvider(), nullptr, true); },
         {"x"}},
    };
    for (const CKindCase& c : kCases)
    {
        SCOPED_TRACE(c.kind);
        recorder.events.clear();
        EXPECT_TRUE(c.add(model));
        EXPECT_EQ(Entered(), c.entries);
        model.ReleaseObjects();
    }
    EXPECT_TRUE(log.GetEntries().empty());
}

TEST_F(SkinModelSubObjectsTest, ViewsShowTheDescriptionsAndTheEventIsTheObjectsOwn)
{
    CCaptureParam gain;
    DataModel::Objects::CCaptureCurve curve;
    DataModel::Objects::CCaptureSurface surface;
    ASSERT_TRUE(model.AddParam("gain", &gain, nullptr, false));
    ASSERT_TRUE(model.AddCurve("curve", &curve, nullptr, false));
    ASSERT_TRUE(model.AddSurface("surface", &surface, nullptr, false));

    EXPECT_EQ(ViewOf("gain.info"), &gain.GetInfo());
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

TEST_F(SkinModelSubObjectsTest, EachNameIsAskedOfTheFilterOnItsOwn)
{
    CSkinModelExposure onlyTheEvent(false);
    onlyTheEvent.Add("gain.value_changed");
    EXPECT_TRUE(model.AddCaptureParam("gain", new CCaptureParam(), &onlyTheEvent, true));
    EXPECT_EQ(Entered(), (Names{"gain.value_changed"}));

    recorder.events.clear();
    CSkinModelExposure theObjectAndItsView(false);
    theObjectAndItsView.Add("pan");
    theObjectAndItsView.Add("pan.info");
    EXPECT_TRUE(model.AddParam("pan", new CCaptureParam(), &theObjectAndItsView, true));
    EXPECT_EQ(Entered(), (Names{"pan", "pan.info"}));
}

TEST_F(SkinModelSubObjectsTest, RemovingAnObjectLeavesItsSubObjects)
{
    ASSERT_TRUE(model.AddParam("gain", new CCaptureParam(), nullptr, true));
    model.RemoveObject("gain");
    EXPECT_EQ(Entry("gain"), nullptr);
    EXPECT_NE(Entry("gain.info"), nullptr);
    EXPECT_NE(Entry("gain.value_changed"), nullptr);
}

TEST_F(SkinModelSubObjectsTest, ATakenViewNameRefusesTheObjectsLaterSubObjects)
{
    ASSERT_TRUE(model.AddCurve("a", new DataModel::Objects::CCaptureCurve(), nullptr, true));
    EXPECT_FALSE(model.AddCurve("a.x_info", new DataModel::Objects::CCaptureCurve(), nullptr,
                                true))
        << "the first curve's view holds the id";

    recorder.events.clear();
    ASSERT_TRUE(model.AddEvent("s.x_info", new Core::CEventProvider(), nullptr, true));
    EXPECT_FALSE(model.AddSurface("s", new DataModel::Objects::CCaptureSurface(), nullptr, true));
    EXPECT_EQ(Entered(), (Names{"s.x_info", "s"}))
        << "no later view and no other sub-object after the refused view";
    ASSERT_EQ(log.GetEntries().size(), 2u);
    EXPECT_STREQ(log.GetEntries()[1].message.c_str(),
                 "'s.x_info' : this object identifier already exists, use another identifier.");
}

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
    ASSERT_EQ(gain->GetInfo().GetMetadata(), nullptr);
    EXPECT_TRUE(model.AddParam("gain", gain, nullptr, true));
    for (const std::string& name : Entered())
        EXPECT_EQ(name.find(".meta."), std::string::npos) << name;
    EXPECT_TRUE(model.AddMetadataObjects("gain", nullptr, nullptr));
}

TEST_F(SkinModelSubObjectsTest, MetadataItemsAreRegisteredAsObjectsOfTheirKindsRecursively)
{
    // An item whose own description carries metadata: its entries recurse one level down.
    const std::unique_ptr<DataModel::Objects::CMTSharedMetadata> inner =
        DataModel::Testing::MakeMetadata();
    inner->SetReadOnly();
    DataModel::Objects::CParamInfo depthInfo = DataModel::Testing::MakeParamInfo(0.5, "Depth");
    depthInfo.SetMetadata(inner.get());
    const std::unique_ptr<DataModel::Objects::CMTSharedMetadata> metadata =
        DataModel::Testing::MakeMetadata();
    metadata->SetPersistent(false);
    ASSERT_NE(metadata->AddParam("depth", &depthInfo), nullptr);

    auto* const gain = new CCaptureParam();
    gain->GetWritableInfo().SetMetadata(metadata.get());
    EXPECT_TRUE(model.AddParam("gain", gain, nullptr, true));
    EXPECT_EQ(Entered(),
              (Names{"gain", "gain.info", "gain.meta.persistent", "gain.meta.persistent.info",
                     "gain.meta.persistent.value_changed", "gain.meta.depth",
                     "gain.meta.depth.info", "gain.meta.depth.meta.read_only",
                     "gain.meta.depth.meta.read_only.info",
                     "gain.meta.depth.meta.read_only.value_changed",
                     "gain.meta.depth.value_changed", "gain.value_changed"}));
    EXPECT_NE(Runtime::QueryInterface<ISkinModel::ConstParam>(Entry("gain.meta.persistent")),
              nullptr);

    // A skin that refers to the deep name alone: its prefixes bring the path down to it.
    recorder.events.clear();
    CSkinModelExposure referred(true);
    referred.Add("pan.meta.persistent.value_changed");
    auto* const pan = new CCaptureParam();
    pan->GetWritableInfo().SetMetadata(metadata.get());
    EXPECT_TRUE(model.AddParam("pan", pan, &referred, true));
    EXPECT_EQ(Entered(),
              (Names{"pan", "pan.meta.persistent", "pan.meta.persistent.value_changed"}));

    // Without the item's own name nothing is made for the item.
    recorder.events.clear();
    CSkinModelExposure exact(false);
    exact.Add("mix.meta.persistent.value_changed");
    auto* const mix = new CCaptureParam();
    mix->GetWritableInfo().SetMetadata(metadata.get());
    EXPECT_TRUE(model.AddParam("mix", mix, &exact, true));
    EXPECT_EQ(Entered(), Names{});
    model.ReleaseObjects();
}

TEST_F(SkinModelSubObjectsTest, AnItemOfNoValueKindCountsAsRegistered)
{
    Testing::CFakeMetadata metadata;
    metadata.Item("stored");
    EXPECT_TRUE(model.AddMetadataObjects("gain", &metadata, nullptr));
    EXPECT_EQ(Entered(), Names{});
}

} // namespace
} // namespace Mirren::AppEngine

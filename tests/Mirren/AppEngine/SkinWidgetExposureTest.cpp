// The values of the widgets that show skins: a sub-skin's source, its load switch and loaded
// state following reloads posted to the GUI thread of the headless desktop, a sub-skin that goes
// with a reload pending, and the skin's window opacity and loaded state.
#include "Mirren/AppEngine/SkinWidgetExposure.h"

#include "Mirren/AppEngine/GUISubSkinLightWidget.h"
#include "Mirren/AppEngine/SkinWidget.h"
#include "Mirren/AppEngine/WidgetOpenList.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/StringInfo.h"
#include "tests/Mirren/AppEngine/PropertyExposureTestSupport.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Mirren::AppEngine
{
namespace SkinWidgetExposureTestDetail
{

// Records every load, and answers whether it succeeds.
class CRecordingSubSkinLoader final : public ISubSkinLoader
{
public:
    bool Load(const char* text, ESubSkinSourceKind kind) override
    {
        loads.emplace_back(text, kind);
        return isSucceeding;
    }
    std::vector<std::pair<std::string, ESubSkinSourceKind>> loads;
    bool isSucceeding = true;
};

// A skin widget of a skin in a window of its own, as far as the skin reads it.
class CRecordingSkinWidget final : public ISkinWidget
{
public:
    bool IsLoaded() const override { return isLoaded; }
    Core::IEventProvider& GetLoadedChangedEvent() override { return loadedEvent; }
    void SetWindowOpacity(double value) override { writes.push_back(value); }
    double GetWindowOpacity() const override { return writes.empty() ? 1.0 : writes.back(); }

    bool isLoaded = false;
    Core::CEventProvider loadedEvent;
    std::vector<double> writes;
};

} // namespace SkinWidgetExposureTestDetail

using namespace SkinWidgetExposureTestDetail;

class SkinWidgetExposureTest : public Testing::PropertyExposureTestBase
{
protected:
    void SetUp() override { ASSERT_TRUE(harness.IsShown()); }
    void TearDown() override
    {
        factory.reset();
        model.reset();
        subSkin.reset();
    }

    bool Build(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        attributes = Attributes(values);
        return ExposeSubSkinValues(*factory, *subSkin, attributes, &openList);
    }
    [[nodiscard]] ISkinModel::String* FindString(const char* id) const
    {
        return model->GetObjects().GetTypedObject<ISkinModel::String>(id, false);
    }

    Corvex::Testing::CLightWidgetHarness harness{{100, 100}};
    CRecordingSubSkinLoader loader;
    std::unique_ptr<CGUISubSkinLightWidget> subSkin =
        std::make_unique<CGUISubSkinLightWidget>(&harness.GetWindow().GetThreadInvoker(), &loader);
    CWidgetOpenList openList;
    Containers::CNamedAttributes attributes;
};

TEST_F(SkinWidgetExposureTest, TheFileWinsAndMarkupSwitchesTheKind)
{
    Refer({"sub.src", "sub.innerTAVML"});
    ASSERT_TRUE(Build({{"id", "sub"}, {"src", "skins/inner.xml"}, {"innerTAVML", "<SKIN/>"}}));
    ISkinModel::String* const src = FindString("sub.src");
    ISkinModel::String* const inner = FindString("sub.innerTAVML");
    ASSERT_NE(src, nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_STREQ(src->GetValue(), "skins/inner.xml");
    EXPECT_EQ(inner->GetValue(), nullptr);
    EXPECT_STREQ(inner->GetValueAsText(), "");
    EXPECT_STREQ(inner->GetInfo().GetDefault(), "<SKIN/>");
    EXPECT_EQ(openList.GetCount(), 1u);

    Testing::CExposureCountingCommand srcChanges;
    Testing::CExposureCountingCommand innerChanges;
    src->GetValueChangedEvent().AddListener(srcChanges);
    inner->GetValueChangedEvent().AddListener(innerChanges);
    inner->SetValue("<SKIN><TEXT/></SKIN>");
    EXPECT_EQ(src->GetValue(), nullptr);
    EXPECT_STREQ(inner->GetValue(), "<SKIN><TEXT/></SKIN>");
    EXPECT_EQ(srcChanges.runs, 1);
    EXPECT_EQ(innerChanges.runs, 1);
    inner->SetValue("<SKIN><TEXT/></SKIN>");
    EXPECT_EQ(innerChanges.runs, 1);
    src->SetValue(nullptr);
    EXPECT_EQ(innerChanges.runs, 2) << "the same markup is no change; back to a file is";
    src->GetValueChangedEvent().RemoveListener(srcChanges);
    inner->GetValueChangedEvent().RemoveListener(innerChanges);
}

TEST_F(SkinWidgetExposureTest, AnEqualPathInAnotherFormChangesNothing)
{
    Refer({"sub.src"});
    ASSERT_TRUE(Build({{"id", "sub"}, {"src", "skins/inner.xml"}}));
    Testing::CExposureCountingCommand changes;
    FindString("sub.src")->GetValueChangedEvent().AddListener(changes);
    FindString("sub.src")->SetValue("skins/./x/../inner.xml");
    EXPECT_EQ(changes.runs, 0);
    harness.AdvanceClock(1);
    EXPECT_TRUE(loader.loads.empty());
    FindString("sub.src")->GetValueChangedEvent().RemoveListener(changes);
}

TEST_F(SkinWidgetExposureTest, LoadEnabledHoldsWritesAndLoadedFollowsThePostedReload)
{
    Refer({"sub.src", "sub.load_enabled", "sub.loaded"});
    ASSERT_TRUE(Build({{"id", "sub"}, {"src", "a.xml"}}));
    Param* const enabled = FindParam("sub.load_enabled");
    ConstParam* const loaded = FindConstParam("sub.loaded");
    ASSERT_NE(enabled, nullptr);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(enabled->GetInfo().GetDefault(), 0.0) << "whatever the sub-skin's flag";
    EXPECT_EQ(enabled->GetValue(), 1.0);
    EXPECT_STREQ(enabled->GetInfo().GetName(), "Load Enabled");
    EXPECT_STREQ(loaded->GetInfo().GetName(), "Loaded");
    EXPECT_EQ(TextOf(loaded->GetInfo(), 1.0), "Loaded");

    FindString("sub.src")->SetValue("b.xml");
    EXPECT_EQ(loaded->GetValue(), 0.0) << "not before the reload has run";
    harness.AdvanceClock(1);
    ASSERT_EQ(loader.loads.size(), 1u);
    EXPECT_EQ(loader.loads[0].first, "b.xml");
    EXPECT_EQ(loaded->GetValue(), 1.0);

    enabled->SetValue(0.0);
    FindString("sub.src")->SetValue("c.xml");
    FindString("sub.src")->SetValue("d.xml");
    harness.AdvanceClock(1);
    EXPECT_EQ(loader.loads.size(), 1u) << "held while loading is disabled";
    enabled->SetValue(1.0);
    harness.AdvanceClock(1);
    ASSERT_EQ(loader.loads.size(), 2u);
    EXPECT_EQ(loader.loads[1].first, "d.xml") << "the last one";

    loader.isSucceeding = false;
    Testing::CExposureCountingCommand loadedChanges;
    loaded->GetValueChangedEvent().AddListener(loadedChanges);
    FindString("sub.src")->SetValue("missing.xml");
    harness.AdvanceClock(1);
    EXPECT_EQ(loaded->GetValue(), 0.0);
    EXPECT_EQ(loadedChanges.runs, 1);
    loaded->GetValueChangedEvent().RemoveListener(loadedChanges);
}

TEST_F(SkinWidgetExposureTest, ASubSkinGoneWithAReloadPendingLoadsNothing)
{
    Refer({"sub.innerTAVML"});
    ASSERT_TRUE(Build({{"id", "sub"}, {"innerTAVML", "<SKIN/>"}}));
    FindString("sub.innerTAVML")->SetValue("<SKIN><IMAGE/></SKIN>");
    factory.reset();
    model.reset();
    subSkin.reset();
    harness.AdvanceClock(1);
    EXPECT_TRUE(loader.loads.empty());
}

TEST_F(SkinWidgetExposureTest, TheOpenCommandLoadsWhileEnabled)
{
    ASSERT_TRUE(Build({{"src", "a.xml"}, {"load_enabled", "0"}}));
    EXPECT_TRUE(model->GetObjects().GetObject("sub.src") == nullptr);
    openList.SetEnabled(true);
    EXPECT_TRUE(openList.OpenAll());
    EXPECT_TRUE(loader.loads.empty());
    subSkin->SetLoadEnabled(true);
    openList.CloseAll();
    EXPECT_TRUE(openList.OpenAll());
    ASSERT_EQ(loader.loads.size(), 1u);
    EXPECT_TRUE(subSkin->IsLoaded());
}

// ---- the skin's window ----

TEST_F(SkinWidgetExposureTest, TheSkinsWindowOpacityGoesThroughTheSkinWidget)
{
    CRecordingSkinWidget skinWidget;
    Refer({"window.opacity", "window.loaded"});
    attributes = Attributes({{"window.opacity", "50%"}, {"window.opacity.comment", "see"}});
    ASSERT_TRUE(ExposeSkinWindowValues(*factory, skinWidget, attributes, true));
    EXPECT_EQ(skinWidget.writes, std::vector<double>{0.5});
    Param* const opacity = FindParam("window.opacity");
    ASSERT_NE(opacity, nullptr);
    EXPECT_STREQ(opacity->GetInfo().GetName(), "Window Opacity");
    EXPECT_STREQ(opacity->GetInfo().GetComment(), "see");
    EXPECT_EQ(opacity->GetInfo().GetDefault(), 0.5);
    EXPECT_EQ(opacity->GetValue(), 0.5);
    opacity->SetValue(0.25);
    EXPECT_EQ(skinWidget.writes.back(), 0.25);

    ConstParam* const loaded = FindConstParam("window.loaded");
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetInfo().GetName(), "Window Loaded");
    Testing::CExposureCountingCommand loadedChanges;
    loaded->GetValueChangedEvent().AddListener(loadedChanges);
    skinWidget.isLoaded = true;
    skinWidget.loadedEvent.Notify();
    EXPECT_EQ(loaded->GetValue(), 1.0);
    EXPECT_EQ(loadedChanges.runs, 1);
    loaded->GetValueChangedEvent().RemoveListener(loadedChanges);
    factory.reset();
    model.reset();
}

TEST_F(SkinWidgetExposureTest, AnExistingWindowOpacityObjectAndTheDefaults)
{
    CRecordingSkinWidget skinWidget;
    Refer({"window.opacity", "window.loaded"});
    ASSERT_TRUE(
        model->AddParam("window.opacity", new DataModel::Objects::CCaptureParam(), nullptr, true));
    attributes = Attributes({});
    EXPECT_TRUE(ExposeSkinWindowValues(*factory, skinWidget, attributes, true));
    EXPECT_TRUE(skinWidget.writes.empty());
    EXPECT_NE(FindConstParam("window.loaded"), nullptr);
    factory.reset();
    model.reset();

    model = std::make_unique<CSkinModel>(&timers, &invoker, nullptr, &log);
    factory = std::make_unique<CSkinModelFactory>(&log, &parser, model.get(), nullptr);
    Refer({"window.opacity"});
    EXPECT_TRUE(ExposeSkinWindowValues(*factory, skinWidget, attributes, true));
    EXPECT_EQ(FindParam("window.opacity")->GetInfo().GetDefault(), 1.0);
    factory.reset();
    model.reset();

    model = std::make_unique<CSkinModel>(&timers, &invoker, nullptr, &log);
    factory = std::make_unique<CSkinModelFactory>(&log, &parser, model.get(), nullptr);
    Refer({"window.opacity"});
    attributes = Attributes({{"window.opacity", "0.3"}});
    EXPECT_TRUE(ExposeSkinWindowValues(*factory, skinWidget, attributes, false));
    EXPECT_EQ(skinWidget.writes, std::vector<double>{0.3});
    EXPECT_EQ(FindParam("window.opacity"), nullptr) << "a collection item's interface";
    factory.reset();
    model.reset();
}

TEST_F(SkinWidgetExposureTest, ASubSkinsWindowOpacityReadsOne)
{
    Refer({"window.opacity"});
    attributes = Attributes({{"window.opacity", "0.2"}});
    ASSERT_TRUE(ExposeSkinWindowValues(*factory, *subSkin, attributes, true));
    Param* const opacity = FindParam("window.opacity");
    ASSERT_NE(opacity, nullptr);
    EXPECT_EQ(opacity->GetValue(), 1.0);
    opacity->SetValue(0.4);
    EXPECT_EQ(opacity->GetValue(), 1.0);
}

} // namespace Mirren::AppEngine

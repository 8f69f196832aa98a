// The values of the widgets that show skins: the skin's window opacity and loaded state, and a
// sub-skin's window opacity. (A sub-skin's own values are tested end to end with its elements.)
#include "Mirren/AppEngine/SkinWidgetExposure.h"

#include "Mirren/AppEngine/GUISubSkinLightWidget.h"
#include "Mirren/AppEngine/SkinWidget.h"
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

// A skin widget of a skin in a window of its own, as far as the skin reads it.
class CRecordingSkinWidget final : public ISkinWidget
{
public:
    bool IsLoaded() const override { return isLoaded; }
    Core::IEventProvider& GetLoadedChangedEvent() override { return loadedEvent; }
    // Every write is appended, so the tests can check how many values arrived as well as the last
    // one.
    void SetWindowOpacity(double value) override { writes.push_back(value); }
    // With no write yet this reads 1.0; afterwards it returns the newest entry, so after writes of
    // 0.5 and 0.25 it gives 0.25.
    double GetWindowOpacity() const override { return writes.empty() ? 1.0 : writes.back(); }
    bool IsAlive() const override { return isAlive; }
    Core::IEventProvider& GetAliveChangedEventProvider() override { return aliveEvent; }

    // Setting either flag tells no listener; a test has to call Notify on the matching event
    // itself afterwards.
    bool isLoaded = false;
    bool isAlive = false;
    Core::CEventProvider loadedEvent;
    Core::CEventProvider aliveEvent;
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
        // The factory goes first because it was built with a raw pointer to the model. Both are
        // released here, before the harness, which as a member of the derived class is destroyed
        // ahead of the base's members.
        factory.reset();
        model.reset();
    }

    Corvex::Testing::CLightWidgetHarness harness{{100, 100}};
    Containers::CNamedAttributes attributes;
};

TEST_F(SkinWidgetExposureTest, TheSkinsWindowOpacityGoesThroughTheSkinWidget)
{
    // A local of the test body is gone before TearDown runs, which is why the test releases the
    // factory and the model itself at its end.
    CRecordingSkinWidget skinWidget;
    Refer({"window.opacity", "window.loaded"});
    attributes = Attributes({{"window.opacity", "50%"}, {"window.opacity.comment", "see"}});
    ASSERT_TRUE(ExposeSkinWindowValues(*factory, skinWidget, attributes, true));
    // The comparison covers the whole list: exposing writes the attribute once, with "50%"
    // arriving as 0.5, and that same number becomes the parameter's default below.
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
    // The listener is a local, so it is removed again before it goes out of scope.
    loaded->GetValueChangedEvent().AddListener(loadedChanges);
    // A loaded skin that is not started yet is not "loaded" for its window.
    skinWidget.isLoaded = true;
    // The value needs both flags. This first notification finds the skin loaded but not alive, so
    // the value stays 0.0 and no change is reported; the second makes it 1.0, which gives the
    // single run counted below.
    skinWidget.loadedEvent.Notify();
    EXPECT_EQ(loaded->GetValue(), 0.0);
    skinWidget.isAlive = true;
    skinWidget.aliveEvent.Notify();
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
    // An object already registered under the id is no failure: the call still returns true, writes
    // no opacity and goes on to expose the loaded value.
    ASSERT_TRUE(
        model->AddParam("window.opacity", new DataModel::Objects::CCaptureParam(), nullptr, true));
    attributes = Attributes({});
    EXPECT_TRUE(ExposeSkinWindowValues(*factory, skinWidget, attributes, true));
    EXPECT_TRUE(skinWidget.writes.empty());
    EXPECT_NE(FindConstParam("window.loaded"), nullptr);
    factory.reset();
    model.reset();

    // A fresh model and factory keep the objects of the previous case out of this one. The model
    // comes first, since the factory takes its address.
    model = std::make_unique<CSkinModel>(&timers, &invoker, nullptr, &log);
    factory = std::make_unique<CSkinModelFactory>(&log, &parser, model.get(), nullptr);
    Refer({"window.opacity"});
    EXPECT_TRUE(ExposeSkinWindowValues(*factory, skinWidget, attributes, true));
    // With no opacity attribute the default is 1.0, fully opaque.
    EXPECT_EQ(FindParam("window.opacity")->GetInfo().GetDefault(), 1.0);
    factory.reset();
    model.reset();

    model = std::make_unique<CSkinModel>(&timers, &invoker, nullptr, &log);
    factory = std::make_unique<CSkinModelFactory>(&log, &parser, model.get(), nullptr);
    Refer({"window.opacity"});
    attributes = Attributes({{"window.opacity", "0.3"}});
    EXPECT_TRUE(ExposeSkinWindowValues(*factory, skinWidget, attributes, false));
    // The same widget served all three cases, so a list holding just 0.3 also shows that the
    // second case wrote nothing.
    EXPECT_EQ(skinWidget.writes, std::vector<double>{0.3});
    EXPECT_EQ(FindParam("window.opacity"), nullptr) << "a collection item's interface";
    factory.reset();
    model.reset();
}

TEST_F(SkinWidgetExposureTest, ASubSkinsWindowOpacityReadsOne)
{
    Refer({"window.opacity"});
    attributes = Attributes({{"window.opacity", "0.2"}});
    CGUISubSkinLightWidget subSkin(nullptr, nullptr, CSkinUIElementsHandler::CHandlerState(),
                                   nullptr);
    ASSERT_TRUE(ExposeSkinWindowValues(*factory, subSkin, attributes, true));
    Param* const opacity = FindParam("window.opacity");
    ASSERT_NE(opacity, nullptr);
    // Neither the 0.2 from the attribute nor the 0.4 set below changes what is read back.
    EXPECT_EQ(opacity->GetValue(), 1.0);
    opacity->SetValue(0.4);
    EXPECT_EQ(opacity->GetValue(), 1.0);
}

} // namespace Mirren::AppEngine

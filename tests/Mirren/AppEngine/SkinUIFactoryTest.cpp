#include "Mirren/AppEngine/SkinUIFactory.h"

#include "Mirren/AppEngine/GUISkinData.h"
#include "Mirren/AppEngine/ModelState.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/SkinWidget.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/System/MutexThreadInvoker.h"
#include "tests/Mirren/AppEngine/ModelFactoryTestSupport.h"
#include "tests/Mirren/AppEngine/SkinUIBuilderTestSupport.h"
#include "tests/Mirren/System/InvokerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

// The host of a skin: it hands the builder its skin data.
class CUIFactoryTestHost final : public ISkinWidget
{
public:
    explicit CUIFactoryTestHost(ISkinUI& skinUI) : skinUI(skinUI) {}
    bool IsLoaded() const override { return false; }
    Core::IEventProvider& GetLoadedChangedEvent() override { return loadedEvent; }
    void SetWindowOpacity(double) override {}
    double GetWindowOpacity() const override { return 1.0; }
    ISkinUI* GetSkinUI() override { return &skinUI; }
    Core::IEventProvider& GetAliveChangedEventProvider() override { return aliveEvent; }

private:
    ISkinUI& skinUI;
    Core::CEventProvider loadedEvent;
    Core::CEventProvider aliveEvent;
};

class SkinUIFactoryTest : public ::testing::Test, public Testing::CSkinUIBuilderTestBase
{
protected:
    CUIFactoryTestHost host{skinData};
};

// A document whose root is not SKIN fails in the pre-pass: the full pass never starts.
TEST_F(SkinUIFactoryTest, AnotherRootFailsThePrePassAndTheLoad)
{
    CSkinUIFactory factory(&log, &parser, &host, nullptr, nullptr);
    EXPECT_FALSE(factory.ParseSkinString("<MODEL/>", nullptr));
    EXPECT_EQ(CountLogged(2, "Pre-Parsing the skin..."), 1u);
    EXPECT_EQ(CountLogged(2, "Parsing the string..."), 0u);
    EXPECT_EQ(CountLogged(0, "Fatal error: skin loading failed"), 1u);
    EXPECT_FALSE(factory.IsPreParsed());
    skinData.Unload();
}

// Each load reads its ids again, from a file as from a text; a pre-pass of its own is used once.
TEST_F(SkinUIFactoryTest, EveryLoadRunsItsOwnPrePass)
{
    const std::string path = Testing::SkinFixture("ui/pre-pass.xml");
    const struct
    {
        const char* what;
        bool isFile;
        const char* prePassText;
        const char* passText;
    } kCases[] = {
        {"file", true, "Pre-Parsing the model...", "Parsing the skin..."},
        {"text", false, "Pre-Parsing the skin...", "Parsing the string..."},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        log.Clear();
        CSkinUIFactory factory(&log, &parser, &host, nullptr, nullptr);
        const auto load = [&]
        {
            return c.isFile ? factory.ParseSkinFile(path.c_str(), nullptr)
                            : factory.ParseSkinString("<SKIN id='main'/>", nullptr);
        };
        EXPECT_TRUE(load());
        EXPECT_TRUE(load());
        EXPECT_EQ(CountLogged(2, c.prePassText), 2u);
        EXPECT_EQ(CountLogged(2, c.passText), 2u);

        // A pre-pass run beforehand stands for the load's own, once.
        EXPECT_TRUE(c.isFile ? factory.PreParseSkinFile(path.c_str())
                             : factory.PreParseSkinString("<SKIN id='main'/>"));
        EXPECT_TRUE(factory.IsPreParsed());
        EXPECT_TRUE(load());
        EXPECT_FALSE(factory.IsPreParsed());
        EXPECT_EQ(CountLogged(2, c.prePassText), 3u);
        EXPECT_EQ(CountLogged(2, c.passText), 3u);
        EXPECT_EQ(CountLogged(0, "Fatal error: skin loading failed"), 0u);
        factory.Reset();
    }
    skinData.Unload();
}

// The pre-pass SKIN defines PIXEL_SCALE_FACTOR from the skin's scale before its content is read,
// and records the skin's own id.
TEST_F(SkinUIFactoryTest, PrePassSkinDefinesThePixelScaleAndRecordsItsId)
{
    // A dotted id also records the part before its dot.
    const struct
    {
        double zoom;
        std::vector<std::string> required;
    } kCases[] = {{1.0, {"main", "scale_1"}},
                  {1.5, {"main", "scale_1", "scale_1.5"}},
                  {2.0, {"main", "scale_2"}}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.zoom);
        CGUISkinData zoomed{&timers, &modelInvoker, nullptr, nullptr, &log};
        zoomed.SetZoom(c.zoom);
        CUIFactoryTestHost zoomedHost(zoomed);
        CSkinUIFactory factory(&log, &parser, &zoomedHost, nullptr, nullptr);
        EXPECT_TRUE(factory.PreParseSkinFile(Testing::SkinFixture("ui/pre-pass.xml").c_str()));
        const auto required = Testing::SortedIds(zoomed.GetSkinModel()->GetRequiredIds());
        EXPECT_EQ(required, c.required);
        zoomed.Unload();
    }
}

// A skin built for an enclosing skin refreshes as that one does; a skin of its own keeps its
// priority.
TEST_F(SkinUIFactoryTest, ASkinBuiltForAnEnclosingSkinTakesItsRefreshPriority)
{
    CGUISkinData enclosing{&timers, &modelInvoker, nullptr, nullptr, &log};
    enclosing.SetRefreshPriority(2);
    for (ISkinUI* const parent :
         {static_cast<ISkinUI*>(&enclosing), static_cast<ISkinUI*>(nullptr)})
    {
        SCOPED_TRACE(parent != nullptr ? "enclosed" : "alone");
        CGUISkinData inner{&timers, &modelInvoker, parent, nullptr, &log};
        CUIFactoryTestHost innerHost(inner);
        CSkinUIFactory factory(&log, &parser, &innerHost, nullptr, parent);
        EXPECT_TRUE(factory.ParseSkinString("<SKIN/>", nullptr));
        EXPECT_EQ(inner.GetRefreshPriority(), parent != nullptr ? 2 : 0);
        factory.Reset();
        inner.Unload();
    }
    enclosing.Unload();
}

// The pre-pass reports no unknown element; the full pass does, and still loads.
TEST_F(SkinUIFactoryTest, OnlyTheFullPassReportsUnknownElements)
{
    CSkinUIFactory factory(&log, &parser, &host, nullptr, nullptr);
    const char* const skin = "<SKIN><NO_SUCH_ELEMENT/></SKIN>";
    EXPECT_TRUE(factory.PreParseSkinString(skin));
    EXPECT_EQ(CountLogged(2, "Skipping 'NO_SUCH_ELEMENT': unknown tag"), 0u);
    EXPECT_TRUE(factory.ParseSkinString(skin, nullptr));
    EXPECT_EQ(CountLogged(2, "Skipping 'NO_SUCH_ELEMENT': unknown tag"), 1u);
    skinData.Unload();
}

// The model values a host kept are restored when the model of the next load is built, and the
// factory lets go of them when the load ends.
TEST_F(SkinUIFactoryTest, TheHostsModelStateIsRestoredByTheLoad)
{
    const char* const skin =
        "<SKIN><MODEL><PARAM id='gain' max='10' persistent='true'/></MODEL></SKIN>";
    CModelState kept;
    {
        CSkinUIFactory first(&log, &parser, &host, nullptr, nullptr);
        ASSERT_TRUE(first.ParseSkinString(skin, nullptr));
        auto* gain =
            skinData.GetSkinModel()->GetObjects().GetTypedObject<ISkinModel::Param>("gain", false);
        ASSERT_NE(gain, nullptr);
        gain->SetValue(7.0);
        (void)skinData.GetSkinModel()->CaptureState(kept, nullptr, false);
        skinData.Unload();
    }
    CGUISkinData reloaded{&timers, &modelInvoker, nullptr, nullptr, &log};
    CUIFactoryTestHost reloadedHost(reloaded);
    CSkinUIFactory second(&log, &parser, &reloadedHost, nullptr, nullptr);
    ASSERT_TRUE(second.ParseSkinString(skin, &kept));
    auto* gain =
        reloaded.GetSkinModel()->GetObjects().GetTypedObject<ISkinModel::Param>("gain", false);
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->GetValue(), 7.0);
    EXPECT_EQ(second.GetHandler().GetModelFactory().GetModelState(), nullptr);
    reloaded.Unload();
}

} // namespace
} // namespace Mirren::AppEngine

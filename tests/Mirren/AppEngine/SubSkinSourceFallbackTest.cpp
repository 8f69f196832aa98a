// The sub-skin widget's own loading rules in the headless desktop: the fallback to the default
// source, what the first load (the open command) reports to the enclosing skin, a load held until
// loading is enabled, and the normal form of the root path.
#include "Mirren/AppEngine/GUISubSkinLightWidget.h"

#include "Mirren/AppEngine/GUISkinWidget.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace SubSkinSourceFallbackTestDetail
{

// Loads every source but the failing ones, recording "file:<text>" or "string:<text>".
class CFailingSourcesLoader final : public ISubSkinLoader
{
public:
    bool Load(const char* text, ESubSkinSourceKind kind) override
    {
        // The attempt is recorded before its result is decided, so a source that fails still shows
        // in loads, in the order the widget tried it.
        loads.push_back((kind == ESubSkinSourceKind::kFile ? "file:" : "string:") + std::string(text));
        return failing.count(text) == 0;
    }
    // Matched by text alone, whatever the kind, so file paths and markup such as "<BAD" can share
    // one set.
    std::set<std::string> failing;
    std::vector<std::string> loads;
};

} // namespace SubSkinSourceFallbackTestDetail

using namespace SubSkinSourceFallbackTestDetail;

class SubSkinSourceFallbackTest : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a window
    // that is not shown.
    void SetUp() override { ASSERT_TRUE(harness.IsShown()); }

    // A sub-skin as its element leaves it: source, default source, fallback flag, loading on.
    void Place(const char* text, ESubSkinSourceKind kind, const char* defaultSource, bool fallback)
    {
        subSkin->InitSource(text, kind);
        subSkin->SetDefaultSource(defaultSource);
        subSkin->SetFallbackToDefault(fallback);
        // Enabled last, so no load can start before the source, the default and the flag are all
        // in place.
        subSkin->SetLoadEnabled(true);
    }

    // The sub-skin holds pointers to the harness's thread invoker and to the loader. Members are
    // destroyed in reverse order, so both must stay declared before subSkin to outlive it.
    Corvex::Testing::CLightWidgetHarness harness{{100, 100}};
    CFailingSourcesLoader loader;
    std::unique_ptr<CGUISubSkinLightWidget> subSkin =
        std::make_unique<CGUISubSkinLightWidget>(&harness.GetWindow().GetThreadInvoker(), &loader);
};

TEST_F(SubSkinSourceFallbackTest, AFailedReloadFallsBackToTheDefaultAsTheFlagAndKindSay)
{
    // One reload request: text and kind are what is asked for, loads is the exact sequence of
    // attempts expected after it, and isLoaded is the state it leaves.
    struct Case
    {
        const char* name;
        const char* text;
        ESubSkinSourceKind kind;
        bool fallback;
        std::vector<std::string> loads;
        bool isLoaded;
    };
    // A failed file goes on to the default even with the flag off, while failed markup does so
    // only with the flag on. A source that loads is the single attempt.
    const Case kCases[] = {
        {"new file", "panels/bad.xml", ESubSkinSourceKind::kFile, false,
         {"file:panels/bad.xml", "file:panels/main.xml"}, true},
        {"markup without the flag", "<BAD", ESubSkinSourceKind::kInline, false,
         {"string:<BAD"}, false},
        {"markup with the flag", "<BAD", ESubSkinSourceKind::kInline, true,
         {"string:<BAD", "file:panels/main.xml"}, true},
        {"a good file", "panels/eq.xml", ESubSkinSourceKind::kFile, false, {"file:panels/eq.xml"},
         true},
    };
    for (const Case& row : kCases)
    {
        SCOPED_TRACE(row.name);
        // Each row gets a new widget, so neither the source nor the loaded state of the row before
        // carries over.
        subSkin = std::make_unique<CGUISubSkinLightWidget>(&harness.GetWindow().GetThreadInvoker(),
                                                           &loader);
        loader.failing = {"panels/bad.xml", "<BAD"};
        // The default is given in a roundabout form, yet the rows expect "file:panels/main.xml":
        // "." is dropped and "x/.." cancels out before the loader sees the path.
        Place("panels/main.xml", ESubSkinSourceKind::kFile, "panels/./x/../main.xml", row.fallback);
        ASSERT_TRUE(subSkin->GetOpenCommand().Open());
        // Drops the load made by opening, which leaves just the attempts of the reload for the
        // comparison.
        loader.loads.clear();
        subSkin->RequestReload(row.text, row.kind);
        // The reload waits on the GUI thread until the clock moves, so loads must not be compared
        // before this.
        harness.AdvanceClock(1);
        EXPECT_EQ(loader.loads, row.loads);
        EXPECT_EQ(subSkin->IsLoaded(), row.isLoaded);
        EXPECT_STREQ(subSkin->GetSourceText(), row.text) << "the source asked for stays current";
    }
}

TEST_F(SubSkinSourceFallbackTest, TheFirstLoadFailsTheEnclosingSkinOnlyWhenNothingCouldLoad)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* defaultSource;
        bool isOpened;
    };
    // The source is the failing file in three rows. Opening fails when the default is empty or
    // fails too, and succeeds when the default loads. With source and default both empty there is
    // nothing that could fail, so opening succeeds.
    const Case kCases[] = {
        {"no default", "panels/bad.xml", "", false},
        {"failing default", "panels/bad.xml", "panels/bad.xml", false},
        {"good default", "panels/bad.xml", "panels/main.xml", true},
        {"nothing to load", "", "", true},
    };
    for (const Case& row : kCases)
    {
        SCOPED_TRACE(row.name);
        subSkin = std::make_unique<CGUISubSkinLightWidget>(&harness.GetWindow().GetThreadInvoker(),
                                                           &loader);
        loader.failing = {"panels/bad.xml"};
        // The flag is off in every row, so the "good default" row opens because the source is a
        // file.
        Place(row.text, ESubSkinSourceKind::kFile, row.defaultSource, false);
        EXPECT_EQ(subSkin->GetOpenCommand().Open(), row.isOpened);
    }
}

TEST_F(SubSkinSourceFallbackTest, ALoadHeldAtOpeningRunsWhenLoadingIsEnabledAndFailsOnlyItself)
{
    loader.failing = {"panels/bad.xml"};
    // Place() is not used because it would enable loading, and this test needs the load to be
    // held.
    subSkin->InitSource("panels/bad.xml", ESubSkinSourceKind::kFile);
    ASSERT_FALSE(subSkin->IsLoadEnabled());
    // The same source without a default makes Open() return false when loading is enabled. Held,
    // it has not been tried yet, so there is no failure to report.
    EXPECT_TRUE(subSkin->GetOpenCommand().Open()) << "the enclosing skin loads";
    harness.AdvanceClock(1);
    // Moving the clock is not enough to release the load; it waits for SetLoadEnabled(true).
    EXPECT_TRUE(loader.loads.empty());
    subSkin->SetLoadEnabled(true);
    EXPECT_TRUE(loader.loads.empty()) << "posted to the GUI thread";
    harness.AdvanceClock(1);
    EXPECT_EQ(loader.loads, std::vector<std::string>{"file:panels/bad.xml"});
    EXPECT_FALSE(subSkin->IsLoaded());
}

TEST_F(SubSkinSourceFallbackTest, ADisconnectedSubSkinRunsItsWaitingReloadsToNoEffect)
{
    Place("panels/main.xml", ESubSkinSourceKind::kFile, "", false);
    subSkin->RequestReload("panels/eq.xml", ESubSkinSourceKind::kFile);
    Core::IDisconnect& connection = *subSkin;
    // Disconnected before the clock moves, so the first reload is still waiting. The second is
    // requested afterwards, and the checks at the end cover both.
    connection.Disconnect();
    harness.AdvanceClock(1);
    subSkin->RequestReload("panels/comp.xml", ESubSkinSourceKind::kFile);
    harness.AdvanceClock(1);
    EXPECT_TRUE(loader.loads.empty());
    EXPECT_FALSE(subSkin->IsLoaded());
    EXPECT_FALSE(subSkin->IsAttached());
}

TEST_F(SubSkinSourceFallbackTest, TheSubSkinKeepsWhatItDeclaresAboutItself)
{
    ISkinWidget& host = *subSkin;
    // The starting flags are checked first because each is then set to its opposite, so a setter
    // without effect would be noticed.
    EXPECT_FALSE(subSkin->GetInformation().showInfo);
    EXPECT_TRUE(subSkin->GetInformation().showWarnings);
    EXPECT_TRUE(subSkin->GetInformation().showMessages);
    host.SetAuthor("Ann");
    host.SetComment("EQ panel");
    host.SetName("eq");
    host.SetLanguageVersion("1.2");
    host.SetEngineVersion("3.4");
    host.SetShowInfo(true);
    host.SetShowWarnings(false);
    host.SetShowMessages(false);
    host.SetLogFilePath("/tmp/eq.log");
    EXPECT_STREQ(subSkin->GetAuthor(), "Ann");
    EXPECT_STREQ(subSkin->GetComment(), "EQ panel");
    EXPECT_STREQ(subSkin->GetName(), "eq");
    EXPECT_STREQ(subSkin->GetLanguageVersion(), "1.2");
    EXPECT_STREQ(subSkin->GetEngineVersion(), "3.4");
    EXPECT_TRUE(subSkin->GetInformation().showInfo);
    EXPECT_FALSE(subSkin->GetInformation().showWarnings);
    EXPECT_FALSE(subSkin->GetInformation().showMessages);
    EXPECT_STREQ(subSkin->GetInformation().logFilePath.c_str(), "/tmp/eq.log");
    EXPECT_EQ(host.GetSystemWidget(), nullptr);
    EXPECT_EQ(host.GetLightWidget(), subSkin.get());
    // The opacity of a sub-skin cannot be changed through this interface: 0.5 is ignored and 1.0
    // is still read back.
    host.SetWindowOpacity(0.5);
    EXPECT_EQ(host.GetWindowOpacity(), 1.0);
}

TEST_F(SubSkinSourceFallbackTest, TheRootPathIsKeptInNormalForm)
{
    // In the first row "." goes, "panels/.." cancels out and the trailing slash is cut, which
    // leaves "skins/eq". The slash stays when it is the whole path, an empty path stays empty, and
    // a leading ".." is kept because nothing before it can cancel it.
    const std::pair<const char*, const char*> kCases[] = {
        {"skins/./panels/../eq/", "skins/eq"}, {"/opt/skins//", "/opt/skins"}, {"/", "/"},
        {"", ""},  {"../shared", "../shared"},
    };
    for (const auto& [given, kept] : kCases)
    {
        // All rows use one widget, so they also show that a new path replaces the previous one and
        // is not joined to it.
        subSkin->SetRootPath(given);
        EXPECT_STREQ(subSkin->GetRootPath(), kept) << given;
    }
}

} // namespace Mirren::AppEngine

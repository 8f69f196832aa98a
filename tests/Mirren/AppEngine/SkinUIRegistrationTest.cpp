/*
 * Checks which handler a parser calls for an element once CSkinUIElementsHandler has registered
 * for the full pass or for the pre-pass, and where custom widgets stand among the handlers. A fake
 * widget factory and a fake widget builder write to one shared journal, so the order of its
 * entries shows which pass reached an element and that the builder was asked before the factory.
 * The tests add their custom widgets first, then register the handlers of one pass, parse a short
 * skin and compare the journal, the skin model or the log. Registering for the other pass on the
 * same parser replaces the behaviour of the former one.
 */
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/AppEngine/CustomWidget.h"
#include "Mirren/AppEngine/GUISkinData.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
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

// A missing id becomes an empty string, because building a std::string from a null pointer is
// undefined.
std::string RegistrationTestId(const Containers::IConstNamedAttributes& attributes)
{
    const char* const id = attributes.GetValue("id");
    return id != nullptr ? id : "";
}

// Writes down the widgets asked for and makes none; counts its own deletion.
class CRegistrationTestWidgets final : public ICustomWidgetFactory
{
public:
    // Keeps references to both arguments, so the journal and the counter have to outlive the
    // factory.
    CRegistrationTestWidgets(std::vector<std::string>& journal, int& deleted)
        : journal(journal), deleted(deleted)
    {
    }
    // Counts through a reference, so the test can still read the number after the factory is gone.
    ~CRegistrationTestWidgets() override { ++deleted; }
    ICustomWidget* CreateWidget(const Containers::IConstNamedAttributes& attributes) override
    {
        journal.push_back("create " + RegistrationTestId(attributes));
        return nullptr;
    }

private:
    std::vector<std::string>& journal;
    int& deleted;
};

// Writes down which of the two passes reached a custom widget element.
class CRegistrationTestBuilder final : public ICustomWidgetBuilder
{
public:
    explicit CRegistrationTestBuilder(std::vector<std::string>& journal) : journal(journal) {}
    bool PreParseWidgetAttributes(const Containers::IConstNamedAttributes& attributes) override
    {
        // In the expected journals a "create" entry follows this one directly: the factory is
        // asked after the builder in the pre-pass as well.
        journal.push_back("pre-pass " + RegistrationTestId(attributes));
        return true;
    }
    bool StartWidgetElement(const Containers::IConstNamedAttributes& attributes) override
    {
        journal.push_back("full pass " + RegistrationTestId(attributes));
        return true;
    }
    // An owned widget passes to the builder even though no host comes back, so it is deleted here;
    // otherwise it would leak. Deleting null does nothing.
    ICustomWidgetHost* CreateWidgetHost(ICustomWidget* widget, bool isOwned) override
    {
        if (isOwned)
            delete widget;
        return nullptr;
    }
    void AddWidget(ICustomWidgetHost*, const Containers::CNamedAttributes&, bool, bool) override {}
    CSkinModelFactory* GetModelFactory() override { return nullptr; }

private:
    std::vector<std::string>& journal;
};

// The log, the parser, the skin data, the timers and the model invoker come from the builder test
// base; this class adds only the journal and the deletion count.
class SkinUIRegistrationTest : public ::testing::Test, public Testing::CSkinUIBuilderTestBase
{
protected:
    // One parser reads several skins within a test, so the root element name is set to null again
    // before each text.
    bool Parse(CSkinParser& reader, const char* text)
    {
        reader.SetRootElementName(nullptr);
        return reader.ParseString(text);
    }
    // The text has to match the parser's wording, for example "Skipping 'DIAL': unknown tag". If
    // the two drift apart, checks for a count of 0 would still hold, and only the checks for 1
    // would notice.
    [[nodiscard]] size_t CountSkips(const std::string& name) const
    {
        return CountLogged(2, "Skipping '" + name + "': unknown tag");
    }

    // Both members outlive the factories and builders that refer to them, since those are locals
    // of a test body or belong to a handler in it.
    std::vector<std::string> journal;
    int deletedFactories = 0;
};

// The model's creators come first and custom widgets last: a custom widget named like a model
// element takes its place, in both passes. Without a builder the custom widgets stay out.
TEST_F(SkinUIRegistrationTest, CustomWidgetsAreRegisteredLastInBothPasses)
{
    const char* const skin = "<SKIN><PARAM id='knob'/></SKIN>";
    // The same skin runs with and without a builder. With one, PARAM goes to the custom widget and
    // no model param appears; without one, the journal stays empty in both passes and PARAM makes
    // its usual param.
    const struct
    {
        const char* what;
        bool hasBuilder;
        std::vector<std::string> fullPass;
        std::vector<std::string> prePass;
        bool isModelParam;
    } kCases[] = {
        {"with a builder",
         true,
         {"full pass knob", "create knob"},
         {"pre-pass knob", "create knob"},
         false},
        {"without a builder", false, {}, {}, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        journal.clear();
        CGUISkinData built{&timers, &modelInvoker, nullptr, nullptr, &log};
        // The id is marked as required in both cases, so the param missing from the first case is
        // down to the custom widget and not to an id that the skin never asked for.
        built.GetSkinModel()->GetRequiredIds().Add("knob");
        CSkinUIElementsHandler elements(&log, &parser, &built, nullptr, nullptr);
        CRegistrationTestBuilder builder(journal);
        if (c.hasBuilder)
            elements.SetCustomWidgetBuilder(&builder);
        // The last argument hands the factory over to the handler. Adding succeeds and is counted
        // even without a builder; only the registration leaves the widget out.
        EXPECT_TRUE(elements.AddCustomWidget(
            "PARAM", new CRegistrationTestWidgets(journal, deletedFactories), true));
        EXPECT_EQ(elements.GetCustomWidgetCount(), 1u);

        // The result of the parse is dropped because it differs between the cases: an element
        // whose factory makes no widget fails.
        elements.RegisterElementHandlers();
        (void)Parse(parser, skin);
        EXPECT_EQ(journal, c.fullPass);
        const auto* const param =
            built.GetSkinModel()->GetObjects().GetTypedObject<ISkinModel::Param>("knob", false);
        EXPECT_EQ(param != nullptr, c.isModelParam);

        // Emptied between the passes, so the next comparison sees the entries of the pre-pass
        // alone. No "full pass" entry may appear there, although the same parser had the full-pass
        // handlers before.
        journal.clear();
        elements.RegisterPreParseHandlers();
        (void)Parse(parser, skin);
        EXPECT_EQ(journal, c.prePass);
        built.Unload();
    }
    // One factory for each case, so the one that was never asked for a widget is deleted too.
    EXPECT_EQ(deletedFactories, 2) << "owned factories go with their handler";
}

// The full pass reports elements nobody handles; the pre-pass switches that report off.
TEST_F(SkinUIRegistrationTest, OnlyTheFullPassReportsUnknownElements)
{
    CSkinUIElementsHandler elements(&log, &parser, &skinData, nullptr, nullptr);
    // The pre-pass is registered first and the full pass second on the same parser, so the full
    // pass has to switch the report on again. The log is not cleared in between: the count goes
    // from 0 to 1. An unknown element does not fail the parse in either pass.
    elements.RegisterPreParseHandlers();
    EXPECT_TRUE(Parse(parser, "<SKIN><NO_SUCH_ELEMENT/></SKIN>"));
    EXPECT_EQ(CountSkips("NO_SUCH_ELEMENT"), 0u);
    elements.RegisterElementHandlers();
    EXPECT_TRUE(Parse(parser, "<SKIN><NO_SUCH_ELEMENT/></SKIN>"));
    EXPECT_EQ(CountSkips("NO_SUCH_ELEMENT"), 1u);
    skinData.Unload();
}

// The UI's pre-pass handlers come after the model factory's and before the custom widgets': a
// custom widget named like a UI element takes over its pre-pass too.
TEST_F(SkinUIRegistrationTest, PrePassRecordsTheUIsIdsUnlessACustomWidgetTakesTheElement)
{
    CSkinUIElementsHandler elements(&log, &parser, &skinData, nullptr, nullptr);
    CRegistrationTestBuilder builder(journal);
    elements.SetCustomWidgetBuilder(&builder);
    EXPECT_TRUE(elements.AddCustomWidget(
        "TEXT", new CRegistrationTestWidgets(journal, deletedFactories), true));
    elements.RegisterPreParseHandlers();
    // The custom factory makes no widget, which fails its element.
    EXPECT_FALSE(Parse(parser, "<SKIN><IMAGE drag_source_ids='dragged'/>"
                               "<TEXT id='caption' string_id='title'/></SKIN>"));
    // IMAGE stands before TEXT, so its drag source is recorded before the parse fails. The "title"
    // of the TEXT is absent because the custom widget has taken over that element's pre-pass.
    const auto required = Testing::SortedIds(skinData.GetSkinModel()->GetRequiredIds());
    EXPECT_EQ(required, (std::vector<std::string>{"dragged"}));
    EXPECT_EQ(journal, (std::vector<std::string>{"pre-pass caption", "create caption"}));
    skinData.Unload();
}

// Two handlers keep their own element tables: a custom widget of one is unknown to the other,
// and a borrowed factory outlives both.
TEST_F(SkinUIRegistrationTest, TwoHandlersStayIndependent)
{
    // The builder, the borrowed factory and the second skin are declared outside the inner block,
    // so they still exist when both handlers are destroyed.
    CRegistrationTestBuilder builder(journal);
    CRegistrationTestWidgets borrowed(journal, deletedFactories);
    // Both parsers write to the same log, so CountSkips sees the messages of either.
    CSkinParser otherParser(&log);
    CGUISkinData otherSkin{&timers, &modelInvoker, nullptr, nullptr, &log};
    {
        CSkinUIElementsHandler first(&log, &parser, &skinData, nullptr, nullptr);
        CSkinUIElementsHandler second(&log, &otherParser, &otherSkin, nullptr, nullptr);
        first.SetCustomWidgetBuilder(&builder);
        second.SetCustomWidgetBuilder(&builder);
        EXPECT_TRUE(first.AddCustomWidget("DIAL", &borrowed, false));
        first.RegisterElementHandlers();
        second.RegisterElementHandlers();

        (void)Parse(otherParser, "<SKIN><DIAL id='other'/></SKIN>");
        // The second handler has a builder as well, so the empty journal comes from its own table
        // having no DIAL and not from a missing builder.
        EXPECT_TRUE(journal.empty());
        EXPECT_EQ(CountSkips("DIAL"), 1u);
        (void)Parse(parser, "<SKIN><DIAL id='first'/></SKIN>");
        EXPECT_EQ(journal, (std::vector<std::string>{"full pass first", "create first"}));
        EXPECT_EQ(second.GetCustomWidgetCount(), 0u);
    }
    // Read while the borrowed factory is still in scope: its destructor has not run yet, so a
    // count other than 0 would mean that a handler deleted it.
    EXPECT_EQ(deletedFactories, 0);
    otherSkin.Unload();
    skinData.Unload();
}

} // namespace
} // namespace Mirren::AppEngine

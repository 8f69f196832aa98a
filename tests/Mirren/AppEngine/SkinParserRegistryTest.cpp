// The handler registry of the skin parser: replacing, refusing, reporting unknown elements and
// what survives from one parse to the next.
#include "Mirren/AppEngine/SkinParser.h"

#include "tests/Mirren/AppEngine/SkinParserTestSupport.h"

#include <gtest/gtest.h>

namespace Mirren::AppEngine::Testing
{
namespace
{

using CStartCommand = Core::TIArgReturnCommand<bool, const Containers::IConstNamedAttributes&>;

// A start command that counts its calls and its own deletion.
class CCountingCommand : public CStartCommand
{
public:
    // Keeps references to the test's counters, so that the counts can still be read after the
    // command itself has been deleted.
    CCountingCommand(int& calls, int& deletions) : calls(calls), deletions(deletions) {}
    ~CCountingCommand() override { ++deletions; }
    // Returns true so that this command never makes a parse fail; only the number of calls
    // matters.
    bool Execute(const Containers::IConstNamedAttributes&) override
    {
        ++calls;
        return true;
    }

private:
    int& calls;
    int& deletions;
};

TEST(SkinParserRegistryTest, ASecondRegistrationReplacesAndDeletesTheFirst)
{
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    int firstCalls = 0, firstDeletions = 0, secondCalls = 0, secondDeletions = 0;
    EXPECT_TRUE(
        parser.RegisterElementHandler("known", new CCountingCommand(firstCalls, firstDeletions)));
    EXPECT_TRUE(
        parser.RegisterElementHandler("known", new CCountingCommand(secondCalls, secondDeletions)));
    // The replaced command is deleted during the second registration, not at the next parse or at
    // the end of the parser. A caller must not keep a pointer to a command once its name is
    // registered again.
    EXPECT_EQ(firstDeletions, 1);

    EXPECT_TRUE(parser.ParseFile(SkinFixture("registry.xml").c_str()));
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(secondCalls, 1);
    // A parse does not use up its handlers: the parser still holds the second command afterwards.
    EXPECT_EQ(secondDeletions, 0);
}

TEST(SkinParserRegistryTest, ANullNameIsRefusedAndItsCommandDeleted)
{
    CSkinParser parser(nullptr);
    int calls = 0, deletions = 0;
    // The parser takes over the command even when it refuses the registration. The caller must not
    // delete it after a false result, as that would delete it twice.
    EXPECT_FALSE(parser.RegisterElementHandler(nullptr, new CCountingCommand(calls, deletions)));
    EXPECT_EQ(deletions, 1);
    int endDeletions = 0;
    // End handlers take no attributes and so have a different command base; this is the
    // counterpart of CCountingCommand for them.
    struct CEnd : Core::TIReturnCommand<bool>
    {
        explicit CEnd(int& deletions) : deletions(deletions) {}
        ~CEnd() override { ++deletions; }
        bool Execute() override { return true; }
        int& deletions;
    };
    EXPECT_FALSE(parser.RegisterElementEndHandler(nullptr, new CEnd(endDeletions)));
    EXPECT_EQ(endDeletions, 1);
}

TEST(SkinParserRegistryTest, UnknownElementsAreReportedOnlyWhenAskedAndTheirChildrenStillRead)
{
    // Both settings must give the same result and the same trace; only the log may differ.
    for (const bool isReported : {true, false})
    {
        SCOPED_TRACE(isReported);
        CoreUtilities::CMemMessageLog log;
        CSkinParser parser(&log);
        CElementTrace trace(parser, {"known"});
        parser.SetReportUnhandledElements(isReported);
        EXPECT_TRUE(parser.ParseFile(SkinFixture("registry.xml").c_str()));
        EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"<known a=1>", "</known>"}));
        // These messages have severity 2 and do not fail the parse: ParseFile returned true with
        // both of them in the log.
        const std::vector<std::string> expected =
            isReported ? std::vector<std::string>{"2|Skipping 'skin': unknown tag",
                                                  "2|Skipping 'unknown': unknown tag"}
                       : std::vector<std::string>{};
        EXPECT_EQ(Messages(log), expected);
    }
}

TEST(SkinParserRegistryTest, ResetKeepsTheDirectivesAndDropsTheOwnersHandlers)
{
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    CElementTrace trace(parser, {"a", "known"});
    // Drops the handlers that the trace registered, while TEMPLATE and INCLUDE go on working
    // because the parser handles them itself.
    parser.ResetElementHandlers();
    // Without their handlers "a" and "known" count as unknown, so with reporting on the log would
    // not stay empty.
    parser.SetReportUnhandledElements(false);
    // The template directive still records and plays; nothing reaches the dropped handlers.
    EXPECT_TRUE(parser.ParseString(
        "<skin><TEMPLATE id='t'><a/></TEMPLATE><t/><known/><INCLUDE content='&lt;known/&gt;'/>"
        "</skin>"));
    EXPECT_TRUE(trace.Lines().empty());
    EXPECT_TRUE(Messages(log).empty());

    // Registering again after a reset is enough to receive elements again.
    trace.Register("a");
    EXPECT_TRUE(parser.ParseString("<skin><TEMPLATE id='t'><a/></TEMPLATE><t/></skin>"));
    // One pair of lines, although "a" is written inside the template and played by "<t/>":
    // recording a template does not call the handlers, playing it does.
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"<a>", "</a>"}));
}

TEST(SkinParserRegistryTest, HandlersOutliveAParseWhileVariablesAndTheBaseFolderDoNot)
{
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    CElementTrace trace(parser, {"known"});
    // Both settings are made before the parse and last for that parse only, so they have to be set
    // again before the next one.
    parser.SetVariable("v", "1");
    parser.SetBaseDirectory("/somewhere");
    EXPECT_TRUE(parser.ParseString("<skin><known v='$v$'/></skin>"));
    EXPECT_STREQ(parser.GetBaseDirectory(), "");
    // With the variable gone, "$v$" stays in the value as plain text and the parse still succeeds,
    // so a forgotten variable shows up only in the attribute.
    EXPECT_TRUE(parser.ParseString("<skin><known v='$v$'/></skin>"));
    EXPECT_EQ(trace.Lines(),
              (std::vector<std::string>{"<known v=1>", "</known>", "<known v=$v$>", "</known>"}));
}

TEST(SkinParserRegistryTest, UnregisteredElementsFallBackToTheReport)
{
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    CElementTrace trace(parser, {"known"});
    // Start and end handlers are registered separately and have to be removed separately.
    parser.UnregisterElementHandler("known");
    parser.UnregisterElementEndHandler("known");
    // Removing a name that was never registered does nothing.
    parser.UnregisterElementHandler("absent");
    EXPECT_TRUE(parser.ParseString("<known/>"));
    EXPECT_TRUE(trace.Lines().empty());
    EXPECT_EQ(Messages(log), (std::vector<std::string>{"2|Skipping 'known': unknown tag"}));
}

} // namespace
} // namespace Mirren::AppEngine::Testing

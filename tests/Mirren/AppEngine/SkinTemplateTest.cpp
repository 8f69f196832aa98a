// Skin templates read from fixtures: recording, replay with parameters, a definition without an
// id, the inner-content marker, the bounds on recursion, unloading, and the store written and
// read back.
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/TemplateParser.h"

#include "Mirren/Serialization/MemDataObject.h"
#include "tests/Mirren/AppEngine/SkinParserTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace Mirren::AppEngine::Testing
{
namespace
{

using CSkinTemplateLines = std::vector<std::string>;

// Elements with other names do not show in a trace, even when they are parsed or replayed.
const std::vector<std::string> kTracedNames = {"a", "b", "c", "child"};

// Plain copies of what a parse gave, usable after the parser, the trace and the log are gone.
struct CTemplateRead
{
    bool isRead = false;
    CSkinTemplateLines trace;
    CSkinTemplateLines messages;
};

// Parses one fixture from the templates folder with a fresh parser, so no template or variable
// passes from one case to the next.
CTemplateRead ReadTemplates(const std::string& fixture, bool isUnhandledReported = false)
{
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    CElementTrace trace(parser, kTracedNames);
    // When this is on, an element without a handler adds a message such as "2|Skipping 'skin':
    // unknown tag", which the cases that expect an empty log could not bear.
    parser.SetReportUnhandledElements(isUnhandledReported);
    parser.SetRootElementName("skin");
    // Seen in the parameters.xml case as tone=warm in both lines, next to the values that come
    // from the template's own parameters.
    parser.SetVariable("tone", "warm");
    CTemplateRead read;
    read.isRead = parser.ParseFile(SkinFixture("templates/" + fixture).c_str());
    read.trace = trace.Lines();
    read.messages = Messages(log);
    return read;
}

TEST(SkinTemplateTest, ReplaysByFixture)
{
    // A reference that nothing resolves stays as written: $nothing$ in both lines of the
    // parameters.xml case, $extra$ and $id$ in the second. The gain differs between the two lines,
    // 2 and then 1, while mode is soft in both.
    const struct
    {
        const char* fixture;
        CSkinTemplateLines trace;
    } kCases[] = {
        {"no-inner-content.xml",
         {"<a c=blue>", "</a>", "<b>", "</b>", "<child>", "</child>", "<a c=red>", "</a>", "<b>",
          "</b>"}},
        {"only-inner-content.xml", {"<child>", "</child>"}},
        {"inner-content-in-element.xml", {"<a>", "<child>", "</child>", "</a>", "<b>", "</b>"}},
        {"parameters.xml",
         {"<a extra=x gain=2 mode=soft none=$nothing$ self=knob1 tone=warm>", "</a>",
          "<a extra=$extra$ gain=1 mode=soft none=$nothing$ self=$id$ tone=warm>", "</a>"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.fixture);
        const CTemplateRead read = ReadTemplates(c.fixture);
        EXPECT_TRUE(read.isRead);
        EXPECT_EQ(read.trace, c.trace);
        EXPECT_TRUE(read.messages.empty());
    }
}

TEST(SkinTemplateTest, RecursionStopsAt128InstancesOfOneTemplate)
{
    // The bound holds for each template, not for the total depth: the ring plays 128 of "a" and
    // 128 of "b" before "x" is stopped.
    const struct
    {
        const char* fixture;
        const char* stoppedTemplate;
        long aCount;
        long bCount;
    } kCases[] = {
        {"self-recursion.xml", "r", 128, 0},
        {"ring-recursion.xml", "x", 128, 128},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.fixture);
        const CTemplateRead read = ReadTemplates(c.fixture);
        EXPECT_FALSE(read.isRead);
        EXPECT_EQ(std::count(read.trace.begin(), read.trace.end(), "<a>"), c.aCount);
        // As many end tags as start tags: the elements already open are still closed after the
        // recursion is stopped.
        EXPECT_EQ(std::count(read.trace.begin(), read.trace.end(), "</a>"), c.aCount);
        EXPECT_EQ(std::count(read.trace.begin(), read.trace.end(), "<b>"), c.bCount);
        // The comparison is with the whole list, so the message has to appear exactly once and not
        // again at each level on the way out.
        EXPECT_EQ(read.messages,
                  (CSkinTemplateLines{std::string("1|Recursion detected: '") + c.stoppedTemplate +
                                      " has been recursively instantiated more than 128 times."}));
    }
}

// The refusal makes the parse answer false but does not end it: b and c still reach the trace.
TEST(SkinTemplateTest, ATemplateWithoutAnIdIsRefusedWithItsContent)
{
    const CTemplateRead read = ReadTemplates("missing-id.xml");
    EXPECT_FALSE(read.isRead);
    EXPECT_EQ(read.messages,
              (CSkinTemplateLines{"0|id attribute missing in template definition."}));
    EXPECT_EQ(read.trace, (CSkinTemplateLines{"<b>", "</b>", "<c>", "</c>"}));
}

// The second play tries to define 'inner' again. That gives the one message and a failed read, yet
// the body still plays, as the lines for n=1 and n=2 show.
TEST(SkinTemplateTest, ANestedTemplateIsDefinedEachTimeItsBodyPlays)
{
    const CTemplateRead read = ReadTemplates("nested-template.xml");
    EXPECT_FALSE(read.isRead);
    EXPECT_EQ(read.messages, (CSkinTemplateLines{"0|'inner': template already defined."}));
    EXPECT_EQ(read.trace, (CSkinTemplateLines{"<b n=1>", "</b>", "<b n=2>", "</b>"}));
}

TEST(SkinTemplateTest, UnloadIsRefusedInsideASuspendedInstanceAndAcceptedAfterIt)
{
    // Unhandled elements are reported here because the last message is part of the proof: after
    // the accepted unload, 't' is an unknown tag again. The ignored unload is only reported, so
    // the read still succeeds.
    const CTemplateRead read = ReadTemplates("unload.xml", true);
    EXPECT_TRUE(read.isRead);
    EXPECT_EQ(read.trace, (CSkinTemplateLines{"<a>", "<c>", "</c>", "</a>"}));
    EXPECT_EQ(
        read.messages,
        (CSkinTemplateLines{"2|Skipping 'skin': unknown tag",
                            "1|Line 15:'t: TEMPLATE_UNLOAD directive ignored. Cannot undefine a "
                            "template from within itself.",
                            "2|Skipping 't': unknown tag"}));
}

// The extra marker is reported without failing the read.
TEST(SkinTemplateTest, ASecondInnerContentMarkerIsReportedOnce)
{
    const CTemplateRead read = ReadTemplates("second-marker.xml");
    EXPECT_TRUE(read.isRead);
    EXPECT_EQ(read.messages,
              (CSkinTemplateLines{
                  "1|TEMPLATE_INNER_CONTENT: cannot be used multiple times within a TEMPLATE"}));
}

// Script text inside a replayed template sees the parameters of the innermost instance, then
// the skin variables; an outer instance's parameters are hidden by an inner one.
TEST(SkinTemplateTest, SkinTextIsExpandedWithTheInnermostInstanceThenTheVariables)
{
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    CElementTrace trace(parser, {"a"});
    std::vector<std::string> expanded;
    // The expansion runs inside the handler for "a", while the instance is still playing, because
    // its parameters can be seen only then.
    trace.SetHook(
        [&](const char*, const Containers::IConstNamedAttributes&)
        {
            // The caller owns the returned array, hence the array form of unique_ptr.
            const std::unique_ptr<char[]> text(parser.ExpandSkinText("$p$ $q$ $v$ $w$"));
            expanded.push_back(text.get());
        });
    parser.SetReportUnhandledElements(false);
    parser.SetVariable("v", "var");
    // The out element plays "a" with p set, giving "outer $q$ var $w$". It then plays in, whose
    // "a" sees q but no longer p, giving "$p$ inner var $w$". Nothing defines w, so it stays as
    // written in both.
    EXPECT_TRUE(parser.ParseString("<skin><TEMPLATE id='in'><a/></TEMPLATE>"
                                   "<TEMPLATE id='out'><a/><in q='inner'/></TEMPLATE>"
                                   "<out p='outer'/></skin>"));
    EXPECT_EQ(expanded, (CSkinTemplateLines{"outer $q$ var $w$", "$p$ inner var $w$"}));
    // Null text gives null back, not an empty string.
    EXPECT_EQ(parser.ExpandSkinText(nullptr), nullptr);
}

// Records a template of id with the given children (name, is content marker) under a root.
void Record(CTemplateParser& parser, const char* id, const CSkinTemplateLines& children)
{
    Containers::CNamedAttributes attributes;
    attributes.SetValue("id", id);
    attributes.SetValue("gain", "1");
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(parser.BeginTemplate(attributes));
    Containers::CNamedAttributes none;
    for (const auto& child : children)
    {
        // The marker goes through the same calls as any child. The parser can tell it by its name,
        // which was given to the constructor.
        parser.RecordElementStart(child.c_str(), none);
        parser.RecordElementEnd(child.c_str());
    }
    EXPECT_TRUE(parser.EndTemplate());
}

// What a stored template plays, the inner content included, into a trace.
CSkinTemplateLines Play(const CTemplateParser& parser, const char* id)
{
    CoreUtilities::CMemMessageLog log;
    CSkinParser target(&log);
    CElementTrace trace(target, kTracedNames);
    IParsedTemplate* found = parser.GetTemplatesMap().FindTemplate(id);
    // Absence comes back as a line of its own, so a test can tell a missing template from one that
    // plays nothing.
    if (found == nullptr)
        return {"(absent)"};
    Containers::CNamedAttributes parameters;
    parameters.SetValue("extra", "e");
    const std::unique_ptr<IParsedTemplateInstance> instance(
        found->CreateInstance(parameters, &target));
    // A replay stopped at the inner-content marker goes on with a second Play.
    if (!instance->Play())
    {
        // This allows for one stop. A template that stopped a second time would fail here.
        EXPECT_TRUE(instance->Play());
    }
    return trace.Lines();
}

TEST(SkinTemplateTest, AStoreReadBackKeepsTheTemplatesItAlreadyHolds)
{
    CTemplateParser written("TEMPLATE", "TEMPLATE_INNER_CONTENT", nullptr);
    // The marker lies between a and b, so playing "one" stops after "</a>" and needs the second
    // Play to reach b.
    Record(written, "one", {"a", "TEMPLATE_INNER_CONTENT", "b"});
    Record(written, "two", {"c"});
    Serialization::CMemDataObject stream;
    ASSERT_TRUE(written.GetTemplatesMap().Serialize(stream));

    CTemplateParser read("TEMPLATE", "TEMPLATE_INNER_CONTENT", nullptr);
    // The same id as in the stream but with another child, so the trace tells which definition
    // survived: "child" for the one held, "c" for the one read.
    Record(read, "two", {"child"});
    ASSERT_TRUE(read.GetTemplatesMap().DeSerialize(stream));

    EXPECT_EQ(Play(read, "one"), Play(written, "one"));
    // The literal lines are needed beside the comparison above, which would also pass if both
    // stores lacked the template.
    EXPECT_EQ(Play(read, "one"), (CSkinTemplateLines{"<a>", "</a>", "<b>", "</b>"}));
    EXPECT_EQ(Play(read, "two"), (CSkinTemplateLines{"<child>", "</child>"}));

    CTemplateParser copied("TEMPLATE", "TEMPLATE_INNER_CONTENT", nullptr);
    Record(copied, "three", {"a"});
    // Unlike reading back, copying replaces the store: "three", held before, is gone afterwards.
    copied.CopyTemplatesFrom(written);
    EXPECT_EQ(Play(copied, "two"), (CSkinTemplateLines{"<c>", "</c>"}));
    EXPECT_EQ(Play(copied, "three"), (CSkinTemplateLines{"(absent)"}));
}

TEST(SkinTemplateTest, AStoreCutShortFailsToRead)
{
    CTemplateParser written("TEMPLATE", "", nullptr);
    Record(written, "one", {"a"});
    Serialization::CMemDataObject stream;
    ASSERT_TRUE(written.GetTemplatesMap().Serialize(stream));
    // The assertion makes sure that an entry of this name existed, so the stream really is cut
    // short.
    ASSERT_TRUE(stream.RemoveEntry("item0"));
    CTemplateParser read("TEMPLATE", "", nullptr);
    EXPECT_FALSE(read.GetTemplatesMap().DeSerialize(stream));
    // The failed read leaves no template "one" behind.
    EXPECT_EQ(Play(read, "one"), (CSkinTemplateLines{"(absent)"}));
}

} // namespace
} // namespace Mirren::AppEngine::Testing

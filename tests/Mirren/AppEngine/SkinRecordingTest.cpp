// Recorded content and saved contexts: directives recorded as plain elements, recorded SVG
// written back as XML, and what a context carries to a second parser.
#include "Mirren/AppEngine/ParsedTemplate.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/SkinParserContext.h"
#include "Mirren/AppEngine/SkinParserToXmlString.h"

#include "tests/Mirren/AppEngine/SkinParserTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace Mirren::AppEngine::Testing
{
namespace
{

using CSkinRecordingLines = std::vector<std::string>;

// Records the children of every "record" element and keeps what each recording gave.
class CRecordingOwner
{
public:
    // Both commands hold this object's address, so it has to stay in place for as long as the
    // parser may call them.
    explicit CRecordingOwner(CSkinParser& parser) : parser(parser)
    {
        parser.RegisterElementHandler(
            "record", new Core::TArgReturnCommand<CRecordingOwner, bool,
                                                  const Containers::IConstNamedAttributes&>(
                          this, &CRecordingOwner::OnStart));
        parser.RegisterElementEndHandler("record", new Core::TReturnCommand<CRecordingOwner, bool>(
                                                       this, &CRecordingOwner::OnEnd));
    }

    [[nodiscard]] const std::vector<std::unique_ptr<IParsedTemplate>>& Recordings() const
    {
        return recordings;
    }

private:
    // Starts the recording on a copy of the element's attributes. The argument is a reference
    // owned by the caller, while the pointer given to StartRecording has to last until OnEnd.
    bool OnStart(const Containers::IConstNamedAttributes& attributes)
    {
        attributesCopy = std::make_unique<Containers::CNamedAttributes>(attributes);
        parser.StartRecording(attributesCopy.get());
        return true;
    }

    // Ends the recording and keeps its result. A null result is still appended, so Recordings()
    // counts a failed recording too, and the handler then answers false.
    bool OnEnd()
    {
        const Containers::IConstNamedAttributes* handedBack = nullptr;
        recordings.emplace_back(parser.StopRecording(&handedBack));
        // The parser hands back the very pointer that StartRecording received, so this compares
        // addresses, not attribute values.
        EXPECT_EQ(handedBack, attributesCopy.get());
        return recordings.back() != nullptr;
    }

    CSkinParser& parser;
    // There is one slot, and each start replaces the copy in it. A recording therefore has to end
    // before the next one starts, or its pointer would dangle.
    std::unique_ptr<Containers::CNamedAttributes> attributesCopy;
    // In the order in which the recordings ended.
    std::vector<std::unique_ptr<IParsedTemplate>> recordings;
};

// Receives replayed elements as lines, without any preprocessing.
class CElementLines : public IParserElementHandler
{
public:
    bool OnElementStart(const char* name,
                        const Containers::IConstNamedAttributes& attributes) override
    {
        // Attributes follow the name directly, so an element b with v set to 7 becomes "<b v=7>".
        lines.push_back(std::string("<") + name + DescribeAttributes(attributes) + ">");
        return true;
    }
    bool OnElementEnd(const char* name) override
    {
        lines.push_back(std::string("</") + name + ">");
        return true;
    }
    CSkinRecordingLines lines;
};

// Plays a recording into a parser that writes unhandled elements as XML.
std::string ToXml(IParsedTemplate& recording)
{
    CoreUtilities::CMemMessageLog log;
    CSkinParserToXmlString writer(&log);
    // Elements without a handler are what gets written here. Reporting them would fill the log and
    // break the check for an empty log below.
    writer.SetReportUnhandledElements(false);
    const Containers::CNamedAttributes none;
    const std::unique_ptr<IParsedTemplateInstance> instance(
        recording.CreateInstance(none, &writer));
    EXPECT_TRUE(instance->Play());
    EXPECT_TRUE(Messages(log).empty());
    // The text is copied into the returned string before the writer goes out of scope.
    return writer.GetOutput().c_str();
}

TEST(SkinRecordingTest, DirectivesInsideRecordedContentAreRecordedAsPlainElements)
{
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    CRecordingOwner owner(parser);
    // The names a and b occur inside the recorded content. An empty trace after the parse shows
    // that their handlers did not run while the recording was on.
    CElementTrace trace(parser, {"a", "b"});
    parser.SetReportUnhandledElements(false);
    // Set before the parse because values are expanded while recording: the replay shows v=7,
    // although the replaying side knows no variable.
    parser.SetVariable("var", "7");
    EXPECT_TRUE(parser.ParseFile(SkinFixture("recorded.xml").c_str()));
    // Neither the include of a missing file ran nor the template was defined.
    EXPECT_TRUE(Messages(log).empty());
    EXPECT_TRUE(trace.Lines().empty());
    ASSERT_EQ(owner.Recordings().size(), 1u);
    // A bare element handler instead of a parser. A parser would act on INCLUDE and TEMPLATE,
    // whereas this one shows them as the elements that were recorded.
    CElementLines replayed;
    const Containers::CNamedAttributes none;
    const std::unique_ptr<IParsedTemplateInstance> instance(
        owner.Recordings()[0]->CreateInstance(none, &replayed));
    EXPECT_TRUE(instance->Play());
    // Recorded after the variables were written in.
    EXPECT_EQ(replayed.lines,
              (CSkinRecordingLines{"<INCLUDE file=nowhere.xml>", "</INCLUDE>", "<TEMPLATE id=t>",
                                   "<a>", "</a>", "</TEMPLATE>", "<b v=7>", "</b>"}));
}

TEST(SkinRecordingTest, RecordedSvgIsWrittenBackAsXmlWithEscapedValues)
{
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    CRecordingOwner owner(parser);
    parser.SetReportUnhandledElements(false);
    EXPECT_TRUE(parser.ParseFile(SkinFixture("inline-svg.xml").c_str()));
    ASSERT_EQ(owner.Recordings().size(), 2u);
    // Each start tag and each end tag takes its own line, and an empty element still gets both
    // tags.
    EXPECT_EQ(ToXml(*owner.Recordings()[0]), "<svg a=\"1\">\n<path>\n</path>\n</svg>\n");
    // Tab and line feed have to come out as character references. An XML reader turns the literal
    // characters in an attribute value into spaces, so writing them raw would lose them.
    EXPECT_EQ(ToXml(*owner.Recordings()[1]),
              "<text v=\"&amp;&lt;&gt;&quot;&apos;&#x09;&#x0A;x\">\n</text>\n");
}

TEST(SkinRecordingTest, TheXmlWriterStillRunsRegisteredHandlers)
{
    CoreUtilities::CMemMessageLog log;
    CSkinParserToXmlString writer(&log);
    CElementTrace trace(writer, {"a"});
    writer.SetReportUnhandledElements(false);
    // The writer runs directives like an ordinary parser. The t element plays the template and
    // yields g, the INCLUDE content yields c, and a goes to its handler, so a is missing from the
    // output.
    EXPECT_TRUE(writer.ParseString(
        "<svg><TEMPLATE id='t'><g/></TEMPLATE><a/><t/><INCLUDE content='&lt;c/&gt;'/></svg>"));
    EXPECT_EQ(trace.Lines(), (CSkinRecordingLines{"<a>", "</a>"}));
    EXPECT_STREQ(writer.GetOutput().c_str(), "<svg>\n<g>\n</g>\n<c>\n</c>\n</svg>\n");
}

TEST(SkinRecordingTest, ASavedContextCarriesWhatItsFlagsSelect)
{
    const struct
    {
        int flags;
        bool hasFiles;
        bool hasVariables;
        bool hasTemplates;
    } kCases[] = {
        {kSkinContextFiles, true, false, false},
        {kSkinContextVariables, false, true, false},
        {kSkinContextTemplates, false, false, true},
        {kSkinContextFiles | kSkinContextVariables | kSkinContextTemplates, true, true, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.flags);
        CoreUtilities::CMemMessageLog log;
        CSkinParser first(&log);
        CElementTrace firstTrace(first, {"save"});
        // Declared outside the hook, so the context outlives the call that saves it and the end of
        // the first parse.
        std::unique_ptr<CSkinParserContext> context;
        // The context is saved from within the parse, when the "save" element starts, so it
        // captures the state the parser has at that element.
        firstTrace.SetHook([&](const char*, const Containers::IConstNamedAttributes&)
                           { context.reset(first.SaveContext(c.flags)); });
        first.SetReportUnhandledElements(false);
        first.SetVariable("v", "from-first");
        EXPECT_TRUE(first.ParseFile(SkinFixture("context.xml").c_str()));
        // Also proves that the hook ran; without a "save" element the context would stay null.
        ASSERT_NE(context, nullptr);

        // Both parsers write to one log, so the check at the end of the loop covers saving and
        // restoring.
        CSkinParser second(&log);
        CElementTrace secondTrace(second, {"a", "probe"});
        second.SetReportUnhandledElements(false);
        second.RestoreContext(*context);
        const std::string fixture = SkinFixture("context.xml");
        // Without the files flag the current file is an empty string, not null; EXPECT_STREQ tells
        // the two apart.
        EXPECT_STREQ(second.GetCurrentFile(), c.hasFiles ? fixture.c_str() : "");
        EXPECT_STREQ(second.GetBaseDirectory(), c.hasFiles ? SkinFixture("").c_str() : "");
        // This text defines no template, so an "a" element in the trace can come only from the
        // restored context.
        EXPECT_TRUE(second.ParseString("<skin><probe v='$v$'/><saved v='$v$'/></skin>"));
        // A variable that was not carried over leaves its reference in the value as written.
        const std::string v = c.hasVariables ? "from-first" : "$v$";
        CSkinRecordingLines expected{"<probe v=" + v + ">", "</probe>"};
        if (c.hasTemplates)
            expected.insert(expected.end(), {"<a v=" + v + ">", "</a>"});
        EXPECT_EQ(secondTrace.Lines(), expected);
        EXPECT_TRUE(Messages(log).empty());
    }
}

} // namespace
} // namespace Mirren::AppEngine::Testing

// The operations the model factory offers element creators, by table: import flags, combining
// functions, quoted literals, object flags, id lists, whole text files and multiple links.
#include "Mirren/AppEngine/ModelFactoryOperations.h"
#include "Mirren/AppEngine/SkinModelFactoryMultiLink.h"
#include "Mirren/DataModel/MultipleCaptureParamLink.h"
#include "Mirren/Math/FunctionsOperation.h"

#include "tests/Mirren/AppEngine/ModelFactoryTestSupport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace Mirren::AppEngine::Testing
{
namespace
{

using CStrings = std::vector<std::string>;

// Turns name and value pairs into the attribute set that the operations under test read. An empty
// list gives a set with no attributes, which is how the tables below express an absent attribute.
Containers::CNamedAttributes
MakeAttributes(std::initializer_list<std::pair<const char*, const char*>> values)
{
    Containers::CNamedAttributes attributes;
    for (const auto& [name, value] : values)
        attributes.SetValue(name, value);
    return attributes;
}

// The flags add up as bits. Bit 1 is set in each row, 2 stays unless import_variables is turned
// off, 4 needs import_templates and 8 needs import_defines. So variables "false" with defines "1"
// gives 1 + 8 = 9, and in the last row "0" clears 2 while "yes" does not count as true for
// templates, leaving 1.
TEST(ModelFactoryOperationsTest, ImportFlags)
{
    const struct
    {
        Containers::CNamedAttributes attributes;
        uint32_t flags;
    } kCases[] = {
        {MakeAttributes({}), 3},
        {MakeAttributes({{"import_variables", "false"}, {"import_defines", "1"}}), 9},
        {MakeAttributes({{"import_variables", "true"},
                         {"import_templates", "true"},
                         {"import_defines", "true"}}),
         15},
        {MakeAttributes({{"import_variables", "0"}, {"import_templates", "yes"}}), 1},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(ReadImportFlags(c.attributes), c.flags) << DescribeAttributes(c.attributes);
}

// The word must match exactly: a trailing blank or a spelled-out name gives no function, just as
// an absent attribute does.
TEST(ModelFactoryOperationsTest, CurveMuxFunctions)
{
    using namespace Math::FunctionsLibrary;
    const struct
    {
        const char* word;
        const char* classId;
    } kCases[] = {
        {"+", Math::kFunctionsOperationClassId<&Sum>},
        {"-", Math::kFunctionsOperationClassId<&Difference>},
        {"/", Math::kFunctionsOperationClassId<&Division>},
        {"*", Math::kFunctionsOperationClassId<&Product>},
        {"+ ", nullptr},
        {"sum", nullptr},
        {nullptr, nullptr},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.word != nullptr ? c.word : "(absent)");
        // A null word leaves the attribute out altogether instead of storing a null value.
        const auto attributes =
            c.word != nullptr ? MakeAttributes({{"mux_function", c.word}}) : MakeAttributes({});
        // The caller owns the function returned, so each row releases its own.
        const std::unique_ptr<Math::TNFunctionsAggregate<Math::IFunction>> function(
            CreateMuxFunction(attributes));
        if (c.classId == nullptr)
        {
            EXPECT_EQ(function, nullptr);
            continue;
        }
        ASSERT_NE(function, nullptr);
        EXPECT_STREQ(function->GetTypeId(), c.classId);
        // No functions have been added to the aggregate yet, and the expected result is then 0 for
        // each of the four operations, division and product included.
        EXPECT_EQ(function->Evaluate(0.5), 0.0);
    }
}

// Merges the values through the function a link would use.
double Merge(DataModel::Objects::MergeFunction merge, std::initializer_list<double> values)
{
    // The link is given raw pointers, so each source sits in its own allocation and keeps its
    // address while the vector grows.
    std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> sources;
    DataModel::Objects::CMultipleCaptureParamLink link;
    DataModel::Objects::CCaptureParam target;
    // The range of -10 to 10 holds every input and result in the table, including the -4 that
    // "-max" gives. The sources get the same range before their value is set.
    target.GetWritableInfo().SetMin(-10.0);
    target.GetWritableInfo().SetMax(10.0);
    for (const double value : values)
    {
        sources.push_back(std::make_unique<DataModel::Objects::CCaptureParam>());
        sources.back()->GetWritableInfo().SetMin(-10.0);
        sources.back()->GetWritableInfo().SetMax(10.0);
        sources.back()->SetValue(value);
        link.AddSource(sources.back().get());
    }
    link.AddTarget(&target);
    link.SetMergeFunction(merge);
    // Enabled last, when the sources, the target and the merge function are all in place. The
    // target is read straight afterwards without running a timer, so the merge has to arrive
    // synchronously.
    link.SetEnabled(true);
    const double merged = target.GetValue();
    // The target is declared after the link and so is destroyed before it. Disconnecting here ends
    // the connection while both ends still exist.
    link.Disconnect();
    return merged;
}

// Unlike the curve functions, an unknown or absent word is no failure here but selects the mean.
// For 1, 4, 2 that is 7 / 3, which tells it apart from the maximum 4 and the minimum 1; a single
// source of 2 could not.
TEST(ModelFactoryOperationsTest, ParamMuxFunctionsOverOneAndThreeSources)
{
    const struct
    {
        const char* word;
        double ofOne;
        double ofThree;
    } kCases[] = {
        {"max", 2.0, 4.0},         {"min", 2.0, 1.0}, {"mean", 2.0, 7.0 / 3.0},
        {"-max", -2.0, -4.0},      {"<", 1.0, 0.0},   {"=", 1.0, 0.0},
        {"max ", 2.0, 7.0 / 3.0}, // not a word: the mean
        {nullptr, 2.0, 7.0 / 3.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.word != nullptr ? c.word : "(absent)");
        const auto attributes =
            c.word != nullptr ? MakeAttributes({{"mux_function", c.word}}) : MakeAttributes({});
        const auto merge = SelectParamMuxFunction(attributes);
        EXPECT_DOUBLE_EQ(Merge(merge, {2.0}), c.ofOne);
        EXPECT_DOUBLE_EQ(Merge(merge, {1.0, 4.0, 2.0}), c.ofThree);
    }
}

// A literal needs a quote at both ends and at least two characters: a lone quote cannot both open
// and close it, while two quotes form an empty literal. Null and empty text are not literals.
TEST(ModelFactoryOperationsTest, QuotedLiterals)
{
    const struct
    {
        const char* text;
        bool isLiteral;
    } kCases[] = {{"'", false},  {"''", true}, {"'a b'", true}, {"'a", false},
                  {"a'", false}, {"", false},  {nullptr, false}};
    for (const auto& c : kCases)
        EXPECT_EQ(IsQuotedLiteral(c.text), c.isLiteral) << (c.text != nullptr ? c.text : "null");
}

class ModelFactoryMemberOperationsTest : public ModelFactoryTestBase
{
protected:
    // Built on the log, parser and model of the base class, which are constructed before this
    // member and destroyed after it.
    CSkinModelFactory factory{&log, &parser, &model, nullptr};
};

// Only the spellings "1" and "true" set a flag here; "yes" does not. Persistent ids are kept by
// the factory, exposed ids by the model.
TEST_F(ModelFactoryMemberOperationsTest, ObjectFlagsReadTrueOnlyAndExposeOnlyWithoutPreParse)
{
    factory.RegisterObjectFlags("p", MakeAttributes({{"persistent", "yes"}, {"exposed", "no"}}));
    EXPECT_FALSE(factory.GetPersistentIds().IsExposed("p"));
    EXPECT_FALSE(model.GetExposedIds().IsExposed("p"));

    factory.RegisterObjectFlags("q", MakeAttributes({{"persistent", "1"}, {"exposed", "true"}}));
    EXPECT_TRUE(factory.GetPersistentIds().IsExposed("q"));
    EXPECT_TRUE(model.GetExposedIds().IsExposed("q"));

    // The pre-parse changes how later registrations on this factory behave, so it comes after the
    // checks on "p" and "q". From here on "exposed" no longer reaches the model, while
    // "persistent" still registers.
    ASSERT_TRUE(factory.PreParseModel(ModelFixture("plain.xml").c_str()));
    factory.RegisterObjectFlags("r", MakeAttributes({{"persistent", "true"}, {"exposed", "1"}}));
    EXPECT_TRUE(factory.GetPersistentIds().IsExposed("r"));
    EXPECT_FALSE(model.GetExposedIds().IsExposed("r"));
}

// The list ";a;;b;" splits into "", "a", "", "b" and "", and the set keeps the empty id once. An
// empty or null list adds nothing at all, not even the empty id.
TEST_F(ModelFactoryMemberOperationsTest, IdListsKeepEmptyItems)
{
    CSkinModelExposure set(false);
    factory.AddIdList(";a;;b;", &set);
    EXPECT_EQ(SortedIds(set), (CStrings{"", "a", "b"}));
    CSkinModelExposure untouched(false);
    factory.AddIdList("", &untouched);
    factory.AddIdList(nullptr, &untouched);
    EXPECT_TRUE(SortedIds(untouched).empty());
    // With no set given, the ids go to the model's required ids.
    factory.AddIdList("x;y", nullptr);
    EXPECT_TRUE(model.GetRequiredIds().IsExposed("x"));
    EXPECT_TRUE(model.GetRequiredIds().IsExposed("y"));
}

TEST(ModelFactoryOperationsTest, TextFiles)
{
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / "model-factory-text-files";
    std::filesystem::create_directories(folder);
    const std::string empty = (folder / "empty.as").string();
    const std::string text = (folder / "text.as").string();
    // Creates the file with no content, so that reading it can be told apart from failing to open
    // it.
    std::ofstream(empty).close();
    const std::string utf8 = "void main() { print(\"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\"); }\n";
    // Binary mode keeps the line end as the single byte in the string on every platform. The
    // temporary stream closes at the end of the statement, so the file is complete before it is
    // read.
    std::ofstream(text, std::ios::binary) << utf8;
    const std::string missing = (folder / "missing.as").string();
    const std::string folderPath = folder.string();

    const struct
    {
        const char* name;
        std::string path;
        bool isRead;
        const char* content;
        std::string error;
    } kCases[] = {
        {"missing", missing, false, nullptr, "Failed to open file '" + missing + "'"},
        {"empty", empty, true, nullptr, ""},
        {"utf-8", text, true, utf8.c_str(), ""},
        {"folder", folderPath, false, nullptr, "Failed to open file '" + folderPath + "'"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CoreUtilities::CMemMessageLog log;
        // Starts as a non-null marker, so the null expected for the missing file and the folder
        // shows that a failed load resets the pointer.
        char* loaded = reinterpret_cast<char*>(1);
        EXPECT_EQ(LoadTextFile(c.path.c_str(), loaded, &log), c.isRead);
        // The text comes back as an array that the caller must release. For the empty file it is
        // still a valid, terminated string, not null.
        const std::unique_ptr<char[]> owned(loaded);
        if (c.content == nullptr)
            EXPECT_EQ(loaded, nullptr);
        else
            EXPECT_STREQ(loaded, c.content);
        if (c.error.empty())
            EXPECT_TRUE(Messages(log).empty());
        else
            EXPECT_EQ(Messages(log), (CStrings{"0|" + c.error}));
    }
    // Reached even after a failed expectation, since the checks above are all non-fatal.
    std::filesystem::remove_all(folder);
}

using CMultiLink = DataModel::Objects::CMultipleCaptureParamLink;

// The PARAM_MULTI_LINK creator of these tests: a link owned by the model, set up by the factory.
bool CreateMultiLink(CSkinModelFactory& factory,
                     const Containers::IConstNamedAttributes& attributes)
{
    auto* const link = new CMultiLink();
    // The model takes the link over before it is set up, so a link whose set-up fails still has an
    // owner.
    factory.GetTargetModel()->AddDisconnectAndPause(link, true);
    return factory.SetUpMultipleLink(attributes, *link);
}

TEST_F(ModelFactoryMemberOperationsTest, MultipleLinksQueueOneBindingPerEndInOrder)
{
    // Registered before the factory below is constructed, and destroyed after it because locals go
    // in reverse order.
    CModelElementCreatorRegistration creator("PARAM_MULTI_LINK", &CreateMultiLink);
    CSkinModelFactory linking(&log, &parser, &model, nullptr);
    EXPECT_FALSE(linking.ParseModel(ModelFixture("multi-link.xml").c_str(), false));
    // The link without "to" queued nothing; the other's bindings are looked up in order (sources,
    // then targets) in the linking step, where none of them exists.
    EXPECT_EQ(Errors(), (CStrings{"PARAM_MULTI_LINK: invalid link, missing to attribute.",
                                  "a: Unknown identifier (object does not exist).",
                                  "b: Unknown identifier (object does not exist).",
                                  "c: Unknown identifier (object does not exist).",
                                  "Fatal error: model parsing failed"}));
}

} // namespace
} // namespace Mirren::AppEngine::Testing

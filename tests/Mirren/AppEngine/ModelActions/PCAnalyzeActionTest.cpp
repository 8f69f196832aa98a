// PCAnalyze read from model files over XML files written into a temporary folder: how values are
// found in a file, which files are analysed, and the published results checked against values
// computed by hand.
#include "tests/Mirren/AppEngine/ModelActions/ModelActionsTestSupport.h"

#include "Mirren/AppEngine/ModelActions/PCADataPropertyValue.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace Mirren::AppEngine::ModelActions::Testing
{
namespace
{

using Values = std::vector<double>;
using Texts = std::vector<std::string>;

// Makes the parent folders first, because an ofstream does not create them. The stream is a
// temporary that closes at the end of its statement, so the text is in the file before an action
// reads it.
void WriteText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

// A file whose root element (of any name) carries "a" and whose "g/i" child carries "b".
std::string PresetFile(const std::string& a, const std::string& b, const char* root = "preset")
{
    return std::string("<") + root + " a=\"" + a + "\"><g><i b=\"" + b + "\"/></g></" + root +
           ">\n";
}

// The files to analyse go below <temp>/root while model.xml lies beside that folder, so a walk of
// the root does not meet the model file, even with a pattern that lets everything through.
class PCAnalyzeActionTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running without a folder to write to.
    void SetUp() override { ASSERT_FALSE(temp.Path().empty()); }

    // Parameters p and q of range -10..10 (default 5), the property "pca" and the action "analyze"
    // with the given attributes; more model content may follow.
    [[nodiscard]] std::string Model(const std::string& attributes, const std::string& more = "")
    {
        // The extra content stands before the action, so the collections and strings that the
        // action names by id are declared ahead of it in the file.
        return WriteModelFile(temp, "  <PARAM id=\"p\" min=\"-10\" max=\"10\" default=\"5\"/>\n"
                                    "  <PARAM id=\"q\" min=\"-10\" max=\"10\" default=\"5\"/>\n"
                                    "  <PROPERTY id=\"pca\"/>\n" +
                                        more +
                                        "  <ACTION id=\"analyze\" type=\"PCAnalyze\" "
                                        "property_id=\"pca\" root_path=\"" +
                                        temp / "root" + "\" " + attributes + "/>\n");
    }

    // The analysed value the property holds; null when it holds none.
    [[nodiscard]] static const CPCADataPropertyValue* Analysed(CActionModel& model)
    {
        // A function that returns a value cannot use ASSERT_NE, hence the EXPECT_NE followed by a
        // return. The pointer handed out belongs to the property, so take a Clone to keep the
        // value across another run.
        auto* const property = model.Find<DataModel::CustomPropertyObject>("pca");
        EXPECT_NE(property, nullptr);
        if (property == nullptr)
            return nullptr;
        return static_cast<const CPCADataPropertyValue*>(
            property->GetValue().GetInterface(CPCADataPropertyValue::kClassId));
    }

    // The numbers come file after file, with the variables of one file side by side, unlike the
    // stored form, which goes variable by variable. An empty result can mean no value or a value
    // without samples.
    [[nodiscard]] static Values Samples(CActionModel& model)
    {
        const CPCADataPropertyValue* const value = Analysed(model);
        if (value == nullptr)
            return {};
        return {value->GetSamples().begin(), value->GetSamples().end()};
    }

    CTempFolder temp;
};

TEST_F(PCAnalyzeActionTest, ValuesAreFoundByTheirPathsBelowTheRootElement)
{
    // Rows that are easily confused: ";g/i/b" fills the empty first entry from the second, so both
    // variables read 4, while "a;" has no later entry to take from and loses the file. A value
    // that is absent becomes the default 5 (0.75), but one that is present and unreadable becomes
    // 0 (0.5).
    const struct
    {
        const char* label;
        const char* paramIds;
        const char* paramPaths;
        std::string file;
        // Expected positions of p and q, (value + 10) / 20, so 2 gives 12 / 20 = 0.6. An id
        // without a parameter has no range to scale by, and its number stays as read.
        Values samples;
    } kCases[] = {
        // Positions over -10..10: 2 is 0.6, 4 is 0.7, the default 5 is 0.75, 0 is 0.5.
        {"one part and three parts", "p;q", "a;g/i/b", PresetFile("2", "4"), {0.6, 0.7}},
        {"any root element name", "p;q", "a;g/i/b", PresetFile("2", "4", "other"), {0.6, 0.7}},
        {"an empty entry takes the next one's value",
         "p;q",
         ";g/i/b",
         PresetFile("2", "4"),
         {0.7, 0.7}},
        {"an empty last entry keeps the file out", "p;q", "a;", PresetFile("2", "4"), {}},
        {"a missing attribute gives the default",
         "p;q",
         "a;g/i/c",
         PresetFile("2", "4"),
         {0.6, 0.75}},
        {"a missing element gives the default",
         "p;q",
         "a;g/x/b",
         PresetFile("2", "4"),
         {0.6, 0.75}},
        {"text that is not a number is 0", "p;q", "a;g/i/b", PresetFile("2", "many"), {0.6, 0.5}},
        {"a missing parameter takes the raw value",
         "p;nothing",
         "a;g/i/b",
         PresetFile("2", "4"),
         {0.6, 4.0}},
        {"a missing parameter without attribute takes 0",
         "p;nothing",
         "a;g/i/c",
         PresetFile("2", "4"),
         {0.6, 0.0}},
        {"more paths than parameters keep the file out",
         "p;q",
         "a;g/i/b;a",
         PresetFile("2", "4"),
         {}},
        {"a file that is not XML is skipped", "p;q", "a;g/i/b", "a=\"2\" b=\"4\"", {}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        // The file of the previous case must go, so that the case sees one file at most; WriteText
        // makes the folder again.
        std::filesystem::remove_all(temp / "root");
        WriteText(temp / "root/one.xml", c.file);
        CActionModel model(Model(std::string("param_ids=\"") + c.paramIds + "\" param_paths=\"" +
                                 c.paramPaths + "\""));
        model.Run("analyze");
        EXPECT_EQ(Samples(model), c.samples);
    }
}

TEST_F(PCAnalyzeActionTest, PatternsSeeTheWholeRelativePathAndLinksAreNotEntered)
{
    WriteText(temp / "root/top.xml", PresetFile("1", "1"));
    WriteText(temp / "root/sub/inner.xml", PresetFile("2", "2"));
    WriteText(temp / "root/sub/deeper/last.xml", PresetFile("3", "3"));
    WriteText(temp / "root/sub/skipped.txt", PresetFile("4", "4"));
    // The link leads back to the root: a walk that entered it would meet the same files again
    // below sub/cycle and add extra samples.
    std::filesystem::create_directory_symlink(temp / "root", temp / "root/sub/cycle");
    const struct
    {
        const char* wildcards;
        Values samples;
    } kCases[] = {
        {"*.xml", {0.55, 0.55, 0.6, 0.6, 0.65, 0.65}},
        {"sub/*.XML", {0.6, 0.6, 0.65, 0.65}},
        {"", {0.55, 0.55, 0.6, 0.6, 0.65, 0.65, 0.7, 0.7}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.wildcards);
        CActionModel model(Model(std::string("param_ids=\"p;q\" param_paths=\"a;g/i/b\" "
                                             "wildcards=\"") +
                                 c.wildcards + "\""));
        model.Run("analyze");
        // The walk follows the file system's order: compare the samples sorted.
        Values samples = Samples(model);
        // Sorting the single numbers does not mix up the files, because both numbers of a file are
        // equal.
        std::sort(samples.begin(), samples.end());
        EXPECT_EQ(samples, c.samples);
    }
}

// The four entries cover a path relative to the root, a file that does not exist, an absolute path
// outside the root and a path with a "./" prefix.
TEST_F(PCAnalyzeActionTest, TheFilesOfTheCollectionAreAnalysedAndTheCollectionShrinks)
{
    WriteText(temp / "root/first.xml", PresetFile("2", "2"));
    WriteText(temp / "root/second.xml", PresetFile("4", "4"));
    WriteText(temp / "elsewhere/third.xml", PresetFile("6", "6"));
    CActionModel model(
        Model("param_ids=\"p;q\" param_paths=\"a;g/i/b\" "
              "io_files_collection_id=\"io\" current_file_path_string_id=\"current\"",
              StringCollection("io", {"path"}) + "  <STRING id=\"current\"/>\n"));
    ASSERT_TRUE(model.isParsed);
    // The collection is declared with a count of 0, so its items must be created before their
    // strings can be found and set.
    model.Collection("io")->SetCount(4);
    model.SetString("io[0].path", "second.xml");
    model.SetString("io[1].path", "missing.xml");
    model.SetString("io[2].path", temp / "elsewhere/third.xml");
    model.SetString("io[3].path", "./first.xml");
    model.Run("analyze");
    // The samples follow the order of the collection: second.xml (4, position 0.7), third.xml (6,
    // 0.8), first.xml (2, 0.6).
    EXPECT_EQ(Samples(model), (Values{0.7, 0.7, 0.8, 0.8, 0.6, 0.6}));
    // The missing file's entry is gone and the later ones have moved up. The path outside the root
    // stays absolute, and "./first.xml" has become "first.xml".
    EXPECT_EQ(model.Field("io", "path"),
              (Texts{"second.xml", temp / "elsewhere/third.xml", "first.xml"}));
    EXPECT_EQ(model.GetString("current"), temp / "root/first.xml") << "the last analysed file";
}

// The numbers as the results text writes them: fixed, 20 digits after the point.
std::string Fixed(double number)
{
    // A number from 0 to 1 takes 22 characters here, well within the buffer.
    char text[64];
    std::snprintf(text, sizeof(text), "%.20f", number);
    return text;
}

TEST_F(PCAnalyzeActionTest, FourFilesOfTwoParametersGiveTheResultsComputedByHand)
{
    // Positions (p, q): f1 (0, 0.5), f2 (1, 0.5), f3 (0.5, 0.25), f4 (0.5, 0.75). Centred, the
    // scatter is diagonal, 0.5 along p and 0.125 along q: p is the main component (x), q the
    // second (y), and both explain everything.
    const char* const kValues[][2] = {{"-10", "0"}, {"10", "0"}, {"0", "-5"}, {"0", "5"}};
    for (int i = 0; i < 4; ++i)
        WriteText(temp / ("root/f" + std::to_string(i + 1) + ".xml"),
                  PresetFile(kValues[i][0], kValues[i][1]));
    CActionModel model(
        Model("param_ids=\"p;q\" param_paths=\"a;g/i/b\" io_files_collection_id=\"io\" "
              "results_string_id=\"results\" results_collection_id=\"points\" "
              "accuracy_param_id=\"accuracy\"",
              StringCollection("io", {"path"}) + "  <STRING id=\"results\"/>\n"
                                                 "  <PARAM id=\"accuracy\" max=\"100\"/>\n"
                                                 "  <COLLECTION id=\"points\" count=\"0\">\n"
                                                 "    <STRING id=\"$item_id$.name\"/>\n"
                                                 "    <PARAM id=\"$item_id$.x\" max=\"1\"/>\n"
                                                 "    <PARAM id=\"$item_id$.y\" max=\"1\"/>\n"
                                                 "  </COLLECTION>\n"));
    ASSERT_TRUE(model.isParsed);
    model.Collection("io")->SetCount(4);
    // Listing the files in the collection fixes their order, so the results can be compared line
    // by line; a walk of the folder would give the file system's order.
    for (int i = 0; i < 4; ++i)
        model.SetString("io[" + std::to_string(i) + "].path", "f" + std::to_string(i + 1) + ".xml");
    model.Run("analyze");

    const double kX[] = {0.0, 1.0, 0.5, 0.5};
    // The analysed q positions 0.25 to 0.75 are stretched over 0 to 1, so f3 lands on 0, f4 on 1
    // and the middle 0.5 stays 0.5. The p positions already span 0 to 1 and keep their values as
    // x.
    const double kY[] = {0.5, 0.5, 0.0, 1.0};
    std::string expected;
    for (int i = 0; i < 4; ++i)
        expected += "f" + std::to_string(i + 1) + ";" + Fixed(kX[i]) + ";" + Fixed(kY[i]) + "\n";
    // With 20 digits the text shows even a last-bit deviation from 0.5 or 1, about 1e-16, so these
    // results have to be exact. The names are the file names without their extension.
    EXPECT_EQ(model.GetString("results"), expected);
    EXPECT_DOUBLE_EQ(model.Find<DataModel::ParamObject>("accuracy")->GetValue(), 100.0);
    // Fatal on a wrong count, because the loop below dereferences the parameters of items 0 to 3
    // without a null check.
    ASSERT_EQ(model.Collection("points")->GetCount(), 4);
    EXPECT_EQ(model.Field("points", "name"), (Texts{"f1", "f2", "f3", "f4"}));
    for (int i = 0; i < 4; ++i)
    {
        const std::string item = "points[" + std::to_string(i) + "].";
        EXPECT_NEAR(model.Find<DataModel::ParamObject>(item + "x")->GetValue(), kX[i], 1e-12);
        EXPECT_NEAR(model.Find<DataModel::ParamObject>(item + "y")->GetValue(), kY[i], 1e-12);
    }
}

// One variable gives no second coordinate to publish. The analysis itself still reaches the
// property, with one number for each of the two files, while the results text and the points are
// emptied.
TEST_F(PCAnalyzeActionTest, FewerThanTwoVariablesGiveNoResults)
{
    WriteText(temp / "root/f1.xml", PresetFile("1", "1"));
    WriteText(temp / "root/f2.xml", PresetFile("2", "2"));
    CActionModel model(Model("param_ids=\"p\" param_paths=\"a\" results_string_id=\"results\" "
                             "results_collection_id=\"points\"",
                             "  <STRING id=\"results\" default=\"old\"/>\n" +
                                 StringCollection("points", {"name"})));
    ASSERT_TRUE(model.isParsed);
    // Two items and an old text are put in place first; without them, outputs that the action
    // never touched would pass as cleared.
    model.Collection("points")->SetCount(2);
    model.SetString("results", "old");
    model.Run("analyze");
    EXPECT_EQ(Samples(model).size(), 2u);
    EXPECT_EQ(model.GetString("results"), "");
    EXPECT_EQ(model.Collection("points")->GetCount(), 0);
}

TEST_F(PCAnalyzeActionTest, TwoAnalysesOfTheSameFilesCompareEqual)
{
    // The files hold (-4, -5), (-1, -4), (2, -1) and (5, 4). These points do not lie on one line,
    // so the second component has some spread as well.
    for (int i = 0; i < 4; ++i)
        WriteText(temp / ("root/f" + std::to_string(i) + ".xml"),
                  PresetFile(std::to_string(i * 3 - 4), std::to_string(i * i - 5)));
    CActionModel model(Model("param_ids=\"p;q\" param_paths=\"a;g/i/b\""));
    model.Run("analyze");
    ASSERT_NE(Analysed(model), nullptr);
    // The clone keeps the first result independent of the property, whose value the second run
    // sets again.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> first(Analysed(model)->Clone());
    model.Run("analyze");
    // Four and not eight: the second run starts afresh instead of adding its samples to those of
    // the first.
    EXPECT_EQ(Analysed(model)->GetSamplesCount(), 4);
    EXPECT_TRUE(first->IsEqual(*Analysed(model)));
}

} // namespace
} // namespace Mirren::AppEngine::ModelActions::Testing

// "LoadObject", "SaveObject" and their dialog forms: where a relative path is looked for or
// placed (root folders, else the data folder, never above either), the error box of a failed
// load, and what the dialogs write and propose.
#include "ObjectActionsTestSupport.h"

#include <algorithm>
#include <filesystem>

namespace Mirren::AppEngine::GUIActions::Testing
{
namespace
{

// An index of -1 names no root folder, and it is the default. The result starts at 0.5, which is
// neither of the values a dialog writes, so either answer shows as a change.
constexpr const char* kObjectFileObjects =
    "  <PARAM id=\"p\" min=\"0\" max=\"10\" default=\"2\"/>\n"
    "  <STRING id=\"path\"/>\n"
    "  <PARAM id=\"index\" min=\"-1\" max=\"10\" default=\"-1\"/>\n"
    "  <PARAM id=\"result\" min=\"0\" max=\"1\" default=\"0.5\"/>\n";

constexpr const char* kLoadErrorBox = "Load File Error|Could not load data from file.";

// A record of a parameter with the value, readable by any reader of parameters.
void WriteParamRecord(const std::string& path, double value)
{
    // An output stream does not create folders, so the parents are made first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "<Export applicative_type=\"\" "
                           "data_type=\"{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}\" content=\""
                        << value << "\"/>";
}

class ObjectFileActionsTest : public CObjectActionTest
{
protected:
    void Build(const std::string& actions, bool bindsAll = true)
    {
        model = BuildObjectModel(std::string(kObjectFileObjects) + actions);
        // isParsed is also false when an action fails to bind, and a test that provokes this
        // passes false. A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_EQ(model->isParsed, bindsAll) << ::testing::PrintToString(model->Messages());
    }
    // The division binds tighter than the plus, so two complete paths are joined by a semicolon.
    // R1 has index 0 and R2 has index 1.
    [[nodiscard]] std::string Roots() const { return temp / "R1" + ";" + temp / "R2"; }

    std::unique_ptr<CGuiActionModel> model;
};

TEST_F(ObjectFileActionsTest, ARelativePathLoadsFromTheFirstRootFolderWhereItExists)
{
    Build("  <ACTION id=\"load\" type=\"LoadObject\" object_id=\"p\" file_path_string_id=\"path\""
          " root_path_index_param_id=\"index\" root_path=\"" + Roots() + "\"/>\n");
    // The file a.xml is in both roots with different values, so the value loaded tells which root
    // was used; b.xml is in the second root only.
    WriteParamRecord(temp / "R1/Presets/a.xml", 3);
    WriteParamRecord(temp / "R2/Presets/a.xml", 4);
    WriteParamRecord(temp / "R2/Presets/b.xml", 5);
    struct CCase
    {
        const char* path;
        double index;
        double loaded;
    };
    // With -1 the roots are searched in order, so a.xml gives 3 from R1. Index 1 puts R2 first and
    // gives 4. For b.xml, index 0 prefers R1, which lacks the file, and the search goes on to R2
    // for 5.
    for (const CCase& c : {CCase{"Presets/a.xml", -1, 3}, CCase{"Presets/a.xml", 1, 4},
                           CCase{"Presets/b.xml", -1, 5}, CCase{"Presets/b.xml", 0, 5}})
    {
        // Set to a value that no record holds, so a load that did nothing cannot pass.
        model->Param("p").SetValue(0);
        model->String("path").SetValue(c.path);
        model->Param("index").SetValue(c.index);
        model->Run("load");
        EXPECT_EQ(model->Param("p").GetValue(), c.loaded) << c.path << " " << c.index;
    }
    EXPECT_TRUE(boxes.empty());

    model->String("path").SetValue("Presets/missing.xml");
    model->Run("load");
    EXPECT_EQ(boxes, std::vector<std::string>{kLoadErrorBox});
}

TEST_F(ObjectFileActionsTest, WithoutRootFoldersARelativePathLiesInTheDataFolderAndMayNotClimb)
{
    Build("  <ACTION id=\"load\" type=\"LoadObject\" object_id=\"p\""
          " file_path_string_id=\"path\"/>\n"
          "  <ACTION id=\"save\" type=\"SaveObject\" object_id=\"p\" file_path_string_id=\"path\"/>\n");
    model->Param("p").SetValue(6);
    model->String("path").SetValue("Presets/six.xml");
    // Made here so that the test does not depend on whether a save creates missing folders.
    std::filesystem::create_directories(temp / "data/Presets");
    model->Run("save");
    EXPECT_TRUE(std::filesystem::exists(temp / "data/Presets/six.xml"));
    // Changed between save and load, so the 6 below must come from the file.
    model->Param("p").SetValue(0);
    model->Run("load");
    EXPECT_EQ(model->Param("p").GetValue(), 6);

    // This file really exists where the climbing path leads: the first ".." returns to data and
    // the second goes up to temp. The load therefore fails because of the climb, not because a
    // file is missing.
    WriteParamRecord(temp / "outside.xml", 9);
    model->String("path").SetValue("Presets/../../outside.xml");
    model->Run("load");
    EXPECT_EQ(model->Param("p").GetValue(), 6) << "nothing is read from above the folder";
    EXPECT_EQ(boxes, std::vector<std::string>{kLoadErrorBox});

    model->String("path").SetValue("../escaped.xml");
    model->Run("save");
    EXPECT_FALSE(std::filesystem::exists(temp / "escaped.xml"));
    // Also checked against the working folder, where the path would lead if it were used without
    // the data folder in front.
    EXPECT_FALSE(std::filesystem::exists("../escaped.xml"));
}

TEST_F(ObjectFileActionsTest, SaveObjectPlacesARelativePathInThePreferredRootElseTheFirst)
{
    Build("  <ACTION id=\"save\" type=\"SaveObject\" object_id=\"p\" file_path_string_id=\"path\""
          " root_path_index_param_id=\"index\" root_path=\"" + Roots() + "\" applicative_type=\"x\"/>\n");
    std::filesystem::create_directories(temp / "R1");
    std::filesystem::create_directories(temp / "R2");
    model->String("path").SetValue("one.xml");
    // A save has no existing file to search for, so the index alone decides: 1 places the file in
    // R2, and -1 falls back to the first root, R1.
    model->Param("index").SetValue(1);
    model->Run("save");
    EXPECT_TRUE(std::filesystem::exists(temp / "R2/one.xml"));
    model->String("path").SetValue("two.xml");
    model->Param("index").SetValue(-1);
    model->Run("save");
    EXPECT_TRUE(std::filesystem::exists(temp / "R1/two.xml"));
    // Taken from R1, this would land in temp, beside the two roots.
    model->String("path").SetValue("../three.xml");
    model->Run("save");
    EXPECT_FALSE(std::filesystem::exists(temp / "three.xml"));
    // An absolute path is used as it stands, outside both roots.
    const std::string absolute = temp / "four.xml";
    model->String("path").SetValue(absolute.c_str());
    model->Run("save");
    EXPECT_TRUE(std::filesystem::exists(absolute));
    EXPECT_NE(ReadObjectTestFile(absolute).find("applicative_type=\"x\""), std::string::npos);
}

TEST_F(ObjectFileActionsTest, BindFailuresAreLoggedAndAMissingObjectFailsTheLoad)
{
    // Two different failures: the load names an object that does not exist, and the save names a
    // parameter where a string has to hold the path.
    Build("  <ACTION id=\"load\" type=\"LoadObject\" object_id=\"nothing\" file_path=\"a.xml\"/>\n"
          "  <ACTION id=\"save\" type=\"SaveObject\" object_id=\"p\""
          " file_path_string_id=\"p\"/>\n",
          false);
    const std::vector<std::string> messages = model->Messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "0|nothing: Unknown identifier (object does not exist)."),
              messages.end());
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "0|p: Unknown object identifier (wrong object type)."),
              messages.end());
    // The action can still be run after its failed bind, and it reports the failure in the usual
    // box.
    model->Run("load");
    EXPECT_EQ(boxes, std::vector<std::string>{kLoadErrorBox});
}

TEST_F(ObjectFileActionsTest, TheLoadDialogLoadsTheChoiceAndWritesWhetherThereWasOne)
{
    Build("  <ACTION id=\"dialog\" type=\"DisplayObjectLoadDialog\" object_id=\"p\""
          " result_param_id=\"result\" file_types=\"*.xml\" title=\"Open\""
          " default_path=\"" + temp / "start" + "\"/>\n");
    WriteParamRecord(temp / "chosen.xml", 7);
    // The responder captures this by reference, so assigning to it changes the next answer without
    // setting a new responder. An empty value stands for a cancelled dialog.
    std::optional<std::string> answer = temp / "chosen.xml";
    AnswerBoxes([&](const Platform::CFileRequest&) { return answer; });
    model->Run("dialog");
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_FALSE(fileRequests[0].isSave);
    EXPECT_EQ(fileRequests[0].title, "Open");
    // The test does not create this folder and only names it as the default path, so it came to
    // exist through the action.
    EXPECT_TRUE(std::filesystem::is_directory(temp / "start"));
    EXPECT_EQ(model->Param("p").GetValue(), 7);
    EXPECT_EQ(model->Param("result").GetValue(), 1);

    // This file exists but holds no record, so the choice succeeds and the load fails.
    answer = temp / "not-a-record.xml";
    std::ofstream(*answer) << "plain text";
    model->Param("p").SetValue(2);
    model->Run("dialog");
    EXPECT_EQ(model->Param("result").GetValue(), 1) << "a choice is a choice, loaded or not";
    EXPECT_EQ(boxes, std::vector<std::string>{kLoadErrorBox});

    // Cancelling writes 0 and leaves p alone. It is not an error either, so the count of boxes
    // stays at one.
    answer.reset();
    model->Run("dialog");
    EXPECT_EQ(model->Param("result").GetValue(), 0);
    EXPECT_EQ(model->Param("p").GetValue(), 2);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(ObjectFileActionsTest, TheSaveDialogProposesTheFirstExtensionAndSavesTheChoice)
{
    Build("  <ACTION id=\"dialog\" type=\"DisplayObjectSaveDialog\" object_id=\"p\""
          " result_param_id=\"result\" file_types=\"*.preset;*.xml\"/>\n");
    model->Param("p").SetValue(4);
    AnswerBoxes([&](const Platform::CFileRequest&)
                { return std::optional<std::string>(temp / "saved.preset"); });
    model->Run("dialog");
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_TRUE(fileRequests[0].isSave);
    // The first pattern, "*.preset", without its "*." is the extension proposed; the second
    // pattern plays no part.
    EXPECT_EQ(fileRequests[0].defaultExtension, "preset");
    EXPECT_EQ(model->Param("result").GetValue(), 1);
    EXPECT_NE(ReadObjectTestFile(temp / "saved.preset").find("content=\"4\""), std::string::npos);
}

} // namespace
} // namespace Mirren::AppEngine::GUIActions::Testing

// The file dialog actions: where the dialog opens for the path, name and root index the model
// holds, the filter, title and default extension it receives, and what the choice or a cancel
// writes back.
#include "GUIActionsTestSupport.h"

#include "Platform/CommonDialogs.h"

#include <filesystem>

namespace Mirren::AppEngine::GUIActions::Testing
{
namespace
{

// The index range reaches past both ends of a two-folder root list, so tests can set indices that
// name no root, such as 5 or the default -1.
constexpr const char* kFileDialogObjects =
    "  <STRING id=\"path\"/>\n  <STRING id=\"name\"/>\n"
    "  <PARAM id=\"index\" min=\"-10\" max=\"10\" default=\"-1\"/>\n"
    "  <PARAM id=\"result\" min=\"0\" max=\"1\"/>\n";

// The folder the request opens in: the file field's folder passed as "<folder>/.", else the
// initial folder; without a trailing separator.
std::string RequestedFolder(const Platform::CFileRequest& request)
{
    // For example, a file field of "/t/R1/." gives "/t/R1", whatever the initial folder says; a
    // lone "/" is kept, as it is the whole path.
    std::string folder = request.initialFolder;
    const std::string& file = request.fileName;
    if (file.size() >= 2 && file.compare(file.size() - 2, 2, "/.") == 0)
        folder = file.substr(0, file.size() - 2);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// Fixture with two root folders, of which only the second exists at the start. That lets a test
// tell a search through the roots from simply taking the first one.
class LaunchFileDialogActionTest : public CGuiActionTest
{
protected:
    void SetUp() override
    {
        CGuiActionTest::SetUp();
        // Only the path is set; the folder is left uncreated, and tests check whether a run
        // creates it or leaves it missing.
        rootA = temp / "R1";
        rootB = temp / "R2";
        std::filesystem::create_directories(rootB + "/Presets");
        // The open dialog accepts only existing files.
        MakeFile(rootB + "/Presets/b.preset");
        // This file lies beside the roots and under neither, for the choice that cannot be written
        // as a relative path.
        MakeFile(temp / "Other/x.wav");
    }

    // The action "dialog" of the type with the attributes, over the shared objects.
    void Build(const std::string& type, const std::string& attributes)
    {
        // The attributes go into the element as they are, so callers supply their own quotes. Each
        // call replaces the previous model and its journal, while the files in the temporary
        // folder stay.
        model = std::make_unique<CGuiActionModel>(WriteModelFile(
            temp, std::string(kFileDialogObjects) + "  <ACTION id=\"dialog\" type=\"" + type +
                      "\" " + attributes + "/>\n"));
        ASSERT_TRUE(model->isParsed);
    }
    [[nodiscard]] std::string AllIds() const
    {
        // The root list is separated by semicolons and indexed from 0, so rootA is 0 and rootB is
        // 1. The trailing space lets callers append further attributes.
        return "file_path_string_id=\"path\" file_name_string_id=\"name\" "
               "result_param_id=\"result\" root_path_index_param_id=\"index\" root_path=\"" +
               rootA + ";" + rootB + "\" ";
    }

    std::string rootA;
    std::string rootB;
    std::unique_ptr<CGuiActionModel> model;
};

TEST_F(LaunchFileDialogActionTest, ARelativePathOpensInTheRootFolderWhereItsFolderExists)
{
    Build("DisplayFileOpenDialog", AllIds() + "file_types=\"*.preset;*.xml\" title=\"Load\"");
    // The file a.preset does not exist, only a Presets folder under rootB; the folder alone
    // decides which root the path is read in.
    model->String("path").SetValue("Presets/a.preset");
    model->Param("index").SetValue(-1);
    for (const char* id : {"index", "result"})
        model->JournalParam(id);
    for (const char* id : {"path", "name"})
        model->JournalString(id);
    // The answer names another file than the proposed one, so the values written must come from
    // the choice.
    AnswerFiles([&](const Platform::CFileRequest&) { return rootB + "/Presets/b.preset"; });
    model->Run("dialog");

    ASSERT_EQ(fileRequests.size(), 1u);
    const Platform::CFileRequest& request = fileRequests[0];
    EXPECT_FALSE(request.isSave);
    EXPECT_EQ(request.fileName, rootB + "/Presets/a.preset");
    EXPECT_EQ(request.title, "Load");
    // The whole pattern list forms a single filter that also serves as its own label.
    const std::vector<std::pair<std::string, std::string>> filters = {
        {"*.preset;*.xml", "*.preset;*.xml"}};
    EXPECT_EQ(request.filters, filters);
    EXPECT_NE(request.flags & Platform::Ofn::FileMustExist, 0u);
    // Each object gets a gesture of its own, one after the other. The chosen file becomes root
    // index 1, the path relative to that root and the name without folder or extension. The result
    // comes last, so whoever listens to it finds the other three already updated.
    const std::vector<std::string> expected = {
        "index begin", "index = 1", "index end",  "path begin",   "path = Presets/b.preset",
        "path end",    "name begin", "name = b",  "name end",     "result begin",
        "result = 1",  "result end"};
    EXPECT_EQ(model->journal, expected);
    // An open dialog must not create a root folder merely by searching it.
    EXPECT_FALSE(std::filesystem::exists(rootA));
}

TEST_F(LaunchFileDialogActionTest, TheRootIndexPrefersItsFolderOnlyWhenItIsValid)
{
    // With Presets in both roots the search alone would always stop at rootA, so a request for
    // rootB can only come from the index.
    std::filesystem::create_directories(rootA + "/Presets");
    const struct
    {
        double index;
        std::string root;
    } cases[] = {{1, rootB}, {1.9, rootB}, {0, rootA}, {5, rootA}, {-1, rootA}};
    // The value 1.9 is cut to 1 rather than rounded to 2. Both 5 and -1 name no root, so the
    // search starts from the first one.
    Build("DisplayFileOpenDialog", AllIds());
    AnswerFiles([](const Platform::CFileRequest&) { return std::nullopt; });
    for (const auto& c : cases)
    {
        model->String("path").SetValue("Presets/a.preset");
        model->Param("index").SetValue(c.index);
        model->Run("dialog");
        EXPECT_EQ(fileRequests.back().fileName, c.root + "/Presets/a.preset") << c.index;
    }
}

TEST_F(LaunchFileDialogActionTest, AChoiceOutsideEveryRootFolderIsWrittenAbsolute)
{
    Build("DisplayFileOpenDialog", AllIds());
    // Starting from a valid index makes the -1 expected below a real write and not the parameter's
    // default left untouched.
    model->Param("index").SetValue(1);
    const std::string outside = temp / "Other/x.wav";
    AnswerFiles([&](const Platform::CFileRequest&) { return outside; });
    model->Run("dialog");

    // Outside the roots the path keeps its full form and the index becomes -1, so a reader of the
    // model can tell that no root belongs to it. Name and result are written as for any other
    // choice.
    EXPECT_EQ(std::string(model->String("path").GetValue()), outside);
    EXPECT_EQ(model->Param("index").GetValue(), -1.0);
    EXPECT_EQ(std::string(model->String("name").GetValue()), "x");
    EXPECT_EQ(model->Param("result").GetValue(), 1.0);
}

TEST_F(LaunchFileDialogActionTest, ASaveDialogProposesTheNameInTheDefaultOrFirstRootFolder)
{
    // This folder does not exist yet. The attribute below adds a trailing slash, and the request
    // must still join folder and name with a single one.
    const std::string defaultPath = temp / "Default/Songs";
    const struct
    {
        std::string attributes;
        std::string folder;
        std::string extension;
    } cases[] = {
        {"default_path=\"" + defaultPath + "/\" file_types=\"*.preset;*.xml\"", defaultPath,
         "preset"},
        {"file_types=\"*.xml\"", rootA, "xml"},
        // A bare wildcard gives no extension to add to a typed name.
        {"", rootA, ""},
    };
    // The path string stays empty in these cases, so the proposal is built from the name and a
    // folder: the default path if given, otherwise the first root. The default extension is taken
    // from the first pattern, so "*.preset;*.xml" gives "preset".
    for (const auto& c : cases)
    {
        Build("DisplayFileSaveDialog", AllIds() + c.attributes);
        model->String("name").SetValue("song");
        fileRequests.clear();
        AnswerFiles([](const Platform::CFileRequest&) { return std::nullopt; });
        model->Run("dialog");

        ASSERT_EQ(fileRequests.size(), 1u) << c.attributes;
        const Platform::CFileRequest& request = fileRequests[0];
        EXPECT_TRUE(request.isSave);
        EXPECT_EQ(request.fileName, c.folder + "/song") << c.attributes;
        EXPECT_EQ(request.defaultExtension, c.extension) << c.attributes;
        // A save dialog has to accept a name that is not on disk yet.
        EXPECT_EQ(request.flags & Platform::Ofn::FileMustExist, 0u);
        // The dialog was cancelled, yet the folder exists: the action creates it before opening
        // the dialog, so that there is a folder to open in.
        EXPECT_TRUE(std::filesystem::is_directory(c.folder)) << c.attributes;
    }
}

TEST_F(LaunchFileDialogActionTest, WithoutAPathStringTheDialogOpensPlainYetTheChoiceIsWritten)
{
    // The name string and the default path are both supplied, but without file_path_string_id
    // neither reaches the request.
    Build("DisplayFileSaveDialog",
          "file_name_string_id=\"name\" result_param_id=\"result\" "
          "root_path_index_param_id=\"index\" root_path=\"" + rootA + ";" + rootB +
              "\" default_path=\"" + rootB + "\"");
    model->String("name").SetValue("proposed");
    AnswerFiles([&](const Platform::CFileRequest&) { return rootB + "/Presets/c.xml"; });
    model->Run("dialog");

    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_EQ(fileRequests[0].fileName, "");
    EXPECT_EQ(fileRequests[0].initialFolder, "");
    // Without file_types the filter falls back to the bare wildcard.
    const std::vector<std::pair<std::string, std::string>> filters = {{"*", "*"}};
    EXPECT_EQ(fileRequests[0].filters, filters);
    EXPECT_EQ(std::string(model->String("name").GetValue()), "c");
    // The roots are still used for the choice: c.xml lies under rootB, which gives index 1.
    EXPECT_EQ(model->Param("index").GetValue(), 1.0);
    EXPECT_EQ(model->Param("result").GetValue(), 1.0);
    // The string exists in the model but the action was never given its id, so it must stay empty.
    EXPECT_EQ(std::string(model->String("path").GetValue()), "");
}

TEST_F(LaunchFileDialogActionTest, ACancelWritesOnlyTheResult)
{
    // All four objects hold values before the run, and the result starts at 1 so that the 0
    // written by the cancel is a visible change.
    Build("DisplayFileOpenDialog", AllIds());
    model->String("path").SetValue("Presets/a.preset");
    model->String("name").SetValue("a");
    model->Param("index").SetValue(1);
    model->Param("result").SetValue(1);
    for (const char* id : {"index", "result"})
        model->JournalParam(id);
    for (const char* id : {"path", "name"})
        model->JournalString(id);
    AnswerFiles([](const Platform::CFileRequest&) { return std::nullopt; });
    model->Run("dialog");

    // The comparison covers the entire journal, so even an empty gesture on the index, the path or
    // the name would fail the test.
    const std::vector<std::string> expected = {"result begin", "result = 0", "result end"};
    EXPECT_EQ(model->journal, expected);
}

TEST_F(LaunchFileDialogActionTest, APathClimbingOutOfTheRootFoldersIsNotLookedForThere)
{
    // temp/R2/../R2/Presets exists, but the path may not leave the folder it is read in.
    Build("DisplayFileOpenDialog", AllIds());
    model->String("path").SetValue("../R2/Presets/a.preset");
    AnswerFiles([](const Platform::CFileRequest&) { return std::nullopt; });
    model->Run("dialog");

    ASSERT_EQ(fileRequests.size(), 1u);
    // The path is dropped as a whole: the dialog opens in the first root, and the file name from
    // the rejected path is not proposed either.
    EXPECT_EQ(RequestedFolder(fileRequests[0]), rootA);
    EXPECT_EQ(fileRequests[0].fileName.find("a.preset"), std::string::npos);
}

TEST_F(LaunchFileDialogActionTest, BindFailuresAreLoggedAndTheActionStillRuns)
{
    // Each of the four ids is wrong in one of two ways, naming an object of the wrong type or none
    // at all.
    model = std::make_unique<CGuiActionModel>(WriteModelFile(
        temp, "  <PARAM id=\"p\"/>\n  <STRING id=\"s\"/>\n"
              "  <ACTION id=\"dialog\" type=\"DisplayFileOpenDialog\" file_path_string_id=\"p\" "
              "file_name_string_id=\"gone\" result_param_id=\"s\" "
              "root_path_index_param_id=\"none\"/>\n"));
    // The order is that of the lookups: path, name, result, index. All four are reported, so one
    // failure does not stop the rest, and the build adds its own message once at the end.
    const std::vector<std::string> expected = {
        "0|p: Unknown writable string identifier (wrong object type).",
        "0|gone: Unknown identifier (object does not exist).",
        "0|s: Unknown writable parameter identifier (wrong object type).",
        "0|none: Unknown identifier (object does not exist).", kBindFailedBuildMessage};
    EXPECT_EQ(model->Messages(), expected);
    const std::string chosen = temp / "y.z";
    MakeFile(chosen);
    AnswerFiles([&](const Platform::CFileRequest&) { return chosen; });
    // With nothing bound the choice has nowhere to go; the test asks only that the dialog opens
    // once and the run completes.
    model->Run("dialog");
    EXPECT_EQ(fileRequests.size(), 1u);
}

} // namespace
} // namespace Mirren::AppEngine::GUIActions::Testing

// ScanDirectory read from model files over folder trees made in a temporary folder (with a link
// to a folder and a link cycle): filters, recursion, root folders, the item fields, a shared
// collection, and threaded scans that are restarted or unbound before they publish.
#include "tests/Mirren/AppEngine/ModelActions/ModelActionsTestSupport.h"

#include <filesystem>
#include <memory>

namespace Mirren::AppEngine::ModelActions::Testing
{
namespace
{

// Both item collections in the model are built with these fields, so a test can only read back a
// field that is named in this list.
const std::vector<std::string> kItemFields = {"name", "relative_path", "absolute_path", "path"};

// r1: a.xml b.XML c.txt d.wav, link -> sub, loop/back -> r1, skip/g.xml, sub/e.xml,
// sub/deep/f.txt. r2: music/x.wav, music/y.xml.
class ScanDirectoryActionTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no scan runs over a tree
    // that was not fully set up.
    void SetUp() override
    {
        ASSERT_FALSE(temp.Path().empty());
        for (const char* file :
             {"a.xml", "b.XML", "c.txt", "d.wav", "skip/g.xml", "sub/e.xml", "sub/deep/f.txt"})
            MakeFile(temp / ("r1/" + std::string(file)));
        for (const char* file : {"music/x.wav", "music/y.xml"})
            MakeFile(temp / ("r2/" + std::string(file)));
        // Folder loop holds no file of its own, so it has to be made separately, and before the
        // link inside it, because a symlink can't be created in a folder that does not exist.
        std::filesystem::create_directories(temp / "r1/loop");
        // Entering this link would list the files of sub a second time, as link/e.xml and
        // link/deep/f.txt.
        std::filesystem::create_directory_symlink(temp / "r1/sub", temp / "r1/link");
        // This link points back to its own ancestor, so a recursive scan that followed it would go
        // round through loop/back/loop/back without an end of its own.
        std::filesystem::create_directory_symlink(temp / "r1", temp / "r1/loop/back");
    }

    // A model with the collections "files" and "dirs", the string "dir" and the action "scan"
    // with the given attributes.
    [[nodiscard]] std::string Model(const std::string& attributes) const
    {
        // The attribute text is placed in the element as it stands, so callers bring their own
        // escaped quotes. The string "dir" gets no value in the file; tests that need one set it
        // after loading.
        return WriteModelFile(temp, StringCollection("files", kItemFields) +
                                        StringCollection("dirs", kItemFields) +
                                        "  <STRING id=\"dir\"/>\n"
                                        "  <ACTION id=\"scan\" type=\"ScanDirectory\" " +
                                        attributes + "/>\n");
    }

    // Operator / binds tighter than +, so both paths are complete before the semicolon joins them.
    // The order matters: r1 is the first root folder and r2 the second.
    [[nodiscard]] std::string Roots() const { return temp / "r1" + ";" + temp / "r2"; }

    // GoogleTest builds a new fixture object for each test, so no test sees files left by another.
    // The model files are written here too, beside the trees r1 and r2.
    CTempFolder temp;
};

// One folder, r1, is scanned with different filters, and files and folders go to separate
// collections. The lists are compared in order, so a change in the scan order fails the test as
// well as a wrong filter.
TEST_F(ScanDirectoryActionTest, FiltersRecursionAndRootFolders)
{
    using List = std::vector<std::string>;
    // The two filters treat case differently: file_types "*.xml" leaves out b.XML, while wildcards
    // "*.XML" accepts a.xml. Wildcards also apply to folders, so "*.XML" leaves the folder list
    // empty although skip and sub are entered. With "s*" the star runs across slashes:
    // sub/deep/f.txt matches through its leading "s", and a.xml does not. Without recursive, only
    // the entries directly in r1 appear.
    const struct
    {
        const char* label;
        // Added to the same element after the collection ids and root_path, so a case must not
        // repeat one of those: XML forbids the same attribute twice.
        std::string attributes;
        List files;
        List dirs;
    } kCases[] = {
        {"every file type, the folder's own entries",
         "file_types=\"*.*\"",
         {"a.xml", "b.XML", "c.txt", "d.wav"},
         {"link", "loop", "skip", "sub"}},
        {"two lower-case types",
         "file_types=\"*.xml;*.wav\"",
         {"a.xml", "d.wav"},
         {"link", "loop", "skip", "sub"}},
        {"recursive: the links are listed, never entered",
         "file_types=\"*.txt\" recursive=\"true\"",
         {"c.txt", "sub/deep/f.txt"},
         {"link", "loop", "loop/back", "skip", "sub", "sub/deep"}},
        {"folders failing the wildcards are entered, not listed",
         "wildcards=\"*.XML\" recursive=\"true\"",
         {"a.xml", "b.XML", "skip/g.xml", "sub/e.xml"},
         {}},
        {"wildcards see the whole relative path",
         "wildcards=\"s*\" recursive=\"1\"",
         {"skip/g.xml", "sub/deep/f.txt", "sub/e.xml"},
         {"skip", "sub", "sub/deep"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        // A new model for each case keeps the collections from carrying items over from the case
        // before.
        CActionModel model(Model("files_collection_id=\"files\" dirs_collection_id=\"dirs\" "
                                 "root_path=\"" +
                                 temp / "r1" + "\" " + c.attributes));
        ASSERT_TRUE(model.isParsed);
        model.Run("scan");
        EXPECT_EQ(model.Field("files", "relative_path"), c.files);
        EXPECT_EQ(model.Field("dirs", "relative_path"), c.dirs);
        // Links that are listed but not entered, and entries that a filter drops, are normal
        // results and leave no message.
        EXPECT_TRUE(model.Messages().empty());
    }
}

// Only r2 has a folder music, so the relative name can't be found below r1 and the second root
// folder has to supply it. The fields then differ in their base: relative_path starts at the
// scanned folder and gives x.wav, while path starts at the root folder and gives music/x.wav.
TEST_F(ScanDirectoryActionTest, ARelativeFolderIsResolvedBelowTheSecondRootFolder)
{
    // With a pre-parse pass the item fields are kept because the action asks for them.
    for (const bool keepsExtensions : {false, true})
    {
        SCOPED_TRACE(keepsExtensions ? "with extensions, pre-parsed" : "without extensions");
        // Persistent, so that the pre-parse pass keeps the action.
        CActionModel model(Model("files_collection_id=\"files\" directory_string_id=\"dir\" "
                                 "persistent=\"true\" root_path=\"" +
                                 Roots() + "\" file_extensions=\"" +
                                 (keepsExtensions ? "true" : "false") + "\""),
                           nullptr, keepsExtensions);
        ASSERT_TRUE(model.isParsed);
        // The folder is set after loading and before Run, which shows that the action takes the
        // string's current value when it executes.
        model.SetString("dir", "music");
        model.Run("scan");
        using List = std::vector<std::string>;
        // Switching file_extensions changes the field name only; the three path fields checked
        // below keep the extension in both rounds.
        const List names = keepsExtensions ? List{"x.wav", "y.xml"} : List{"x", "y"};
        EXPECT_EQ(model.Field("files", "name"), names);
        EXPECT_EQ(model.Field("files", "relative_path"), (List{"x.wav", "y.xml"}));
        EXPECT_EQ(model.Field("files", "path"), (List{"music/x.wav", "music/y.xml"}));
        EXPECT_EQ(model.Field("files", "absolute_path"),
                  (List{temp / "r2/music/x.wav", temp / "r2/music/y.xml"}));
    }
}

// The string "dir" is left without a value in both cases, so the result depends on root_path
// alone.
TEST_F(ScanDirectoryActionTest, EmptyFolderStringScansTheRootsOrNothing)
{
    const struct
    {
        std::string roots;
        // With both roots, the four files directly in r1 are expected. The top level of r2 holds
        // just the folder music, and the scan is not recursive, so r2 adds no file.
        std::vector<std::string> paths;
    } kCases[] = {
        {Roots(), {"a.xml", "b.XML", "c.txt", "d.wav"}},
        // No root folder: an empty folder would name the process's current folder.
        {"", {}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.roots);
        CActionModel model(Model("files_collection_id=\"files\" directory_string_id=\"dir\" "
                                 "root_path=\"" +
                                 c.roots + "\""));
        ASSERT_TRUE(model.isParsed);
        model.Run("scan");
        EXPECT_EQ(model.Field("files", "path"), c.paths);
    }
}

// Both attributes name the same collection and no root_path is given, so the folder has to be an
// absolute path.
TEST_F(ScanDirectoryActionTest, OneCollectionForFilesAndFoldersReceivesBothInScanOrder)
{
    CActionModel model(Model("files_collection_id=\"files\" dirs_collection_id=\"files\" "
                             "directory_string_id=\"dir\""));
    ASSERT_TRUE(model.isParsed);
    model.SetString("dir", temp / "r1");
    model.Run("scan");
    // The four files stand before the four folders, which for these names is alphabetical order
    // too.
    EXPECT_EQ(model.Field("files", "relative_path"),
              (std::vector<std::string>{"a.xml", "b.XML", "c.txt", "d.wav", "link", "loop", "skip",
                                        "sub"}));
    EXPECT_EQ(model.Field("files", "path"), model.Field("files", "absolute_path"))
        << "without root folders the path stays absolute";
    // The collection "dirs" exists in the model, but the action was never pointed at it, so it
    // stays empty.
    EXPECT_EQ(model.Field("dirs", "relative_path"), std::vector<std::string>());
}

// The parse result is not asserted, because the unknown id "nothing" makes the bind fail. Run must
// still fill the other collection: r2 holds one folder, music.
TEST_F(ScanDirectoryActionTest, AMissingFilesCollectionFailsTheBindButFoldersAreStillScanned)
{
    CActionModel model(Model("files_collection_id=\"nothing\" dirs_collection_id=\"dirs\" "
                             "directory_string_id=\"dir\""));
    model.SetString("dir", temp / "r2");
    model.Run("scan");
    EXPECT_EQ(model.Field("dirs", "relative_path"), std::vector<std::string>{"music"});
    const std::vector<std::string> messages = model.Messages();
    ASSERT_FALSE(messages.empty());
    // Only the first message is compared, so the test does not depend on what the loader reports
    // after it.
    EXPECT_EQ(messages.front(), "0|nothing: Unknown identifier (object does not exist).");
}

// Threaded scans post their publication to the model's thread: here a queue the test runs.
class ThreadedScanTest : public ScanDirectoryActionTest
{
protected:
    // The scan has to be recursive because the files of r2 lie one level down, in music.
    [[nodiscard]] std::string ThreadedModel() const
    {
        return Model("files_collection_id=\"files\" directory_string_id=\"dir\" threaded=\"true\" "
                     "recursive=\"true\"");
    }

    // Models get a pointer to this queue, so it must outlive them. It does, because they are local
    // to the test bodies and the queue belongs to the fixture.
    CPostedQueue queue;
};

// The first scan is overtaken at two moments: when its publication already waits in the queue, and
// when it may still be running. In both, the collection must end up with the files of r2.
TEST_F(ThreadedScanTest, ASecondExecutePublishesTheSecondScanOnly)
{
    for (const bool waitsForFirst : {true, false})
    {
        SCOPED_TRACE(waitsForFirst ? "first publication queued" : "first scan still running");
        CActionModel model(ThreadedModel(), &queue);
        ASSERT_TRUE(model.isParsed);
        // Whatever loading has posted is run first, so the count taken next is a clean base for
        // the posts of the two scans.
        queue.RunAll();
        const int postsBefore = queue.GetPostCount();
        model.SetString("dir", temp / "r1");
        model.Run("scan");
        if (waitsForFirst)
        {
            ASSERT_TRUE(queue.WaitForPosts(postsBefore + 1));
        }
        model.SetString("dir", temp / "r2");
        model.Run("scan");
        // The first scan may have posted before it was stopped; its publication must be dropped.
        int seenPosts = postsBefore;
        // Two paths mean that r2 was published; r1 scanned recursively would give seven. If the
        // first scan did post, round one runs that dropped publication, finds the size still
        // wrong, and round two waits for the second post.
        while (model.Field("files", "path").size() != 2)
        {
            // A false result ends the test, so the loop does not go on when an expected post is
            // missing.
            ASSERT_TRUE(queue.WaitForPosts(++seenPosts));
            queue.RunAll();
        }
        // Each of the two scans may post once, so more than two new posts would mean that a scan
        // published twice.
        ASSERT_LE(seenPosts, postsBefore + 2);
        EXPECT_EQ(model.Field("files", "relative_path"),
                  (std::vector<std::string>{"music/x.wav", "music/y.xml"}));
    }
}

// Four combinations are run: the scan is queued or possibly still running when the model is
// cleared, and the model object is then kept or destroyed.
TEST_F(ThreadedScanTest, UnbindDuringAScanWaitsForItAndDropsItsPublication)
{
    for (const bool waitsForScan : {true, false})
    {
        for (const bool isReleased : {false, true})
        {
            SCOPED_TRACE(waitsForScan ? "publication queued" : "scan running");
            SCOPED_TRACE(isReleased ? "model released" : "model cleared");
            // Held by pointer so that the model can be destroyed in the middle of a round while
            // the queue lives on.
            auto model = std::make_unique<CActionModel>(ThreadedModel(), &queue);
            ASSERT_TRUE(model->isParsed);
            queue.RunAll();
            const int postsBefore = queue.GetPostCount();
            model->SetString("dir", temp / "r1");
            model->Run("scan");
            if (waitsForScan)
            {
                ASSERT_TRUE(queue.WaitForPosts(postsBefore + 1));
            }
            // Clearing unbinds the action. From here on, a publication already in the queue must
            // do nothing when it is run.
            model->model.Clear();
            // A publication run now would write into a released model.
            if (isReleased)
                model.reset();
            queue.RunAll();
            // After a reset there is no model left to ask; in that case the check is that RunAll
            // gets through without touching it.
            if (!isReleased)
            {
                EXPECT_EQ(model->Collection("files")->GetCount(), 0);
            }
        }
    }
}

} // namespace
} // namespace Mirren::AppEngine::ModelActions::Testing

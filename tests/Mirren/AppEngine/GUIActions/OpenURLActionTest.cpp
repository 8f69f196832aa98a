// The opening actions through the engine's recorded launcher: the program alone, the file
// manager showing a file's folder, relative paths found in the root folders (the preferred one
// first), links handed over untouched (to the desktop opener or to a named program), texts
// taken from strings at each run, folders of files and of missing paths, and paths that climb
// out of their root folders opening nothing.
#include "GUIActionsTestSupport.h"

#include "Mirren/System/ShellOpen.h"

#include <filesystem>

namespace Mirren::AppEngine::GUIActions::Testing
{
namespace
{

using Launches = std::vector<std::vector<std::string>>;

// Each check gets a fresh model: RunOpener writes a model file, parses it, runs the action once
// and lets the model go, so no string or parameter value carries over from one call to the next.
class OpenURLActionTest : public CGuiActionTest
{
protected:
    void SetUp() override
    {
        CGuiActionTest::SetUp();
        rootA = temp / "R1";
        rootB = temp / "R2";
        // The folders come before the files that are made in them. R1 gets no Only folder, so a
        // path under Only can be found in R2 alone.
        std::filesystem::create_directories(rootA + "/Docs");
        std::filesystem::create_directories(rootB + "/Docs");
        std::filesystem::create_directories(rootB + "/Only");
        // Docs/a.txt exists under both roots, so the path that was launched shows which root was
        // preferred.
        for (const std::string& file : {rootA + "/Docs/a.txt", rootB + "/Docs/a.txt",
                                        rootB + "/Only/b.txt"})
            MakeFile(file);
    }

    // Runs the action of the type with the attributes, over a string "s", a string "app" and a
    // parameter "index", and answers what was launched.
    Launches RunOpener(const std::string& type, const std::string& attributes,
                       const std::function<void(CGuiActionModel&)>& prepare = {})
    {
        CGuiActionModel built(WriteModelFile(
            temp, "  <STRING id=\"s\"/>\n  <STRING id=\"app\"/>\n"
                  "  <PARAM id=\"index\" min=\"-10\" max=\"10\" default=\"-1\"/>\n"
                  "  <ACTION id=\"open\" type=\"" + type + "\" " + attributes + "/>\n"));
        EXPECT_TRUE(built.isParsed) << attributes;
        // The callback runs after parsing and before the action, so what it sets counts only if
        // the action reads it when it runs.
        if (prepare)
            prepare(built);
        // Cleared on each call, so a test that calls this several times compares each run's
        // launches alone.
        launches.clear();
        built.Run("open");
        // Copied out because the model is a local and is gone once the method returns.
        messages = built.Messages();
        return launches;
    }
    [[nodiscard]] std::string Roots() const
    {
        // R1 has index 0 and R2 index 1. The trailing space keeps this attribute apart from the
        // one a test adds after it.
        return "root_path=\"" + rootA + ";" + rootB + "\" ";
    }

    std::string rootA;
    std::string rootB;
    std::vector<std::string> messages;
};

TEST_F(OpenURLActionTest, TheProgramAloneStartsWithoutArguments)
{
    // The one launch holds one element, the program itself, with no empty argument after it.
    EXPECT_EQ(RunOpener("OpenUrl", "application=\"/opt/tool/bin/viewer\""),
              (Launches{{"/opt/tool/bin/viewer"}}));
    // With neither a url nor an application nothing is launched at all, not even an empty command
    // line.
    EXPECT_EQ(RunOpener("OpenUrl", ""), Launches{});
}

TEST_F(OpenURLActionTest, TheFileManagerShowsTheFolderOfAFile)
{
    const std::string file = rootA + "/Docs/a.txt";
    // The expected command line comes from the system's own builder, so the test checks which file
    // and which program reach it, not how the platform words the call.
    EXPECT_EQ(RunOpener("OpenUrl", "url=\"" + file + "\" application=\"explorer.exe\""),
              Launches{System::BuildShellOpenArguments(file.c_str(), "explorer.exe")});
}

TEST_F(OpenURLActionTest, ARelativeUrlOpensInTheFirstRootFolderWhereItExists)
{
    // Index 1 prefers R2. Indexes -1 and 7 match neither root, so the search starts at R1. Index 0
    // prefers R1, which lacks Only/b.txt, so the search goes on to R2. Backslashes in the url are
    // read as folder separators.
    const struct
    {
        std::string url;
        double index;
        std::string opened;
    } cases[] = {
        {"Docs/a.txt", -1, rootA + "/Docs/a.txt"},
        {"Docs/a.txt", 1, rootB + "/Docs/a.txt"},
        {"Docs/a.txt", 7, rootA + "/Docs/a.txt"},
        {"Only/b.txt", 0, rootB + "/Only/b.txt"},
        {"Docs\\a.txt", 1, rootB + "/Docs/a.txt"},
    };
    for (const auto& c : cases)
    {
        const Launches launched =
            RunOpener("OpenUrl",
                      Roots() + "url=\"" + c.url + "\" root_path_index_param_id=\"index\"",
                      [&c](CGuiActionModel& built) { built.Param("index").SetValue(c.index); });
        EXPECT_EQ(launched, Launches{System::BuildOpenUrlArguments(c.opened.c_str())})
            << c.url << " " << c.index;
    }
}

TEST_F(OpenURLActionTest, ALinkIsHandedOverUntouchedEvenWithRootFolders)
{
    // The double slash and the ".." would be changed if the link were cleaned up like a file path
    // or joined to a root folder.
    const std::string link = "https://example.com/a//b/../c?x=1";
    EXPECT_EQ(RunOpener("OpenUrl", Roots() + "url=\"" + link + "\""),
              (Launches{{System::kDesktopOpener, link}}));
}

TEST_F(OpenURLActionTest, ALinkReachesTheNamedProgramAsItIs)
{
    // The root folders are given here too, and still must not alter the link when a program is
    // named.
    const std::string link = "https://example.com/page";
    EXPECT_EQ(RunOpener("OpenUrl",
                        Roots() + "url=\"" + link + "\" application=\"/usr/bin/browser\""),
              (Launches{{"/usr/bin/browser", link}}));
}

TEST_F(OpenURLActionTest, TheStringsReplaceTheStoredTextsAtEachRun)
{
    // An absolute path, since this action has no root folders. If the strings were ignored,
    // "stored" and "stored-app" would show up in the launch instead.
    const std::string file = rootB + "/Only/b.txt";
    EXPECT_EQ(RunOpener("OpenUrl",
                        "url=\"stored\" application=\"stored-app\" url_string_id=\"s\" "
                        "application_string_id=\"app\"",
                        [&file](CGuiActionModel& built)
                        {
                            built.String("s").SetValue(file.c_str());
                            built.String("app").SetValue("/usr/bin/editor");
                        }),
              (Launches{{"/usr/bin/editor", file}}));
}

TEST_F(OpenURLActionTest, APathClimbingOutOfTheRootFoldersOpensNothing)
{
    // R1/../R2/Docs/a.txt exists, but the path may not leave the folder it is read in.
    EXPECT_EQ(RunOpener("OpenUrl", Roots() + "url=\"../R2/Docs/a.txt\""), Launches{});
    // Read from R1, this goes into Docs, up to R1, up to the folder above and down into R2/Docs,
    // which exists. It is refused for leaving the root, not for being missing.
    EXPECT_EQ(RunOpener("OpenDirectory", Roots() + "url=\"Docs/../../R2/Docs\""), Launches{});
}

TEST_F(OpenURLActionTest, OpenDirectoryShowsAFolderTheFolderOfAFileOrOfAMissingPath)
{
    // For a path that does not exist only the last part is dropped: R1/Missing/Deeper gives
    // R1/Missing, although that folder is not there either. Docs is in both roots and, with no
    // index given, R1 wins.
    const struct
    {
        std::string attributes;
        std::string folder;
    } cases[] = {
        {"url=\"" + rootA + "/Docs\"", rootA + "/Docs"},
        {"url=\"" + rootA + "/Docs/a.txt\"", rootA + "/Docs"},
        {"url=\"" + rootA + "/Missing/Deeper\"", rootA + "/Missing"},
        {Roots() + "url=\"Only/b.txt\"", rootB + "/Only"},
        {Roots() + "url=\"Docs\"", rootA + "/Docs"},
    };
    for (const auto& c : cases)
    {
        // The null application means that no program is named, as in the action's attributes.
        EXPECT_EQ(RunOpener("OpenDirectory", c.attributes),
                  Launches{System::BuildShellOpenArguments(c.folder.c_str(), nullptr)})
            << c.attributes;
    }
    EXPECT_EQ(RunOpener("OpenDirectory", ""), Launches{});
}

TEST_F(OpenURLActionTest, BindFailuresAreLoggedAndTheStoredTextsOpen)
{
    // Each id is wrong in its own way: "index" is a parameter where a string is wanted, "gone"
    // does not exist, and "s" is a string where a parameter is wanted.
    const std::string file = rootA + "/Docs/a.txt";
    const Launches launched =
        RunOpener("OpenUrl", "url=\"" + file + "\" url_string_id=\"index\" "
                             "application_string_id=\"gone\" root_path_index_param_id=\"s\"");
    EXPECT_EQ(launched, Launches{System::BuildOpenUrlArguments(file.c_str())});
    // The order is part of the check: the url string, the application string, then the index
    // parameter. RunOpener also expects the model to count as parsed despite these failures.
    const std::vector<std::string> expected = {
        "0|index: Unknown string identifier (wrong object type).",
        "0|gone: Unknown identifier (object does not exist).",
        "0|s: Unknown parameter identifier (wrong object type)."};
    EXPECT_EQ(messages, expected);

    (void)RunOpener("OpenDirectory", "url=\"" + file + "\" url_string_id=\"gone\"");
    // The second call has replaced the messages, so only its own failure is listed.
    EXPECT_EQ(messages,
              std::vector<std::string>{"0|gone: Unknown identifier (object does not exist)."});
    // The returned launches were dropped above, so the fixture's record of the same run is counted
    // instead.
    EXPECT_EQ(launches.size(), 1u);
}

} // namespace
} // namespace Mirren::AppEngine::GUIActions::Testing

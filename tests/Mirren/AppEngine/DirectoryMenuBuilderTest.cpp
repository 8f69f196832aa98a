// Folder menus on the headless desktop: the menu is read back as the scripted menu chooser sees
// it and items are chosen through it; the folder trees live in a temporary folder.
#include "Mirren/AppEngine/DirectoryMenuBuilder.h"

#include "tests/Mirren/AppEngine/ParsedModelTestSupport.h"
#include "tests/Mirren/GUI/GuiTestSupport.h"
#include "tests/Mirren/System/FileTestSupport.h"

#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/ActionInfo.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/GUI/Menu.h"
#include "Platform/DialogProvider.h"
#include "Platform/Headless/Dialogs.h"
#include "Platform/Menu.h"
#include "Platform/Styles.h"

#include <filesystem>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

using System::Testing::CTempFolder;
using System::Testing::MakeFile;

// One line per item, two spaces of indent per sub-menu level: the label, then " [sub]" for a
// sub-menu, " [x]" when checked, " [off]" when greyed; "----" for a separator.
void OutlineFolderMenu(const std::vector<Platform::CMenuItemView>& items, int depth,
                       std::vector<std::string>& lines)
{
    // Walks depth first, so the items of a sub-menu directly follow its own line: Sub holding b
    // gives "Sub [sub]" and then "  b".
    for (const Platform::CMenuItemView& item : items)
    {
        std::string line(static_cast<std::size_t>(depth) * 2, ' ');
        // A separator's text is ignored, but the suffixes below are still considered for it.
        if ((item.type & Platform::Mft::Separator) != 0)
            line += "----";
        else
            line += Platform::ParseMenuText(item.text).shown;
        if (item.hasSubMenu)
            line += " [sub]";
        if ((item.state & Platform::Mfs::Checked) != 0)
            line += " [x]";
        if ((item.state & Platform::Mfs::Disabled) != 0)
            line += " [off]";
        lines.push_back(line);
        // For an item without sub-items the list is empty and the call returns at once, which ends
        // the recursion.
        OutlineFolderMenu(item.subItems, depth + 1, lines);
    }
}

// Counts the notifications of one event provider.
struct CFolderMenuCounter
{
    void Count() { ++count; }
    int count = 0;
    // Bound to this object's address, so a counter must stay where it is while it is registered.
    Core::TCommand<CFolderMenuCounter> command{this, &CFolderMenuCounter::Count};
};

// Writes "<name> begin", "<name> = <value>" and "<name> end" for one model value.
class CFolderMenuJournal
{
public:
    // Registers three listeners on the object. The value function runs at the moment of the change
    // event, so the line shows what a listener would read then. A capture that ends without a
    // change leaves just the begin and end lines.
    template<typename Object>
    void Follow(Object& object, const std::string& name, std::function<std::string()> value)
    {
        Listen(object.GetBeginCaptureEvent(), [this, name] { lines.push_back(name + " begin"); });
        Listen(object.GetValueChangedEvent(),
               [this, name, value] { lines.push_back(name + " = " + value()); });
        Listen(object.GetEndCaptureEvent(), [this, name] { lines.push_back(name + " end"); });
    }
    // Goes back to the providers, so the followed objects have to outlive the journal; the
    // fixture's members do.
    ~CFolderMenuJournal()
    {
        for (auto& [provider, listener] : listeners)
            provider->RemoveListener(*listener);
    }

    std::vector<std::string> lines;

private:
    // Adapts a function object to the command interface that event providers call.
    class CCall final : public Core::ICommand
    {
    public:
        explicit CCall(std::function<void()> call) : call(std::move(call)) {}
        void Execute() override { call(); }

    private:
        std::function<void()> call;
    };

    void Listen(Core::IEventProvider& provider, std::function<void()> call)
    {
        // The call is stored first and then registered by address. Holding it through a unique_ptr
        // keeps that address stable when the vector grows.
        listeners.emplace_back(&provider, std::make_unique<CCall>(std::move(call)));
        provider.AddListener(*listeners.back().second);
    }

    std::vector<std::pair<Core::IEventProvider*, std::unique_ptr<CCall>>> listeners;
};

// Drops the fraction so that the journal reads "2" and not "2.000000".
std::string FolderMenuNumber(double value)
{
    return std::to_string(static_cast<long long>(value));
}

class DirectoryMenuBuilderTest : public GUI::Testing::CGuiTest
{
protected:
    void SetUp() override
    {
        CGuiTest::SetUp();
        ASSERT_FALSE(folder.Path().empty());
        owner = MakeWindow(Platform::Style::Popup | Platform::Style::Visible, Platform::kNoWindow,
                           100, 100, 300, 200);
        ASSERT_NE(owner, Platform::kNoWindow);
        // The range is widened before -1 is written, so that the starting value lies within it.
        rootIndex.GetWritableInfo().SetMin(-1.0);
        rootIndex.GetWritableInfo().SetMax(8.0);
        rootIndex.SetValue(-1.0);
        // Deliberately larger than the file counts used here, so that a test can see Rebuild lower
        // it to the last entry's index.
        selection.GetWritableInfo().SetMax(100.0);
        popup = std::make_unique<GUI::CPopupMenu>();
    }
    void TearDown() override
    {
        // The popup goes before the base class tears down its own set-up.
        popup.reset();
        CGuiTest::TearDown();
    }

    [[nodiscard]] GUI::CPopupMenu& Popup() { return *popup; }

    // A builder over the popup, configured from the attributes (name, value pairs).
    std::unique_ptr<CDirectoryMenuBuilder>
    MakeBuilder(const std::vector<std::pair<std::string, std::string>>& attributes)
    {
        // Only configures the builder. The menu stays unfilled until the test calls Rebuild, after
        // connecting the model objects if it uses them. The builder works on the fixture's popup,
        // which outlives it.
        auto builder = std::make_unique<CDirectoryMenuBuilder>(Popup());
        builder->Configure(Attributes(attributes));
        return builder;
    }

    static Containers::CNamedAttributes
    Attributes(const std::vector<std::pair<std::string, std::string>>& pairs)
    {
        Containers::CNamedAttributes attributes;
        for (const auto& [name, value] : pairs)
            attributes.SetValue(name.c_str(), value.c_str());
        return attributes;
    }

    // The menu as the chooser sees it when shown, or after choosing the labelled item.
    std::vector<std::string> Outline() { return Track({}); }
    // Installs a chooser that first writes down the offered menu and then answers. The lines
    // therefore show the state before the choice takes effect; call Outline afterwards to see the
    // new check marks. Without labels nothing is chosen and Track returns a negative number, which
    // the expectation below ties to the empty list.
    std::vector<std::string> Track(const std::vector<std::string>& labels)
    {
        std::vector<std::string> lines;
        Platform::Headless::SetMenuChooser(
            [&lines, labels](const Platform::CMenuRequest& request)
            {
                OutlineFolderMenu(request.items, 0, lines);
                return labels.empty() ? Platform::MenuChoice{}
                                      : Platform::Headless::FindMenuChoice(request.items, labels);
            });
        const int chosen = Popup().Track(owner, Core::C2DPoint(40, 50));
        EXPECT_EQ(chosen < 0, labels.empty());
        return lines;
    }

    // Called before Rebuild in these tests, so that the rebuild can also set the range of the
    // selection parameter.
    void Connect(CDirectoryMenuBuilder& builder)
    {
        builder.SetRootIndexParam(&rootIndex);
        builder.SetFilePathString(&filePath);
        builder.SetFileNameString(&fileName);
        builder.SetSelectionParam(&selection);
    }

    CTempFolder folder;
    Platform::WindowHandle owner = Platform::kNoWindow;
    std::unique_ptr<GUI::CPopupMenu> popup;
    DataModel::Objects::CCaptureString filePath;
    DataModel::Objects::CCaptureString fileName;
    DataModel::Objects::CCaptureParam rootIndex;
    DataModel::Objects::CCaptureParam selection;
};

// Labels are the file names without extension. "*.wav" takes a.wav but not c.WAV, because case
// counts, while "*.*" or an empty list lets through each extension. The file .cfg has nothing
// before its dot and so gets no item even then.
TEST_F(DirectoryMenuBuilderTest, FileTypesCompareExtensionsExactlyAndANamelessFileGetsNoItem)
{
    for (const char* name : {"a.wav", "b.aif", "c.WAV", ".cfg"})
        MakeFile(folder / name);
    const struct
    {
        const char* types;
        std::vector<std::string> items;
    } cases[] = {
        {"*.wav;*.aif", {"a", "b"}},
        {"*.wav;*.*", {"a", "b", "c"}},
        {"", {"a", "b", "c"}},
        {"*.WAV", {"c"}},
    };
    for (const auto& [types, items] : cases)
    {
        SCOPED_TRACE(types);
        auto builder = MakeBuilder({{"directories", folder.Path()}, {"file_types", types}});
        builder->Rebuild();
        EXPECT_EQ(Outline(), items);
    }
}

// The key is built from the attributes alone, without a builder or folders on disk. "/s/./a/" is
// reduced to "/s/a" and a backslash becomes a slash. "*.wav;*.aif" turns into ".wav.aif", but a
// "*.*" anywhere in the list empties the file types, since nothing is filtered then.
TEST_F(DirectoryMenuBuilderTest, TheConfigurationKeyNamesTheScannedContent)
{
    const struct
    {
        std::vector<std::pair<std::string, std::string>> attributes;
        const char* key;
    } cases[] = {
        {{{"directories", "/s/a"}, {"file_types", "*.wav;*.*"}, {"root_path", "/s"}},
         "directories=[/s/a]-filetypes=[]-root_path=[/s]"},
        {{{"directories", "/s/./a/;b\\c"}, {"file_types", "*.wav;*.aif"}},
         "directories=[/s/a;b/c]-filetypes=[.wav.aif]-root_path=[]"},
        // Two folders never read as the one folder their texts join into.
        {{{"directories", "/s;a"}}, "directories=[/s;a]-filetypes=[]-root_path=[]"},
        {{{"directories", "/s/a"}}, "directories=[/s/a]-filetypes=[]-root_path=[]"},
    };
    for (const auto& [attributes, key] : cases)
        EXPECT_STREQ(CDirectoryMenuBuilder::GetConfigurationKey(Attributes(attributes)).c_str(),
                     key);
}

TEST_F(DirectoryMenuBuilderTest, SubFoldersComeFirstEmptyOnesStayAndLinkedOnesAreNotEntered)
{
    MakeFile(folder / "top/a.wav");
    MakeFile(folder / "top/Sub/b.wav");
    MakeFile(folder / "top/Sub/Deeper/c.wav");
    // The filter drops notes.txt, which leaves Empty without items although the folder holds a
    // file.
    MakeFile(folder / "top/Empty/notes.txt");
    // Points back to its own parent, so a scan that entered it would go round in circles. It is
    // expected as a sub-menu without items.
    std::filesystem::create_directory_symlink(folder / "top", folder / "top/Loop");
    auto builder = MakeBuilder({{"directories", folder / "top"}, {"file_types", "*.wav"}});
    builder->Rebuild();
    EXPECT_EQ(Outline(), (std::vector<std::string>{"Empty [sub]", "Loop [sub]", "Sub [sub]",
                                                   "  Deeper [sub]", "    c", "  b", "a"}));
    // Entries are files and not folders: c, b and a.
    EXPECT_EQ(builder->GetEntries().size(), 3u);
}

// With a limit of 3 the tree is d1/d2/d3/d4 and has an f.wav at each level including the root. The
// entries are the files of d2, d1 and the root, which makes 3. The menu has the folders d1, d2 and
// d3 plus those three files, which makes 6 lines.
TEST_F(DirectoryMenuBuilderTest, FoldersBelowTheDepthLimitGetTheirSubMenuButAreNotListed)
{
    std::string relative;
    MakeFile(folder / "f.wav");
    for (int level = 1; level <= kMaxFolderMenuDepth + 1; ++level)
    {
        // Grows by one folder per round: "d1/", then "d1/d2/", so that the folders are nested.
        relative += "d" + std::to_string(level) + "/";
        MakeFile(folder / (relative + "f.wav"));
    }
    auto builder = MakeBuilder({{"directories", folder.Path()}});
    builder->Rebuild();

    // The root folder and the folders above the limit are listed; the folder at the limit is
    // shown as an empty sub-menu and the one below it not at all.
    ASSERT_EQ(builder->GetEntries().size(), static_cast<std::size_t>(kMaxFolderMenuDepth));
    // Sub-folders come first, so the front entry is the deepest listed file, and its chain names
    // the folders above it without the root.
    EXPECT_EQ(builder->GetEntries().front().parentChain.size(),
              static_cast<std::size_t>(kMaxFolderMenuDepth - 1));
    const std::vector<std::string> lines = Outline();
    // Folder dN is an item of the menu N - 1 levels down, so the folder at the limit is indented
    // by one level less than its number.
    const std::string indent(static_cast<std::size_t>(kMaxFolderMenuDepth - 1) * 2, ' ');
    const std::string atLimit = "d" + std::to_string(kMaxFolderMenuDepth);
    const auto limit = std::find(lines.begin(), lines.end(), indent + atLimit + " [sub]");
    ASSERT_NE(limit, lines.end());
    // Makes sure that a line follows before it is read.
    ASSERT_NE(limit + 1, lines.end());
    // The next line has the same indent and belongs to the parent folder, which proves that the
    // sub-menu at the limit is empty.
    EXPECT_EQ(*(limit + 1), indent + "f");
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(kMaxFolderMenuDepth) * 2);
}

TEST_F(DirectoryMenuBuilderTest, TheValuesOfAModelFileFollowAndMoveTheSelection)
{
    MakeFile(folder / "Kits/kick.wav");
    MakeFile(folder / "Kits/snare.wav");
    MakeFile(folder / "pad.wav");
    Testing::CParsedModel model("folder-menu.xml", false);
    ASSERT_TRUE(model.isParsed);
    using ModelString = Testing::CParsedModel::String;
    ModelString* const path = model.Find<ModelString>("file_path");
    ModelString* const name = model.Find<ModelString>("file_name");
    ASSERT_NE(path, nullptr);
    ASSERT_NE(name, nullptr);
    Testing::CParsedModel::Param& root = model.P("root_index");
    Testing::CParsedModel::Param& chosen = model.P("selection");

    // Because root_path is the scanned folder itself, the path is written relative to it, as in
    // "Kits/snare.wav".
    auto builder = MakeBuilder({{"directories", folder.Path()}, {"root_path", folder.Path()}});
    builder->SetRootIndexParam(&root);
    builder->SetFilePathString(path);
    builder->SetFileNameString(name);
    builder->SetSelectionParam(&chosen);
    builder->Rebuild();
    // Three files give the indices 0 to 2: kick, snare and pad.
    EXPECT_EQ(chosen.GetInfo().GetMax(), 2.0);

    (void)Track({"Kits", "snare"});
    EXPECT_STREQ(path->GetValue(), "Kits/snare.wav");
    EXPECT_STREQ(name->GetValue(), "snare");
    EXPECT_EQ(root.GetValue(), 0.0);
    EXPECT_EQ(chosen.GetValue(), 1.0);

    // The other direction: writing the path moves the selection to index 2, renames the file and
    // shifts the check mark.
    path->SetValue("pad.wav");
    EXPECT_EQ(chosen.GetValue(), 2.0);
    EXPECT_STREQ(name->GetValue(), "pad");
    EXPECT_EQ(Outline(), (std::vector<std::string>{"Kits [sub]", "  kick", "  snare", "pad [x]"}));

    chosen.SetValue(0.0);
    EXPECT_STREQ(path->GetValue(), "Kits/kick.wav");
    EXPECT_EQ(Outline(),
              (std::vector<std::string>{"Kits [sub] [x]", "  kick [x]", "  snare", "pad"}));

    // Once disconnected and gone, the builder is no listener of the model's values any more.
    builder->Disconnect();
    // The popup outlives the builder, so its remaining items are removed separately.
    builder.reset();
    Popup().RemoveAll(true);
    path->SetValue("pad.wav");
    chosen.SetValue(1.0);
    // The name still dates from index 0. A builder that was still listening would have changed it
    // to "pad" and then "snare".
    EXPECT_STREQ(name->GetValue(), "kick");
}

TEST_F(DirectoryMenuBuilderTest, ChoosingANestedFileChecksItAndTheFoldersAboveIt)
{
    MakeFile(folder / "Sub/Deeper/c.wav");
    MakeFile(folder / "Sub/b.wav");
    MakeFile(folder / "a.wav");
    auto builder = MakeBuilder({{"directories", folder.Path()}, {"root_path", folder.Path()}});
    Connect(*builder);
    builder->Rebuild();

    // The outline is taken before the choice works, so nothing is checked yet.
    EXPECT_EQ(Track({"Sub", "Deeper", "c"}),
              (std::vector<std::string>{"Sub [sub]", "  Deeper [sub]", "    c", "  b", "a"}));
    EXPECT_EQ(Outline(), (std::vector<std::string>{"Sub [sub] [x]", "  Deeper [sub] [x]",
                                                   "    c [x]", "  b", "a"}));
    EXPECT_STREQ(filePath.GetValue(), "Sub/Deeper/c.wav");
    EXPECT_STREQ(fileName.GetValue(), "c");
    // The single configured root has index 0; the parameter stood at -1 before the choice.
    EXPECT_EQ(rootIndex.GetValue(), 0.0);

    (void)Track({"a"});
    // Choosing another file also takes the marks off the old file and the folders above it.
    EXPECT_EQ(Outline(), (std::vector<std::string>{"Sub [sub]", "  Deeper [sub]", "    c", "  b",
                                                   "a [x]"}));
    // Entries are numbered in menu order: c is 0, b is 1 and a is 2.
    EXPECT_EQ(builder->GetSelectedIndex(), 2);

    // The rebuild brings the menu in line with the new setting. Choosing b still writes its name
    // below; only the marks are gone.
    builder->SetCheckMarks(false);
    builder->Rebuild();
    (void)Track({"Sub", "b"});
    EXPECT_EQ(Outline(), (std::vector<std::string>{"Sub [sub]", "  Deeper [sub]", "    c", "  b",
                                                   "a"}));
    EXPECT_STREQ(fileName.GetValue(), "b");
}

TEST_F(DirectoryMenuBuilderTest, TheSelectionParameterSelectsInRangeAndNotifiesTheMenu)
{
    for (int i = 0; i < 10; ++i)
        MakeFile(folder / ("f" + std::to_string(i) + ".wav"));
    auto builder = MakeBuilder({{"directories", folder.Path()}});
    Connect(*builder);
    builder->Rebuild();
    EXPECT_EQ(selection.GetInfo().GetMax(), 9.0);
    CFolderMenuCounter chosen;
    // The popup's own listeners are told of a selection even when it came through the parameter
    // and not through the menu.
    Popup().GetSelectionEvents().AddListener(chosen.command);

    selection.SetValue(3.0);
    EXPECT_EQ(builder->GetSelectedIndex(), 3);
    EXPECT_STREQ(fileName.GetValue(), "f3");
    EXPECT_EQ(chosen.count, 1);
    EXPECT_EQ(Outline()[3], "f3 [x]");

    // Raised again so that 99 is within the parameter's range and it is the builder that has to
    // turn it down. With ten entries it keeps index 3 and sends no notification.
    selection.GetWritableInfo().SetMax(100.0);
    selection.SetValue(99.0);
    EXPECT_EQ(builder->GetSelectedIndex(), 3);
    EXPECT_STREQ(fileName.GetValue(), "f3");
    EXPECT_EQ(chosen.count, 1);

    // Removes f6 to f9, so six files remain and the maximum becomes 5.
    for (int i = 6; i < 10; ++i)
        std::filesystem::remove(folder / ("f" + std::to_string(i) + ".wav"));
    builder->Rebuild();
    EXPECT_EQ(selection.GetInfo().GetMax(), 5.0);
    // The popup lives on in the fixture while the counter is a local, so the counter has to leave.
    Popup().GetSelectionEvents().RemoveListener(chosen.command);
}

TEST_F(DirectoryMenuBuilderTest, AWrittenPathSelectsItsEntryPreferringTheRootIndex)
{
    MakeFile(folder / "r0/same.wav");
    MakeFile(folder / "r0/other.wav");
    MakeFile(folder / "r1/same.wav");
    // Two roots, separated by a semicolon. The root index tells them apart: 0 is r0 and 1 is r1.
    const std::string roots = folder / "r0" + ";" + folder / "r1";
    auto builder = MakeBuilder({{"directories", roots}, {"root_path", roots}});
    Connect(*builder);
    builder->Rebuild();
    // In order: other and same from r0, then same from r1, with the indices 0, 1 and 2.
    ASSERT_EQ(builder->GetEntries().size(), 3u);

    // The root index is still -1 and expresses no preference, so the first match wins and its root
    // is written back.
    filePath.SetValue("same.wav");
    EXPECT_EQ(builder->GetSelectedIndex(), 1);
    EXPECT_EQ(rootIndex.GetValue(), 0.0);

    // Moves away first, so that writing "same.wav" again below is a real change of the value.
    filePath.SetValue("other.wav");
    // Written before the path, because the path is looked up with the root index that holds at
    // that moment.
    rootIndex.SetValue(1.0);
    filePath.SetValue("same.wav");
    EXPECT_EQ(builder->GetSelectedIndex(), 2);
    EXPECT_EQ(rootIndex.GetValue(), 1.0);
    // Both files have the same label, so the mark's position shows which one was selected.
    EXPECT_EQ(Outline(), (std::vector<std::string>{"other", "same", "same [x]"}));

    // A path that no entry has leaves nothing selected and nothing checked.
    filePath.SetValue("missing.wav");
    EXPECT_EQ(builder->GetSelectedIndex(), -1);
    EXPECT_EQ(Outline(), (std::vector<std::string>{"other", "same", "same"}));
}

TEST_F(DirectoryMenuBuilderTest, ARebuildWritesTheObjectsOnlyWhenTheSelectedFileMoved)
{
    MakeFile(folder / "b.wav");
    MakeFile(folder / "c.wav");
    auto builder = MakeBuilder({{"directories", folder.Path()}, {"root_path", folder.Path()}});
    Connect(*builder);
    builder->Rebuild();
    // Selects c.wav before the journal starts, so these writes are not recorded.
    builder->Select(1);

    CFolderMenuJournal journal;
    journal.Follow(rootIndex, "root", [this] { return FolderMenuNumber(rootIndex.GetValue()); });
    journal.Follow(filePath, "path", [this] { return std::string(filePath.GetValue()); });
    journal.Follow(fileName, "name", [this] { return std::string(fileName.GetValue()); });
    journal.Follow(selection, "selection",
                   [this] { return FolderMenuNumber(selection.GetValue()); });

    // The folder is unchanged and c.wav keeps index 1, so not even an empty capture is opened.
    builder->Rebuild();
    EXPECT_TRUE(journal.lines.empty());
    EXPECT_EQ(Outline(), (std::vector<std::string>{"b", "c [x]"}));

    // Sorts in front and pushes the selected c.wav from index 1 to 2.
    MakeFile(folder / "a.wav");
    builder->Rebuild();
    // The four objects are written in this order. Root, path and name keep their values and
    // therefore show just begin and end; the selection alone reports a change.
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"root begin", "root end", "path begin", "path end",
                                        "name begin", "name end", "selection begin",
                                        "selection = 2", "selection end"}));
    EXPECT_EQ(Outline(), (std::vector<std::string>{"a", "b", "c [x]"}));
}

TEST_F(DirectoryMenuBuilderTest, TheSkinsOwnItemsGoBeforeOrAfterAndKeepTheirStates)
{
    MakeFile(folder / "a.wav");
    for (const bool before : {true, false})
    {
        SCOPED_TRACE(before);
        auto builder = MakeBuilder({{"directories", folder.Path()}});
        CFakeMenu& own = builder->GetFakeMenu();
        auto* const refresh = new DataModel::Objects::CAction(nullptr, false);
        refresh->GetWritableInfo().SetName("Refresh");
        // The add calls return the new item's position, separators included; Help counts from 0 in
        // its own sub-menu.
        EXPECT_EQ(own.AddItem(refresh, true, nullptr), 0);
        EXPECT_EQ(own.AddSeparator(), 1);
        EXPECT_EQ(own.AddTextItem("Greyed", nullptr), 2);
        EXPECT_TRUE(own.EnableItem(2, false));
        auto* const tools = new GUI::CMenu("Tools");
        EXPECT_EQ(tools->AddTextItem("Help", nullptr), 0);
        EXPECT_EQ(own.AddSubMenu(tools, true), 3);
        // The four items have the positions 0 to 3, so 4 matches no item and the call reports
        // false.
        EXPECT_FALSE(own.EnableItem(4, false));
        builder->SetItemsBefore(before);
        builder->Rebuild();
        const std::vector<std::string> skin{"Refresh", "----", "Greyed [off]", "Tools [sub]",
                                            "  Help"};
        std::vector<std::string> expected = skin;
        // The scanned file a goes behind the skin's items when they come before, otherwise in
        // front of them.
        expected.insert(before ? expected.end() : expected.begin(), "a");
        EXPECT_EQ(Outline(), expected);

        // A later change of a replayed item reaches the real menu, also after a rebuild.
        own.SetItemState(0, true);
        builder->Rebuild();
        // One change is made before the rebuild and one after it, so both the replay and the
        // direct path to the shown menu are covered.
        own.EnableItem(2, true);
        // With the file in front, the skin's items shift down by one line.
        EXPECT_EQ(Outline()[before ? 0 : 1], "Refresh [x]");
        EXPECT_EQ(Outline()[before ? 2 : 3], "Greyed");
        // The skin's own sub-menu keeps its items across rebuilds.
        EXPECT_EQ(Outline().size(), expected.size());
        // Both rounds fill the same popup, so it is emptied for the next builder.
        Popup().RemoveAll(true);
    }
}

TEST_F(DirectoryMenuBuilderTest, DisconnectLeavesTheModelObjectsWithoutListener)
{
    MakeFile(folder / "a.wav");
    MakeFile(folder / "b.wav");
    auto builder = MakeBuilder({{"directories", folder.Path()}, {"root_path", folder.Path()}});
    Connect(*builder);
    builder->Rebuild();
    builder->Disconnect();

    filePath.SetValue("b.wav");
    selection.SetValue(0.0);
    // Neither the path nor the parameter reached the builder, so nothing is selected.
    EXPECT_EQ(builder->GetSelectedIndex(), -1);

    // Once the builder is gone, changes must not reach it.
    builder->Select(1);
    // Still empty: after Disconnect, Select no longer writes to the string objects.
    EXPECT_STREQ(fileName.GetValue(), "");
    builder.reset();
    Popup().RemoveAll(true);
    // No expectation follows. The writes are the check themselves, since a listener left behind
    // would be called on a destroyed builder.
    filePath.SetValue("a.wav");
    selection.SetValue(1.0);
}

} // namespace
} // namespace Mirren::AppEngine

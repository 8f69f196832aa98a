// The load action's load/save objects: "Save As..." through the object save dialog, the folder
// menu shared by the slots of one configuration, and a file chosen there loaded into the object
// and resetting the slot.
#include "Mirren/AppEngine/DirectoryMenuBuilder.h"
#include "Mirren/Audio/PluginHost/LoadAudioPluginAction.h"
#include "Mirren/Audio/PluginHost/LoadPluginActionSettings.h"
#include "Mirren/Audio/PluginHost/ParamsMappingTable.h"
#include "Mirren/Audio/PluginHost/PluginEditorWindow.h"
#include "Mirren/Audio/PluginHost/SharedFolderMenu.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "tests/Mirren/Audio/PluginHost/LoadActionTestSupport.h"
#include "tests/Mirren/Audio/PluginHost/SlotMenuTestSupport.h"
#include "tests/Mirren/System/InvokerTestSupport.h"

#include "Platform/Headless/Dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Mirren::Audio::PluginHost
{
namespace
{

using SlotTesting::CSlotSkin;
using SlotTesting::CSlotTestPlugin;
using SlotTesting::MakeSlotValue;
using Attributes = std::vector<std::pair<std::string, std::string>>;

// A record of a parameter holding value, as the object save action writes one.
void WriteLoadSaveParamRecord(const std::string& path, double value)
{
    // An output stream does not create missing folders, so the parent is made first; for Hall.xml
    // this also makes Rooms.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The stream is a temporary that closes at the end of this statement, so the record is
    // complete on disk when the function returns. Whole values are written without decimals, for
    // example 3 as content="3".
    std::ofstream(path) << "<Export applicative_type=\"\" "
                           "data_type=\"{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}\" content=\""
                        << value << "\"/>";
}

// A file that cannot be opened gives an empty string, so a test searching the text fails at its
// own check instead of through an exception.
std::string ReadLoadSaveFile(const std::string& path)
{
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Gives each test a fresh folder of records and a skin with three parameters, and answers the file
// dialogs from fileAnswer. Tests build their own actions from LoadSave() once the objects they
// name exist in the skin.
class LoadAudioPluginActionLoadSaveTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time out of each other's folder.
        folder = (std::filesystem::temp_directory_path() /
                  ("h185-slot-presets-" + std::to_string(::getpid())))
                     .string();
        // A run that ended before TearDown may have left files here, which would add menu items
        // and change the count of files.
        std::filesystem::remove_all(folder);
        // The records hold 3, 5 and 7, all different from the 0 that first and second start with,
        // so a parameter's value tells which file was loaded into it.
        WriteLoadSaveParamRecord(folder + "/Presets/Bright.xml", 3);
        WriteLoadSaveParamRecord(folder + "/Presets/Dark.xml", 5);
        WriteLoadSaveParamRecord(folder + "/Presets/Rooms/Hall.xml", 7);
        // Does not match *.xml, so it must not show up in the folder menu, though it counts as an
        // entry of the folder.
        std::ofstream(folder + "/Presets/notes.txt") << "not a preset";
        std::filesystem::create_directories(folder + "/Empty");
        first = skin.AddParam("first", 0.0, 10.0);
        second = skin.AddParam("second", 0.0, 10.0);
        bypass = skin.AddParam("bypass", 1.0);
        // The answer is built when a dialog opens, so a test may set fileAnswer at any time before
        // that. The request is recorded even if the dialog is then cancelled.
        skin.AnswerFileDialogs(
            [this](const Platform::CFileRequest& request)
            {
                fileRequests.push_back(request);
                Platform::CFileAnswer answer;
                if (!fileAnswer.empty())
                    answer.path = fileAnswer;
                return answer;
            });
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The attributes of a slot whose load/save object is objectId, listing subFolder.
    [[nodiscard]] Attributes LoadSave(const char* objectId,
                                      const std::string& subFolder = "Presets") const
    {
        // The directories and the root path are the same folder, and FolderMenuKey() has to be
        // given the same two values to find the menu of such a slot.
        return {
            {"plugin_property_id", "slot"},    {"plugin_bypass_param_id", "bypass"},
            {"load_save_object_id", objectId}, {"load_save_directories", folder + "/" + subFolder},
            {"load_save_file_types", "*.xml"}, {"load_save_root_path", folder + "/" + subFolder},
            {"load_save_title", "Save Slot"}};
    }
    // The key under which the shared folder menu of a configuration is found. It is built from the
    // attribute names without their load_save_ prefix; object id and title are left out, which is
    // why slots with different objects can meet in one menu.
    [[nodiscard]] static std::string FolderMenuKey(const std::string& directories,
                                                   const std::string& rootPath)
    {
        Containers::CNamedAttributes attributes;
        attributes.SetValue("directories", directories.c_str());
        attributes.SetValue("file_types", "*.xml");
        attributes.SetValue("root_path", rootPath.c_str());
        return AppEngine::CDirectoryMenuBuilder::GetConfigurationKey(attributes).c_str();
    }

    std::string folder;
    CSlotSkin skin;
    DataModel::Objects::CCaptureParam* first = nullptr;
    DataModel::Objects::CCaptureParam* second = nullptr;
    DataModel::Objects::CCaptureParam* bypass = nullptr;
    std::vector<Platform::CFileRequest> fileRequests;
    // Empty: the dialog is cancelled.
    std::string fileAnswer;
};

// The presence of load_save_object_id is the switch, not its value: an empty id still counts. Once
// on, the prefixed attributes are passed on with the prefix cut off, so load_save_directories
// becomes directories. "other" lacks the prefix and is dropped, as is a name that is nothing but
// the prefix. Without the id nothing is passed, even if other prefixed attributes are set.
TEST_F(LoadAudioPluginActionLoadSaveTest, OnlyAnObjectIdTurnsTheLoadSaveAttributesOn)
{
    struct CCase
    {
        Attributes attributes;
        bool isOn;
        Attributes passed;
    };
    const CCase cases[] = {
        {{{"load_save_object_id", "p"}, {"load_save_directories", "/a;/b"}, {"other", "x"}},
         true,
         {{"object_id", "p"}, {"directories", "/a;/b"}}},
        {{{"load_save_object_id", ""}, {"load_save_", "bare prefix"}}, true, {{"object_id", ""}}},
        {{{"load_save_directories", "/a"}, {"load_save_file_types", "*.xml"}}, false, {}},
        {{}, false, {}},
    };
    for (const CCase& c : cases)
    {
        Containers::CNamedAttributes named;
        for (const auto& [name, value] : c.attributes)
            named.SetValue(name.c_str(), value.c_str());
        const SLoadPluginActionSettings settings = ReadLoadPluginActionSettings(named);
        EXPECT_EQ(settings.hasLoadSaveObjects, c.isOn);
        Attributes passed;
        for (const auto& [name, value] : settings.loadSaveAttributes)
            passed.emplace_back(name.c_str(), value.c_str());
        // Both lists are sorted, because the order in which the settings list the attributes is
        // not part of what is tested.
        std::sort(passed.begin(), passed.end());
        Attributes expected = c.passed;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(passed, expected);
    }
}

TEST_F(LoadAudioPluginActionLoadSaveTest, TheMenuOffersSaveAsAndTheFolderMenu)
{
    auto action = skin.MakeAction(LoadSave("first"));
    ASSERT_TRUE(action->HasLoadSaveObjects());
    const std::vector<std::string> items = SlotTesting::RunSlotMenu(*action);
    // Stops here if the menu is too short, as the next check copies the first four items by
    // iterator.
    ASSERT_GE(items.size(), 4U);
    // In the item text, braces hold a sub-menu and bars separate its items. The sub-folder Rooms
    // stands before the files, extensions are cut off, and notes.txt is absent.
    EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + 4),
              (std::vector<std::string>{"Save As...", "Select {Rooms {Hall}|Bright|Dark}",
                                        "Load VST...", "Load VST3..."}));

    // A slot with a value gets the separator before the folder menu; an empty folder greys it.
    skin.SetSlot(*MakeSlotValue(std::make_shared<CSlotTestPlugin>(1, true, false), "Reverb"));
    auto empty = skin.MakeAction(LoadSave("second", "Empty"));
    const std::vector<std::string> emptyItems = SlotTesting::RunSlotMenu(*empty);
    const auto select = std::find(emptyItems.begin(), emptyItems.end(), "Select (off) {}");
    // Has to stop on a miss, because the next checks step back from this position to the items
    // before it.
    ASSERT_NE(select, emptyItems.end());
    EXPECT_EQ(*(select - 1), "-");
    EXPECT_EQ(*(select - 2), "Save As...");

    auto plain = skin.MakeAction({{"plugin_property_id", "slot"}});
    EXPECT_FALSE(plain->HasLoadSaveObjects());
    for (const std::string& item : SlotTesting::RunSlotMenu(*plain))
    {
        EXPECT_NE(item, "Save As...");
        // Searching backwards from position 0 can only match at the start, so 0 would mean that
        // the item begins with "Select".
        EXPECT_NE(item.rfind("Select", 0), 0U) << item;
    }
}

// Choosing a file does two things: it loads the record into the load/save object and resets the
// slot around it, which covers bypass, parameter assignments and the editor. The slot's plug-in
// value is not what is loaded here, as the object is the parameter first.
TEST_F(LoadAudioPluginActionLoadSaveTest, AChosenFileIsLoadedAndTheSlotIsReset)
{
    CParamsMappingTable table;
    ASSERT_TRUE(table.SetRowsCount(1));
    // One assignment to begin with, so that a count of zero after the load shows a release and not
    // a table that was empty all along.
    ASSERT_TRUE(table.AddTarget(0, 0, 1));
    auto* const mapping = new DataModel::Objects::CCaptureCustomProperty();
    mapping->SetValue(table);
    ASSERT_TRUE(skin.model.AddProperty("mapping", mapping, nullptr, true));
    skin.AddParam("macro", 0.0);
    skin.AddParam("show", 0.0);
    skin.SetSlot(*MakeSlotValue(std::make_shared<CSlotTestPlugin>(2, true, true), "Reverb"));
    Attributes attributes = LoadSave("first");
    attributes.insert(attributes.end(), {{"plugin_param_mapping_index", "0"},
                                         {"param_mapping_property_id", "mapping"},
                                         {"mapping_parameters_ids", "macro"},
                                         {"plugin_show_editor_param_id", "show"}});
    // Made after the mapping property, the parameters and the slot value, since Bind looks the
    // objects up by id and takes over the bypass state of the plug-in already in the slot.
    auto action = skin.MakeAction(attributes);
    ASSERT_EQ(bypass->GetValue(), 0.0) << "the processor's bypass state is mirrored at Bind";
    // Moved away from 0, or the reset by the load could not be told from the value left by Bind.
    bypass->SetValue(1.0);

    int bypassCaptures = 0;
    // The listener lives on the stack and has to be removed before the test ends. It is taken off
    // right after the first choice, so the later load of Hall is not counted.
    System::Testing::CFunctionCommand countCapture([&] { ++bypassCaptures; });
    bypass->GetBeginCaptureEvent().AddListener(countCapture);
    // The texts are the path through the menu: first the sub-menu "Select", then the file in it.
    SlotTesting::RunSlotMenu(*action, {"Select", "Dark"});
    bypass->GetBeginCaptureEvent().RemoveListener(countCapture);

    EXPECT_EQ(first->GetValue(), 5.0);
    EXPECT_EQ(bypass->GetValue(), 0.0);
    EXPECT_EQ(bypassCaptures, 1);
    // Read back through the property instead of from the local table, as the release has to reach
    // the value that the property holds.
    const auto& after = *static_cast<const CParamsMappingTable*>(
        mapping->GetValue().GetInterface(CParamsMappingTable::kClassId));
    EXPECT_EQ(after.GetEntriesCount(0), 0) << "the slot's assignments are released";
    ASSERT_NE(action->GetEditorControl().GetWindow(), nullptr);
    EXPECT_TRUE(action->GetEditorControl().GetWindow()->IsCreated()) << "the editor is shown";
    EXPECT_TRUE(skin.boxes.empty());

    // The next menu ticks the file of this slot; a file in a sub-folder ticks its folder too.
    SlotTesting::RunSlotMenu(*action, {"Select", "Rooms", "Hall"});
    EXPECT_EQ(first->GetValue(), 7.0);
    // With no path given the menu is only listed, so this shows the ticks left by the previous
    // choice without loading again.
    const std::vector<std::string> items = SlotTesting::RunSlotMenu(*action);
    EXPECT_NE(std::find(items.begin(), items.end(), "Select {Rooms [x] {Hall [x]}|Bright|Dark}"),
              items.end());
}

// The menu belongs to the configuration and the object to the slot. A choice must therefore reach
// only the slot whose menu was opened, and the shared entry must live exactly as long as some slot
// uses it.
TEST_F(LoadAudioPluginActionLoadSaveTest, SlotsOfOneConfigurationShareOneMenuButLoadTheirOwnObject)
{
    const std::string key = FolderMenuKey(folder + "/Presets", folder + "/Presets");
    auto one = skin.MakeAction(LoadSave("first"));
    auto two = skin.MakeAction(LoadSave("second"));
    // Kept in a variable so that the menu of the Empty folder exists for the comparison below.
    auto other = skin.MakeAction(LoadSave("second", "Empty"));
    // Held here only as a pointer: a hold of the test would keep the entry alive.
    const CSharedFolderMenu* const shared = FindSharedFolderMenu(key.c_str()).get();
    ASSERT_NE(shared, nullptr);
    EXPECT_NE(
        FindSharedFolderMenu(FolderMenuKey(folder + "/Empty", folder + "/Empty").c_str()).get(),
        shared);

    // Bright holds 3. That second stays at 0 shows the choice did not go to the other slot sharing
    // the menu.
    SlotTesting::RunSlotMenu(*one, {"Select", "Bright"});
    EXPECT_EQ(first->GetValue(), 3.0);
    EXPECT_EQ(second->GetValue(), 0.0);
    SlotTesting::RunSlotMenu(*two, {"Select", "Dark"});
    EXPECT_EQ(first->GetValue(), 3.0) << "the first slot no longer follows the shared menu";
    EXPECT_EQ(second->GetValue(), 5.0);
    // Each slot ticks its own file in the shared menu.
    const auto hasItem = [](const std::vector<std::string>& items, const char* text)
    { return std::find(items.begin(), items.end(), text) != items.end(); };
    EXPECT_TRUE(hasItem(SlotTesting::RunSlotMenu(*one), "Select {Rooms {Hall}|Bright [x]|Dark}"));
    EXPECT_TRUE(hasItem(SlotTesting::RunSlotMenu(*two), "Select {Rooms {Hall}|Bright|Dark [x]}"));
    EXPECT_EQ(first->GetValue(), 3.0) << "showing the menu loads nothing";

    one.reset();
    EXPECT_EQ(FindSharedFolderMenu(key.c_str()).get(), shared) << "the second slot still holds it";
    // The surviving slot must still be able to load through the menu after the slot that was made
    // first is gone.
    SlotTesting::RunSlotMenu(*two, {"Select", "Bright"});
    EXPECT_EQ(second->GetValue(), 3.0);
    two.reset();
    // Only the result of the lookup is compared with null; the pointer in shared must not be
    // followed any more, since its entry has been removed.
    EXPECT_EQ(FindSharedFolderMenu(key.c_str()), nullptr) << "the last slot removed it";
}

TEST_F(LoadAudioPluginActionLoadSaveTest, SaveAsWritesTheObjectThatTheFolderMenuThenLoads)
{
    auto action = skin.MakeAction(LoadSave("first"));
    // No file of the folder holds 9, so reading 9 again further down can only come from the saved
    // Mine.xml.
    first->SetValue(9.0);
    fileAnswer = folder + "/Presets/Mine.xml";
    SlotTesting::RunSlotMenu(*action, {"Save As..."});
    ASSERT_EQ(fileRequests.size(), 1U);
    EXPECT_TRUE(fileRequests[0].isSave);
    EXPECT_EQ(fileRequests[0].title, "Save Slot");
    EXPECT_EQ(fileRequests[0].defaultExtension, "xml");
    EXPECT_NE(ReadLoadSaveFile(fileAnswer).find("content=\"9\""), std::string::npos);

    // Changed after saving, so that the load has something to restore.
    first->SetValue(1.0);
    // Mine.xml did not exist when the action was made, so the menu has to pick up files added
    // since then.
    SlotTesting::RunSlotMenu(*action, {"Select", "Mine"});
    EXPECT_EQ(first->GetValue(), 9.0);

    // A cancelled dialog writes nothing.
    fileAnswer.clear();
    action->SaveSlotAs();
    EXPECT_EQ(fileRequests.size(), 2U);
    // Five entries: Bright.xml, Dark.xml, Mine.xml, notes.txt and the folder Rooms. The iterator
    // does not enter sub-folders, so Hall.xml is not counted.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder + "/Presets"),
                            std::filesystem::directory_iterator()),
              5);
}

// The slot itself as the load/save object: a slot saved with a plug-in that is gone comes back
// missing, and the load error is shown.
TEST_F(LoadAudioPluginActionLoadSaveTest, ASlotSavedWithoutItsPluginComesBackMissingWithTheBox)
{
    auto* const name = skin.AddString("name");
    // A value without a plug-in is not the same as an empty slot: the slot has a value, but
    // nothing in it is loaded.
    skin.SetSlot(*MakeSlotValue(nullptr, ""));
    // Here the load/save object and the plug-in property are one and the same, so loading the file
    // replaces the slot's value itself.
    Attributes attributes = LoadSave("slot");
    attributes.emplace_back("plugin_name_string_id", "name");
    auto action = skin.MakeAction(attributes);
    fileAnswer = folder + "/Presets/Gone.xml";
    SlotTesting::RunSlotMenu(*action, {"Save As..."});
    ASSERT_TRUE(std::filesystem::exists(fileAnswer));
    // Empties the slot, so that the value found after the load can only have come from the file.
    action->RemovePlugin();
    ASSERT_FALSE(action->HasPluginValue());
    // Drops boxes shown by the steps so far; the count below is for the load alone.
    skin.boxes.clear();

    SlotTesting::RunSlotMenu(*action, {"Select", "Gone"});
    EXPECT_TRUE(action->HasPluginValue());
    EXPECT_FALSE(action->IsLoaded());
    EXPECT_STREQ(name->GetValue(), "Plug-In Missing!");
    ASSERT_EQ(skin.boxes.size(), 1U);
    // Only the beginning of caption and text is fixed here; what follows is left open.
    EXPECT_EQ(skin.boxes[0].caption.rfind("Error Loading ", 0), 0U) << skin.boxes[0].caption;
    EXPECT_EQ(skin.boxes[0].text.rfind("Could not load the following plug-in:\n", 0), 0U);
}

TEST_F(LoadAudioPluginActionLoadSaveTest, AMissingLoadSaveObjectFailsTheBindAndIsLogged)
{
    // Starts with the opposite of the expected result, so the check fails if MakeAction does not
    // write it. The second half does the same with false.
    bool bound = true;
    auto action = skin.MakeAction(LoadSave("nothing"), &bound);
    EXPECT_FALSE(bound);
    const std::vector<std::string> logged = skin.Logged();
    EXPECT_NE(std::find(logged.begin(), logged.end(),
                        "nothing: Unknown identifier (object does not exist)."),
              logged.end())
        << testing::PrintToString(logged);

    bool boundWithObject = false;
    // The same skin with an existing object binds, so the failure above is due to the unknown id
    // alone.
    auto good = skin.MakeAction(LoadSave("first"), &boundWithObject);
    EXPECT_TRUE(boundWithObject);
}

} // namespace
} // namespace Mirren::Audio::PluginHost

/*
 * Tests how the load action fills, replaces and empties a plug-in slot. A scripted file dialog
 * supplies a path, the action asks the slot property's metadata for a loader named after the
 * file's extension, and the value that loader makes goes into the slot while name, colors, bypass
 * and parameter assignments are reset. The fake loaders and their factory record what was asked
 * through one shared state, which the tests read afterwards. The fixture has to create the skin's
 * objects before the action, because the action finds them by id when it is made.
 */
#include "Mirren/Audio/DSP/AudioProcessingOptions.h"
#include "Mirren/Audio/Plugin/CustomPropertyValueContext.h"
#include "Mirren/Audio/PluginHost/LoadAudioPluginAction.h"
#include "Mirren/Audio/PluginHost/ParamsMappingTable.h"
#include "Mirren/DataModel/DynamicPropertyValueLoader.h"
#include "Mirren/DataModel/EmptyDynamicPropertyValue.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"
#include "tests/Mirren/Audio/PluginHost/IOWindowTestSupport.h"
#include "tests/Mirren/Audio/PluginHost/LoadActionTestSupport.h"
#include "tests/Mirren/System/InvokerTestSupport.h"

#include "Platform/Headless/Controls.h"
#include "Platform/Headless/Desktop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace Mirren::Audio::PluginHost
{
namespace
{

using DataModel::Objects::IDynamicPropertyValue;
using DataModel::Objects::IDynamicPropertyValueLoader;
using SlotTesting::CSlotSkin;
using SlotTesting::CSlotTestPlugin;
using SlotTesting::MakeSlotValue;

// A slot value equal to another of its class holding the same plug-in.
class CComparedSlotValue final : public CBuiltInPluginPropertyValue
{
public:
    // Has to be declared, as the copy constructor below suppresses the implicit default
    // constructor.
    CComparedSlotValue() = default;
    // Compares the identity of the plug-in, not its name or options. A value of another class
    // fails the cast and is never equal, so both sides must be of this class.
    [[nodiscard]] bool IsEqual(const IDynamicPropertyValue& other) const override
    {
        const auto* const value = dynamic_cast<const CComparedSlotValue*>(&other);
        return value != nullptr && value->GetPluginReference() == GetPluginReference();
    }
    [[nodiscard]] IDynamicPropertyValue* Clone() const override
    {
        return new CComparedSlotValue(*this);
    }

private:
    // Private, so copies are made through Clone(). The interface is a virtual base, which the most
    // derived class has to initialise itself; it is named here for that reason.
    CComparedSlotValue(const CComparedSlotValue& other)
        : IDynamicPropertyValue(), CBuiltInPluginPropertyValue(other)
    {
    }
};

// The slot property's loaders: each name of the table reads every path into what its function
// makes; the names asked for are recorded.
class CSlotLoaderMetadata final : public Runtime::IClonableNamedObjectsFactory
{
public:
    using Maker = std::function<IDynamicPropertyValue*(const char* path)>;
    // Held by shared pointer, so that the factory, its clones and the loaders work on one table
    // and one record. A test can thus change a loader after the factory was handed over and still
    // see what was asked of a clone.
    struct SShared
    {
        std::map<std::string, Maker> loaders;
        std::vector<std::string> asked;
        std::vector<std::string> loadedPaths;
    };

    CSlotLoaderMetadata() : shared(std::make_shared<SShared>()) {}

    // The name is recorded before it is looked up, so refused names appear in asked as well. An
    // unknown name or a different interface gives null.
    [[nodiscard]] void* CreateObject(const char* name, const char* interfaceId,
                                     void*) const override
    {
        shared->asked.emplace_back(name);
        const auto found = shared->loaders.find(name);
        if (found == shared->loaders.end() ||
            std::string(interfaceId) != IDynamicPropertyValueLoader::kInterfaceId)
            return nullptr;
        // Converted to the interface before it becomes a void pointer, because DestroyObject()
        // casts back to exactly that type; another pointer type could hold a different address.
        return static_cast<IDynamicPropertyValueLoader*>(new CLoader(*shared, found->second));
    }
    [[nodiscard]] bool DestroyObject(void* object, const char*) const override
    {
        delete static_cast<IDynamicPropertyValueLoader*>(object);
        return true;
    }
    // Looks in the table without recording, so asked holds creation requests and not mere queries.
    [[nodiscard]] bool CanCreate(const char* name, const char*) const override
    {
        return shared->loaders.count(name) != 0;
    }
    // Names are not listed by this factory; callers get null in place of an iterator.
    [[nodiscard]] Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override
    {
        return nullptr;
    }
    // Copies the shared pointer, not the table: original and clone keep seeing the same loaders
    // and records.
    [[nodiscard]] IClonableNamedObjectsFactory* Clone() const override
    {
        return new CSlotLoaderMetadata(*this);
    }

    std::shared_ptr<SShared> shared;

private:
    class CLoader final : public IDynamicPropertyValueLoader
    {
    public:
        CLoader(SShared& shared, Maker maker) : shared(shared), maker(std::move(maker)) {}
        // The path is recorded before the value is made. The caller receives a raw pointer from
        // the maker, which gives up its ownership.
        IDynamicPropertyValue* Load(const char* path) override
        {
            shared.loadedPaths.emplace_back(path);
            return maker(path);
        }

    private:
        // A plain reference that does not keep the state alive, so a loader must not outlive the
        // last factory sharing it.
        SShared& shared;
        Maker maker;
    };
};

// Starts each test with an empty slot whose surroundings all hold values that a reset would
// change: a custom name, bypass at 1, colors at 0.9 and one parameter assignment.
class LoadAudioPluginActionLoadingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = (std::filesystem::temp_directory_path() /
                  ("h168-slot-files-" + std::to_string(::getpid())))
                     .string();
        std::filesystem::create_directories(folder);
        // Only the names matter, since the loaders set up below ignore what is in the files.
        // Reverb.SO and Reverb.so differ in case alone.
        for (const char* file : {"Reverb.SO", "Reverb.so", "Reverb", "Reverb.xyz", "Broken.so"})
            std::ofstream(folder + "/" + file) << "module";
        name = skin.AddString("name");
        custom = skin.AddString("custom", "My Slot");
        bypass = skin.AddParam("bypass", 1.0);
        for (const char* id : {"color.r", "color.g", "color.b"})
        {
            colors.push_back(skin.AddParam(id, 0.9));
            // The default differs from the current 0.9, so a color that was reset to its default
            // can be told from one left alone.
            colors.back()->GetWritableInfo().SetDefault(0.25);
        }
        // Two folders separated by a semicolon; the file dialog is expected to start in the first.
        vstPath = skin.AddString("vst_path", (folder + ";/other/vst").c_str());
        mappingProperty = new DataModel::Objects::CCaptureCustomProperty();
        CParamsMappingTable table;
        EXPECT_TRUE(table.SetRowsCount(1));
        EXPECT_TRUE(table.AddTarget(0, 0, 1));
        mappingProperty->SetValue(table);
        EXPECT_TRUE(skin.model.AddProperty("mapping", mappingProperty, nullptr, true));
        skin.AddParam("macro", 0.0);
        // The plug-in is read from loadedPlugin when a file is loaded, not when the loader is
        // registered. release() hands the new value over to the caller.
        metadata.shared->loaders["so_file_loader"] = [this](const char*)
        { return MakeSlotValue(loadedPlugin, "Reverb").release(); };
        // The loader asked for when the extension has none of its own; its plug-in name "Any"
        // shows in the results that it was used.
        metadata.shared->loaders["ANY_file_loader"] = [this](const char*)
        { return MakeSlotValue(loadedPlugin, "Any").release(); };
        skin.slot->GetWritableInfo().SetMetadata(&metadata);
        // Answers are taken from the front of fileAnswers, one for each dialog. An empty entry or
        // an empty list leaves the path unset, which cancels.
        skin.AnswerFileDialogs(
            [this](const Platform::CFileRequest& request)
            {
                fileRequests.push_back(request);
                Platform::CFileAnswer answer;
                if (!fileAnswers.empty())
                {
                    if (!fileAnswers.front().empty())
                        answer.path = fileAnswers.front();
                    fileAnswers.erase(fileAnswers.begin());
                }
                return answer;
            });
        // Comes last, since the ids given here have to be known to the skin by now. The color id
        // "color" stands for the three parameters color.r, color.g and color.b.
        action = skin.MakeAction({{"plugin_property_id", "slot"},
                                  {"plugin_name_string_id", "name"},
                                  {"plugin_custom_name_string_id", "custom"},
                                  {"plugin_bypass_param_id", "bypass"},
                                  {"plugin_color_id", "color"},
                                  {"vst_path_string_id", "vst_path"},
                                  {"plugin_param_mapping_index", "0"},
                                  {"param_mapping_property_id", "mapping"},
                                  {"mapping_parameters_ids", "macro"}});
    }
    void TearDown() override
    {
        // Destroyed while the skin and the files still exist, as the action works on both.
        action.reset();
        std::filesystem::remove_all(folder);
    }
    [[nodiscard]] std::string File(const char* name) const { return folder + "/" + name; }
    [[nodiscard]] const CParamsMappingTable& Table() const
    {
        return *static_cast<const CParamsMappingTable*>(
            mappingProperty->GetValue().GetInterface(CParamsMappingTable::kClassId));
    }
    // Looks the value up on each call. Changing an option replaces the slot's value, so a pointer
    // kept from before such a call must not be used after it.
    [[nodiscard]] const CAudioPluginPropertyValue* Slot() const
    {
        return static_cast<const CAudioPluginPropertyValue*>(
            skin.slot->GetValue().GetInterface(CAudioPluginPropertyValue::kClassId));
    }

    std::string folder;
    CSlotSkin skin;
    CSlotLoaderMetadata metadata;
    // Also held by the fixture, so the plug-in outlives slot values that are replaced or removed
    // during a test.
    std::shared_ptr<CSlotTestPlugin> loadedPlugin =
        std::make_shared<CSlotTestPlugin>(3, true, true);
    DataModel::Objects::CCaptureString* name = nullptr;
    DataModel::Objects::CCaptureString* custom = nullptr;
    DataModel::Objects::CCaptureParam* bypass = nullptr;
    std::vector<DataModel::Objects::CCaptureParam*> colors;
    DataModel::Objects::CCaptureString* vstPath = nullptr;
    DataModel::Objects::CCaptureCustomProperty* mappingProperty = nullptr;
    std::vector<Platform::CFileRequest> fileRequests;
    // "" cancels.
    std::vector<std::string> fileAnswers;
    std::unique_ptr<CLoadAudioPluginAction> action;
};

TEST_F(LoadAudioPluginActionLoadingTest, TheLoaderIsChosenByTheFilesExtension)
{
    struct SCase
    {
        const char* path;
        std::vector<std::string> asked;
        const char* name;
    };
    // The extension is compared in lower case, so Reverb.SO asks for so_file_loader. A file
    // without an extension asks for none and leaves the slot empty. For .xyz the own loader is
    // asked for first and refused, then ANY_file_loader is used.
    const SCase cases[] = {
        {"Reverb.SO", {"so_file_loader"}, "Reverb"},
        {"Reverb", {}, "No Plug-in"},
        {"Reverb.xyz", {"xyz_file_loader", "ANY_file_loader"}, "Any"},
    };
    for (const SCase& c : cases)
    {
        // Puts the name back to "No Plug-in", so a case that loads nothing does not show the name
        // left by the case before it.
        action->RemovePlugin();
        metadata.shared->asked.clear();
        fileAnswers = {File(c.path)};
        action->LoadVSTPlugin();
        EXPECT_EQ(metadata.shared->asked, c.asked) << c.path;
        EXPECT_EQ(std::string(name->GetValue()), c.name) << c.path;
    }
    ASSERT_FALSE(fileRequests.empty());
    const Platform::CFileRequest& request = fileRequests.back();
    EXPECT_FALSE(request.isSave);
    EXPECT_EQ(request.title, "Open VST (64-bit)");
    // The start folder may be passed either as the initial folder or as the leading part of the
    // file name; both are accepted.
    EXPECT_TRUE(request.initialFolder == folder || request.fileName.rfind(folder + "/", 0) == 0)
        << request.initialFolder << " | " << request.fileName;
    EXPECT_EQ(request.filters,
              (std::vector<std::pair<std::string, std::string>>{{"VST Plug-In", "*.so"}}));
    EXPECT_EQ(request.owner, skin.harness.GetWindow().GetNativeHandle());

    // Cleared again, because the check after the cancelled dialog needs an empty record.
    metadata.shared->asked.clear();
    fileAnswers = {""};
    action->LoadVST3Plugin();
    EXPECT_EQ(fileRequests.back().title, "Open VST3 (64-bit)");
    EXPECT_EQ(fileRequests.back().filters,
              (std::vector<std::pair<std::string, std::string>>{{"VST3 Plug-In", "*.vst3"}}));
    EXPECT_TRUE(metadata.shared->asked.empty()) << "a cancelled dialog loads nothing";
}

TEST_F(LoadAudioPluginActionLoadingTest, ALoadResetsTheSlotEachWriteInsideACapture)
{
    int captures = 0;
    System::Testing::CFunctionCommand countCapture([&] { ++captures; });
    // One load begins five captures: one for the slot, one for the bypass and one for each of the
    // three colors. Names and mapping are written too, but are not counted here.
    std::vector<Core::ICapture*> captured = {skin.slot, bypass, colors[0], colors[1], colors[2]};
    for (Core::ICapture* object : captured)
        object->GetBeginCaptureEvent().AddListener(countCapture);
    ASSERT_EQ(Table().GetEntriesCount(0), 1);

    fileAnswers = {File("Reverb.so")};
    action->LoadVSTPlugin();
    // The listener is a local object, so it is taken off every object before the test returns.
    for (Core::ICapture* object : captured)
        object->GetBeginCaptureEvent().RemoveListener(countCapture);
    EXPECT_TRUE(action->IsLoaded());
    EXPECT_EQ(std::string(name->GetValue()), "Reverb");
    EXPECT_EQ(std::string(custom->GetValue()), "");
    EXPECT_EQ(bypass->GetValue(), 0.0);
    for (auto* color : colors)
        EXPECT_EQ(color->GetValue(), 0.25);
    EXPECT_EQ(Table().GetEntriesCount(0), 0) << "the slot's assignments are released";
    EXPECT_EQ(captures, 5);
    EXPECT_TRUE(skin.boxes.empty());
}

TEST_F(LoadAudioPluginActionLoadingTest, ChoosingTheValueTheSlotHoldsChangesNothing)
{
    // With the processor bypassed the bypass parameter stays at 1, so a reset to 0 by the load
    // would be noticed.
    loadedPlugin->processor.SetBypass(true);
    // Uses the comparing class, since the action has to find the loaded value equal to the one in
    // the slot.
    auto current = std::make_unique<CComparedSlotValue>();
    current->SetPlugin(loadedPlugin, "Reverb");
    skin.SetSlot(*current);
    // The loader returns a separate object equal to the current value. Capturing the local by
    // reference is fine here, as the loader runs only while this test does.
    metadata.shared->loaders["so_file_loader"] = [&](const char*) { return current->Clone(); };
    int changes = 0;
    System::Testing::CFunctionCommand count([&] { ++changes; });
    skin.slot->GetValueChangedEvent().AddListener(count);
    fileAnswers = {File("Reverb.so")};
    action->LoadVSTPlugin();
    skin.slot->GetValueChangedEvent().RemoveListener(count);
    // The file is still read: the comparison needs the loaded value, and only after it is
    // everything left as it was.
    EXPECT_EQ(metadata.shared->loadedPaths, std::vector<std::string>{File("Reverb.so")});
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(std::string(custom->GetValue()), "My Slot");
    EXPECT_EQ(bypass->GetValue(), 1.0);
    EXPECT_EQ(Table().GetEntriesCount(0), 1);
}

TEST_F(LoadAudioPluginActionLoadingTest, AFileThatLoadsWithoutAPluginShowsMissingAndTheBox)
{
    // The loader succeeds in making a value, but one without a plug-in. This counts as missing and
    // not as an empty slot, hence the different name text and the box.
    metadata.shared->loaders["so_file_loader"] = [](const char*)
    { return MakeSlotValue(nullptr, "").release(); };
    fileAnswers = {File("Broken.so")};
    action->LoadVSTPlugin();
    EXPECT_EQ(std::string(name->GetValue()), "Plug-In Missing!");
    ASSERT_EQ(skin.boxes.size(), 1U);
    EXPECT_EQ(skin.boxes[0].caption, "Error Loading ");
}

TEST_F(LoadAudioPluginActionLoadingTest, RemoveEmptiesTheSlotAndClearsNameAndColors)
{
    // Set before the value goes into the slot, so the bypass parameter is 1 before the removal and
    // the last check can show that it was not touched.
    loadedPlugin->processor.SetBypass(true);
    skin.SetSlot(*MakeSlotValue(loadedPlugin, "Reverb"));
    ASSERT_TRUE(action->IsLoaded());
    action->RemovePlugin();
    EXPECT_FALSE(action->HasPluginValue());
    EXPECT_EQ(std::string(name->GetValue()), "No Plug-in");
    EXPECT_EQ(std::string(custom->GetValue()), "");
    for (auto* color : colors)
        EXPECT_EQ(color->GetValue(), 0.25);
    EXPECT_EQ(Table().GetEntriesCount(0), 0);
    EXPECT_EQ(bypass->GetValue(), 1.0) << "remove leaves the bypass as it was";
}

// Each setter copies the current value, changes one option and puts the copy into the slot. What
// was not changed, including the plug-in, has to survive the copy.
TEST_F(LoadAudioPluginActionLoadingTest, OptionsReplaceTheValueByACopyInsideACapture)
{
    skin.SetSlot(*MakeSlotValue(loadedPlugin, "Reverb"));
    ASSERT_NE(Slot(), nullptr);
    const int32_t quality = Slot()->GetOversamplingQuality();
    int captures = 0;
    System::Testing::CFunctionCommand countCapture([&] { ++captures; });
    skin.slot->GetBeginCaptureEvent().AddListener(countCapture);

    action->SetOversamplingRatio(4.0);
    EXPECT_EQ(Slot()->GetOversamplingRatio(), 4.0);
    EXPECT_EQ(Slot()->GetOversamplingQuality(), quality);
    action->SetOversamplingQuality(2);
    // The ratio set by the previous call must still be there, or the second copy was not made from
    // the current value.
    EXPECT_EQ(Slot()->GetOversamplingRatio(), 4.0);
    EXPECT_EQ(Slot()->GetOversamplingQuality(), 2);
    const bool infinite = Slot()->IsInfiniteTail();
    action->ToggleSuspendOnSilence();
    EXPECT_EQ(Slot()->IsInfiniteTail(), !infinite);
    // Three setters were called, with one capture for each.
    EXPECT_EQ(captures, 3);
    skin.slot->GetBeginCaptureEvent().RemoveListener(countCapture);
    EXPECT_TRUE(action->IsLoaded()) << "the copies keep the plug-in";
}

// The audio I/O window, titled after the slot, closed with Ok: an unchanged map leaves the value,
// a changed one puts a value holding it into the slot; Cancel changes nothing.
TEST_F(LoadAudioPluginActionLoadingTest, AudioIOReplacesTheValueOnlyForAnEditedMapAndOk)
{
    skin.SetSlot(*MakeSlotValue(loadedPlugin, "Reverb"));
    const bool wasMuting = Slot()->GetIOMap().IsMuteUnusedChannels();
    int changes = 0;
    System::Testing::CFunctionCommand count([&] { ++changes; });
    // Added after the slot was filled, so changes counts only what the window does.
    skin.slot->GetValueChangedEvent().AddListener(count);
    std::string title;
    // Opens the window and works it once: toggles the mute box if asked, then clicks the button
    // named end.
    const auto clickInWindow = [&](bool toggleMute, const char* end)
    {
        // EditIOMap() does not return before the window is closed, so the clicks have to be queued
        // first and run from inside its message loop. The two arguments are captured by value, the
        // rest by reference.
        Platform::Headless::WhenIdle(
            [&, toggleMute, end]
            {
                // The top-level window whose title ends with " Audio I/O".
                Platform::WindowHandle window = Platform::GetWindow(
                    skin.harness.GetWindow().GetNativeHandle(), Platform::Gw::HwndFirst);
                // Walks the siblings of the main window from the first one on. If none matches,
                // the loop ends with kNoWindow and the assertion below reports it.
                for (; window != Platform::kNoWindow;
                     window = Platform::GetWindow(window, Platform::Gw::HwndNext))
                {
                    title = Platform::GetWindowText(window);
                    // " Audio I/O" has 10 characters. The length is tested first because the
                    // subtraction is unsigned: for a title of 9 characters, 9 - 10 wraps round to
                    // the value rfind returns for "not found", and the two would wrongly compare
                    // equal.
                    if (title.size() > 10 && title.rfind(" Audio I/O") == title.size() - 10)
                        break;
                }
                ASSERT_NE(window, Platform::kNoWindow);
                if (toggleMute)
                {
                    const auto boxes = IOWindowTesting::IOWindowChildren(
                        window, Platform::kButtonClass, "Mute unused channels");
                    ASSERT_EQ(boxes.size(), 1U);
                    Platform::Headless::Click(boxes.front());
                }
                const auto buttons =
                    IOWindowTesting::IOWindowChildren(window, Platform::kButtonClass, end);
                ASSERT_EQ(buttons.size(), 1U) << end;
                Platform::Headless::Click(buttons.front());
            });
        action->EditIOMap();
    };
    clickInWindow(false, "Ok");
    // The custom name is used for the title, not the plug-in's name "Reverb".
    EXPECT_EQ(title, "My Slot Audio I/O");
    EXPECT_EQ(changes, 0) << "Ok without a change leaves the value";
    clickInWindow(true, "Cancel");
    EXPECT_EQ(changes, 0) << "Cancel leaves the value although the copy changed";
    // The cancelled edit was dropped, so this toggle starts from the original state again and ends
    // at the opposite of wasMuting.
    clickInWindow(true, "Ok");
    skin.slot->GetValueChangedEvent().RemoveListener(count);
    EXPECT_EQ(changes, 1);
    ASSERT_NE(Slot(), nullptr);
    EXPECT_EQ(Slot()->GetIOMap().IsMuteUnusedChannels(), !wasMuting);
}

TEST_F(LoadAudioPluginActionLoadingTest, TheAudioSetUpComesFromTheSkinsParameters)
{
    // The fixture sets none of these numbers itself; they are what the skin made by CSlotSkin
    // provides.
    const Plugin::CCustomPropertyProcessingSetup setup = action->GetAudioSetup();
    EXPECT_EQ(setup.sampleRate, 48000.0);
    EXPECT_EQ(setup.maxBlockSize, 512);
    EXPECT_EQ(setup.inputChannels, 2);
    EXPECT_EQ(setup.outputChannels, 2);
    EXPECT_EQ(setup.inputBusses, 2);
    EXPECT_EQ(setup.outputBusses, 2);
}

} // namespace
} // namespace Mirren::Audio::PluginHost

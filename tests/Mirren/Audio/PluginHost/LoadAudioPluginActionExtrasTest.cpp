// The load action's generic editor for plug-ins without their own (a real skin editor over a
// small skin file, opened in the slot's editor window on the headless desktop), and the extra
// object that copy and paste carry with the slot: its clipboard item, its paste, and a copy made
// in one plug-in instance pasted in another of the same process.
#include "Mirren/Audio/PluginHost/LoadAudioPluginAction.h"

#include "Mirren/AppEngine/GUIActions/ObjectDataProvider.h"
#include "Mirren/AppEngine/GUIActions/ObjectExchange.h"
#include "Mirren/Audio/PluginGUI/PluginSkinEditor.h"
#include "Mirren/Audio/PluginHost/ParamsMappingTable.h"
#include "Mirren/Audio/PluginHost/PluginEditorWindow.h"
#include "Mirren/Audio/PluginHost/SlotClipboard.h"
#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/Core/ConstBuffer.h"
#include "Mirren/DataModel/EmptyDynamicPropertyValue.h"
#include "Mirren/System/Clipboard.h"
#include "Mirren/System/InProcessClipboardStore.h"
#include "tests/Mirren/Audio/PluginHost/LoadActionTestSupport.h"
#include "tests/Mirren/System/InvokerTestSupport.h"
#include "tests/Support/AllocationCounting.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::Audio::PluginHost
{
namespace
{

using SlotTesting::CSlotSkin;
using SlotTesting::CSlotTestPlugin;
using SlotTesting::MakeSlotValue;

constexpr const char* kExtrasDataName = "AudioPluginExtraData";

// A skin of 120 x 80 for the generic editor, in a folder of the test's own.
class CExtrasSkinFile
{
public:
    CExtrasSkinFile()
        : folder(std::filesystem::path(testing::TempDir()) /
                 ("h184-generic-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "generic.xml") << "<SKIN width='120' height='80'></SKIN>";
    }
    ~CExtrasSkinFile()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    [[nodiscard]] std::string Path() const { return (folder / "generic.xml").string(); }

private:
    const std::filesystem::path folder;
};

// The bytes the clipboard holds under format; empty when it holds none.
std::string ExtrasClipboardBytes(System::IClipboard& clipboard, const std::string& format)
{
    const std::unique_ptr<Core::IConstBuffer> data(clipboard.GetData(format.c_str()));
    if (data == nullptr)
        return {};
    return std::string(static_cast<const char*>(data->GetData()), data->GetSize());
}

std::set<std::string> ExtrasClipboardFormats(System::IClipboard& clipboard)
{
    std::set<std::string> formats;
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> it(clipboard.GetFormats());
    if (it == nullptr)
        return formats;
    for (it->First(); !it->IsDone(); it->Next())
        formats.insert(it->GetCurrent());
    return formats;
}

class LoadAudioPluginActionGenericEditorTest : public testing::Test
{
protected:
    std::unique_ptr<CLoadAudioPluginAction> MakeAction(const std::string& skinPath)
    {
        return skin.MakeAction({{"plugin_property_id", "slot"},
                                {"plugin_show_editor_param_id", "show"},
                                {"generic_editor_skin_path", skinPath}});
    }

    CExtrasSkinFile skinFile;
    CSlotSkin skin;
    DataModel::Objects::CCaptureParam* show = skin.AddParam("show", 0.0);
};

TEST_F(LoadAudioPluginActionGenericEditorTest, TheWindowShowsTheOwnEditorTheGenericOneOrNothing)
{
    enum class Shown { Own, Generic, Nothing };
    const struct
    {
        const char* name;
        bool hasEditor;
        bool hasPath;
        Shown shown;
    } kCases[] = {
        {"own editor, path set", true, true, Shown::Own},
        {"own editor, no path", true, false, Shown::Own},
        {"no editor, path set", false, true, Shown::Generic},
        {"no editor, no path", false, false, Shown::Nothing},
    };
    for (const auto& test : kCases)
    {
        SCOPED_TRACE(test.name);
        show->SetValue(0.0);
        skin.SetSlot(DataModel::Objects::CEmptyDynamicPropertyValue());
        auto action = MakeAction(test.hasPath ? skinFile.Path() : "");
        auto plugin = std::make_shared<CSlotTestPlugin>(2, false, test.hasEditor);
        skin.SetSlot(*MakeSlotValue(plugin, "Echo"));
        EXPECT_EQ(action->GetGenericEditor(), nullptr) << "built at the first need only";
        show->SetValue(1.0);

        CPluginEditorWindow* const window = action->GetEditorControl().GetWindow();
        ASSERT_NE(window, nullptr);
        switch (test.shown)
        {
        case Shown::Own:
            EXPECT_EQ(window->GetEditor(), &plugin->editor);
            EXPECT_EQ(plugin->editor.opens, 1);
            EXPECT_EQ(action->GetGenericEditor(), nullptr);
            EXPECT_TRUE(window->IsCreated());
            break;
        case Shown::Generic:
            ASSERT_NE(action->GetGenericEditor(), nullptr);
            EXPECT_EQ(window->GetEditor(), &action->GetGenericEditor()->GetEditor());
            EXPECT_EQ(action->GetGenericEditor()->GetPlugin(), plugin.get());
            EXPECT_EQ(action->GetGenericEditor()->GetSkinChoice().GetSkinFilePath().c_str(),
                      skinFile.Path());
            EXPECT_TRUE(window->IsCreated());
            EXPECT_EQ(window->GetEditor()->GetSize(), (Core::C2DSize{120, 80}))
                << "the skin is open at its size";
            EXPECT_TRUE(skin.boxes.empty()) << "the skin loaded without complaint";
            break;
        case Shown::Nothing:
            EXPECT_EQ(window->GetEditor(), nullptr);
            EXPECT_FALSE(window->IsCreated());
            EXPECT_EQ(action->GetGenericEditor(), nullptr);
            break;
        }
    }
}

// The generic editor is made at the skin's zoom, follows each plug-in in the open window and
// goes with the last one.
TEST_F(LoadAudioPluginActionGenericEditorTest, TheGenericEditorFollowsThePluginsAndGoesWithThem)
{
    auto* const zoom = Runtime::QueryInterface<DataModel::ParamObject>(
        skin.model.GetObjects().GetObject("gui.zoom"));
    ASSERT_NE(zoom, nullptr);
    zoom->SetValue(150.0);
    auto action = MakeAction(skinFile.Path());
    auto first = std::make_shared<CSlotTestPlugin>(2, false, false);
    skin.SetSlot(*MakeSlotValue(first, "Echo"));
    show->SetValue(1.0);
    CPluginEditorWindow* const window = action->GetEditorControl().GetWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(action->GetGenericEditor(), nullptr);
    EXPECT_DOUBLE_EQ(action->GetGenericEditor()->GetSkinChoice().GetScaleFactor(), 1.5);
    EXPECT_EQ(action->GetGenericEditor()->GetPlugin(), first.get());

    auto second = std::make_shared<CSlotTestPlugin>(3, false, false);
    skin.SetSlot(*MakeSlotValue(second, "Chorus"));
    EXPECT_EQ(action->GetEditorControl().GetWindow(), window) << "the window stays";
    ASSERT_NE(action->GetGenericEditor(), nullptr);
    EXPECT_EQ(action->GetGenericEditor()->GetPlugin(), second.get());
    EXPECT_EQ(window->GetEditor(), &action->GetGenericEditor()->GetEditor());
    EXPECT_TRUE(window->IsCreated());

    auto own = std::make_shared<CSlotTestPlugin>(1, false, true);
    skin.SetSlot(*MakeSlotValue(own, "Own"));
    EXPECT_EQ(action->GetGenericEditor(), nullptr) << "released with the plug-in it showed";
    EXPECT_EQ(window->GetEditor(), &own->editor);

    skin.SetSlot(*MakeSlotValue(second, "Chorus"));
    ASSERT_NE(action->GetGenericEditor(), nullptr);
    skin.SetSlot(DataModel::Objects::CEmptyDynamicPropertyValue());
    EXPECT_EQ(action->GetGenericEditor(), nullptr);
    EXPECT_EQ(action->GetEditorControl().GetWindow(), nullptr);
}

// The generic editor is made before it has a window, at the skin's zoom: the skin reload that a
// new scale asks for cannot be posted yet, and the refused reload is not left behind.
TEST(LoadAudioPluginActionGenericEditorLifeTest, AScaleSetBeforeTheWindowLeavesNothingBehind)
{
    Plugin::CPluginSkinEditor editor(nullptr, 1.0);
    Testing::CAllocationCounter counter;
    (void)editor.SetScaleFactor(1.5);
    const int frees = counter.GetFreesCount();
    const int allocations = counter.Stop();
    EXPECT_EQ(allocations, frees);
    EXPECT_DOUBLE_EQ(editor.GetSkinChoice().GetScaleFactor(), 1.5);
}

// A slot holding a 4x value named "Hall" whose parameters 0 and 1 sit on controls 0 and 1, with
// the extra parameter "extra" at 0.25 and the extra string "notes".
class LoadAudioPluginActionExtraObjectTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mapping = new DataModel::Objects::CCaptureCustomProperty();
        AssignControls();
        ASSERT_TRUE(skin.model.AddProperty("mapping", mapping, nullptr, true));
        skin.AddParam("c0", 0.0);
        skin.AddParam("c1", 0.0);
        name = skin.AddString("name", "Hall");
        extra = skin.AddParam("extra", 0.25);
        notes = skin.AddString("notes", "dark room");
        auto value = std::make_unique<CBuiltInPluginPropertyValue>();
        value->SetOversampling(4.0, 2);
        skin.SetSlot(*value);
    }
    // Parameters 0 and 1 of slot 0 on controls 0 and 1 (a paste releases them).
    void AssignControls()
    {
        CParamsMappingTable table;
        ASSERT_TRUE(table.SetRowsCount(2));
        ASSERT_TRUE(table.AddTarget(0, 0, 0));
        ASSERT_TRUE(table.AddTarget(1, 0, 1));
        mapping->SetValue(table);
    }
    std::unique_ptr<CLoadAudioPluginAction> MakeSource(const char* extraId)
    {
        return skin.MakeAction({{"plugin_property_id", "slot"},
                                {"plugin_custom_name_string_id", "name"},
                                {"plugin_param_mapping_index", "0"},
                                {"param_mapping_property_id", "mapping"},
                                {"mapping_parameters_ids", "c0;c1"},
                                {"copy_paste_extra_object_id", extraId}});
    }
    [[nodiscard]] static System::IClipboard& Clipboard() { return *System::GetSystemClipboard(); }
    // The item a provider named "AudioPluginExtraData" writes for object, on a clipboard of its
    // own: its format name and bytes.
    static std::pair<std::string, std::string> ReferenceItem(Runtime::IDynamicObject* object)
    {
        System::CInProcessClipboardStore store;
        System::CClipboard clipboard(store);
        AppEngine::CObjectDataProvider provider;
        provider.applicativeType = kExtrasDataName;
        provider.SetObject(object);
        EXPECT_TRUE(provider.WriteData(clipboard, nullptr));
        const std::string format = AppEngine::GUIActions::MakeObjectExchangeFormatName(
                                       Core::CCharString(kExtrasDataName), object)
                                       .c_str();
        return {format, ExtrasClipboardBytes(clipboard, format)};
    }

    CSlotSkin skin;
    DataModel::Objects::CCaptureCustomProperty* mapping = nullptr;
    DataModel::Objects::CCaptureString* name = nullptr;
    DataModel::Objects::CCaptureParam* extra = nullptr;
    DataModel::Objects::CCaptureString* notes = nullptr;
};

// The copy holds the slot's three items and the extra object's own, which a paste puts back into
// the object: a parameter and a string.
TEST_F(LoadAudioPluginActionExtraObjectTest, TheExtraObjectTravelsWithTheSlot)
{
    const struct
    {
        const char* id;
        std::function<void()> change;
        std::function<bool()> isRestored;
    } kCases[] = {
        {"extra", [&] { extra->SetValue(0.75); }, [&] { return extra->GetValue() == 0.25; }},
        {"notes", [&] { notes->SetValue("bright hall"); },
         [&] { return std::string(notes->GetValue()) == "dark room"; }},
    };
    for (const auto& test : kCases)
    {
        SCOPED_TRACE(test.id);
        AssignControls();
        auto action = MakeSource(test.id);
        Runtime::IDynamicObject* const object = skin.model.GetObjects().GetObject(test.id);
        const auto [format, bytes] = ReferenceItem(object);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(format.rfind(std::string("_HalvernAudio_-[") + kExtrasDataName + "]-" +
                                   AppEngine::GUIActions::kObjectDataTypeKeyPrefix,
                               0),
                  0U)
            << format;

        action->CopySlot();
        EXPECT_EQ(ExtrasClipboardBytes(Clipboard(), format), bytes) << "byte for byte";
        const std::set<std::string> formats = ExtrasClipboardFormats(Clipboard());
        EXPECT_EQ(formats.size(), 4U) << "value, name, parameter list, extra object";
        EXPECT_EQ(formats.count(format), 1U);
        EXPECT_TRUE(action->HasClipboardSlot());
        EXPECT_TRUE(action->HasClipboardParamsMap());

        test.change();
        action->PasteSlot();
        EXPECT_TRUE(test.isRestored());
    }
}

// No extra object: an id that names nothing is logged and nothing extra is copied; a clipboard
// without the item leaves the pasting slot's object as it was, without a gesture on it.
TEST_F(LoadAudioPluginActionExtraObjectTest, WithoutTheItemTheObjectStaysAsItWas)
{
    auto ghost = MakeSource("ghost");
    EXPECT_EQ(skin.Logged(),
              (std::vector<std::string>{"ghost: Unknown identifier (object does not exist)."}));
    ghost->CopySlot();
    EXPECT_EQ(ExtrasClipboardFormats(Clipboard()).size(), 3U);

    auto action = MakeSource("extra");
    extra->SetValue(0.5);
    int gestures = 0;
    System::Testing::CFunctionCommand countGesture([&] { ++gestures; });
    extra->GetBeginCaptureEvent().AddListener(countGesture);
    action->PasteSlot();
    extra->GetBeginCaptureEvent().RemoveListener(countGesture);
    EXPECT_EQ(extra->GetValue(), 0.5);
    EXPECT_EQ(gestures, 0);
    EXPECT_EQ(std::string(name->GetValue()), "Hall") << "the rest of the paste took place";
}

// Two plug-in instances in one process, each with its own skin model, GUI thread invoker and
// mapping table: what one copies the other pastes, with its map and its extra object.
TEST(LoadAudioPluginActionInstancesTest, ACopyInOneInstanceIsPastedInAnother)
{
    // The second instance's desktop set-up closes the first one's window: the first instance
    // copies without a widget.
    CSlotSkin first;
    CSlotSkin second;
    auto* const firstName = first.AddString("name", "Hall");
    auto* const firstExtra = first.AddString("notes", "dark room");
    auto* const firstMapping = new DataModel::Objects::CCaptureCustomProperty();
    {
        CParamsMappingTable table;
        ASSERT_TRUE(table.SetRowsCount(3));
        ASSERT_TRUE(table.AddTarget(0, 0, 4));
        ASSERT_TRUE(table.AddTarget(2, 0, 1));
        firstMapping->SetValue(table);
    }
    ASSERT_TRUE(first.model.AddProperty("mapping", firstMapping, nullptr, true));
    for (const char* control : {"c0", "c1", "c2"})
        first.AddParam(control, 0.0);
    {
        auto value = std::make_unique<CBuiltInPluginPropertyValue>();
        value->SetOversampling(2.0, 1);
        first.SetSlot(*value);
    }
    auto source = first.MakeAction({{"plugin_property_id", "slot"},
                                    {"plugin_custom_name_string_id", "name"},
                                    {"plugin_param_mapping_index", "0"},
                                    {"param_mapping_property_id", "mapping"},
                                    {"mapping_parameters_ids", "c0;c1;c2"},
                                    {"copy_paste_extra_object_id", "notes"}},
                                   nullptr, false);

    auto* const secondName = second.AddString("title", "Old");
    auto* const secondExtra = second.AddString("remarks", "");
    auto* const secondMapping = new DataModel::Objects::CCaptureCustomProperty();
    ASSERT_TRUE(second.model.AddProperty("map", secondMapping, nullptr, true));
    for (const char* control : {"k0", "k1", "k2", "k3"})
        second.AddParam(control, 0.0);
    auto target = second.MakeAction({{"plugin_property_id", "slot"},
                                     {"plugin_custom_name_string_id", "title"},
                                     {"plugin_param_mapping_index", "5"},
                                     {"param_mapping_property_id", "map"},
                                     {"mapping_parameters_ids", "k0;k1;k2;k3"},
                                     {"copy_paste_extra_object_id", "remarks"}});

    source->CopySlot();
    EXPECT_TRUE(target->HasClipboardSlot());
    EXPECT_TRUE(target->HasClipboardParamsMap());
    target->PasteSlotWithMap();

    const auto* const pasted = static_cast<const CAudioPluginPropertyValue*>(
        second.slot->GetValue().GetInterface(CAudioPluginPropertyValue::kClassId));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->GetOversamplingRatio(), 2.0);
    EXPECT_EQ(pasted->GetOversamplingQuality(), 1);
    EXPECT_EQ(std::string(secondName->GetValue()), "Hall");
    EXPECT_EQ(std::string(secondExtra->GetValue()), "dark room");
    const auto* const table = static_cast<const CParamsMappingTable*>(
        secondMapping->GetValue().GetInterface(CParamsMappingTable::kClassId));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetRowsCount(), 2) << "parameters 4 and 1 on the first free controls";
    ASSERT_EQ(table->GetEntriesCount(0), 1);
    EXPECT_EQ(table->GetEntry(0, 0)->pluginPropIndex, 5);
    EXPECT_EQ(table->GetEntry(0, 0)->paramIndex, 4);
    ASSERT_EQ(table->GetEntriesCount(1), 1);
    EXPECT_EQ(table->GetEntry(1, 0)->paramIndex, 1);
    // The first instance is untouched.
    EXPECT_EQ(std::string(firstName->GetValue()), "Hall");
    EXPECT_EQ(std::string(firstExtra->GetValue()), "dark room");
}

} // namespace
} // namespace Mirren::Audio::PluginHost

// The hosted VST3 plug-in reference and loader with the tests' own bundles: the class ID's
// text, the stored form with the state under the class's key, a bundle that offers several
// audio classes, a class that claims 17 buses (refused with its reason while the stored state
// is kept), a missing bundle, and the registrations.
#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/PluginHost/PluginSlotDialogs.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3PluginLoaders.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3PluginPropertyValue.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3StateData.h"
#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "tests/Mirren/Audio/PluginHost/VST3Host/TestBundle/RecordedBundle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Mirren::Audio::VST3Host::Testing
{
namespace
{

using DataModel::Objects::IDynamicPropertyValue;
using Serialization::CMemDataObject;

// Records what the slot asks; answers every choice with answer.
class CVST3ScriptedDialogs : public PluginHost::IPluginSlotDialogs
{
public:
    // Installs itself as the dialogs for as long as it lives and remembers the ones it replaces.
    // The destructor puts those back, so a test that ends early on a failed assertion still leaves
    // the setting as it was.
    CVST3ScriptedDialogs() { previous = PluginHost::SetPluginSlotDialogs(this); }
    // A copy would put the previous dialogs back a second time, possibly while the first object is
    // still in use.
    CVST3ScriptedDialogs(const CVST3ScriptedDialogs&) = delete;
    CVST3ScriptedDialogs& operator=(const CVST3ScriptedDialogs&) = delete;
    ~CVST3ScriptedDialogs() override { PluginHost::SetPluginSlotDialogs(previous); }

    [[nodiscard]] int ChooseItem(GUI::IWindow* /*owner*/, const char* title,
                                 const char* /*prompt*/,
                                 const std::vector<Core::CCharString>& items,
                                 int /*selected*/) override
    {
        // Kept as a copy, so the caller's text need not outlive the call.
        titles.emplace_back(title);
        itemCounts.push_back(static_cast<int>(items.size()));
        return answer;
    }
    void ShowError(GUI::IWindow* /*owner*/, const char* /*title*/, const char* text) override
    {
        errors.emplace_back(text);
    }

    // Index of the item to choose. A test sets it before each load; -1 stands for a cancelled
    // choice.
    int answer = 0;
    std::vector<std::string> titles;
    std::vector<int> itemCounts;
    std::vector<std::string> errors;

private:
    PluginHost::IPluginSlotDialogs* previous = nullptr;
};

// Gives a marker for an absent entry, so a failed comparison tells a missing text from an empty
// one.
std::string ReadVST3Text(CMemDataObject& record, const char* name)
{
    char* text = nullptr;
    if (!record.ReadString(name, text))
        return "<missing>";
    // Takes over the array that ReadString allocated. The returned string is built from it before
    // it is freed.
    const std::unique_ptr<char[]> owned(text);
    return text;
}

// Each of the four words gives eight digits, highest first, making 32 in all. The id contains the
// digits A to F so that the letter case shows. Parsing must give the same id back and refuse text
// that is too short.
TEST(VST3PluginReferenceTest, TheClassIdTextIsTheBytesInOrderInUpperCase)
{
    const Steinberg::FUID id(0x01234567, 0x89ABCDEF, 0x02468ACE, 0x13579BDF);
    const Core::CCharString text = FormatVST3ClassId(id);
    EXPECT_STREQ(text.c_str(), "0123456789ABCDEF02468ACE13579BDF");
    Steinberg::FUID parsed;
    ASSERT_TRUE(ParseVST3ClassId(text.c_str(), parsed));
    EXPECT_TRUE(parsed == id);
    EXPECT_FALSE(ParseVST3ClassId("0123", parsed));
}

// Saves a loaded plug-in, restores it from the record, and then checks what equality takes into
// account: the class within the bundle, the tail option and the oversampling ratio.
TEST(VST3PluginReferenceTest, StoresTheModuleAndStateAndLoadsThemBack)
{
    const std::string bundle = BundlePath(kMainBundle);
    CVST3PluginPropertyValue reference;
    ASSERT_TRUE(reference.LoadPluginFromPath(bundle.c_str(), ClassId(kSingle)))
        << reference.GetLoadFailure().c_str();
    CMemDataObject saved;
    ASSERT_TRUE(reference.Serialize(saved));
    const std::string idText = FormatVST3ClassId(ClassId(kSingle)).c_str();
    EXPECT_EQ(ReadVST3Text(saved, "type"), "vst3");
    EXPECT_EQ(ReadVST3Text(saved, "pluginID"), idText);
    // Outside the VST3 folder: absolute, without the extension.
    EXPECT_EQ(ReadVST3Text(saved, "path"), bundle.substr(0, bundle.size() - 5));
    // The state's key contains the class id, so state stored for one class is not picked up by
    // another.
    EXPECT_TRUE(saved.HasEntry(("plugin" + idText).c_str()));

    CVST3PluginPropertyValue restored;
    EXPECT_TRUE(restored.DeSerialize(saved));
    EXPECT_TRUE(restored.IsPluginAttached());
    // The record holds the path without its five-character extension, so restoring has to add it
    // again.
    EXPECT_STREQ(restored.GetPath().c_str(), bundle.c_str());
    EXPECT_TRUE(restored.IsEqual(reference));
    CVST3PluginPropertyValue otherClass;
    ASSERT_TRUE(otherClass.LoadPluginFromPath(bundle.c_str(), ClassId(kStateless)));
    EXPECT_FALSE(otherClass.IsEqual(reference));

    // The slot options count too: the slot menu's copies are changes of the slot.
    const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> tail(reference.Clone());
    auto& tailValue = dynamic_cast<CVST3PluginPropertyValue&>(*tail);
    // Inverts the current setting, so the copy differs whatever the default is.
    tailValue.SetInfiniteTail(!reference.IsInfiniteTail());
    EXPECT_FALSE(tailValue.IsEqual(reference));
    const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> ratio(reference.Clone());
    auto& ratioValue = dynamic_cast<CVST3PluginPropertyValue&>(*ratio);
    // Passes the present quality through, leaving the ratio as the only difference.
    ratioValue.SetOversampling(2.0, reference.GetOversamplingQuality());
    EXPECT_FALSE(ratioValue.IsEqual(reference));
    // Asked from the other side too, since a comparison of options must be symmetric.
    EXPECT_FALSE(reference.IsEqual(ratioValue));
}

TEST(VST3PluginReferenceTest, AMissingBundleKeepsItsStateUnchanged)
{
    CVST3PluginPropertyValue reference;
    ASSERT_TRUE(reference.LoadPluginFromPath(BundlePath(kMainBundle).c_str(), ClassId(kSingle)));
    CMemDataObject saved;
    ASSERT_TRUE(reference.Serialize(saved));
    // Changes only the path. The class id and the state stay as the loaded plug-in wrote them.
    ASSERT_TRUE(saved.WriteString("path", "/nonexistent/corvex/Gone"));

    CVST3PluginPropertyValue missing;
    // Reading succeeds although nothing can be attached. The state is kept aside, so saving a
    // project on a machine without the plug-in does not lose its settings.
    EXPECT_TRUE(missing.DeSerialize(saved));
    EXPECT_FALSE(missing.IsPluginAttached());
    ASSERT_NE(missing.GetSavedState(), nullptr);
    CMemDataObject resaved;
    ASSERT_TRUE(missing.Serialize(resaved));
    const std::string key = std::string("plugin") + FormatVST3ClassId(ClassId(kSingle)).c_str();
    CVST3StateData before;
    CVST3StateData after;
    ASSERT_TRUE(saved.ReadObject(key.c_str(), before));
    ASSERT_TRUE(resaved.ReadObject(key.c_str(), after));
    // The states are compared by their number of entries and the size of their binary image.
    EXPECT_EQ(before.GetRecord().GetEntryCount(), after.GetRecord().GetEntryCount());
    EXPECT_EQ(before.GetRecord().GetBinaryImageSize(), after.GetRecord().GetBinaryImageSize());
}

// First learns the position of the wide class from the iterator, then answers the chooser with it.
// This relies on both listing the classes in the same order. The refusal must reach the user
// through ShowError with the loader's own reason attached.
TEST(VST3PluginLoaderTest, AModuleOfSeveralClassesAsksAndAWideClassIsRefusedWithItsReason)
{
    CVST3ScriptedDialogs dialogs;
    CVST3PluginIterator iterator(BundlePath(kMainBundle).c_str());
    std::vector<std::string> names;
    int wideIndex = -1;
    for (iterator.First(); !iterator.IsDone(); iterator.Next())
    {
        const auto* current =
            dynamic_cast<const CVST3PluginPropertyValueFactory*>(iterator.GetCurrent());
        ASSERT_NE(current, nullptr);
        // The size before the name is added is the index the current class is about to get.
        if (current->GetClassId() == ClassId(kWide))
            wideIndex = static_cast<int>(names.size());
        names.emplace_back(current->GetName());
    }
    iterator.MoveToEnd();
    ASSERT_GT(names.size(), 1u);
    ASSERT_GE(wideIndex, 0);

    dialogs.answer = wideIndex;
    CVST3PluginPropertyLoader loader;
    EXPECT_EQ(loader.Load(BundlePath(kMainBundle).c_str()), nullptr);
    ASSERT_EQ(dialogs.titles.size(), 1u);
    EXPECT_EQ(dialogs.titles[0], "VST3 Plug-In Shell - Select");
    EXPECT_EQ(dialogs.itemCounts[0], static_cast<int>(names.size()));
    ASSERT_EQ(dialogs.errors.size(), 1u);
    const std::string start = "Could not load \"" + kMainBundle +
                              "\"\n\nPlease check that this is a compatible 64-bit Intel VST3 "
                              "plug-in.\n\n";
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // prefix. The specific reason follows after it.
    EXPECT_EQ(dialogs.errors[0].rfind(start, 0), 0u) << dialogs.errors[0];
    EXPECT_NE(dialogs.errors[0].find("more than 16 audio buses"), std::string::npos)
        << dialogs.errors[0];

    // Cancelling also gives null but is no failure: the count stays at the one error from the load
    // above.
    dialogs.answer = -1;
    EXPECT_EQ(loader.Load(BundlePath(kMainBundle).c_str()), nullptr);
    EXPECT_EQ(dialogs.errors.size(), 1u);
}

// Builds a record for a class that will be refused by moving a valid state to that class's key.
// The refusal must then be handled like a missing bundle: nothing attached, the reason available
// and the state written back under the same key.
TEST(VST3PluginLoaderTest, AWideClassInAStoredRecordStaysMissingWithItsState)
{
    CVST3PluginPropertyValue reference;
    ASSERT_TRUE(reference.LoadPluginFromPath(BundlePath(kMainBundle).c_str(), ClassId(kSingle)));
    CMemDataObject saved;
    ASSERT_TRUE(reference.Serialize(saved));
    const std::string singleKey =
        std::string("plugin") + FormatVST3ClassId(ClassId(kSingle)).c_str();
    CVST3StateData state;
    ASSERT_TRUE(saved.ReadObject(singleKey.c_str(), state));
    const std::string wideText = FormatVST3ClassId(ClassId(kWide)).c_str();
    // The id and the state's key must change together, because the key is formed from the id;
    // otherwise the state would not be found.
    ASSERT_TRUE(saved.WriteString("pluginID", wideText.c_str()));
    saved.RemoveEntry(singleKey.c_str());
    ASSERT_TRUE(saved.WriteObject(("plugin" + wideText).c_str(), state));

    CVST3PluginPropertyValue wide;
    EXPECT_TRUE(wide.DeSerialize(saved));
    EXPECT_FALSE(wide.IsPluginAttached());
    EXPECT_NE(std::string(wide.GetLoadFailure().c_str()).find("more than 16 audio buses"),
              std::string::npos);
    CMemDataObject resaved;
    ASSERT_TRUE(wide.Serialize(resaved));
    CVST3StateData after;
    ASSERT_TRUE(resaved.ReadObject(("plugin" + wideText).c_str(), after));
    EXPECT_EQ(state.GetRecord().GetBinaryImageSize(), after.GetRecord().GetBinaryImageSize());
}

// Asks the object factory for a class under one interface. The requested interface id and the cast
// come from the same type, so the pointer fits; the object is owned here and deleted through that
// interface.
template<class Interface>
void ExpectVST3CreatableAs(const char* classId)
{
    std::unique_ptr<Interface> created(
        static_cast<Interface*>(Runtime::CreateObject(classId, Interface::kInterfaceId)));
    EXPECT_NE(created, nullptr) << classId << " as " << Interface::kInterfaceId;
}

TEST(VST3PluginRegistrationTest, ReferencesAndLoadersAreCreatableByTheirIds)
{
    // The reference class is requested under two interfaces, as a general property value and as an
    // audio plug-in value. Both requests must succeed for the one class id.
    ExpectVST3CreatableAs<IDynamicPropertyValue>(CVST3PluginPropertyValue::kClassId);
    ExpectVST3CreatableAs<PluginHost::IAudioPluginPropertyValue>(
        CVST3PluginPropertyValue::kClassId);
    ExpectVST3CreatableAs<DataModel::Objects::IDynamicPropertyValueLoader>(
        CVST3PluginPropertyLoader::kClassId);
}

} // namespace
} // namespace Mirren::Audio::VST3Host::Testing

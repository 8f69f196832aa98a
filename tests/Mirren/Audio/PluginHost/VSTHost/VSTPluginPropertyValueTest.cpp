// The hosted VST2 plug-in reference with test modules in temporary plug-in folders: the stored
// form of paths, IDs and states, the Missing state that keeps the state unchanged, the search
// for moved modules through the folders, the checker and the path cache, equality, reloads and
// relocation.
#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/PluginHost/PluginPathCache.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginPropertyValue.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTStateData.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "tests/Mirren/Audio/PluginHost/VSTHost/PluginReferenceTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Mirren::Audio::VSTHost::Testing
{
namespace
{

using Serialization::CMemDataObject;

// Narrows the raw pointer from Clone to the concrete type and takes ownership of it. The equality
// test relies on such copies to change one setting at a time while the source stays as it was.
std::unique_ptr<CVSTPluginPropertyValue> CloneVSTReference(const CVSTPluginPropertyValue& value)
{
    return std::unique_ptr<CVSTPluginPropertyValue>(
        dynamic_cast<CVSTPluginPropertyValue*>(value.Clone()));
}

// Two plug-in folders, A and B, named by the preference.
class VSTPluginReferenceTest : public ::testing::Test
{
protected:
    // Runs before each test. The folders are created first, and the preference is built last
    // because its value joins both paths, with A ahead of B and a semicolon between them.
    void SetUp() override
    {
        folderA = temp.Path("A");
        folderB = temp.Path("B");
        std::filesystem::create_directories(folderA);
        std::filesystem::create_directories(folderB);
        preferences =
            std::make_unique<CTestPluginPreferences>("vst_plugins_path", folderA + ";" + folderB);
    }

    // Gives a reference without a module. It is connected to the preference before a test loads or
    // deserializes anything, because the folder list is needed both to shorten a path on saving
    // and to resolve it on reading.
    [[nodiscard]] std::unique_ptr<CVSTPluginPropertyValue> MakeReference() const
    {
        auto reference = std::make_unique<CVSTPluginPropertyValue>();
        reference->ConnectPreferences(*preferences);
        return reference;
    }

    // Turns an absent entry into the text "<missing>", so a failed read shows up as an ordinary
    // mismatch in the comparison of the caller.
    [[nodiscard]] static std::string ReadText(CMemDataObject& record, const char* name)
    {
        char* text = nullptr;
        if (!record.ReadString(name, text))
            return "<missing>";
        // ReadString hands over an array that the caller must free. The returned string is built
        // from it before owned is destroyed, so the copy is complete when the array goes away.
        const std::unique_ptr<char[]> owned(text);
        return text;
    }

    // A reference without a plug-in counts as not bypassed, so a test whose restore attached
    // nothing fails its expectation and does not crash on a null pointer.
    [[nodiscard]] static bool IsBypassed(const CVSTPluginPropertyValue& reference)
    {
        const auto& plugin = reference.GetPluginReference();
        return plugin != nullptr && plugin->GetAudioProcessor()->IsBypassed();
    }

    // Needs an attached plug-in, as there is no null check here; callers assert that the load
    // succeeded first.
    static void Bypass(CVSTPluginPropertyValue& reference)
    {
        reference.GetPluginReference()->GetAudioProcessor()->SetBypass(true);
    }

    // Declared first and therefore destroyed last, after the preference that names folders inside
    // it.
    CReferenceTempFolder temp;
    std::string folderA;
    std::string folderB;
    std::unique_ptr<CTestPluginPreferences> preferences;
};

// The three cases differ in where the module lies. Under A or B the folder is cut off, so
// A/Vendor/Delay.so becomes "Vendor/Delay"; outside both, the absolute path stays. The extension
// is dropped in each case.
TEST_F(VSTPluginReferenceTest, StoresPathsRelativeToTheirFolderOrAbsoluteWithoutExtension)
{
    const struct
    {
        std::string module;
        std::string stored;
    } cases[] = {
        {"A/Vendor/Delay.so", "Vendor/Delay"},
        {"B/Delay.so", "Delay"},
        {"Outside/Delay.so", temp.root + "/Outside/Delay"},
    };
    for (const auto& c : cases)
    {
        // Created before the reference, so at the end of each round the reference is destroyed
        // while the copied effect still exists.
        CCopiedEffect effect("Scripted", temp.Path(c.module));
        auto reference = MakeReference();
        ASSERT_TRUE(reference->LoadPluginFromPath(effect.path.c_str(), 0)) << c.module;
        CMemDataObject record;
        EXPECT_TRUE(reference->Serialize(record));
        EXPECT_EQ(ReadText(record, "path"), c.stored) << c.module;
        EXPECT_EQ(ReadText(record, "type"), "vst");
        EXPECT_EQ(ReadText(record, "pluginName"), "Test Effect");
    }
}

// Covers the one bit pattern whose signed and unsigned readings differ most: 0x80000000 is
// -2147483648 as int32_t and 2147483648 as uint32_t. The "pluginID" entry uses the first reading
// and the key of the state the second.
TEST_F(VSTPluginReferenceTest, AnIDWithTheHighBitSetIsStoredSignedAndKeyedUnsigned)
{
    CCopiedEffect effect("Scripted", temp.Path("A/High.so"));
    // Set before the load, because the reference takes its ID from the loaded effect.
    effect.record->script.uniqueID = static_cast<int32_t>(0x80000000u);
    auto reference = MakeReference();
    ASSERT_TRUE(reference->LoadPluginFromPath(effect.path.c_str(), 0));
    CMemDataObject record;
    ASSERT_TRUE(reference->Serialize(record));
    int32_t storedID = 0;
    ASSERT_TRUE(record.ReadInt32("pluginID", storedID));
    EXPECT_EQ(storedID, INT32_MIN);
    // A key built from the signed value would read "plugin-2147483648", and a reader looking for
    // the unsigned form would miss the state.
    EXPECT_TRUE(record.HasEntry("plugin2147483648"));
    bool hasState = false;
    EXPECT_TRUE(record.ReadBool("savedState", hasState));
    EXPECT_TRUE(hasState);

    // The way back has to accept the negative ID as the one the module reports; otherwise the
    // reference would not attach.
    auto restored = MakeReference();
    EXPECT_TRUE(restored->DeSerialize(record));
    EXPECT_TRUE(restored->IsPluginAttached());
    EXPECT_EQ(restored->GetPluginID(), INT32_MIN);
}

TEST_F(VSTPluginReferenceTest, AStateUnderThePlainPluginKeyIsRead)
{
    CCopiedEffect effect("Scripted", temp.Path("A/Plain.so"));
    effect.record->script.canBypass = 1;
    auto reference = MakeReference();
    ASSERT_TRUE(reference->LoadPluginFromPath(effect.path.c_str(), 0));
    // The bypass is the marker of this test: it is part of the saved state, so finding it in the
    // restored reference shows that the state was read.
    Bypass(*reference);
    CMemDataObject saved;
    ASSERT_TRUE(reference->Serialize(saved));
    CVSTStateData state;
    // The signed ID gives the same digits as the unsigned key as long as it is not negative, which
    // holds for the default ID of the test effect.
    const std::string key = "plugin" + std::to_string(effect.record->script.uniqueID);
    ASSERT_TRUE(saved.ReadObject(key.c_str(), state));
    // The keyed entry is removed from a copy of the record, which leaves the plain "plugin" entry
    // as the one source for the state.
    CMemDataObject record(saved);
    record.RemoveEntry(key.c_str());
    ASSERT_TRUE(record.WriteObject("plugin", state));

    auto restored = MakeReference();
    EXPECT_TRUE(restored->DeSerialize(record));
    EXPECT_TRUE(IsBypassed(*restored));
}

// Follows one state through three references: saved by a loaded one, held and saved again by one
// whose module is gone, and applied by one that finds the module again.
TEST_F(VSTPluginReferenceTest, AMissingModuleKeepsItsStateUntilTheModuleIsBack)
{
    CCopiedEffect effect("Scripted", temp.Path("A/Kept.so"));
    effect.record->script.canBypass = 1;
    auto reference = MakeReference();
    ASSERT_TRUE(reference->LoadPluginFromPath(effect.path.c_str(), 0));
    Bypass(*reference);
    CMemDataObject saved;
    ASSERT_TRUE(reference->Serialize(saved));
    // Lets go of the loaded module before its file is moved.
    reference.reset();

    // The new place lies beside A and B, not below them, so neither the stored path nor a search
    // through the folders leads to it.
    effect.MoveTo(temp.Path("Away/Kept.so"));
    auto missing = MakeReference();
    // A module that cannot be found is no read error: DeSerialize succeeds, and the reference
    // holds the state instead of a plug-in.
    EXPECT_TRUE(missing->DeSerialize(saved));
    EXPECT_FALSE(missing->IsPluginAttached());
    ASSERT_NE(missing->GetSavedState(), nullptr);
    CMemDataObject resaved;
    ASSERT_TRUE(missing->Serialize(resaved));
    const std::string key = "plugin" + std::to_string(effect.record->script.uniqueID);
    CVSTStateData before;
    CVSTStateData after;
    ASSERT_TRUE(saved.ReadObject(key.c_str(), before));
    ASSERT_TRUE(resaved.ReadObject(key.c_str(), after));
    EXPECT_EQ(before.GetRecord().GetEntryCount(), after.GetRecord().GetEntryCount());
    // GetRecord gives a const record, while the Read calls need a mutable one, so the entries are
    // read from copies.
    CMemDataObject beforeEntries(before.GetRecord());
    CMemDataObject afterEntries(after.GetRecord());
    for (const char* entry : {"version", "uniqueID", "programNumber"})
    {
        // The two start values differ, so two reads that leave their variables untouched cannot
        // pass as equal.
        int32_t a = -1;
        int32_t b = -2;
        EXPECT_TRUE(beforeEntries.ReadInt32(entry, a)) << entry;
        EXPECT_TRUE(afterEntries.ReadInt32(entry, b)) << entry;
        EXPECT_EQ(a, b) << entry;
    }
    EXPECT_EQ(ReadText(beforeEntries, "programName"), ReadText(afterEntries, "programName"));
    bool bypassed = false;
    EXPECT_TRUE(afterEntries.ReadBool("bypassed", bypassed));
    EXPECT_TRUE(bypassed);
    // The path is saved in its short form again even though no module was loaded to derive it
    // from.
    EXPECT_EQ(ReadText(resaved, "path"), "Kept");
    EXPECT_EQ(ReadText(resaved, "pluginName"), "Test Effect");

    // The last step reads the record written while the module was missing, not the first one, so a
    // loss in the second save would show here.
    effect.MoveTo(folderA + "/Kept.so");
    auto back = MakeReference();
    EXPECT_TRUE(back->DeSerialize(resaved));
    EXPECT_TRUE(back->IsPluginAttached());
    // Once the plug-in is attached it owns the state, and the separate holder is gone.
    EXPECT_EQ(back->GetSavedState(), nullptr);
    EXPECT_TRUE(IsBypassed(*back));
}

// The stored path is "Vendor/Moved", without its folder. Joined with A it leads nowhere after the
// move, and joined with B it hits the file directly.
TEST_F(VSTPluginReferenceTest, AModuleInAnotherListedFolderLoadsWithoutASearch)
{
    CCopiedEffect effect("Scripted", temp.Path("A/Vendor/Moved.so"));
    auto reference = MakeReference();
    ASSERT_TRUE(reference->LoadPluginFromPath(effect.path.c_str(), 0));
    CMemDataObject saved;
    ASSERT_TRUE(reference->Serialize(saved));
    reference.reset();

    const std::string inB = temp.Path("B/Vendor/Moved.so");
    effect.MoveTo(inB);
    auto restored = MakeReference();
    EXPECT_TRUE(restored->DeSerialize(saved));
    EXPECT_TRUE(restored->IsPluginAttached());
    EXPECT_STREQ(restored->GetPath().c_str(), inB.c_str());
    Core::CCharString cached;
    EXPECT_FALSE(PluginHost::GetVSTPathCache().Lookup(
        Core::CCharString((folderA + "/Vendor/Moved.so").c_str()), cached));
    EXPECT_FALSE(PluginHost::GetVSTPathCache().Lookup(
        Core::CCharString((folderB + "/Vendor/Moved.so").c_str()), cached));
}

TEST_F(VSTPluginReferenceTest, ARenamedModuleIsFoundByTheCheckerOnceAndThenThroughTheCache)
{
    CCopiedEffect effect("Scripted", temp.Path("A/Delay.so"));
    auto reference = MakeReference();
    ASSERT_TRUE(reference->LoadPluginFromPath(effect.path.c_str(), 0));
    CMemDataObject saved;
    ASSERT_TRUE(reference->Serialize(saved));
    reference.reset();

    // Both the name and the subfolder change, so joining "Delay.so" with A or B finds nothing and
    // the folders have to be searched.
    const std::string renamed = temp.Path("A/x64/Delay x64.so");
    effect.MoveTo(renamed);
    // Taken after the original load, so the difference below counts just the opens caused by the
    // restore.
    const int opensBefore = effect.record->openCount;
    auto first = MakeReference();
    EXPECT_TRUE(first->DeSerialize(saved));
    EXPECT_STREQ(first->GetPath().c_str(), renamed.c_str());
    // The checker's load and the reference's own.
    EXPECT_EQ(effect.record->openCount - opensBefore, 2);
    // The stored relative path that no folder resolved is the key.
    Core::CCharString cached;
    ASSERT_TRUE(PluginHost::GetVSTPathCache().Lookup(Core::CCharString("Delay.so"), cached));
    EXPECT_STREQ(cached.c_str(), renamed.c_str());

    const int opensCached = effect.record->openCount;
    // The first reference is still attached here, yet the second opens an instance of its own.
    // That is the single open expected; the checker's load is saved by the cache.
    auto second = MakeReference();
    EXPECT_TRUE(second->DeSerialize(saved));
    EXPECT_STREQ(second->GetPath().c_str(), renamed.c_str());
    EXPECT_EQ(effect.record->openCount - opensCached, 1);
}

// Each variant starts from the base and departs from it in one respect, so a wrong answer points
// to the one setting named in its row.
TEST_F(VSTPluginReferenceTest, EqualityComparesPathIDScalingChannelMapAndSlotOptionsOnly)
{
    CCopiedEffect effect("Scripted", temp.Path("A/Same.so"));
    CCopiedEffect other("Scripted", temp.Path("A/Other.so"));
    auto base = MakeReference();
    ASSERT_TRUE(base->LoadPluginFromPath(effect.path.c_str(), 0));

    const auto clone = CloneVSTReference(*base);
    auto renamed = CloneVSTReference(*base);
    // Another name and state through a stored record with those changed.
    CMemDataObject record;
    ASSERT_TRUE(base->Serialize(record));
    ASSERT_TRUE(record.WriteString("pluginName", "Another Name"));
    ASSERT_TRUE(renamed->DeSerialize(record));
    auto otherPath = MakeReference();
    ASSERT_TRUE(otherPath->LoadPluginFromPath(other.path.c_str(), 0));
    auto scaled = CloneVSTReference(*base);
    scaled->SetAutoScaleEditor(true);
    auto mapped = CloneVSTReference(*base);
    DSP::CProcessorIOMap map;
    map.SetOutputs(2, {1, 0});
    mapped->SetIOMap(map);
    // The slot menu's options replace the value by a copy that differs only there.
    auto oversampled = CloneVSTReference(*base);
    // Passes the quality of the base along, so the ratio is the sole difference.
    oversampled->SetOversampling(4.0, base->GetOversamplingQuality());
    auto otherQuality = CloneVSTReference(*base);
    // Picks a quality that differs from the base whatever its default is: 2 becomes 0, and another
    // value becomes 2.
    otherQuality->SetOversampling(1.0, base->GetOversamplingQuality() == 2 ? 0 : 2);
    auto infinite = CloneVSTReference(*base);
    infinite->SetInfiniteTail(!base->IsInfiniteTail());

    // The rows hold plain pointers; the unique_ptrs above own the values and outlive the table.
    const struct
    {
        const char* name;
        const CVSTPluginPropertyValue* value;
        bool isEqual;
    } cases[] = {
        {"clone", clone.get(), true},
        {"other name and state", renamed.get(), true},
        {"other path", otherPath.get(), false},
        {"other scaling", scaled.get(), false},
        {"other channel map", mapped.get(), false},
        {"other oversampling ratio", oversampled.get(), false},
        {"other oversampling quality", otherQuality.get(), false},
        {"other tail option", infinite.get(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base->IsEqual(*c.value), c.isEqual) << c.name;
}

// Counts opens of the effect to see reloads. Setting false, the value already in force, adds none;
// setting true adds exactly one, and the bypass set before has to survive it.
TEST_F(VSTPluginReferenceTest, ChangingTheScalingReloadsKeepingTheStateAndTheSameFlagDoesNothing)
{
    CCopiedEffect effect("Scripted", temp.Path("A/Scaled.so"));
    effect.record->script.canBypass = 1;
    auto reference = MakeReference();
    ASSERT_TRUE(reference->LoadPluginFromPath(effect.path.c_str(), 0));
    Bypass(*reference);
    const int opens = effect.record->openCount;
    reference->SetAutoScaleEditor(false);
    EXPECT_EQ(effect.record->openCount, opens);
    reference->SetAutoScaleEditor(true);
    EXPECT_EQ(effect.record->openCount, opens + 1);
    EXPECT_TRUE(reference->GetAutoScaleEditor());
    EXPECT_TRUE(IsBypassed(*reference));
}

// Deserializes into a reference that is already attached to the same module. The changed scaling
// calls for a new instance, but reading the whole record must cost one open, not one for each
// entry that could ask for a reload.
TEST_F(VSTPluginReferenceTest, ARecordWithAnotherScalingReloadsOnce)
{
    CCopiedEffect effect("Scripted", temp.Path("A/Record.so"));
    auto reference = MakeReference();
    ASSERT_TRUE(reference->LoadPluginFromPath(effect.path.c_str(), 0));
    Plugin::CCustomPropertyProcessingSetup setup;
    setup.sampleRate = 48000.0;
    setup.maxBlockSize = 256;
    // Given before the record is read, so the reload happens in a reference that already has a
    // processing setup.
    reference->SetProcessingSetup(setup);
    CMemDataObject record;
    ASSERT_TRUE(reference->Serialize(record));
    // Makes the scaling the one difference between the record and the reference that reads it.
    ASSERT_TRUE(record.WriteBool("autoScaleEditor", true));
    const int opens = effect.record->openCount;
    EXPECT_TRUE(reference->DeSerialize(record));
    EXPECT_EQ(effect.record->openCount, opens + 1);
    EXPECT_TRUE(reference->IsPluginAttached());
    EXPECT_TRUE(reference->GetAutoScaleEditor());
}

TEST_F(VSTPluginReferenceTest, AnUnresolvedRelativePathLeavesTheReferenceMissing)
{
    // Built by hand with a path, an ID and no state, which is enough for the read to succeed.
    CMemDataObject record;
    ASSERT_TRUE(record.WriteString("path", "Nowhere/Delay"));
    ASSERT_TRUE(record.WriteInt32("pluginID", 1234));
    ASSERT_TRUE(record.WriteBool("savedState", false));
    auto reference = MakeReference();
    EXPECT_TRUE(reference->DeSerialize(record));
    EXPECT_FALSE(reference->IsPluginAttached());
    // With no folder to join, the path stays relative and just gets its extension back.
    EXPECT_STREQ(reference->GetPath().c_str(), "Nowhere/Delay.so");
    EXPECT_EQ(reference->GetPluginID(), 1234);
    // There is a holder even though the record says that no state was saved. Non-null here means
    // that the module is missing, not that entries were stored.
    EXPECT_NE(reference->GetSavedState(), nullptr);
    EXPECT_FALSE(reference->GetLoadFailure().IsEmpty());
}

TEST_F(VSTPluginReferenceTest, RelocationRefusesAModuleOfAnotherID)
{
    CCopiedEffect effect("Scripted", temp.Path("A/Mine.so"));
    CCopiedEffect stranger("Scripted", temp.Path("A/Stranger.so"));
    // Gives the second copy a different ID; without this both copies would pass for the same
    // plug-in.
    stranger.record->script.uniqueID = 0x4F544852;
    auto reference = MakeReference();
    ASSERT_TRUE(reference->LoadPluginFromPath(effect.path.c_str(), 0));
    EXPECT_FALSE(reference->RelocatePlugin(stranger.path.c_str()));
    // A refusal must leave the earlier plug-in attached under its old path.
    EXPECT_STREQ(reference->GetPath().c_str(), effect.path.c_str());
    EXPECT_TRUE(reference->IsPluginAttached());

    // This copy keeps the default ID, equal to that of the first effect, so it is accepted despite
    // its other name and folder.
    CCopiedEffect twin("Scripted", temp.Path("B/Twin.so"));
    EXPECT_TRUE(reference->RelocatePlugin(twin.path.c_str()));
    EXPECT_STREQ(reference->GetPath().c_str(), twin.path.c_str());
}

// A failed write has to come out as false from Serialize. The second save, into a working record,
// shows that the failed attempt leaves the reference usable.
TEST_F(VSTPluginReferenceTest, SerializeReportsAFailingStream)
{
    CCopiedEffect effect("Scripted", temp.Path("A/Failing.so"));
    auto reference = MakeReference();
    ASSERT_TRUE(reference->LoadPluginFromPath(effect.path.c_str(), 0));
    CFailingBoolStream failing;
    EXPECT_FALSE(reference->Serialize(failing));
    CMemDataObject working;
    EXPECT_TRUE(reference->Serialize(working));
}

} // namespace
} // namespace Mirren::Audio::VSTHost::Testing

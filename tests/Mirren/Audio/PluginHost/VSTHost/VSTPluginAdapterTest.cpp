// Hosted VST2 effects loaded from the test modules: the entries, the loader's refusals with
// their reasons, the description, the programs as presets, shells and the closing of an effect.
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginAdapter.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTAudioProcessor.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTEntry.h"
#include "Mirren/Containers/Vector.h"
#include "tests/Mirren/Audio/PluginHost/VSTHost/TestEffectModule.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using Mirren::Audio::PluginHost::GetPluginModuleLoadCount;
using Mirren::Audio::VSTHost::CheckVSTShellPluginID;
using Mirren::Audio::VSTHost::ConvertVSTCategory;
using Mirren::Audio::VSTHost::CVSTPluginAdapter;
using Mirren::Audio::VSTHost::CVSTPreset;
using Mirren::Audio::VSTHost::GetCurrentShellPluginID;
using Mirren::Audio::VSTHost::LoadVSTPlugin;
using Mirren::Audio::VSTHost::Testing::CTestEffectModule;
using Mirren::Audio::VSTHost::Testing::STestEffectScript;
using Mirren::Audio::VSTHost::Testing::TestEffectPath;

// A module's record notes which entry ran: BothEntries has to report 1, and Scripted, which serves
// through main, has to report 2.
TEST(VSTPluginAdapterTest, TheFirstEntryIsPreferredAndMainServesAlone)
{
    const struct
    {
        const char* module;
        int32_t entry;
    } kCases[] = {{"BothEntries", 1}, {"Scripted", 2}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.module);
        CTestEffectModule module(c.module);
        auto adapter = module.Load();
        ASSERT_NE(adapter, nullptr);
        EXPECT_EQ(module.record->entryUsed, c.entry);
        // Read while the adapter is still alive, so one live effect holds exactly one load of its
        // module.
        EXPECT_EQ(GetPluginModuleLoadCount(module.handle), 1u);
    }
}

// Each case spoils one property of a module and expects a null adapter, a one-line reason that
// starts with the path, and no load left behind. The output count is refused at 129 as well as at
// 100000, so the limit lies below 129.
TEST(VSTPluginAdapterTest, RefusedModulesAreReleasedWithAReason)
{
    const struct
    {
        const char* module;
        void (*script)(STestEffectScript&);
        const char* cause;
        // Zero where no effect came into being (no entry, or a null effect); one where the entry
        // returned an effect that was then refused and still had to be closed.
        int32_t closeCount;
    } kCases[] = {
        {"NoEntry", [](STestEffectScript&) {}, "neither \"VSTPluginMain\" nor \"main\"", 0},
        {"Scripted", [](STestEffectScript& s) { s.returnsNull = true; }, "no effect", 0},
        {"Scripted", [](STestEffectScript& s) { s.numInputs = -1; }, "-1 input channels", 1},
        {"Scripted", [](STestEffectScript& s) { s.numOutputs = 100000; }, "100000 output channels",
         1},
        {"Scripted", [](STestEffectScript& s) { s.numOutputs = 129; }, "129 output channels", 1},
        {"Scripted", [](STestEffectScript& s) { s.numParams = -2; }, "-2 parameters", 1},
        {"Scripted", [](STestEffectScript& s) { s.numPrograms = -1; }, "-1 programs", 1},
        {"Scripted", [](STestEffectScript& s) { s.hasProcessReplacing = false; },
         "no processReplacing", 1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.cause);
        CTestEffectModule module(c.module);
        // The script has to be set before Load, because the entry and the checks on the effect's
        // counts run inside it.
        c.script(module.record->script);
        EXPECT_EQ(module.Load(), nullptr);
        const std::string reason = module.reason.c_str();
        EXPECT_EQ(reason.find(module.path + ": "), 0u) << reason;
        EXPECT_NE(reason.find(c.cause), std::string::npos) << reason;
        EXPECT_EQ(reason.find('\n'), std::string::npos);
        EXPECT_EQ(GetPluginModuleLoadCount(module.handle), 0u);
        // The counts are checked before the effect is opened, so a refused effect is closed
        // without ever having been opened.
        EXPECT_EQ(module.record->openCount, 0);
        EXPECT_EQ(module.record->closeCount, c.closeCount);
    }

    Mirren::Core::CCharString reason;
    EXPECT_EQ(LoadVSTPlugin("/nonexistent/Missing.so", 0, &reason), nullptr);
    const std::string missing = reason.c_str();
    EXPECT_EQ(missing.find("/nonexistent/Missing.so: "), 0u) << missing;
    // The search starts at offset 1 to step over the name at offset 0. The dynamic linker's own
    // message usually begins with the path too, so simply putting the path in front of it would
    // name the module twice.
    EXPECT_EQ(missing.find("/nonexistent/Missing.so", 1), std::string::npos)
        << "the module is named once: " << missing;
    EXPECT_EQ(LoadVSTPlugin(nullptr, 0, &reason), nullptr);
}

TEST(VSTPluginAdapterTest, DescriptionFromTheEffect)
{
    CTestEffectModule module;
    auto adapter = module.Load();
    ASSERT_NE(adapter, nullptr);
    const auto* info =
        dynamic_cast<const Mirren::Audio::DSP::CFilterProductInfo*>(adapter->GetProductInfo());
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->GetName(), "Test Effect");
    EXPECT_STREQ(info->GetVendor(), "Test Vendor");
    EXPECT_STREQ(info->GetCopyright(), "Test Vendor");
    EXPECT_STREQ(info->GetComment(), "Test Product");
    EXPECT_EQ(info->GetCategory(), 0);
    EXPECT_EQ(adapter->GetUniqueID(), 0x54455354);
    EXPECT_EQ(adapter->GetEditor(), nullptr);
    EXPECT_NE(adapter->GetPresetFileLoader(), nullptr);
    EXPECT_NE(adapter->GetPresetFileSaver(), nullptr);
    EXPECT_EQ(adapter->GetPresetsManager(), nullptr);
    adapter.reset();

    // A zero first character makes the effect's own name empty, and the description then falls
    // back to the module's name, Scripted.
    module.record->script.name[0] = 0;
    module.record->script.flags = effFlagsIsSynth;
    // This category alone would convert to kind 0, as CategoryTable shows, so the kind 1 expected
    // below can only come from the synth flag.
    module.record->script.category = kPlugCategEffect;
    adapter = module.Load();
    ASSERT_NE(adapter, nullptr);
    EXPECT_STREQ(adapter->GetProductInfo()->GetName(), "Scripted");
    EXPECT_EQ(adapter->GetProductInfo()->GetCategory(), 1) << "the synth flag wins";
}

TEST(VSTPluginAdapterTest, TheDisplayExtensionFollowsTheEffectsAnswer)
{
    // Any nonzero answer counts as yes: a comparison with 1 alone would fail on 0xBEEF.
    for (const intptr_t answer : {0, 1, 0xBEEF})
    {
        SCOPED_TRACE(answer);
        CTestEffectModule module;
        module.record->script.hasDisplayExtension = answer;
        auto adapter = module.Load();
        ASSERT_NE(adapter, nullptr);
        auto& parameter = adapter->GetProcessor().GetParamsAdapter().GetParamAdapter(0);
        // A cast to a reference throws std::bad_cast when the type is wrong, so a different info
        // class fails the test here instead of giving a null to check.
        const auto& info =
            dynamic_cast<const Mirren::Audio::VSTHost::CVSTHostParamAdapter::CVSTParamInfoAdapter&>(
                parameter.GetInfo());
        EXPECT_EQ(info.HasDisplayExtension(), answer != 0);
    }
}

// Category 0 has its own kind, 13, while 14 takes the categories without a counterpart as well as
// values outside the table, such as -1 and 99.
TEST(VSTPluginAdapterTest, CategoryTable)
{
    const struct
    {
        intptr_t category;
        int kind;
    } kCases[] = {{0, 13}, {1, 0},  {2, 1},   {3, 3},   {4, 4},   {5, 14},  {6, 9},  {7, 14},
                  {8, 14}, {9, 14}, {10, 14}, {11, 12}, {12, 14}, {-1, 14}, {99, 14}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.category);
        EXPECT_EQ(ConvertVSTCategory(c.category), c.kind);
    }
}

// The effect's five programs appear as presets 0 to 4, and loading one sends its index to the
// effect, which the record keeps in programSet.
TEST(VSTPluginAdapterTest, ProgramsArePresets)
{
    CTestEffectModule module;
    auto adapter = module.Load();
    ASSERT_NE(adapter, nullptr);
    auto* presets = adapter->GetFactoryPresets();
    ASSERT_EQ(presets->GetCount(), 5);
    EXPECT_STREQ(presets->GetAt(0).GetName(), "Program 0");
    EXPECT_STREQ(presets->GetAt(4).GetName(), "Program 4");
    EXPECT_TRUE(presets->GetAt(4).Load());
    EXPECT_EQ(module.record->programSet, 4);

    // A preset whose program the effect does not have sends nothing.
    AEffect effect{};
    effect.numPrograms = 5;
    // ADD_FAILURE is used because the lambda returns a value, and GoogleTest's fatal assertions
    // only compile in functions returning void.
    effect.dispatcher = [](AEffect*, int, int, VstIntPtr, void*, float) -> VstIntPtr
    {
        ADD_FAILURE() << "the effect was called";
        return 0;
    };
    CVSTPreset beyond;
    // With five programs the last valid index is 4, so 5 is the first one beyond the end.
    beyond.Setup(&effect, 5);
    EXPECT_FALSE(beyond.Load());
    // A preset without Setup has no effect to call: Load has to fail, and the name is an empty
    // string, not null.
    CVSTPreset unbound;
    EXPECT_FALSE(unbound.Load());
    EXPECT_STREQ(unbound.GetName(), "");
}

// The iterator is done until Start loads the module; Next then walks the sub-plug-ins, and Close
// gives back both the shell's effect and the module.
TEST(VSTPluginAdapterTest, ShellSubPluginsThroughTheIterator)
{
    CTestEffectModule module("Shell");
    CVSTPluginAdapter::CVSTShellIterator iterator(module.path.c_str());
    EXPECT_TRUE(iterator.IsDone());
    iterator.Start();
    // An id of 0 during the entry means that no sub-plug-in was chosen, so the module hands out
    // the shell itself.
    EXPECT_EQ(module.record->shellIDInEntry, 0);
    const struct
    {
        int32_t id;
        const char* name;
    } kItems[] = {{1001, "Sub One"}, {1002, "Sub Two"}, {1003, "Sub Three"}};
    for (const auto& item : kItems)
    {
        ASSERT_FALSE(iterator.IsDone());
        EXPECT_EQ(iterator.GetCurrentID(), item.id);
        EXPECT_STREQ(iterator.GetCurrentName(), item.name);
        iterator.Next();
    }
    EXPECT_TRUE(iterator.IsDone());
    EXPECT_EQ(module.record->openCount, 0) << "the shell's own effect is never opened";
    iterator.Close();
    EXPECT_EQ(module.record->closeCount, 1);
    EXPECT_EQ(GetPluginModuleLoadCount(module.handle), 0u);
}

// A module that is no shell gives a single item with id 0 and the effect's own name, so callers
// can use the same loop for both kinds.
TEST(VSTPluginAdapterTest, AnOrdinaryModuleIsOneItem)
{
    CTestEffectModule module;
    CVSTPluginAdapter::CVSTShellIterator iterator(module.path.c_str());
    iterator.Start();
    ASSERT_FALSE(iterator.IsDone());
    EXPECT_EQ(iterator.GetCurrentID(), 0);
    EXPECT_STREQ(iterator.GetCurrentName(), "Test Effect");
    iterator.Next();
    EXPECT_TRUE(iterator.IsDone());

    CVSTPluginAdapter::CVSTShellIterator missing("/nonexistent/Missing.so");
    missing.Start();
    // A module that cannot be loaded leaves the iterator done, so a loop over it runs zero times.
    EXPECT_TRUE(missing.IsDone());
}

// The shell asks the host for the current id while its entry runs and builds that sub-plug-in. The
// id has to be back at 0 afterwards, or the next module loaded would see a choice that was not
// meant for it.
TEST(VSTPluginAdapterTest, ShellIDDuringTheEntryOnly)
{
    CTestEffectModule module("Shell");
    auto adapter = module.Load(1002);
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(module.record->shellIDInEntry, 1002);
    EXPECT_EQ(adapter->GetUniqueID(), 1002);
    EXPECT_EQ(GetCurrentShellPluginID(), 0);
    EXPECT_EQ(module.AskHost(audioMasterCurrentId), 0);
    adapter.reset();

    EXPECT_TRUE(CheckVSTShellPluginID(module.path.c_str(), 1003));
    // The shell loads, but 4242 is not among its ids; the module of the next line has no entry at
    // all. Both give false.
    EXPECT_FALSE(CheckVSTShellPluginID(module.path.c_str(), 4242));
    EXPECT_FALSE(CheckVSTShellPluginID(TestEffectPath("NoEntry").c_str(), 1003));
}

TEST(VSTPluginAdapterTest, ClosingDetachesFirstAndClosesOnce)
{
    CTestEffectModule module;
    auto adapter = module.Load();
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(module.record->openCount, 1);
    adapter.reset();
    EXPECT_EQ(module.record->closeCount, 1);
    // The module notes resvd1 at the moment it is closed: zero shows that the host's field was
    // cleared before the close call and not after it.
    EXPECT_EQ(module.record->resvd1AtClose, 0);
    EXPECT_EQ(GetPluginModuleLoadCount(module.handle), 0u);
}

} // namespace

// Hosting VST3 modules from disk: the module protocol, the loader's cases, the product
// information, the program list as presets (and its bounds, over a controller of the test's
// own), the shell iterator and the component handler, over the tests' own bundles (which record
// what they receive) and the bundles this build makes.
#include "Mirren/Audio/PluginHost/VST3Host/VST3PluginAdapter.h"

#include "Mirren/Audio/PluginHost/VST3Host/VST3AudioProcessor.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3ComponentHandler.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3HostApplication.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3HostModule.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3HostParamsAdapter.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3Preset.h"
#include "Mirren/Containers/Vector.h"
#include "tests/Mirren/Audio/PluginHost/VST3Host/ControllerDouble.h"
#include "tests/Mirren/Audio/PluginHost/VST3Host/TestBundle/RecordedBundle.h"
#include "tests/Mirren/Audio/PluginHost/VST3Host/UnitInfoDouble.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace Mirren::Audio::VST3Host::AdapterTests
{

using namespace Testing;

// Starts from a buffer full of non-zero units, so that the terminator must come from getName
// itself. The name is compared unit by unit because kName is narrow text while String128 holds
// 16-bit characters.
TEST(VST3PluginAdapterTest, HostApplicationNamesItselfWithItsTerminator)
{
    CVST3HostApplication host;
    Steinberg::Vst::String128 name;
    std::fill(std::begin(name), std::end(name), Steinberg::Vst::TChar(0xFFFF));
    ASSERT_EQ(host.getName(name), Steinberg::kResultOk);
    const std::string expected = CVST3HostApplication::kName;
    for (size_t index = 0; index < expected.size(); ++index)
        EXPECT_EQ(name[index], static_cast<Steinberg::Vst::TChar>(expected[index]));
    // The unit right after the last character. It held 0xFFFF before the call, so a zero here was
    // written by the host.
    EXPECT_EQ(name[expected.size()], 0);
}

// The difference between entries and exits is the number of holds still open on the module. Traced
// as entries/exits: first load 1/0, class check 2/1, second load 3/1, first reset 3/2, second
// reset 3/3.
TEST(VST3PluginAdapterTest, ModuleEntriesAndExitsStayBalancedAcrossAdaptersAndChecks)
{
    CRecordedBundle bundle(kMainBundle);
    ASSERT_NE(bundle.record, nullptr);
    auto first = LoadVST3Plugin(bundle.path.c_str(), ClassId(kCategory));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(bundle.Entries() - bundle.Exits(), 1);
    // The check enters and leaves the module by itself even while an adapter holds it, so it adds
    // one to both counts and leaves the difference at 1.
    EXPECT_TRUE(VST3ModuleHasClass(bundle.path.c_str(), ClassId(kSingle)));
    EXPECT_EQ(bundle.Entries(), 2);
    EXPECT_EQ(bundle.Exits(), 1);
    auto second = LoadVST3Plugin(bundle.path.c_str(), ClassId(kSplit));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(bundle.Entries() - bundle.Exits(), 2);
    first.reset();
    // The other adapter still holds the module: it stays initialised.
    EXPECT_EQ(bundle.Entries() - bundle.Exits(), 1);
    second.reset();
    // Two adapters and one class check make three entries, each matched by an exit.
    EXPECT_EQ(bundle.Entries(), 3);
    EXPECT_EQ(bundle.Exits(), 3);
}

// Whether an exit is owed depends on how far the load got: none if ModuleEntry itself refused, one
// if the failure came after a successful entry. Each case opens the module twice, once to load and
// once to check for the class, and both paths must follow the same rule.
TEST(VST3PluginAdapterTest, RefusedModulesGiveNullWithTheirExitsAsTheProtocolSays)
{
    const struct
    {
        std::string bundle;
        // 99 names no class of the main bundle, so that case gets through module entry and the
        // factory and fails only when the object is to be created.
        int classIndex;
        int exits;
        // Searched for inside the reported reason, so the wording around it is free to differ.
        const char* reasonPart;
    } kCases[] = {
        // A false ModuleEntry releases the module at once, without ModuleExit.
        {"Corvex Host Test Refused", kSingle, 0, "ModuleEntry failed"},
        {"Corvex Host Test No Factory", kSingle, 1, "GetPluginFactory"},
        {kMainBundle, 99, 1, "could not create"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.bundle);
        CRecordedBundle bundle(c.bundle);
        ASSERT_NE(bundle.record, nullptr);
        Core::CCharString reason;
        EXPECT_EQ(LoadVST3Plugin(bundle.path.c_str(), ClassId(c.classIndex), &reason), nullptr);
        EXPECT_NE(std::string(reason.c_str()).find(c.reasonPart), std::string::npos)
            << reason.c_str();
        EXPECT_EQ(bundle.Entries(), 1);
        EXPECT_EQ(bundle.Exits(), c.exits);
        // The class check goes through the same entry and exit steps as the load. The totals
        // therefore double: 2 entries with 0 exits for the refused module, 2 entries with 2 exits
        // for the others.
        EXPECT_FALSE(VST3ModuleHasClass(bundle.path.c_str(), ClassId(c.classIndex)));
        EXPECT_EQ(bundle.Entries(), 2);
        EXPECT_EQ(bundle.Exits(), 2 * c.exits);
    }
    // A path with nothing behind it gives null as well, and the reason argument may be left out.
    EXPECT_EQ(LoadVST3Plugin("/nonexistent/Missing.vst3", ClassId(0)), nullptr);
}

// Two failures after the object exists. One class refuses initialize, the other initialises but
// has too many buses; in both cases the object must be terminated and destroyed once and the
// module exited, or a failed load would leave it held.
TEST(VST3PluginAdapterTest, RefusedInitializeStillTerminatesAndTooManyBusesAreRefused)
{
    CRecordedBundle bundle(kMainBundle);
    ASSERT_NE(bundle.record, nullptr);
    Core::CCharString reason;
    EXPECT_EQ(LoadVST3Plugin(bundle.path.c_str(), ClassId(kRefuser), &reason), nullptr);
    // One initialize, one terminate and one destroy: the failed initialize does not excuse the
    // loader from calling terminate before it lets the object go.
    EXPECT_EQ(bundle.Count("Refuser.initialize"), 1);
    EXPECT_EQ(bundle.Count("Refuser.terminate"), 1);
    EXPECT_EQ(bundle.Count("Refuser.destroy"), 1);
    EXPECT_EQ(bundle.Exits(), 1);

    // Clearing resets the counts, so the single exit expected below belongs to the second load
    // alone.
    bundle.Clear();
    EXPECT_EQ(LoadVST3Plugin(bundle.path.c_str(), ClassId(kWide), &reason), nullptr);
    EXPECT_NE(std::string(reason.c_str()).find("more than 16 audio buses"), std::string::npos) << reason.c_str();
    EXPECT_EQ(bundle.Count("Wide.terminate"), 1);
    EXPECT_EQ(bundle.Count("Wide.destroy"), 1);
    EXPECT_EQ(bundle.Exits(), 1);
}

// Covers the three ways to a controller: the component implements it, the component names its
// class, or the loader searches the factory's controller classes. The inner scopes destroy the
// adapter, so that the teardown calls can be counted after them.
TEST(VST3PluginAdapterTest, ControllersAreFoundAsTheComponentItselfByIdAndByCategory)
{
    CRecordedBundle bundle(kMainBundle);
    ASSERT_NE(bundle.record, nullptr);
    {
        const auto single = LoadVST3Plugin(bundle.path.c_str(), ClassId(kSingle));
        ASSERT_NE(single, nullptr);
        ASSERT_NE(single->GetController(), nullptr);
        // One object plays both roles, so it is created once but initialised twice, once as
        // component and once as controller. The teardown below must mirror this with two
        // terminates and one destroy.
        EXPECT_EQ(bundle.Count("Single.create"), 1);
        EXPECT_EQ(bundle.Count("Single.initialize"), 2);
        EXPECT_EQ(bundle.Count("Single.hostNamed"), 2);
        EXPECT_EQ(bundle.Count("Single.setComponentState"), 1);
    }
    EXPECT_EQ(bundle.Count("Single.terminate"), 2);
    EXPECT_EQ(bundle.Count("Single.destroy"), 1);

    bundle.Clear();
    {
        const auto split = LoadVST3Plugin(bundle.path.c_str(), ClassId(kSplit));
        ASSERT_NE(split, nullptr);
        EXPECT_EQ(bundle.Count("Split Controller.initialize"), 1);
        // The component's own controller id was enough, so the category search, which would have
        // created this class, did not run.
        EXPECT_EQ(bundle.Count("Category Controller.create"), 0);
        // Component and controller are separate objects here and are connected in both directions,
        // one call on each side. Each connect needs its disconnect at teardown.
        EXPECT_EQ(bundle.Count("Split.connect"), 1);
        EXPECT_EQ(bundle.Count("Split Controller.connect"), 1);
        EXPECT_EQ(bundle.Count("Split Controller.setComponentState"), 1);
        EXPECT_EQ(bundle.Count("Split Controller.setComponentHandler"), 1);
    }
    EXPECT_EQ(bundle.Count("Split.disconnect"), 1);
    EXPECT_EQ(bundle.Count("Split Controller.disconnect"), 1);
    // The controller goes before the component.
    const std::string log = bundle.Log();
    // Compares the positions of the two entries in the recorded log. The component's entry is not
    // part of the controller's longer one, so the two searches cannot hit the same place.
    EXPECT_LT(log.find("Split Controller.terminate"), log.find("Split.terminate"));

    bundle.Clear();
    {
        const auto category = LoadVST3Plugin(bundle.path.c_str(), ClassId(kCategory));
        ASSERT_NE(category, nullptr);
        // Every controller class is made; the last one made is kept.
        EXPECT_EQ(bundle.Count("Split Controller.create"), 1);
        EXPECT_EQ(bundle.Count("Split Controller.destroy"), 1);
        // The candidate that was not kept is destroyed without having been initialised, so no
        // terminate is owed for it.
        EXPECT_EQ(bundle.Count("Split Controller.initialize"), 0);
        EXPECT_EQ(bundle.Count("Category Controller.initialize"), 1);
    }
    EXPECT_EQ(bundle.Count("Category Controller.terminate"), 1);
    EXPECT_EQ(bundle.Exits(), bundle.Entries());
}

// A component without a controller still loads and processes. The controller, handler and editor
// are null, but the preset and parameter lists exist and are empty, so callers can ask for their
// counts without a null check.
TEST(VST3PluginAdapterTest, WithoutControllerProcessingWorksWithoutParametersOrPresets)
{
    CRecordedBundle bundle(kPlainBundle);
    ASSERT_NE(bundle.record, nullptr);
    const auto plain = LoadVST3Plugin(bundle.path.c_str(), ClassId(0));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetController(), nullptr);
    EXPECT_EQ(plain->GetComponentHandler(), nullptr);
    EXPECT_EQ(plain->GetFactoryPresets()->GetCount(), 0);
    EXPECT_EQ(plain->GetEditor(), nullptr);
    EXPECT_EQ(plain->GetAudioProcessor()->GetParameters()->GetCount(), 0);
    // The ramp feeds sample + 1 and the plain plug-in halves it: the first output is 0.5 and the
    // 64th is 32.
    const std::vector<float> output = ProcessRamp(*plain, 2, 64);
    for (size_t sample = 0; sample < output.size(); ++sample)
        ASSERT_FLOAT_EQ(output[sample], 0.5f * static_cast<float>(sample + 1)) << sample;
}

// Maps the sub-category text to the kind number. Fx alone and Fx|EQ both give 0, while text that
// matches nothing, the empty one included, gives 14. Position matters: Synth|Fx gives 14 although
// both words occur in other cases, so finding Fx somewhere in the text is not enough.
TEST(VST3PluginAdapterTest, KindsFollowTheSubCategories)
{
    const struct
    {
        const char* subCategories;
        int kind;
    } kCases[] = {
        {"Fx|EQ", 0},         {"Fx", 0},          {"Instrument|Synth", 1}, {"Fx|Analyzer", 3},
        {"Fx|Dynamics", 4},   {"Fx|Filter", 6},   {"Fx|Distortion", 7},    {"Fx|Delay", 8},
        {"Fx|Reverb", 9},     {"Fx|Modulation", 10}, {"Fx|Generator", 12},  {"Spatial", 14},
        {"", 14},             {"Synth|Fx", 14},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.subCategories);
        EXPECT_EQ(GetVST3PluginKind(c.subCategories), c.kind);
    }
}

// Reads the information straight from the factory, without creating a plug-in, which is why even
// the class that refuses to initialise has a full record. The vendor comes from the class record
// or from the factory, as each case states.
TEST(VST3PluginAdapterTest, ProductInformationFromTheClassRecordsAndTheFactory)
{
    const struct
    {
        std::string bundle;
        int classIndex;
        const char* name;
        const char* vendor;
        const char* version;
        int kind;
    } kCases[] = {
        {kMainBundle, kSingle, "Single", "Corvex Class Vendor", "1.2.3", 0},
        {kMainBundle, kSplit, "Split", "Corvex Factory Vendor", "1.2.3", 1},
        {kMainBundle, kCategory, "Category", "Corvex Class Vendor", "1.2.3", 14},
        {kMainBundle, kRefuser, "Refuser", "Corvex Class Vendor", "1.2.3", 14},
        // Only a plain factory: the name alone, kind 13 and the factory's vendor.
        {kPlainBundle, 0, "Plain", "Corvex Factory Vendor", "", 13},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Start and End are paired by hand here, as no adapter holds the module.
        const PluginHost::PluginModule module = StartVST3Module(BundlePath(c.bundle).c_str());
        ASSERT_NE(module, nullptr);
        Steinberg::IPluginFactory* const factory = GetVST3ModuleFactory(module);
        ASSERT_NE(factory, nullptr);
        const DSP::CFilterProductInfo info = ReadVST3ClassInfo(*factory, ClassId(c.classIndex));
        // The factory belongs to the module, so its reference is given back before the module
        // ends.
        factory->release();
        EndVST3Module(module);
        // The expectations run after the module has ended, so the information must hold its own
        // strings and not point into the module's memory.
        EXPECT_STREQ(info.GetProductName(), c.name);
        EXPECT_STREQ(info.GetVendor(), c.vendor);
        EXPECT_STREQ(info.GetCopyright(), c.vendor);
        EXPECT_STREQ(info.GetVersion(), c.version);
        EXPECT_EQ(info.GetCategory(), c.kind);
    }
}

// Programs are spread evenly over the normalised range as index / (count - 1): five programs step
// by 0.25, three by 0.5. A list of one gives 0.0, where that division would be by zero. The second
// half follows one preset from Load to the processor.
TEST(VST3PluginAdapterTest, ProgramsBecomePresetsThatReachTheProcessor)
{
    CRecordedBundle bundle(kMainBundle);
    ASSERT_NE(bundle.record, nullptr);
    const struct
    {
        int classIndex;
        std::vector<std::string> names;
        std::vector<double> values;
    } kCases[] = {
        {kSingle,
         {"Program 1", "Program 2", "Program 3", "Program 4", "Program 5"},
         {0.0, 0.25, 0.5, 0.75, 1.0}},
        // Names the controller does not give are counted from 0.
        {kSplit, {"Preset 0", "Preset 1", "Preset 2"}, {0.0, 0.5, 1.0}},
        {kCategory, {"Program 1"}, {0.0}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.classIndex);
        const auto adapter = LoadVST3Plugin(bundle.path.c_str(), ClassId(c.classIndex));
        ASSERT_NE(adapter, nullptr);
        Containers::IVector<Plugin::IPreset>& presets = *adapter->GetFactoryPresets();
        ASSERT_EQ(presets.GetCount(), static_cast<int>(c.names.size()));
        for (int index = 0; index < presets.GetCount(); ++index)
        {
            EXPECT_EQ(presets.GetAt(index).GetName(), c.names[static_cast<size_t>(index)]);
            // The value and parameter id are not part of the general preset interface. The cast to
            // a reference throws if an entry is of another type, which fails the test.
            const auto& preset = dynamic_cast<const CVST3Preset&>(presets.GetAt(index));
            EXPECT_DOUBLE_EQ(preset.GetNormalizedValue(), c.values[static_cast<size_t>(index)]);
            EXPECT_EQ(preset.GetProgramChangeParamId(),
                      static_cast<int32_t>(Testing::kProgramParamId));
        }
    }

    // Drops what the loop above recorded, so the counts below come from this one adapter.
    bundle.Clear();
    const auto single = LoadVST3Plugin(bundle.path.c_str(), ClassId(kSingle));
    ASSERT_NE(single, nullptr);
    // The third of five programs is 2 / 4 = 0.5. Load sets parameter 102 on the controller at
    // once.
    ASSERT_TRUE(single->GetFactoryPresets()->GetAt(2).Load());
    EXPECT_EQ(bundle.Count("Single.setParam:102=0.50"), 1);
    // The processor receives parameter changes along with audio, so a block has to run before the
    // new value shows up in its log.
    ProcessRamp(*single, 2, 64);
    EXPECT_EQ(bundle.Count("Single.param:102=0.50"), 1) << bundle.Log();
}

// A controller whose program-change parameter, root unit and program list lie where a case puts
// them, behind counts of its choosing: the preset list's guards against counts and ids no
// plug-in means.
struct SProgramListShape
{
    int32_t parameterCount = 3;
    // Index 1 of 3 puts a parameter that gives no information on each side, so the walk has to
    // pass over a failed query to reach this one.
    int32_t programChangeIndex = 1;
    Steinberg::Vst::ParamID programChangeId = 5;
    int32_t unitCount = 2;
    // The root unit is second by default, so taking the first unit for the root would pick the
    // wrong one.
    int32_t rootUnitIndex = 1;
    int32_t programCount = 2;
};

// Serves two interfaces from one object. A builder finds the program-change parameter, takes its
// unit, and follows that unit's list id to the program count; the shape decides at which index
// each step succeeds.
class CProgramListController final : public CControllerDouble, public CUnitInfoDouble
{
public:
    // An arbitrary id that links the units to the list; getUnitInfo and getProgramListInfo must
    // report the same one.
    static constexpr Steinberg::Vst::ProgramListID kListId = 7;

    explicit CProgramListController(const SProgramListShape& shape)
        : CControllerDouble({}), shape(shape)
    {
    }

    // Answers IUnitInfo here and leaves every other interface to the controller double. The cast
    // selects the IUnitInfo part of the object, whose address can differ from the controller part,
    // and the reference is added on behalf of the caller.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Vst::IUnitInfo::iid))
        {
            addRef();
            *object = static_cast<Steinberg::Vst::IUnitInfo*>(this);
            return Steinberg::kResultOk;
        }
        return CControllerDouble::queryInterface(iid, object);
    }
    // Both bases declare the reference methods. Overriding them once and forwarding to the
    // controller double keeps a single count, whichever interface is used to call them.
    Steinberg::uint32 PLUGIN_API addRef() override { return CControllerDouble::addRef(); }
    Steinberg::uint32 PLUGIN_API release() override { return CControllerDouble::release(); }

    Steinberg::int32 PLUGIN_API getParameterCount() override { return shape.parameterCount; }
    Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 index,
                                                   Steinberg::Vst::ParameterInfo& info) override
    {
        // Only one index answers. The others report failure, which lets a shape claim over a
        // million parameters without storing them.
        if (index != shape.programChangeIndex)
            return Steinberg::kResultFalse;
        info = {};
        info.id = shape.programChangeId;
        info.flags = Steinberg::Vst::ParameterInfo::kIsProgramChange;
        // Ties the parameter to the root unit, which is how the program list is reached.
        info.unitId = Steinberg::Vst::kRootUnitId;
        return Steinberg::kResultOk;
    }

    Steinberg::int32 PLUGIN_API getUnitCount() override { return shape.unitCount; }
    Steinberg::tresult PLUGIN_API getUnitInfo(Steinberg::int32 index,
                                              Steinberg::Vst::UnitInfo& info) override
    {
        info = {};
        // Other units get index + 1, which is at least 1 and so never equals the root's id of 0.
        info.id = index == shape.rootUnitIndex ? Steinberg::Vst::kRootUnitId : index + 1;
        // Each unit names the same list, so when the root lies out of reach, a builder that
        // settled for another unit would wrongly find programs.
        info.programListId = kListId;
        return Steinberg::kResultOk;
    }
    Steinberg::int32 PLUGIN_API getProgramListCount() override { return 1; }
    Steinberg::tresult PLUGIN_API getProgramListInfo(Steinberg::int32 index,
                                                     Steinberg::Vst::ProgramListInfo& info) override
    {
        if (index != 0)
            return Steinberg::kResultFalse;
        info = {};
        info.id = kListId;
        info.programCount = shape.programCount;
        return Steinberg::kResultOk;
    }

private:
    SProgramListShape shape;
};

// The walks over parameters and units stop at 2^20 parameters and 65,536 units, a list of more
// than 65,536 programs gives no presets, and neither does a program-change id of 2^31 or more
// (ids from there on are the host's, and the preset keeps its id in 31 bits).
TEST(VST3PluginAdapterTest, ProgramListsBeyondThePresetListsBoundsGiveNoPresets)
{
    // Starts from the default shape, which gives two presets, and applies a case's change to it. A
    // case that expects none therefore fails for the changed fields alone.
    const auto shaped = [](auto change)
    {
        SProgramListShape shape;
        change(shape);
        return shape;
    };
    const struct
    {
        const char* name;
        SProgramListShape shape;
        int presets;
    } kCases[] = {
        {"two programs", {}, 2},
        {"65,536 programs", shaped([](SProgramListShape& s) { s.programCount = 65536; }), 65536},
        {"65,537 programs", shaped([](SProgramListShape& s) { s.programCount = 65537; }), 0},
        {"program change as the 2^20th parameter",
         shaped(
             [](SProgramListShape& s)
             {
                 // The count exceeds the bound by one in this case and in the next, so the index
                 // alone tells them apart. 1,048,575 is the last index the walk visits.
                 s.parameterCount = (1 << 20) + 1;
                 s.programChangeIndex = (1 << 20) - 1;
             }),
         2},
        {"program change beyond 2^20 parameters",
         shaped(
             [](SProgramListShape& s)
             {
                 s.parameterCount = (1 << 20) + 1;
                 // Index 1,048,576 is valid by the controller's own count but is the first one
                 // past the walk.
                 s.programChangeIndex = 1 << 20;
             }),
         0},
        {"root unit beyond 65,536 units",
         shaped(
             [](SProgramListShape& s)
             {
                 // The walk covers unit indices 0 to 65,535, so a root at 65,536 is just out of
                 // reach although the controller does report it.
                 s.unitCount = 65537;
                 s.rootUnitIndex = 65536;
             }),
         0},
        {"program change id 2^31 - 1",
         shaped([](SProgramListShape& s) { s.programChangeId = 0x7FFFFFFF; }), 2},
        {"program change id 2^31",
         shaped([](SProgramListShape& s) { s.programChangeId = 0x80000000u; }), 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Declared before the presets, so it outlives them within each round.
        CProgramListController controller(c.shape);
        CVST3Presets presets;
        BuildVST3PresetList(&controller, nullptr, presets);
        ASSERT_EQ(presets.GetCount(), c.presets);
        // An empty list has no last entry to look at.
        if (c.presets == 0)
            continue;
        // The last entry shows both numbering and scale. For 65,536 programs it is Preset 65535
        // with the value 65535 / 65535, which is exactly 1.0 and can be compared without a
        // tolerance.
        const CVST3Preset& last = presets.GetVector()[c.presets - 1];
        EXPECT_EQ(last.GetProgramChangeParamId(), static_cast<int32_t>(c.shape.programChangeId));
        EXPECT_STREQ(last.GetName(), ("Preset " + std::to_string(c.presets - 1)).c_str());
        EXPECT_EQ(last.GetNormalizedValue(), 1.0);
    }
}

// Start opens the module and Close lets it go; running to the end of the list does not. Before
// Close in pass 0 there is 1 entry and no exit, in pass 1 there are 2 entries and 1 exit.
TEST(VST3PluginAdapterTest, ShellIteratorListsAudioClassesAndReopensAfterClose)
{
    CRecordedBundle bundle(kMainBundle);
    ASSERT_NE(bundle.record, nullptr);
    CVST3PluginAdapter::CVST3ShellIterator iterator(bundle.path.c_str());
    // The names in the order the iterator gives them. Refuser and Wide are listed although they
    // cannot be loaded, and the controller classes are left out.
    const std::vector<std::string> expected = {"Single",  "Split", "Category",
                                               "Refuser", "Wide",  "Stateless"};
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        std::vector<std::string> names;
        for (iterator.Start(); !iterator.IsDone(); iterator.Next())
            names.emplace_back(iterator.GetCurrentName().c_str());
        EXPECT_EQ(names, expected);
        EXPECT_EQ(bundle.Entries(), pass + 1);
        EXPECT_EQ(bundle.Exits(), pass);
        iterator.Close();
        EXPECT_EQ(bundle.Exits(), pass + 1);
    }
    CVST3PluginAdapter::CVST3ShellIterator missing("/nonexistent/Missing.vst3");
    // A missing module leaves the iterator done straight after Start, so the usual loop simply
    // runs zero times.
    missing.Start();
    EXPECT_TRUE(missing.IsDone());
}

// Calls the handler as a plug-in's controller would and watches the host's side: capture events
// for the gestures, the stored value for the edit.
TEST(VST3PluginAdapterTest, ComponentHandlerCarriesGesturesAndEditsUntilDetached)
{
    CRecordedBundle bundle(kMainBundle);
    ASSERT_NE(bundle.record, nullptr);
    const auto adapter = LoadVST3Plugin(bundle.path.c_str(), ClassId(kSingle));
    ASSERT_NE(adapter, nullptr);
    CVST3ComponentHandler& handler = *adapter->GetComponentHandler();
    CVST3HostParamsAdapter& parameters = adapter->GetProcessor().GetHostedParameters();
    // The handler is addressed by parameter id, the adapters by index, so the index is looked up
    // first. A negative result would mean the id is unknown.
    const int gain = parameters.FindParameterIndex(Testing::kGainParamId);
    ASSERT_GE(gain, 0);
    Testing::CCountingListener begun;
    Testing::CCountingListener ended;
    parameters.GetParamAdapter(gain).GetBeginCaptureEvent().AddListener(begun);
    parameters.GetParamAdapter(gain).GetEndCaptureEvent().AddListener(ended);

    EXPECT_EQ(handler.beginEdit(Testing::kGainParamId), Steinberg::kResultOk);
    EXPECT_EQ(handler.performEdit(Testing::kGainParamId, 0.25), Steinberg::kResultOk);
    EXPECT_EQ(handler.endEdit(Testing::kGainParamId), Steinberg::kResultOk);
    EXPECT_EQ(begun.count.load(), 1);
    EXPECT_EQ(ended.count.load(), 1);
    EXPECT_DOUBLE_EQ(parameters.GetNormalizedValue(gain), 0.25);
    // Unknown ids are ignored.
    EXPECT_EQ(handler.beginEdit(9999), Steinberg::kResultOk);
    EXPECT_EQ(handler.performEdit(9999, 1.0), Steinberg::kResultOk);
    // Opening an editor on request is not offered, and the handler says so instead of reporting
    // success.
    EXPECT_EQ(handler.requestOpenEditor("editor"), Steinberg::kNotImplemented);

    // After Detach the handler still answers kResultOk but passes nothing on: the value stays at
    // 0.25 instead of 0.75 and no second begin is counted. A plug-in that keeps its reference can
    // thus go on calling it.
    handler.Detach();
    EXPECT_EQ(handler.performEdit(Testing::kGainParamId, 0.75), Steinberg::kResultOk);
    EXPECT_EQ(handler.beginEdit(Testing::kGainParamId), Steinberg::kResultOk);
    EXPECT_DOUBLE_EQ(parameters.GetNormalizedValue(gain), 0.25);
    EXPECT_EQ(begun.count.load(), 1);
    // The listeners are locals declared after the adapter and so are destroyed before it. They are
    // removed first so that the events hold no dangling listener.
    parameters.GetParamAdapter(gain).GetBeginCaptureEvent().RemoveListener(begun);
    parameters.GetParamAdapter(gain).GetEndCaptureEvent().RemoveListener(ended);
}

// Runs real bundles with two instances of the same class alive together, then drops one and
// processes with the other. State wrongly shared between instances, or a module exited too early,
// would show in the second one's output.
TEST(VST3PluginAdapterTest, OurOwnBundlesLoadListProcessAndRunTwoInstancesAtOnce)
{
    const struct
    {
        const char* path;
        // The test module's gain starts at 1: the ramp comes back as it went in.
        bool isUnity;
    } kCases[] = {{CORVEX_TEST_VST3_BUNDLE, true}, {CORVEX_PRODUCT_VST3_BUNDLE, false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.path);
        // The class id is looked up in the bundle, so the test does not depend on a fixed one.
        const Steinberg::FUID classId = FindFirstAudioClass(c.path);
        ASSERT_TRUE(classId.isValid());

        Core::CCharString reason;
        auto first = LoadVST3Plugin(c.path, classId, &reason);
        ASSERT_NE(first, nullptr) << reason.c_str();
        auto second = LoadVST3Plugin(c.path, classId, &reason);
        ASSERT_NE(second, nullptr) << reason.c_str();
        EXPECT_STRNE(first->GetProductInfo()->GetProductName(), "");
        const std::vector<float> output = ProcessRamp(*first, 2, 256);
        for (size_t sample = 0; sample < output.size(); ++sample)
        {
            ASSERT_TRUE(std::isfinite(output[sample])) << sample;
            // Exact output is known only for the test module; the product's output just has to be
            // finite.
            if (c.isUnity)
            {
                ASSERT_FLOAT_EQ(output[sample], static_cast<float>(sample + 1)) << sample;
            }
        }
        // The first instance gone, the module stays initialised for the second.
        first.reset();
        const std::vector<float> later = ProcessRamp(*second, 2, 256);
        if (c.isUnity)
        {
            // The last of 256 ramp samples is 256, so the surviving instance still passes audio
            // through unchanged.
            EXPECT_FLOAT_EQ(later[255], 256.0f);
        }
        // Queried while the second adapter still holds the module, so the check must cope with a
        // module that is already loaded.
        EXPECT_TRUE(VST3ModuleHasClass(c.path, classId));
    }
}

} // namespace Mirren::Audio::VST3Host::AdapterTests

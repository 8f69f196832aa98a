// The module as a host meets it: the bundle's exports and nothing else, the factory and class
// information, reference counts, instance creation, and the sub-category table.
#include "MirrenExt/VST3Plugin/VST3Module.h"

#include "MirrenExt/VST3Plugin/VST3Plug.h"

#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

// Checks the plug-in module by two routes. The first two tests work on the built shared object,
// one by reading its dynamic symbol table and one by loading it and calling its entry points
// through looked-up pointers. The other two call code linked into the test program, which lets
// them see the concrete plug class behind an interface. The factory is shared and counted between
// calls, so a test has to give back every reference it takes before the count can reach zero.
extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

namespace MirrenExt::VST3Plugin
{
namespace
{
const std::string kBundle = CORVEX_TEST_VST3_BUNDLE;
// Built from kBundle, so it must stay below it: constants in one file are initialised in the order
// they are written.
const std::string kModulePath = kBundle + "/Contents/x86_64-linux/VX Corvex Test.so";
constexpr Steinberg::TUID kTestClassId = {0x56, 0x58, 0x43, 0x76, 0x54, 0x65, 0x73, 0x74,
                                          0x47, 0x61, 0x69, 0x6E, 0x00, 0x00, 0x00, 0x01};

// The names of the dynamic symbols the file defines.
std::set<std::string> DefinedDynamicSymbols(const std::string& path)
{
    // Stays empty when nm cannot be started or prints nothing, so the caller's comparison fails
    // instead of passing unnoticed.
    std::set<std::string> names;
    // The quotes keep the spaces in the module's file name from splitting it into several
    // arguments.
    const std::string command = "nm -D --defined-only \"" + path + "\"";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return names;
    char line[512];
    while (std::fgets(line, sizeof(line), pipe) != nullptr)
    {
        std::istringstream fields(line);
        std::string address;
        std::string type;
        std::string name;
        // A line such as "0000000000001139 T ModuleExit" fills all three fields; a line with fewer
        // is skipped.
        if (fields >> address >> type >> name)
            names.insert(name);
    }
    pclose(pipe);
    return names;
}

TEST(VST3ModuleTest, ExportsTheThreeEntryPointsOnly)
{
    // Comparing whole sets catches a missing export as well as an additional one.
    EXPECT_EQ(DefinedDynamicSymbols(kModulePath),
              (std::set<std::string>{"GetPluginFactory", "ModuleEntry", "ModuleExit"}));
}

// Left mapped when done, as hosts leave it: threads the module detached may still be finishing.
class CLoadedModule
{
public:
    // RTLD_NOW makes an unresolved symbol fail the load here, not at some later call. RTLD_LOCAL
    // keeps the module's GetPluginFactory out of the global lookup, apart from the one linked into
    // the test program.
    CLoadedModule() : handle(dlopen(kModulePath.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    template<class Function>
    Function* Find(const char* name) const
    {
        // Null when the load failed or the name is absent. Nothing checks Function against the
        // real signature, so the caller must spell it exactly.
        return handle != nullptr ? reinterpret_cast<Function*>(dlsym(handle, name)) : nullptr;
    }
    void* handle;
};

TEST(VST3ModuleTest, LoadedBundleAnswersAsAHostExpects)
{
    Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    CLoadedModule module;
    ASSERT_NE(module.handle, nullptr) << dlerror();
    auto* entry = module.Find<bool(void*)>("ModuleEntry");
    auto* exit = module.Find<bool()>("ModuleExit");
    auto* getFactory = module.Find<Steinberg::IPluginFactory*()>("GetPluginFactory");
    ASSERT_TRUE(entry != nullptr && exit != nullptr && getFactory != nullptr);
    // The module is entered before its factory is asked for, and left only after the last
    // reference is gone.
    ASSERT_TRUE(entry(module.handle));

    Steinberg::IPluginFactory* factory = getFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(getFactory(), factory);
    // One reference per call: 1, then 2, as the host sees them.
    EXPECT_EQ(factory->addRef(), 3u);
    // These two releases undo the addRef and the second GetPluginFactory call; the reference left
    // is the first call's, held until the end of the test.
    EXPECT_EQ(factory->release(), 2u);
    EXPECT_EQ(factory->release(), 1u);

    Steinberg::PFactoryInfo info;
    ASSERT_EQ(factory->getFactoryInfo(&info), Steinberg::kResultOk);
    EXPECT_STREQ(info.vendor, "Halvern Audio");
    EXPECT_STREQ(info.url, "");
    EXPECT_STREQ(info.email, "");
    EXPECT_EQ(info.flags, 0x10);
    EXPECT_EQ(factory->countClasses(), 1);

    Steinberg::IPluginFactory3* factory3 = nullptr;
    // Success adds a reference, 1 to 2, which factory3->release() gives back; without that the
    // last release would return 1, not 0.
    ASSERT_EQ(factory->queryInterface(Steinberg::IPluginFactory3::iid,
                                      reinterpret_cast<void**>(&factory3)),
              Steinberg::kResultOk);
    Steinberg::PClassInfo2 classInfo;
    ASSERT_EQ(factory3->getClassInfo2(0, &classInfo), Steinberg::kResultOk);
    // Compared as raw bytes, since the id contains zeros at which a string comparison would stop.
    EXPECT_EQ(std::memcmp(classInfo.cid, kTestClassId, sizeof(kTestClassId)), 0);
    EXPECT_EQ(classInfo.cardinality, 0x7fffffff);
    EXPECT_STREQ(classInfo.category, "Audio Module Class");
    EXPECT_STREQ(classInfo.name, "VX Corvex Test Gain");
    EXPECT_EQ(classInfo.classFlags, 0u);
    EXPECT_STREQ(classInfo.subCategories, "Fx");
    EXPECT_STREQ(classInfo.vendor, "Halvern Audio");
    EXPECT_STREQ(classInfo.version, "1.2.3");
    EXPECT_STREQ(classInfo.sdkVersion, "VST 3.7.9");
    Steinberg::PClassInfoW wide;
    ASSERT_EQ(factory3->getClassInfoUnicode(0, &wide), Steinberg::kResultOk);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wide.name)),
              u"VX Corvex Test Gain");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wide.sdkVersion)), u"VST 3.7.9");
    EXPECT_STREQ(wide.subCategories, "Fx");
    Steinberg::PClassInfo plain;
    // With one class, index 1 is the first outside the range.
    EXPECT_EQ(factory3->getClassInfo(1, &plain), Steinberg::kInvalidArgument);
    ASSERT_EQ(factory3->getClassInfo(0, &plain), Steinberg::kResultOk);
    EXPECT_STREQ(plain.category, "Audio Module Class");
    factory3->release();

    void* object = nullptr;
    Steinberg::TUID otherClass = {};
    EXPECT_EQ(factory->createInstance(otherClass, Steinberg::Vst::IComponent::iid, &object),
              Steinberg::kNoInterface);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(factory->createInstance(kTestClassId, Steinberg::Vst::IAudioProcessor::iid, &object),
              Steinberg::kResultOk);
    // The cast from void* must name the interface that was requested, because an object's
    // interfaces can lie at different addresses.
    auto* processor = static_cast<Steinberg::Vst::IAudioProcessor*>(object);
    EXPECT_EQ(processor->canProcessSampleSize(Steinberg::Vst::kSample32), Steinberg::kResultOk);
    // The creation's reference went: the host's is the only one.
    EXPECT_EQ(processor->release(), 0u);

    EXPECT_EQ(factory->release(), 0u);
    // One entry allows one exit: the first succeeds, and the second is refused.
    EXPECT_TRUE(exit());
    EXPECT_FALSE(exit());
}

TEST(VST3ModuleTest, EachInstanceHasItsOwnCore)
{
    Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    Steinberg::IPluginFactory* factory = GetPluginFactory();
    ASSERT_NE(factory, nullptr);
    void* first = nullptr;
    void* second = nullptr;
    ASSERT_EQ(factory->createInstance(kTestClassId, Steinberg::Vst::IComponent::iid, &first),
              Steinberg::kResultOk);
    ASSERT_EQ(factory->createInstance(kTestClassId, Steinberg::Vst::IComponent::iid, &second),
              Steinberg::kResultOk);
    // dynamic_cast cannot start from void*, so the pointer first becomes the IComponent that was
    // asked for; the result is null if the object is not a CVST3Plug.
    auto* firstPlug = dynamic_cast<CVST3Plug*>(static_cast<Steinberg::Vst::IComponent*>(first));
    auto* secondPlug = dynamic_cast<CVST3Plug*>(static_cast<Steinberg::Vst::IComponent*>(second));
    ASSERT_TRUE(firstPlug != nullptr && secondPlug != nullptr);
    EXPECT_NE(firstPlug, secondPlug);
    // Two distinct plugs could still share a core, so this is checked separately.
    EXPECT_NE(firstPlug->GetCore(), secondPlug->GetCore());
    firstPlug->release();
    secondPlug->release();
    // Its last reference gone, the factory is made anew by the next call.
    EXPECT_EQ(factory->release(), 0u);
    // The new factory may land on the old address, so comparing the two pointers would prove
    // nothing; a working class count is checked instead.
    Steinberg::IPluginFactory* again = GetPluginFactory();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->countClasses(), 1);
    EXPECT_EQ(again->release(), 0u);
}

TEST(VST3ModuleTest, SubCategories)
{
    // Covers 0 to 14 one by one, with 200 as a number far beyond them. Kinds 11, 13, 14 and 200
    // get the same plain "Fx" as 0, and only kind 1 has no "Fx" part.
    const struct
    {
        unsigned kind;
        const char* subCategories;
    } kCases[] = {
        {0, "Fx"},           {1, "Instrument"},  {2, "Fx|Generator"},  {3, "Fx|Analyzer"},
        {4, "Fx|Dynamics"},  {5, "Fx|EQ"},       {6, "Fx|Filter"},     {7, "Fx|Distortion"},
        {8, "Fx|Delay"},     {9, "Fx|Reverb"},   {10, "Fx|Modulation"}, {11, "Fx"},
        {12, "Fx|Generator"}, {13, "Fx"},        {14, "Fx"},           {200, "Fx"},
    };
    for (const auto& c : kCases)
    {
        // Adds the kind to a failure message, since every row is checked by the same line.
        SCOPED_TRACE(c.kind);
        EXPECT_STREQ(GetSubCategories(c.kind), c.subCategories);
    }
}

} // namespace
} // namespace MirrenExt::VST3Plugin

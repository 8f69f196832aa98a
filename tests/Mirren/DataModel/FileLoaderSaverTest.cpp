// Loading files into custom properties and saving them with the value loaders and savers named in
// the property's metadata: the look-up by extension with its fallback, and what a load applies.
#include "Mirren/DataModel/CustomPropertyFileLoader.h"
#include "Mirren/DataModel/CustomPropertyFileSaver.h"

#include "Mirren/DataModel/CaptureCustomProperty.h"
#include "Mirren/DataModel/DynamicPropertyValueLoader.h"

#include "ValueSerializerProbes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Mirren::DataModel
{
namespace
{

using Objects::CCaptureCustomProperty;
using Objects::IDynamicPropertyValue;
using Objects::IDynamicPropertyValueLoader;
using Objects::IDynamicPropertyValueSaver;
using Testing::CPairValue;
using Testing::SPair;
using Strings = std::vector<std::string>;

// What the loaders and savers of one test saw; shared with the test after they are gone.
struct SFileLog
{
    // Each path handed to a probe, in the order of the calls, including those of loads and saves
    // that fail.
    Strings paths;
    // Raised and lowered by CLoaderProbe alone; savers are not counted.
    int liveLoaders = 0;
    SPair saved;
};

// Loads a pair value made from its tag (or nothing for a negative tag).
class CLoaderProbe final : public IDynamicPropertyValueLoader
{
public:
    CLoaderProbe(std::shared_ptr<SFileLog> log, int32_t tag) : log(std::move(log)), tag(tag)
    {
        // The parameter hides the member of the same name and has already been moved from, so it
        // is null here; only this->log reaches the shared log.
        ++this->log->liveLoaders;
    }
    ~CLoaderProbe() override { --log->liveLoaders; }

    [[nodiscard]] IDynamicPropertyValue* Load(const char* path) override
    {
        log->paths.push_back(path);
        // Both halves of the pair carry the tag, so the value found in the property tells which
        // loader made it. The caller takes over the new value.
        return tag < 0 ? nullptr : new CPairValue(tag, tag);
    }

private:
    std::shared_ptr<SFileLog> log;
    int32_t tag;
};

// Notes the path and the pair before it returns the result it was given, so a save that reports
// failure still shows that it was reached.
class CSaverProbe final : public IDynamicPropertyValueSaver
{
public:
    CSaverProbe(std::shared_ptr<SFileLog> log, bool result) : log(std::move(log)), result(result) {}

    [[nodiscard]] bool Save(const IDynamicPropertyValue& value, const char* path) override
    {
        log->paths.push_back(path);
        log->saved = Testing::GetPair(value);
        return result;
    }

private:
    std::shared_ptr<SFileLog> log;
    bool result;
};

// A creator of loaders with the tag, made only as the loader interface.
Testing::CNamedCreators::Creator LoaderCreator(std::shared_ptr<SFileLog> log, int32_t tag)
{
    // The lambda keeps its own share of the log and makes a new loader at each call.
    return [log, tag](const char* interfaceId) -> void*
    {
        if (!Core::StringEquals(interfaceId, IDynamicPropertyValueLoader::kInterfaceId))
            return nullptr;
        // Converted to the interface before it becomes a void pointer, because the receiver can
        // only cast back to the interface it asked for, and that base need not lie at the address
        // of the whole object.
        return static_cast<IDynamicPropertyValueLoader*>(new CLoaderProbe(log, tag));
    };
}

// The counterpart of LoaderCreator for savers: any other interface id gets null, and the result is
// fixed when the creator is made.
Testing::CNamedCreators::Creator SaverCreator(std::shared_ptr<SFileLog> log, bool result)
{
    return [log, result](const char* interfaceId) -> void*
    {
        if (!Core::StringEquals(interfaceId, IDynamicPropertyValueSaver::kInterfaceId))
            return nullptr;
        return static_cast<IDynamicPropertyValueSaver*>(new CSaverProbe(log, result));
    };
}

// The tags differ from each other and from the 0 the property starts with, so a value from the
// wrong loader and an unchanged value can both be told apart.
constexpr int32_t kWavTag = 1;
constexpr int32_t kAnyTag = 2;

struct SLookupCase
{
    const char* path;
    bool hasWavLoader;
    bool hasAnyLoader;
    // The names looked up in the metadata, in order. An empty list means that the path has no
    // extension and the metadata is not asked at all, not even for the fallback.
    Strings expectedAsked;
    bool expectedResult;
    // Compared only when the load is expected to succeed; a failed load must leave the initial
    // pair of zeros.
    int32_t expectedTag;
};

// The extension is what follows the last dot of the file name, in lower case: "take.2.WaV" asks
// for "wav_file_loader". The fallback is asked for only when that look-up finds nothing, so a path
// with its own loader leaves a single entry in the asked list.
TEST(FileLoaderSaverTest, LoaderIsFoundByLowerCaseExtensionThenByTheAnyFallback)
{
    const SLookupCase kCases[] = {
        {"/music/Loop.WAV", true, true, {"wav_file_loader"}, true, kWavTag},
        {"/music/Loop.wav", true, false, {"wav_file_loader"}, true, kWavTag},
        {"/music/Loop.WAV", false, true, {"wav_file_loader", "ANY_file_loader"}, true, kAnyTag},
        {"/music/Loop.Aiff", true, false, {"aiff_file_loader", "ANY_file_loader"}, false, -1},
        {"/music/take.2.WaV", true, true, {"wav_file_loader"}, true, kWavTag},
        {"/music/Loop", true, true, {}, false, -1},
        {"/music/Loop.", true, true, {}, false, -1},
        // The dot of a folder is no extension of the file.
        {"/music.d/Loop", true, true, {}, false, -1},
        {"C:\\music.d\\Loop", true, true, {}, false, -1},
    };
    for (const SLookupCase& c : kCases)
    {
        SCOPED_TRACE(std::string(c.path) + (c.hasWavLoader ? " wav" : "") +
                     (c.hasAnyLoader ? " any" : ""));
        auto log = std::make_shared<SFileLog>();
        // The property gets a plain pointer to this object; being declared first, it outlives the
        // property.
        Testing::CNamedCreators metadata;
        if (c.hasWavLoader)
            metadata.Add("wav_file_loader", LoaderCreator(log, kWavTag));
        if (c.hasAnyLoader)
            metadata.Add("ANY_file_loader", LoaderCreator(log, kAnyTag));
        CCaptureCustomProperty property;
        property.GetWritableInfo().SetMetadata(&metadata);
        property.SetValue(CPairValue(0, 0));
        CCustomPropertyFileLoader loader(&property, nullptr, nullptr);

        EXPECT_EQ(loader.Load(c.path), c.expectedResult);
        EXPECT_EQ(metadata.GetAsked(), c.expectedAsked);
        for (const std::string& id : metadata.GetAskedIds())
            EXPECT_EQ(id, IDynamicPropertyValueLoader::kInterfaceId);
        const int32_t expected = c.expectedResult ? c.expectedTag : 0;
        EXPECT_EQ(Testing::GetPair(property.GetValue()), (SPair{expected, expected}));
        EXPECT_EQ(log->liveLoaders, 0) << "the value loader is destroyed after the load";
    }
    // Checked after the loop, when the properties of all cases are gone, so a pair value that
    // nobody deleted would show here.
    EXPECT_EQ(CPairValue::alive, 0);
}

// A property without metadata makes both calls return false and keeps its value.
TEST(FileLoaderSaverTest, WithoutMetadataNothingLoadsOrSaves)
{
    CCaptureCustomProperty property;
    property.SetValue(CPairValue(3, 3));
    CCustomPropertyFileLoader loader(&property, nullptr, nullptr);
    CCustomPropertyFileSaver saver(&property);
    EXPECT_FALSE(loader.Load("/music/Loop.wav"));
    EXPECT_FALSE(saver.Save("/music/Loop.wav"));
    EXPECT_EQ(Testing::GetPair(property.GetValue()), (SPair{3, 3}));
}

TEST(FileLoaderSaverTest, LoadedValueIsGivenToTheCallbackThenSet)
{
    auto log = std::make_shared<SFileLog>();
    Testing::CNamedCreators metadata;
    // No loader is registered for "flac", so the load has to go through the fallback.
    metadata.Add("ANY_file_loader", LoaderCreator(log, kAnyTag));
    CCaptureCustomProperty property;
    property.GetWritableInfo().SetMetadata(&metadata);
    // Shared with the probe, so that the destruction of the callback can still be read after the
    // loader has taken it along.
    auto callbackLog = std::make_shared<Testing::SCallbackLog>();
    {
        CCustomPropertyFileLoader loader(&property, new Testing::CCallbackProbe(callbackLog),
                                         nullptr);
        EXPECT_TRUE(loader.Load("/music/Loop.flac"));
        EXPECT_EQ(log->paths, Strings{"/music/Loop.flac"});
        EXPECT_EQ(callbackLog->calls, (Strings{"connect", "execute"}));
        // Compares addresses: the callback is given the property's own info, not a copy of it.
        EXPECT_EQ(callbackLog->info, &property.GetInfo());
        EXPECT_EQ(Testing::GetPair(property.GetValue()), (SPair{kAnyTag, kAnyTag}));
    }
    EXPECT_EQ(callbackLog->destroyed, 1) << "the loader owns its callback";
}

TEST(FileLoaderSaverTest, LoaderWithoutValueStillTellsTheCallbackAndDropsTheWatch)
{
    auto log = std::make_shared<SFileLog>();
    auto state = std::make_shared<Testing::SLoadingState>();
    Testing::CNamedCreators metadata;
    // The first load gives a value that is still loading, the second none.
    int loads = 0;
    // Registered as the fallback, which both loads reach because nothing is registered for "so".
    // The creator ignores the interface id and counts its calls in a variable of the test.
    metadata.Add("ANY_file_loader",
                 [&loads, log, state](const char*) -> void*
                 {
                     ++loads;
                     struct CLoader final : IDynamicPropertyValueLoader
                     {
                         std::shared_ptr<Testing::SLoadingState> state;
                         bool givesValue;
                         IDynamicPropertyValue* Load(const char*) override
                         {
                             if (!givesValue)
                                 return nullptr;
                             return new Testing::CLoadingPairValue(4, 4, state);
                         }
                     };
                     auto* const loader = new CLoader;
                     loader->state = state;
                     // Decided when the loader is made: the first one gives a value, any later one
                     // none.
                     loader->givesValue = loads == 1;
                     return static_cast<IDynamicPropertyValueLoader*>(loader);
                 });
    CCaptureCustomProperty property;
    property.GetWritableInfo().SetMetadata(&metadata);
    property.SetValue(CPairValue(0, 0));
    auto callbackLog = std::make_shared<Testing::SCallbackLog>();
    CCustomPropertyFileLoader loader(&property, new Testing::CCallbackProbe(callbackLog), nullptr);

    ASSERT_TRUE(loader.Load("/plugins/Synth.so"));
    // The value is still loading, so the file loader stays registered with it after Load has
    // returned.
    EXPECT_EQ(state->liveRegistrations, 1);
    EXPECT_EQ(Testing::GetPair(property.GetValue()), (SPair{4, 4}));

    // A load without a value returns false, yet it ends the watch on the earlier value and goes
    // through the callback again, this time with null. The property keeps the pair of the first
    // load.
    EXPECT_FALSE(loader.Load("/plugins/Missing.so"));
    EXPECT_EQ(state->liveRegistrations, 0);
    EXPECT_EQ(callbackLog->calls, (Strings{"connect", "execute", "connect", "execute null"}));
    EXPECT_EQ(Testing::GetPair(property.GetValue()), (SPair{4, 4}));
}

// The two savers report different results, so the result tells which one ran. For "ogg" the false
// comes from the fallback saver itself, which did get the path and the value; for the path without
// extension no saver is reached.
TEST(FileLoaderSaverTest, SaverIsFoundByExtensionThenByTheAnyFallbackAndGetsTheValue)
{
    const struct
    {
        const char* path;
        bool hasWavSaver;
        Strings expectedAsked;
        bool expectedResult;
    } kCases[] = {
        {"/out/Mix.WAV", true, {"wav_file_saver"}, true},
        {"/out/Mix.ogg", true, {"ogg_file_saver", "ANY_file_saver"}, false},
        {"/out/Mix", true, {}, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.path);
        auto log = std::make_shared<SFileLog>();
        Testing::CNamedCreators metadata;
        metadata.Add("wav_file_saver", SaverCreator(log, true));
        metadata.Add("ANY_file_saver", SaverCreator(log, false));
        CCaptureCustomProperty property;
        property.GetWritableInfo().SetMetadata(&metadata);
        // Unequal halves, so that a swapped pair would be noticed.
        property.SetValue(CPairValue(6, 7));
        CCustomPropertyFileSaver saver(&property);

        EXPECT_EQ(saver.Save(c.path), c.expectedResult);
        EXPECT_EQ(metadata.GetAsked(), c.expectedAsked);
        if (!c.expectedAsked.empty())
        {
            // Exactly one entry, so one saver ran once. It gets the path as the caller wrote it;
            // the lower case is used for the look-up only.
            EXPECT_EQ(log->paths, Strings{c.path});
            EXPECT_EQ(log->saved, (SPair{6, 7}));
        }
    }
}

} // namespace
} // namespace Mirren::DataModel

/*
 * Checks that loading a sound file's path yields a property value holding an audio player whose
 * first input string names the file, and that this value survives storing, copying and reading
 * back. The fixture empties the registry's place for the player's class id and points the
 * documents folder at a temporary one; a test then registers the factory it needs. A load runs
 * from the loader through that factory to a new plug-in, wrapped in the value. The registry and
 * the environment are process-wide, so the fixture must put both back after each test.
 */
#include "PluginsFilters/AudioPlayerLoader.h"

#include "Mirren/Audio/IO/AudioPlayer.h"
#include "Mirren/Audio/Plugin/BuiltInPlugin.h"
#include "Mirren/Audio/Plugin/CustomPropertyValueContext.h"
#include "Mirren/Audio/PluginHost/BuiltInPluginPropertyValue.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/PluginFactoryRegistration.h"
#include "Mirren/Serialization/MemDataObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace PluginsFilters
{
namespace
{

using Mirren::Audio::DSP::CAudioPlayerLoader;
using Mirren::Audio::PluginHost::CBuiltInPluginPropertyValue;
using Mirren::DataModel::Objects::IDynamicPropertyValue;

// The audio player as a built-in component, as the product's package offers it.
class CTestAudioPlayerPlugin final : public virtual Mirren::Audio::Plugin::IBuiltInPlugin
{
public:
    // Product info and string descriptions come from the real player held inside, so the values
    // under test see its true class id and its one input string.
    [[nodiscard]] const Mirren::Audio::DSP::IConstFilterProductInfo* GetProductInfo() const override
    {
        return player.GetProductInfo();
    }
    // Nothing here plays sound, so no processor is offered.
    [[nodiscard]] Mirren::Audio::Plugin::IAudioProcessor* GetAudioProcessor() override
    {
        return nullptr;
    }
    [[nodiscard]] const Mirren::Audio::DSP::IConstStringInfos& GetInputStringsInfo() const override
    {
        return player.GetInputStringsInfo();
    }

private:
    Mirren::Audio::DSP::Filters::CAudioPlayer player{2};
};

// A hosted plug-in that is not a component of this module: it has no input strings to fill.
class CForeignPlugin final : public virtual Mirren::Audio::Plugin::IAudioPlugin
{
public:
    // Constructor and destructor keep a count of living instances, which shows a test whether a
    // plug-in it never gets to see was released.
    CForeignPlugin() { ++alive; }
    ~CForeignPlugin() override { --alive; }
    [[nodiscard]] const Mirren::Audio::DSP::IConstFilterProductInfo* GetProductInfo() const override
    {
        return nullptr;
    }
    [[nodiscard]] Mirren::Audio::Plugin::IAudioProcessor* GetAudioProcessor() override
    {
        return nullptr;
    }
    static inline int alive = 0;
};

// Makes a new plug-in per request, and only for the player's class id together with the plug-in
// factory interface id; any other pair gets null.
template<class Plugin>
class CPluginFactory final : public virtual Mirren::Runtime::IObjectFactory
{
public:
    [[nodiscard]] void* CreateObject(const char* classId, const char* interfaceId) const override
    {
        if (!Mirren::Core::StringEquals(classId, CAudioPlayerLoader::kAudioPlayerClassId) ||
            !Mirren::Core::StringEquals(interfaceId,
                                        Mirren::Runtime::kAudioPluginFactoryInterfaceId))
            return nullptr;
        // The result travels as an untyped pointer, so it is converted to the plug-in interface
        // first: with virtual bases that address can differ from the object's own. The factory
        // keeps no hold on the plug-in; releasing it is up to whoever asked.
        Mirren::Audio::Plugin::IAudioPlugin* const plugin = new Plugin();
        return plugin;
    }
};

// Registers a plug-in factory under the audio player's class id for the test's span, and
// moves the documents folder into a temporary folder.
class AudioPlayerLoaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs running side by side out of each other's folders.
        // Tests within one process share the name, which works because each removes the folder
        // when it ends.
        root =
            std::filesystem::temp_directory_path() / ("mix-loader-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "Documents" / "Loops");
        // The old value is copied before setenv, which may invalidate the pointer from getenv. The
        // flag tells a variable that was unset from one set to an empty text, since both leave the
        // same saved string.
        const char* previous = std::getenv("XDG_DOCUMENTS_DIR");
        savedDocuments = previous == nullptr ? "" : previous;
        hadDocuments = previous != nullptr;
        // A failure here leaves the set-up before the package's factory is taken out. TearDown
        // still runs, finds packageFactory null and registers nothing.
        ASSERT_EQ(::setenv("XDG_DOCUMENTS_DIR", (root / "Documents").c_str(), 1), 0);
        // The product registers the built-in package's audio player at load: each test puts
        // its own factory, or none, in its place and gives the place back afterwards.
        packageFactory =
            Mirren::Runtime::GetObjectFactory(CAudioPlayerLoader::kAudioPlayerClassId,
                                              Mirren::Runtime::kAudioPluginFactoryInterfaceId);
        Mirren::Runtime::UnregisterObjectFactory(CAudioPlayerLoader::kAudioPlayerClassId,
                                                 Mirren::Runtime::kAudioPluginFactoryInterfaceId);
    }

    void TearDown() override
    {
        // The test's own factory goes first, so that the place is free for the package's.
        Unregister();
        if (packageFactory != nullptr)
            static_cast<void>(Mirren::Runtime::RegisterObjectFactory(
                CAudioPlayerLoader::kAudioPlayerClassId,
                Mirren::Runtime::kAudioPluginFactoryInterfaceId, packageFactory));
        if (hadDocuments)
            (void)::setenv("XDG_DOCUMENTS_DIR", savedDocuments.c_str(), 1);
        else
            (void)::unsetenv("XDG_DOCUMENTS_DIR");
        std::filesystem::remove_all(root);
    }

    // A failed assertion returns from this helper only, not from the test; registered then stays
    // false and Unregister leaves the place alone.
    void Register(Mirren::Runtime::IObjectFactory& factory)
    {
        ASSERT_TRUE(Mirren::Runtime::RegisterObjectFactory(
            CAudioPlayerLoader::kAudioPlayerClassId,
            Mirren::Runtime::kAudioPluginFactoryInterfaceId, &factory));
        registered = true;
    }

    // The flag makes this harmless for a test that registered nothing.
    void Unregister()
    {
        if (registered)
            Mirren::Runtime::UnregisterObjectFactory(
                CAudioPlayerLoader::kAudioPlayerClassId,
                Mirren::Runtime::kAudioPluginFactoryInterfaceId);
        registered = false;
    }

    // Passes null on when the loader gives none, so tests can check failed loads; otherwise the
    // caller owns the value, which outlives the loader used to make it.
    [[nodiscard]] static std::unique_ptr<CBuiltInPluginPropertyValue> Load(const std::string& path)
    {
        CAudioPlayerLoader loader;
        IDynamicPropertyValue* value = loader.Load(path.c_str());
        if (value == nullptr)
            return nullptr;
        // The cast from an untyped pointer holds only because the id asked for is that of the very
        // class cast to.
        auto* builtIn = static_cast<CBuiltInPluginPropertyValue*>(
            value->GetInterface(CBuiltInPluginPropertyValue::kClassId));
        EXPECT_NE(builtIn, nullptr);
        return std::unique_ptr<CBuiltInPluginPropertyValue>(builtIn);
    }

    std::filesystem::path root;
    std::string savedDocuments;
    bool hadDocuments = false;
    bool registered = false;
    // Null when nobody had registered a player; the place then stays empty after the test as well.
    Mirren::Runtime::IObjectFactory* packageFactory = nullptr;
    CPluginFactory<CTestAudioPlayerPlugin> playerFactory;
};

// None of these sound files is created: the loader works on the path's text alone.
TEST_F(AudioPlayerLoaderTest, PathInsideDocumentsIsStoredRelative)
{
    Register(playerFactory);
    const std::string documents = (root / "Documents").string();
    const struct
    {
        std::string path;
        // In the second case the backslashes become slashes, the dot step vanishes and x is
        // cancelled by the step up after it, leaving Loops/beat.wav below the documents folder.
        std::string stored;
    } kCases[] = {
        {documents + "/Loops/beat.wav", "Loops/beat.wav"},
        {documents + "\\Loops\\.\\x\\..\\beat.wav", "Loops/beat.wav"},
        {documents + "/take.wav", "take.wav"},
        // Elsewhere: the full normalised path.
        {root.string() + "/Other/./a/../take.wav", root.string() + "/Other/take.wav"},
        // A folder whose name only begins like the documents folder's is not inside it.
        {documents + "Old/take.wav", documents + "Old/take.wav"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.path);
        const std::unique_ptr<CBuiltInPluginPropertyValue> value = Load(c.path);
        ASSERT_NE(value, nullptr);
        EXPECT_STREQ(value->GetBuiltInClassId(), CAudioPlayerLoader::kAudioPlayerClassId);
        // The value also answers for its component's interface, so one query reaches either.
        EXPECT_NE(value->GetInterface(Mirren::Audio::Plugin::IAudioPlugin::kInterfaceId), nullptr);
        ASSERT_GE(value->GetInputStringsCount(), 1);
        EXPECT_EQ(std::string(value->GetInputString(0)), c.stored);
    }
}

TEST_F(AudioPlayerLoaderTest, FailedLoadsReturnNullAndLeaveNothing)
{
    // No factory registered.
    EXPECT_EQ(Load(root.string() + "/a.wav"), nullptr);
    // A factory whose plug-in is no built-in component: it is created, then released again.
    CPluginFactory<CForeignPlugin> foreignFactory;
    Register(foreignFactory);
    EXPECT_EQ(Load(root.string() + "/a.wav"), nullptr);
    // A plug-in created but not released would leave the count at 1.
    EXPECT_EQ(CForeignPlugin::alive, 0);
    // The loader is called directly because the Load helper takes a std::string, which cannot be
    // made from null.
    CAudioPlayerLoader loader;
    EXPECT_EQ(loader.Load(nullptr), nullptr);
}

TEST_F(AudioPlayerLoaderTest, ValueStoresAndReadsBackItsComponentAndTexts)
{
    Register(playerFactory);
    const std::unique_ptr<CBuiltInPluginPropertyValue> value =
        Load((root / "Documents" / "Loops" / "beat.wav").string());
    ASSERT_NE(value, nullptr);
    Mirren::Serialization::CMemDataObject record;
    ASSERT_TRUE(value->Serialize(record));
    // This value never sees the path, so the class id and text checked below can come only from
    // the record.
    CBuiltInPluginPropertyValue restored;
    ASSERT_TRUE(restored.DeSerialize(record));
    EXPECT_STREQ(restored.GetBuiltInClassId(), value->GetBuiltInClassId());
    EXPECT_STREQ(restored.GetInputString(0), "Loops/beat.wav");

    // A copy shares the component and its texts; slot values never compare equal.
    const std::unique_ptr<IDynamicPropertyValue> clone(value->Clone());
    // A second view of the clone, not a second owner: the unique_ptr above deletes it.
    auto* copied = static_cast<CBuiltInPluginPropertyValue*>(
        clone->GetInterface(CBuiltInPluginPropertyValue::kClassId));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetPluginReference(), value->GetPluginReference());
    EXPECT_STREQ(copied->GetInputString(0), "Loops/beat.wav");
    EXPECT_FALSE(clone->IsEqual(*value));

    // Loading again by the value's own id reloads the same component, texts emptied.
    ASSERT_TRUE(restored.LoadBuiltIn(restored.GetBuiltInClassId()));
    // The id passed in came from the value itself, so it had to stay readable while the component
    // was being replaced.
    EXPECT_STREQ(restored.GetBuiltInClassId(), CAudioPlayerLoader::kAudioPlayerClassId);
    EXPECT_STREQ(restored.GetInputString(0), "");

}

// A context that takes the problems of the values it is handed.
class CLogContext final : public Mirren::Runtime::IDynamicObject,
                          public Mirren::Audio::Plugin::IPropertyMessageLogSource
{
public:
    [[nodiscard]] const void* GetInterface(const char* id) const override
    {
        return const_cast<CLogContext*>(this)->GetInterface(id);
    }
    [[nodiscard]] void* GetInterface(const char* id) override
    {
        // The log source is the second base and may lie at another address than the object, so the
        // cast must come before the pointer loses its type.
        if (Mirren::Core::StringEquals(id, IPropertyMessageLogSource::kInterfaceId))
            return static_cast<IPropertyMessageLogSource*>(this);
        return nullptr;
    }
    [[nodiscard]] Mirren::Core::IMessageLog* GetMessageLog() override { return &log; }

    Mirren::CoreUtilities::CMemMessageLog log;
};

TEST_F(AudioPlayerLoaderTest, StoredTextsBeyondTheComponentsAreSkippedAndReported)
{
    Register(playerFactory);
    const std::unique_ptr<CBuiltInPluginPropertyValue> value =
        Load((root / "Documents" / "Loops" / "beat.wav").string());
    ASSERT_NE(value, nullptr);
    const struct
    {
        // With 3 stored against the player's 1, the first text is read and two are skipped. With
        // 1000 the record lacks most of the texts, so the plug-in's count must bound the reading.
        // A negative count reads none, and the text stays empty.
        int32_t storedCount;
        const char* text;
        const char* reported;
    } kCases[] = {
        // A state from a component with more texts: the one the player has is read.
        {3, "Loops/beat.wav", "names 3 input strings, the plug-in has 1"},
        {1000, "Loops/beat.wav", "names 1000 input strings, the plug-in has 1"},
        {-2, "", "names -2 input strings, the plug-in has 1; no stored text was read"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.storedCount);
        Mirren::Serialization::CMemDataObject record;
        ASSERT_TRUE(value->Serialize(record));
        // Overwrites the count of 1 that Serialize has just written; the two texts added next lie
        // beyond the player's only slot.
        ASSERT_TRUE(record.WriteInt32("inputStringsCount", c.storedCount));
        ASSERT_TRUE(record.WriteString("inputString1", "Loops/other.wav"));
        ASSERT_TRUE(record.WriteString("inputString2", "Loops/third.wav"));
        CLogContext context;
        // Declared after the context and so destroyed before it, while the pointer it is given
        // still holds.
        CBuiltInPluginPropertyValue read;
        // The context must be set before reading, since that is when the mismatch is reported.
        read.SetCustomPropertyContext(&context);
        // A count that does not fit is a warning, not a failure: reading still succeeds.
        EXPECT_TRUE(read.DeSerialize(record));
        // The plug-in stays with the text that fits.
        EXPECT_TRUE(read.HasPlugin());
        EXPECT_STREQ(read.GetBuiltInClassId(), CAudioPlayerLoader::kAudioPlayerClassId);
        ASSERT_EQ(read.GetInputStringsCount(), 1);
        EXPECT_STREQ(read.GetInputString(0), c.text);
        // One entry per read, however many texts were skipped; the assertion also guards the
        // access to the first entry.
        ASSERT_EQ(context.log.GetEntries().size(), 1u);
        const auto& entry = context.log.GetEntries()[0];
        EXPECT_EQ(entry.type, Mirren::Core::kMessageTypeWarning);
        EXPECT_NE(std::string(entry.message.c_str()).find(c.reported), std::string::npos)
            << entry.message.c_str();
        EXPECT_NE(std::string(entry.message.c_str()).find(CAudioPlayerLoader::kAudioPlayerClassId),
                  std::string::npos);
    }
    // A count that fits reports nothing.
    Mirren::Serialization::CMemDataObject record;
    ASSERT_TRUE(value->Serialize(record));
    CLogContext context;
    CBuiltInPluginPropertyValue read;
    read.SetCustomPropertyContext(&context);
    EXPECT_TRUE(read.DeSerialize(record));
    EXPECT_TRUE(context.log.GetEntries().empty());
}

TEST_F(AudioPlayerLoaderTest, MetadataOffersTheLoaderUnderThreeNames)
{
    Register(playerFactory);
    Mirren::DataModel::Objects::CMTSharedMetadata metadata;
    Mirren::Audio::DSP::AddAudioPlayerLoaders(metadata);
    using Mirren::DataModel::Objects::IDynamicPropertyValueLoader;
    for (const char* name : {"mp3_file_loader", "wav_file_loader", "flac_file_loader"})
    {
        SCOPED_TRACE(name);
        // The cast relies on the object having been asked for by this same interface id.
        auto* loader = static_cast<IDynamicPropertyValueLoader*>(
            metadata.CreateObject(name, IDynamicPropertyValueLoader::kInterfaceId, nullptr));
        ASSERT_NE(loader, nullptr);
        // Each name gets the same wav path, the mp3 and flac ones too: a loader does not hold the
        // path's extension against its own name.
        std::unique_ptr<IDynamicPropertyValue> value(loader->Load("/x/y.wav"));
        EXPECT_NE(value, nullptr);
        // The loader goes back to the metadata that made it, under the id it was created with; the
        // loaded value is owned separately and is deleted after it.
        EXPECT_TRUE(metadata.DestroyObject(loader, IDynamicPropertyValueLoader::kInterfaceId));
    }
    // A name that was not added yields null rather than some default loader.
    EXPECT_EQ(metadata.CreateObject("aiff_file_loader", IDynamicPropertyValueLoader::kInterfaceId,
                                    nullptr),
              nullptr);
}

} // namespace
} // namespace PluginsFilters

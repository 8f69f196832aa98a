// The state chunk over the internals' own state writer and reader: what one instance writes,
// another reads back; with the state kept out of the host the chunk is the bare document.
#include "MirrenExt/VST3Plugin/VST3Plug.h"

#include "Mirren/Audio/Plugin/PackageInfo.h"

#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"
#include "tests/MirrenExt/VST3Plugin/VST3TestCore.h"

#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace MirrenExt::VST3Plugin
{
namespace
{
class VST3PlugStateTest : public ::testing::Test
{
protected:
    CVST3Plug* Create(bool storeStateInHost = true)
    {
        Mirren::Audio::Plugin::CAudioPluginInternalsParams params;
        params.core = new Testing::CVST3TestCore();
        params.packageInfo = &package;
        params.options.storeStateInHost = storeStateInHost;
        auto* plug = new CVST3Plug(params);
        EXPECT_EQ(plug->initialize(nullptr), Steinberg::kResultOk);
        return plug;
    }

    static void Destroy(CVST3Plug* plug)
    {
        plug->terminate();
        EXPECT_EQ(plug->release(), 0u);
    }

    // The chunk's length field and its text, checked for the framing on the way.
    static std::string TextOf(Steinberg::MemoryStream& stream)
    {
        const auto size = static_cast<size_t>(stream.getSize());
        EXPECT_GE(size, 5u);
        if (size < 5)
            return {};
        const auto* bytes = reinterpret_cast<const uint8_t*>(stream.getData());
        const uint32_t length = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                                (static_cast<uint32_t>(bytes[3]) << 24);
        EXPECT_EQ(length, size - 4);
        EXPECT_EQ(bytes[size - 1], 0);
        return std::string(stream.getData() + 4);
    }

    Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    const Mirren::Audio::Plugin::CPackageInfo package{"Halvern Audio", "VST3 State", "Gain"};
};

TEST_F(VST3PlugStateTest, ChunkWrittenByOneInstanceReadsBackIntoAnother)
{
    ASSERT_TRUE(home.IsReady());
    CVST3Plug* first = Create();
    Steinberg::MemoryStream stream;
    ASSERT_EQ(first->getState(&stream), Steinberg::kResultOk);
    const std::string text = TextOf(stream);
    EXPECT_EQ(text.rfind("<?xml", 0), 0u) << text;
    EXPECT_NE(text.find("<Preset"), std::string::npos) << text;
    Destroy(first);

    CVST3Plug* second = Create();
    stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    EXPECT_EQ(second->setState(&stream), Steinberg::kResultOk);
    // And what it then writes is the same state.
    Steinberg::MemoryStream again;
    ASSERT_EQ(second->getState(&again), Steinberg::kResultOk);
    EXPECT_EQ(TextOf(again), text);
    Destroy(second);
}

TEST_F(VST3PlugStateTest, StateKeptOutOfTheHostIsTheBareDocument)
{
    ASSERT_TRUE(home.IsReady());
    CVST3Plug* plug = Create(false);
    Steinberg::MemoryStream stream;
    ASSERT_EQ(plug->getState(&stream), Steinberg::kResultOk);
    EXPECT_EQ(TextOf(stream), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Preset/>");
    Destroy(plug);
}

} // namespace
} // namespace MirrenExt::VST3Plugin

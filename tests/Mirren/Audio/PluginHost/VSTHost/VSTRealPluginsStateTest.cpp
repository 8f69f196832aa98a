// Debian's own VST2 plug-ins saved and restored: the reverb that keeps its programs as chunks and
// an equaliser that does not, each through its state entries and its FXP and FXB files, into a
// fresh instance that must give the same state back.
#include "Mirren/Audio/PluginHost/VSTHost/VSTAudioProcessor.h"

#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "tests/Mirren/Audio/PluginHost/VSTHost/TestEffectModule.h"
#include "tests/Mirren/System/FileTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using Mirren::Audio::VSTHost::CVSTPluginAdapter;
using Mirren::Audio::VSTHost::LoadVSTPlugin;
using Mirren::Audio::VSTHost::Testing::CTestBlock;
using Mirren::Serialization::CMemDataObject;

constexpr const char* kChunkReverbPath = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";
constexpr const char* kEqualiserPath = "/usr/lib/vst/3BandEQ-vst.so";
constexpr int kStateBlock = 256;

std::vector<uint8_t> ReadBytesOf(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>());
}

// The bytes that ReadBytes hands out become the caller's to free. The array owner does that when
// the function returns, after the vector has taken its copy. A state without a "chunk" entry gives
// an empty vector, so the test first makes sure the chunk is not empty before comparing.
std::vector<uint8_t> ChunkOf(CMemDataObject& state)
{
    void* data = nullptr;
    int32_t size = 0;
    if (!state.ReadBytes("chunk", data, size))
        return {};
    const std::unique_ptr<uint8_t[]> owner(static_cast<uint8_t*>(data));
    return std::vector<uint8_t>(owner.get(), owner.get() + size);
}

// Null has two causes. A file that is not there returns quietly, and the caller skips. A file that
// is there but does not load records a failure with the loader's reason, and that failure stands
// even if the caller then skips.
std::unique_ptr<CVSTPluginAdapter> LoadInstalled(const char* path)
{
    if (access(path, R_OK) != 0)
        return nullptr;
    Mirren::Core::CCharString reason;
    auto adapter = LoadVSTPlugin(path, 0, &reason);
    EXPECT_NE(adapter, nullptr) << reason.c_str();
    return adapter;
}

// Every parameter moved away from where a fresh instance starts.
void MoveParameters(CVSTPluginAdapter& adapter)
{
    auto& parameters = adapter.GetProcessor().GetParamsAdapter();
    for (int index = 0; index < parameters.GetCount(); ++index)
    {
        auto& parameter = parameters.GetParamAdapter(index);
        // Moves a value by at least 0.2 in either case: 0.3 goes to 0.7, while 0.5 goes to 0.2. A
        // fresh instance that ignored the state could therefore not pass for a restored one.
        parameter.SetValue(parameter.GetValue() < 0.5 ? 0.7 : 0.2);
    }
}

// The saved files of the first instance are what the second saves after loading them.
void ExpectFilesRoundTrip(CVSTPluginAdapter& first, CVSTPluginAdapter& second)
{
    Mirren::System::Testing::CTempFolder folder;
    for (const char* name : {"one.fxp", "all.fxb"})
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(first.GetPresetFile().SaveFile((folder / name).c_str()));
        ASSERT_TRUE(second.GetPresetFile().LoadFile((folder / name).c_str()));
        // The prefix keeps the first file in place for the comparison and leaves the ending alone,
        // because the extension decides whether a program or a bank is written.
        const std::string again = folder / (std::string("again-") + name);
        ASSERT_TRUE(second.GetPresetFile().SaveFile(again.c_str()));
        EXPECT_EQ(ReadBytesOf(again), ReadBytesOf(folder / name));
    }
}

// Feeds two blocks of sine and then 18 of silence, so most of the 20 * 256 = 5120 samples are the
// reverb's tail. Only the first output channel is kept and measured. Samples are appended to out,
// so the caller passes an empty vector.
double Render(CVSTPluginAdapter& adapter, std::vector<float>& out)
{
    Mirren::Audio::DSP::CFilterInitConfig setup;
    setup.maxBlockSize = kStateBlock;
    adapter.GetAudioProcessor()->Initialize(48000.0, setup);
    double energy = 0.0;
    for (int round = 0; round < 20; ++round)
    {
        CTestBlock block(2, 2, kStateBlock);
        // The index starts again at 0 in each block, so the sine does too; both instances get
        // exactly the same input.
        for (auto& channel : block.inputData)
            for (size_t index = 0; index < channel.size(); ++index)
                channel[index] = round < 2 ? std::sin(0.05f * static_cast<float>(index)) : 0.0f;
        adapter.GetAudioProcessor()->Process(block.context);
        for (const float sample : block.outputData[0])
        {
            out.push_back(sample);
            energy += static_cast<double>(sample) * sample;
        }
    }
    return energy;
}

TEST(VSTRealPluginsStateTest, TheReverbsChunkComesBackInAFreshInstance)
{
    auto first = LoadInstalled(kChunkReverbPath);
    if (first == nullptr)
        GTEST_SKIP() << kChunkReverbPath << " is not installed (dragonfly-reverb-vst)";
    // Without this flag the state would hold no chunk, and the test would examine the other way of
    // saving.
    ASSERT_NE(first->GetEffect()->flags & effFlagsProgramChunks, 0);
    MoveParameters(*first);
    CMemDataObject state;
    ASSERT_TRUE(first->Serialize(state));
    const std::vector<uint8_t> chunk = ChunkOf(state);
    ASSERT_FALSE(chunk.empty());

    auto second = LoadInstalled(kChunkReverbPath);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->DeSerialize(state));
    CMemDataObject again;
    ASSERT_TRUE(second->Serialize(again));
    // Saving again straight after restoring must give the same bytes, before rendering or files
    // can touch either instance.
    EXPECT_EQ(ChunkOf(again), chunk);

    std::vector<float> firstOut;
    std::vector<float> secondOut;
    const double firstEnergy = Render(*first, firstOut);
    const double secondEnergy = Render(*second, secondOut);
    // Keeps the ratio below from dividing by zero, and shows that the reverb gives a signal at
    // all.
    ASSERT_GT(firstEnergy, 0.0);
    // The reverb may modulate from a seed of its own: then the level must agree.
    if (firstOut != secondOut)
    {
        // Allows the second instance's energy to be 5 percent off the first's.
        EXPECT_NEAR(secondEnergy / firstEnergy, 1.0, 0.05);
    }
    ExpectFilesRoundTrip(*first, *second);
}

TEST(VSTRealPluginsStateTest, TheEqualisersValuesComeBackInAFreshInstance)
{
    auto first = LoadInstalled(kEqualiserPath);
    if (first == nullptr)
        GTEST_SKIP() << kEqualiserPath << " is not installed (dpf-plugins-vst)";
    // The values are examined here, so a build that saves chunks is skipped and not counted as a
    // failure.
    if ((first->GetEffect()->flags & effFlagsProgramChunks) != 0)
        GTEST_SKIP() << "this build of the equaliser keeps its programs as chunks";
    MoveParameters(*first);
    CMemDataObject state;
    ASSERT_TRUE(first->Serialize(state));
    // Single values are stored under names such as "p0", and the missing "chunk" entry shows that
    // this way of saving was taken.
    EXPECT_TRUE(state.HasEntry("p0"));
    EXPECT_FALSE(state.HasEntry("chunk"));

    auto second = LoadInstalled(kEqualiserPath);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->DeSerialize(state));
    auto& firstParameters = first->GetProcessor().GetParamsAdapter();
    auto& secondParameters = second->GetProcessor().GetParamsAdapter();
    // Compared without tolerance, so saving and restoring may not round a value. The index in the
    // message tells which parameter differs.
    for (int index = 0; index < firstParameters.GetCount(); ++index)
        EXPECT_EQ(secondParameters.GetParamAdapter(index).GetValue(),
                  firstParameters.GetParamAdapter(index).GetValue())
            << index;
    ExpectFilesRoundTrip(*first, *second);
}

} // namespace

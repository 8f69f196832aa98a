// Clips loaded from FLAC files by extension: the samples the decoder hands over, whichever case
// the extension is written in, and nothing for a file that is not FLAC.
#include "Mirren/Audio/IO/AudioData.h"

#include "FlacTestSupport.h"
#include "WavTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace
{

using Mirren::Audio::CAudioData;
using Mirren::Audio::LoadAudioData;
using namespace Mirren::Audio::Test;

// Encodes a WAV fixture with the command line encoder, then loads both files through LoadAudioData
// and compares them sample by sample. The WAV clip is the reference, so no expected values are
// written down here. The second test covers a file whose content contradicts its extension.
TEST(AudioDataFlacTest, LoadsTheSamplesOfTheWaveFileItWasEncodedFrom)
{
    // The FLAC file is made during the test, so the test is skipped where the tools are absent.
    MIRREN_SKIP_WITHOUT_FLAC_TOOLS();
    const CScratchFolder folder;
    const std::string encoded = folder.File("sound.flac");
    ASSERT_TRUE(RunQuietly("flac -s -f '" + FixturePath("pcm16-stereo.wav") + "' -o '" + encoded +
                           "'"));
    const std::unique_ptr<CAudioData> reference(
        LoadAudioData(FixturePath("pcm16-stereo.wav").c_str()));
    ASSERT_NE(reference, nullptr);

    const std::string upperCase = folder.File("upper.FLAC");
    std::filesystem::copy_file(encoded, upperCase);
    for (const std::string& path : {encoded, upperCase})
    {
        SCOPED_TRACE(path);
        const std::unique_ptr<CAudioData> audio(LoadAudioData(path.c_str()));
        ASSERT_NE(audio, nullptr);
        ASSERT_EQ(audio->GetChannelsCount(), reference->GetChannelsCount());
        EXPECT_EQ(audio->GetSampleRate(), reference->GetSampleRate());
        // The counts must match before the loops run, because the loaded clip's counts also index
        // the reference.
        ASSERT_EQ(audio->GetSamplesCount(), reference->GetSamplesCount());
        for (int channel = 0; channel < audio->GetChannelsCount(); ++channel)
        {
            const auto& loaded = audio->GetStreams().GetAt(channel);
            const auto& expected = reference->GetStreams().GetAt(channel);
            for (int index = 0; index < loaded.GetSamplesCount(); ++index)
                ASSERT_EQ(loaded.GetData()[index], expected.GetData()[index]) << index;
        }
    }
}

TEST(AudioDataFlacTest, AWaveFileNamedFlacLoadsNothing)
{
    const CScratchFolder folder;
    const std::string path = folder.File("not-really.flac");
    std::filesystem::copy_file(FixturePath("pcm16-stereo.wav"), path);
    // The extension picks the decoder and the content is not tried as WAV afterwards. The
    // unique_ptr frees a clip if one is returned after all.
    EXPECT_EQ(std::unique_ptr<CAudioData>(LoadAudioData(path.c_str())), nullptr);
}

} // namespace

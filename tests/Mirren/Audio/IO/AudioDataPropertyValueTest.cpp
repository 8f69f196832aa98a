// Clips as custom-property values: the shared value with its converted copy, the inline value
// whose saved samples come back, equality, the file loaders and saver and their names.
#include "Mirren/Audio/IO/AudioDataPropertyValue.h"

#include "Mirren/Audio/IO/AudioFilePropertyLoaders.h"
#include "Mirren/Audio/IO/DSPAudioDataPropertyValue.h"
#include "Mirren/DataModel/FileObjectName.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "ClipTestSupport.h"
#include "WavTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using Mirren::Audio::CAudioData;
using Mirren::Audio::CAudioDataPropertyValue;
using Mirren::Audio::CAudioFilePropertyLoader;
using Mirren::Audio::CAudioFilePropertyLoaderNoResample;
using Mirren::Audio::CAudioFilePropertySaver;
using Mirren::Audio::CDSPAudioDataPropertyValue;
using Mirren::Audio::DSP::IAudioData;
using Mirren::Audio::DSP::ISampleRate;
using Mirren::Audio::Test::MakeClip;
using Mirren::Audio::Test::RampSample;
using Mirren::DataModel::Objects::IDynamicPropertyValue;
using Mirren::DataModel::Objects::IDynamicPropertyValueLoader;
using Mirren::Runtime::QueryInterface;
using Mirren::Serialization::CMemDataObject;

// Builds property values around clips and looks at them only through the interfaces they offer:
// this helper asks for the clip, RateOf for the rate control. A null answer is meaningful in both
// cases, standing for an empty value or for one that does not resample. The tests take these
// values through rate changes, cloning, records and files, and end with the lookup of loaders by
// name.
const IAudioData* ClipOf(const IDynamicPropertyValue& value)
{
    return QueryInterface<IAudioData>(static_cast<const Mirren::Runtime::IDynamicObject*>(&value));
}

// Null means that the value offers no rate control; callers that go on to use the pointer have to
// check it first.
ISampleRate* RateOf(IDynamicPropertyValue& value)
{
    return QueryInterface<ISampleRate>(static_cast<Mirren::Runtime::IDynamicObject*>(&value));
}

TEST(AudioDataPropertyValueTest, ConvertedCopyFollowsTheTargetRate)
{
    // The clip lasts 0.1 s: 4410 frames at 44100 Hz become 4800 at 48000 Hz.
    CAudioDataPropertyValue value(MakeClip(2, 4410, 44100.0, RampSample).release(), true);
    ISampleRate* rate = RateOf(value);
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->GetSampleRate(), 44100.0);
    rate->SetSampleRate(48000.0);
    // The clip is asked for again after each rate change, since the value may then show a
    // different clip object.
    const IAudioData* shown = ClipOf(value);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetSampleRate(), 48000.0);
    EXPECT_EQ(shown->GetSamplesCount(), 4800);

    // The saved state holds the clip at its own rate.
    CMemDataObject record;
    ASSERT_TRUE(value.Serialize(record));
    CAudioDataPropertyValue read;
    ASSERT_TRUE(read.DeSerialize(record));
    ASSERT_NE(ClipOf(read), nullptr);
    EXPECT_EQ(ClipOf(read)->GetSampleRate(), 44100.0);
    EXPECT_EQ(ClipOf(read)->GetSamplesCount(), 4410);

    rate->SetSampleRate(44100.0);
    EXPECT_EQ(ClipOf(value)->GetSampleRate(), 44100.0);
    // Back at its own rate the value shows 44100 Hz again, and it equals the one restored from the
    // record.
    EXPECT_TRUE(value.IsEqual(read));
}

TEST(AudioDataPropertyValueTest, WithoutAutoResampleNoRateIsOffered)
{
    // The second argument turns resampling off, which removes the rate interface altogether
    // instead of leaving one that ignores calls.
    CAudioDataPropertyValue value(MakeClip(1, 100, 44100.0, RampSample).release(), false);
    EXPECT_EQ(RateOf(value), nullptr);
    EXPECT_EQ(ClipOf(value)->GetSampleRate(), 44100.0);
}

TEST(AudioDataPropertyValueTest, ClonesShareTheClipAndOutliveTheSource)
{
    // The value lives on the heap so that it can be destroyed before its clone.
    auto value = std::make_unique<CAudioDataPropertyValue>(
        MakeClip(1, 100, 48000.0, RampSample).release(), true);
    const IAudioData* clip = ClipOf(*value);
    std::unique_ptr<IDynamicPropertyValue> clone(value->Clone());
    EXPECT_EQ(ClipOf(*clone), clip);
    value.reset();
    ASSERT_EQ(ClipOf(*clone), clip);
    // This reads through the pointer taken from the destroyed source, which is valid only because
    // the clone still holds the same clip.
    EXPECT_EQ(clip->GetStreams().GetAt(0).GetData()[50], RampSample(50, 0));
}

TEST(AudioDataPropertyValueTest, NullStateEmptiesAndFactoryStartsEmpty)
{
    std::unique_ptr<IDynamicPropertyValue> created(
        static_cast<IDynamicPropertyValue*>(Mirren::Runtime::CreateObject(
            CAudioDataPropertyValue::kClassId, IDynamicPropertyValue::kInterfaceId)));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(ClipOf(*created), nullptr);
    // A value made by the factory has no clip but does offer a rate, so it starts with resampling
    // on.
    EXPECT_NE(RateOf(*created), nullptr);

    CAudioDataPropertyValue value(MakeClip(1, 10, 48000.0, RampSample).release(), true);
    CMemDataObject emptyRecord;
    ASSERT_TRUE(created->Serialize(emptyRecord));
    // Reading an empty state is a success, unlike a failed read, and it drops the clip the value
    // had.
    EXPECT_TRUE(value.DeSerialize(emptyRecord));
    EXPECT_EQ(ClipOf(value), nullptr);
    EXPECT_TRUE(value.IsEqual(*created));
}

TEST(AudioDataPropertyValueTest, UnreadableClipLeavesNoClip)
{
    CAudioDataPropertyValue value(MakeClip(1, 10, 48000.0, RampSample).release(), true);
    // The record claims a clip is present but holds none of its entries. The read has to fail, and
    // the earlier clip is not kept as a fallback.
    CMemDataObject record;
    ASSERT_TRUE(record.WriteBool("autoResample", true));
    ASSERT_TRUE(record.WriteBool("isNull", false));
    EXPECT_FALSE(value.DeSerialize(record));
    EXPECT_EQ(ClipOf(value), nullptr);
}

TEST(AudioDataPropertyValueTest, InlineValueRestoresItsSavedSamples)
{
    CDSPAudioDataPropertyValue value;
    // The clip is part of the value and is filled in place through this reference, so nothing is
    // handed over but the channel buffers.
    CAudioData& inlineClip = value.GetAudioData();
    auto source = MakeClip(2, 32, 48000.0, RampSample);
    inlineClip.SetSampleRate(48000.0);
    inlineClip.SetSamplesCount(32);
    inlineClip.SetChannelsCount(2);
    for (int channel = 0; channel < 2; ++channel)
    {
        float* data = new float[32];
        for (int frame = 0; frame < 32; ++frame)
            data[frame] = RampSample(frame, channel);
        // The arguments after the data are the sample count, offset, increment and ownership: each
        // channel is contiguous and the clip frees its buffer.
        inlineClip.SetChannel(channel, data, 32, 0, 1, true);
    }
    CMemDataObject record;
    ASSERT_TRUE(value.Serialize(record));
    CDSPAudioDataPropertyValue read;
    ASSERT_TRUE(read.DeSerialize(record));
    EXPECT_TRUE(Mirren::Audio::AudioClipsEqual(read.GetAudioData(), *source));
    CMemDataObject empty;
    EXPECT_FALSE(read.DeSerialize(empty));
    // A failed read leaves the inline clip's 32 samples in place, whereas the shared value loses
    // its clip in the same situation.
    EXPECT_EQ(read.GetAudioData().GetSamplesCount(), 32);
}

TEST(AudioDataPropertyValueTest, InlineCloneIsAnIndependentSharedValue)
{
    auto value = std::make_unique<CDSPAudioDataPropertyValue>();
    CAudioData& inlineClip = value->GetAudioData();
    inlineClip.SetSampleRate(48000.0);
    inlineClip.SetSamplesCount(4);
    inlineClip.SetChannelsCount(1);
    inlineClip.SetChannel(0, new float[4]{1.0f, 2.0f, 3.0f, 4.0f}, 4, 0, 1, true);
    std::unique_ptr<IDynamicPropertyValue> clone(value->Clone());
    // Cloning changes the class: the inline value yields a shared one, which answers to the shared
    // class id.
    ASSERT_NE(clone->GetInterface(CAudioDataPropertyValue::kClassId), nullptr);
    // Equality is asked of the shared value's class by the shared value, of the clip by the
    // inline one.
    EXPECT_FALSE(clone->IsEqual(*value));
    EXPECT_TRUE(value->IsEqual(*clone));
    const IAudioData* copy = ClipOf(*clone);
    // The clone must not point into the inline clip, which is destroyed with its value just below.
    ASSERT_NE(copy, &value->GetAudioData());
    value.reset();
    EXPECT_EQ(copy->GetStreams().GetAt(0).GetData()[3], 4.0f);
}

TEST(AudioDataPropertyValueTest, LoadersAndSaverGoThroughFiles)
{
    const Mirren::Audio::Test::CScratchFolder folder;
    const std::string path = folder.File("clip.wav");
    CAudioDataPropertyValue source(MakeClip(2, 441, 44100.0, RampSample).release(), true);
    CAudioFilePropertySaver saver;
    ASSERT_TRUE(saver.Save(source, path.c_str()));
    // A value without a clip has nothing to write, so saving reports failure.
    EXPECT_FALSE(saver.Save(CAudioDataPropertyValue(), folder.File("none.wav").c_str()));

    std::unique_ptr<IDynamicPropertyValue> loaded(CAudioFilePropertyLoader().Load(path.c_str()));
    ASSERT_NE(loaded, nullptr);
    // The samples must come back from the file exactly, as equality has no tolerance to set here.
    EXPECT_TRUE(source.IsEqual(*loaded));
    EXPECT_NE(RateOf(*loaded), nullptr);
    // Both loaders read the same file; they differ in whether the value they return offers a rate.
    std::unique_ptr<IDynamicPropertyValue> fixed(
        CAudioFilePropertyLoaderNoResample().Load(path.c_str()));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(RateOf(*fixed), nullptr);
    EXPECT_EQ(CAudioFilePropertyLoader().Load(folder.File("missing.wav").c_str()), nullptr);
}

TEST(AudioDataPropertyValueTest, LoadersAreFoundByExtensionName)
{
    Mirren::DataModel::Objects::CMTSharedMetadata metadata(nullptr);
    // Passing false registers the loaders that do not resample, which the cast in the loop
    // confirms by class.
    Mirren::Audio::RegisterAudioFileLoaders(metadata, false);
    // Upper and lower case extensions find the same loader, while an unregistered extension or a
    // name without one finds none.
    const struct
    {
        const char* path;
        bool hasLoader;
    } kCases[] = {
        {"a/sound.wav", true}, {"sound.WAV", true}, {"sound.flac", true}, {"sound.mp3", true},
        {"sound.aiff", true},  {"sound.aif", true}, {"sound.ogg", false}, {"sound", false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.path);
        std::unique_ptr<IDynamicPropertyValueLoader> loader(
            static_cast<IDynamicPropertyValueLoader*>(Mirren::DataModel::CreateFileObject(
                metadata, c.path, "_file_loader", "ANY_file_loader",
                IDynamicPropertyValueLoader::kInterfaceId)));
        EXPECT_EQ(loader != nullptr, c.hasLoader);
        if (loader)
        {
            EXPECT_NE(dynamic_cast<CAudioFilePropertyLoaderNoResample*>(loader.get()), nullptr);
        }
    }
    // A registered name creates nothing when asked for an interface other than the loader's.
    EXPECT_FALSE(metadata.CanCreate("wav_file_loader", IDynamicPropertyValue::kInterfaceId));
    Mirren::DataModel::Objects::CMTSharedMetadata resampling(nullptr);
    Mirren::Audio::RegisterAudioFileLoaders(resampling, true);
    std::unique_ptr<IDynamicPropertyValueLoader> loader(
        static_cast<IDynamicPropertyValueLoader*>(resampling.CreateObject(
            "flac_file_loader", IDynamicPropertyValueLoader::kInterfaceId, nullptr)));
    // The cast of a null pointer is null, so this one check covers both a missing loader and one
    // of the wrong class.
    EXPECT_NE(dynamic_cast<CAudioFilePropertyLoader*>(loader.get()), nullptr);
}

} // namespace

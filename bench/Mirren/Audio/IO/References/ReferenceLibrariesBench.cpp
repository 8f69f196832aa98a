// The WAV reader, the FLAC and MP3 decoders and the resampler against the libraries that do the
// same work, each pair in the same run: 60 s stereo 24-bit WAVE decoded into one buffer
// (libsndfile) and loaded as a clip; 60 s stereo 16-bit FLAC (the flac tool's default level)
// decoded into one float buffer (libFLAC), on the paths the processor allows and on the scalar
// ones; 60 s stereo 192 kbit/s MP3 decoded into one buffer (libmpg123) and read whole; 10 s of
// stereo converted from 44.1 to 48 kHz in blocks of 512 frames and as a whole clip (one
// libsamplerate stereo converter). The files are made with sox, flac and lame in a scratch
// folder, removed at the end.
#include "Mirren/Audio/DSP/MultiChannelResampler.h"
#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Audio/IO/AudioDataResampler.h"
#include "Mirren/Audio/IO/FlacDecoder.h"
#include "Mirren/Audio/IO/Mp3Decoder.h"
#include "Mirren/Audio/IO/WavReader.h"

#include "bench/Mirren/Audio/IO/DecoderAgainstTool.h"
#include "bench/Support/RatioReport.h"

#include <FLAC/stream_decoder.h>
#include <benchmark/benchmark.h>
#include <mpg123.h>
#include <samplerate.h>
#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

using Mirren::Audio::CAudioData;

constexpr double kInputRate = 44100.0;
constexpr double kOutputRate = 48000.0;
constexpr int kResampleSeconds = 10;
constexpr int kResampleBlock = 512;
// Shared by ResamplerBlocks and ResampleClip, so that both figures are taken at the same setting.
constexpr int kQuality = 0;

// Made in main before the benchmarks run.
std::string gWavPath;
std::string gMp3Path;
std::string gFlacPath;
// Frames per channel, set by MakeFiles. The decode benchmarks size their buffers from these
// counts, times two for stereo, and ask the decoders for that many frames.
uint64_t gWavFrames = 0;
uint64_t gFlacFrames = 0;
uint64_t gMp3Frames = 0;

// The pairs: each figure and its reference, with the text that prints the ratio.
struct CPair
{
    // Both names must equal the names of registered benchmark functions, since PrintRatios looks
    // the results up by them.
    const char* name;
    const char* reference;
    const char* text;
};

// LibFlacDecode serves as the reference twice, for the default paths and for the scalar ones. A
// new benchmark pair needs a row here to have its ratio printed.
const CPair kPairs[] = {
    {"WavDecode", "SndfileDecode", "WAV 24-bit decoding into one buffer / libsndfile"},
    {"WavLoadAudioData", "SndfileLoad", "WAV 24-bit whole-file load as a clip / libsndfile"},
    {"FlacDecode", "LibFlacDecode", "FLAC 16-bit decoding into one float buffer / libFLAC"},
    {"FlacDecodeScalar", "LibFlacDecode",
     "FLAC 16-bit decoding into one float buffer, scalar paths / libFLAC"},
    {"Mp3Decode", "Mpg123Decode", "MP3 decoding into one buffer / libmpg123"},
    {"Mp3ReadAll", "Mpg123ReadAll", "MP3 whole-file read / libmpg123 into a buffer of its length"},
    {"ResamplerBlocks", "SamplerateBlocks",
     "stereo 44.1 to 48 kHz in blocks of 512 / one libsamplerate stereo converter"},
    {"ResampleClip", "SamplerateClip",
     "planar stereo clip 44.1 to 48 kHz / one libsamplerate stereo call"},
};

// The buffer is allocated once outside the loop, so the figure covers opening, decoding and
// closing but no allocation of the output.
void WavDecode(benchmark::State& state)
{
    std::vector<float> buffer(gWavFrames * 2);
    for (auto _ : state)
    {
        Mirren::Audio::CWavReader reader;
        if (!reader.OpenFile(gWavPath.c_str()))
        {
            state.SkipWithError("the file was not opened");
            // SkipWithError only marks the run as failed; the return is what leaves the loop.
            return;
        }
        benchmark::DoNotOptimize(reader.ReadFramesFloat(gWavFrames, buffer.data()));
        reader.Close();
    }
}

// Has the same shape as WavDecode, with one buffer reused and the file opened and closed in each
// iteration, so that the ratio compares like with like.
void SndfileDecode(benchmark::State& state)
{
    std::vector<float> buffer(gWavFrames * 2);
    for (auto _ : state)
    {
        // Zeroed because libsndfile expects the format field to be 0 when it opens a file for
        // reading.
        SF_INFO info{};
        SNDFILE* file = sf_open(gWavPath.c_str(), SFM_READ, &info);
        if (file == nullptr)
        {
            state.SkipWithError("libsndfile did not open the file");
            return;
        }
        benchmark::DoNotOptimize(
            sf_readf_float(file, buffer.data(), static_cast<sf_count_t>(gWavFrames)));
        sf_close(file);
    }
}

void WavLoadAudioData(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The clip is destroyed at the end of each iteration, so releasing it is part of the time,
        // as releasing the two buffers is in SndfileLoad.
        const std::unique_ptr<CAudioData> audio(Mirren::Audio::LoadAudioData(gWavPath.c_str()));
        if (!audio)
        {
            state.SkipWithError("the file was not loaded");
            return;
        }
        benchmark::DoNotOptimize(audio->GetSamplesCount());
    }
}

// What a clip of contiguous channels costs with libsndfile: a fresh buffer of the frames, then
// fresh channels filled from it.
void SndfileLoad(benchmark::State& state)
{
    for (auto _ : state)
    {
        SF_INFO info{};
        SNDFILE* file = sf_open(gWavPath.c_str(), SFM_READ, &info);
        if (file == nullptr)
        {
            state.SkipWithError("libsndfile did not open the file");
            return;
        }
        const auto frames = static_cast<size_t>(info.frames);
        const auto channels = static_cast<size_t>(info.channels);
        // A plain new float[] leaves the memory uninitialised, so no time goes into clearing what
        // the read overwrites.
        std::unique_ptr<float[]> interleaved(new float[frames * channels]);
        sf_readf_float(file, interleaved.get(), info.frames);
        sf_close(file);
        std::unique_ptr<float[]> planar(new float[frames * channels]);
        for (size_t frame = 0; frame < frames; ++frame)
        {
            // Gathers each channel into its own run of frames: with 2 channels and 100 frames,
            // frame 3 of channel 1 moves from index 7 to index 103.
            for (size_t channel = 0; channel < channels; ++channel)
                planar[channel * frames + frame] = interleaved[frame * channels + channel];
        }
        benchmark::DoNotOptimize(planar.get());
    }
}

// The common body of FlacDecode and FlacDecodeScalar. A new decoder is opened in each iteration,
// so decoding starts from the beginning of the file and the opening is timed, as it is in
// LibFlacDecode.
void DecodeFlac(benchmark::State& state, bool useScalarPaths)
{
    std::vector<float> buffer(gFlacFrames * 2);
    for (auto _ : state)
    {
        std::unique_ptr<Mirren::Audio::CFlacDecoder> decoder =
            Mirren::Audio::CFlacDecoder::OpenFile(gFlacPath.c_str());
        if (!decoder)
        {
            state.SkipWithError("the file was not opened");
            return;
        }
        // Chosen on each new decoder before its first read, so that the whole file is decoded the
        // same way.
        if (useScalarPaths)
            decoder->UseScalarPaths();
        benchmark::DoNotOptimize(decoder->ReadFramesFloat(gFlacFrames, buffer.data()));
    }
}

void FlacDecode(benchmark::State& state)
{
    DecodeFlac(state, false);
}

void FlacDecodeScalar(benchmark::State& state)
{
    DecodeFlac(state, true);
}

// libFLAC's frames, converted to interleaved floats as they come (what our decoder delivers).
struct CLibFlacOutput
{
    // Borrowed from the caller's vector, which must outlive the decoding.
    float* output = nullptr;
    // Counted in frames, not in floats, and so is the capacity; the write callback multiplies by
    // the channel count to find its place.
    uint64_t written = 0;
    uint64_t capacity = 0;
};

// libFLAC calls this once per decoded frame block, with one array of integers per channel;
// clientData is the pointer that LibFlacDecode gave at initialisation.
FLAC__StreamDecoderWriteStatus WriteLibFlacFrame(const FLAC__StreamDecoder* /*decoder*/,
                                                 const FLAC__Frame* frame,
                                                 const FLAC__int32* const buffer[],
                                                 void* clientData)
{
    auto* target = static_cast<CLibFlacOutput*>(clientData);
    const unsigned channels = frame->header.channels;
    // Maps the integer range to -1.0 up to just below 1.0: at 16 bits the scale is 1/32768, so
    // 16384 becomes 0.5 and -32768 becomes -1.0.
    const float scale = 1.0f / static_cast<float>(1u << (frame->header.bits_per_sample - 1));
    const uint64_t frames = frame->header.blocksize;
    // Checked before anything is copied, so a block that does not fit whole is refused whole and
    // stops the decoding. With room for 10000 frames and 8192 written, a block of 4096 would end
    // at 12288 and is refused.
    if (target->written + frames > target->capacity)
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    // The place for this block: after 4096 stereo frames it starts at float 8192.
    float* output = target->output + target->written * channels;
    for (uint64_t index = 0; index < frames; ++index)
    {
        for (unsigned channel = 0; channel < channels; ++channel)
            output[index * channels + channel] = static_cast<float>(buffer[channel][index]) * scale;
    }
    target->written += frames;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// libFLAC refuses to initialise a decoder without an error callback, so this one exists although
// it does nothing.
void IgnoreLibFlacError(const FLAC__StreamDecoder* /*decoder*/,
                        FLAC__StreamDecoderErrorStatus /*status*/, void* /*clientData*/)
{
}

void LibFlacDecode(benchmark::State& state)
{
    std::vector<float> buffer(gFlacFrames * 2);
    for (auto _ : state)
    {
        FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
        // Made anew in each iteration so that written starts at 0; a count left over from the last
        // pass would make the callback refuse the first block.
        CLibFlacOutput target{buffer.data(), 0, gFlacFrames};
        if (decoder == nullptr ||
            FLAC__stream_decoder_init_file(decoder, gFlacPath.c_str(), &WriteLibFlacFrame, nullptr,
                                           &IgnoreLibFlacError,
                                           &target) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        {
            // The decoder is null when it could not be created, and not null when only the
            // initialisation failed; in the second case it still has to be deleted.
            if (decoder != nullptr)
                FLAC__stream_decoder_delete(decoder);
            state.SkipWithError("libFLAC did not open the file");
            return;
        }
        // The write callback runs inside this call, so target.written is final when it returns.
        benchmark::DoNotOptimize(FLAC__stream_decoder_process_until_end_of_stream(decoder));
        benchmark::DoNotOptimize(target.written);
        FLAC__stream_decoder_finish(decoder);
        FLAC__stream_decoder_delete(decoder);
    }
}

// Opens a new decoder object per iteration and reads into a buffer allocated beforehand, so
// allocating the output is not counted.
void Mp3Decode(benchmark::State& state)
{
    std::vector<float> buffer(gMp3Frames * 2);
    for (auto _ : state)
    {
        Mirren::Audio::CMp3Decoder decoder;
        if (!decoder.InitFile(gMp3Path.c_str()))
        {
            state.SkipWithError("the file was not opened");
            return;
        }
        benchmark::DoNotOptimize(decoder.ReadFramesFloat(gMp3Frames, buffer.data()));
    }
}

// A handle that gives every frame as 32-bit float stereo, without gapless trimming (as ours).
mpg123_handle* OpenMpg123()
{
    int error = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (handle == nullptr)
        return nullptr;
    // Gapless trimming is on by default in libmpg123, so the flag has to be removed explicitly,
    // before the file is opened.
    mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    // Clears the accepted formats so that the next call leaves exactly one. In the reverse order
    // no format would remain.
    mpg123_format_none(handle);
    mpg123_format(handle, 44100, MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open(handle, gMp3Path.c_str()) != MPG123_OK)
    {
        // On failure the handle is released here and the caller gets null. On success the caller
        // owns the handle and must close and delete it.
        mpg123_delete(handle);
        return nullptr;
    }
    return handle;
}

// Fills output until it is full, the stream ends or an error occurs, and returns the number of
// floats, not of bytes or frames.
size_t ReadMpg123(mpg123_handle* handle, float* output, size_t floats)
{
    size_t done = 0;
    int status = MPG123_OK;
    // Other statuses let the loop go on: libmpg123 can answer MPG123_NEW_FORMAT, which announces
    // the format and may come with no samples.
    while (done < floats && status != MPG123_DONE && status != MPG123_ERR)
    {
        size_t bytes = 0;
        // The library counts in bytes, so the remaining room is converted to bytes here and the
        // result back to floats below.
        status = mpg123_read(handle, reinterpret_cast<unsigned char*>(output + done),
                             (floats - done) * sizeof(float), &bytes);
        done += bytes / sizeof(float);
    }
    return done;
}

void Mpg123Decode(benchmark::State& state)
{
    // The extra 4608 floats are 2304 stereo frames of room, in case the library delivers more
    // frames than our decoder counted; ReadMpg123 stops at the end of the buffer in any case.
    std::vector<float> buffer(gMp3Frames * 2 + 4608);
    for (auto _ : state)
    {
        mpg123_handle* handle = OpenMpg123();
        if (handle == nullptr)
        {
            state.SkipWithError("libmpg123 did not open the file");
            return;
        }
        benchmark::DoNotOptimize(ReadMpg123(handle, buffer.data(), buffer.size()));
        mpg123_close(handle);
        mpg123_delete(handle);
    }
}

void Mp3ReadAll(benchmark::State& state)
{
    for (auto _ : state)
    {
        unsigned channels = 0;
        uint64_t frames = 0;
        float* samples = Mirren::Audio::CMp3Decoder::OpenFileAndReadAllFloat(
            gMp3Path.c_str(), &channels, nullptr, &frames);
        // KeepDecoded also frees the samples, so allocating and releasing the buffer are both
        // timed, as they are in Mpg123ReadAll.
        if (!DecoderBench::KeepDecoded(samples, channels, frames))
        {
            state.SkipWithError("the file was not read");
            return;
        }
    }
}

// The library's whole-file path: its length (from the stream's tag), one buffer, one read.
void Mpg123ReadAll(benchmark::State& state)
{
    for (auto _ : state)
    {
        mpg123_handle* handle = OpenMpg123();
        if (handle == nullptr)
        {
            state.SkipWithError("libmpg123 did not open the file");
            return;
        }
        const off_t length = mpg123_length(handle);
        // The length is in frames per channel, hence the factor of two, and negative when it
        // cannot be told. It then counts as 0, which leaves a buffer of 4608 floats.
        const size_t floats = static_cast<size_t>(length > 0 ? length : 0) * 2 + 4608;
        std::unique_ptr<float[]> buffer(new float[floats]);
        benchmark::DoNotOptimize(ReadMpg123(handle, buffer.get(), floats));
        mpg123_close(handle);
        mpg123_delete(handle);
    }
}

// The same length and seed give the same samples, which is how ResamplerBlocks and
// SamplerateBlocks get identical channels without sharing any state.
std::vector<float> Noise(size_t length, unsigned seed)
{
    std::minstd_rand generator(seed);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::vector<float> samples(length);
    for (float& sample : samples)
        sample = noise(generator);
    return samples;
}

// 10 s at 44100 Hz, 441000 frames per channel.
constexpr int kResampleFrames = kResampleSeconds * static_cast<int>(kInputRate);
constexpr double kRatio = kOutputRate / kInputRate;
// Output room for one block, in frames: 512 × 48000 / 44100 is about 557.28, which truncates to
// 557, and 2 more make 559.
const int kResampleRoom = static_cast<int>(kResampleBlock * kRatio) + 2;

void ResamplerBlocks(benchmark::State& state)
{
    const std::vector<float> left = Noise(kResampleFrames, 1u);
    const std::vector<float> right = Noise(kResampleFrames, 2u);
    std::vector<float> outputs[2] = {std::vector<float>(static_cast<size_t>(kResampleRoom)),
                                     std::vector<float>(static_cast<size_t>(kResampleRoom))};
    Mirren::Audio::DSP::CMultiChannelResampler resampler(2, kQuality);
    // Done once before the loop, so that its cost stays out of the measured time.
    static_cast<void>(resampler.Prime(kRatio));
    for (auto _ : state)
    {
        // Only whole blocks are converted: 861 of them, 440832 frames, with the last 168 left out.
        // SamplerateBlocks has the same loop bounds, so both convert the same amount.
        for (int start = 0; start + kResampleBlock <= kResampleFrames; start += kResampleBlock)
        {
            // One pointer per channel, moved on by a block at a time on the input side; the output
            // buffers are overwritten by the next block.
            const float* in[2] = {left.data() + start, right.data() + start};
            float* out[2] = {outputs[0].data(), outputs[1].data()};
            benchmark::DoNotOptimize(
                resampler.Process(in, out, kResampleBlock, kResampleRoom, kRatio));
        }
    }
}

void SamplerateBlocks(benchmark::State& state)
{
    const std::vector<float> left = Noise(kResampleFrames, 1u);
    const std::vector<float> right = Noise(kResampleFrames, 2u);
    std::vector<float> interleaved(2 * static_cast<size_t>(kResampleFrames));
    for (size_t frame = 0; frame < left.size(); ++frame)
    {
        // Interleaved before the timed loop, because libsamplerate takes its channels that way;
        // the conversion of the layout is not charged to it.
        interleaved[2 * frame] = left[frame];
        interleaved[2 * frame + 1] = right[frame];
    }
    std::vector<float> output(2 * static_cast<size_t>(kResampleRoom));
    int error = 0;
    // One converter serves the whole benchmark and keeps its state from block to block, just as
    // the resampler object does in ResamplerBlocks.
    SRC_STATE* converter = src_new(SRC_SINC_FASTEST, 2, &error);
    for (auto _ : state)
    {
        for (int start = 0; start + kResampleBlock <= kResampleFrames; start += kResampleBlock)
        {
            // Zeroing also leaves end_of_input at 0, which tells the library that more blocks
            // follow.
            SRC_DATA data{};
            // The start is in frames and the data is interleaved stereo, so frame 512 begins at
            // float 1024. The two frame counts below are per channel.
            data.data_in = interleaved.data() + 2 * start;
            data.data_out = output.data();
            data.input_frames = kResampleBlock;
            data.output_frames = kResampleRoom;
            data.src_ratio = kRatio;
            benchmark::DoNotOptimize(src_process(converter, &data));
        }
    }
    src_delete(converter);
}

void ResampleClip(benchmark::State& state)
{
    // The clip is built once before the loop, so only the conversion and the release of its result
    // are timed.
    CAudioData clip;
    clip.SetSampleRate(kInputRate);
    clip.SetSamplesCount(kResampleFrames);
    clip.SetChannelsCount(2);
    for (int channel = 0; channel < 2; ++channel)
    {
        // Seeds 1 and 2 give the two channels different noise, the same as in the block
        // benchmarks.
        const std::vector<float> noise = Noise(kResampleFrames, 1u + channel);
        float* samples = new float[noise.size()];
        std::copy(noise.begin(), noise.end(), samples);
        clip.SetChannel(channel, samples, kResampleFrames, 0, 1, true);
    }
    for (auto _ : state)
    {
        const std::unique_ptr<CAudioData> result(
            Mirren::Audio::ResampleAudioData(clip, kOutputRate, kQuality));
        benchmark::DoNotOptimize(result.get());
    }
}

void SamplerateClip(benchmark::State& state)
{
    // Drawn directly in interleaved order, so the channels hold other values than the clip in
    // ResampleClip, but with the same length and range.
    const std::vector<float> interleaved = Noise(2 * static_cast<size_t>(kResampleFrames), 1u);
    // The exact result is 480000 frames. Adding 1 before the truncation keeps a rounding error in
    // the ratio from costing a frame.
    const auto frames = static_cast<long>(kResampleFrames * kRatio + 1.0);
    for (auto _ : state)
    {
        // Allocated inside the loop because ResampleAudioData also makes a new result on each
        // call.
        std::unique_ptr<float[]> output(new float[2 * static_cast<size_t>(frames)]);
        SRC_DATA data{};
        data.data_in = interleaved.data();
        data.data_out = output.get();
        data.input_frames = kResampleFrames;
        data.output_frames = frames;
        data.src_ratio = kRatio;
        // Converts the whole clip in one call and sets up its own converter each time, so that
        // setup is part of the figure.
        benchmark::DoNotOptimize(src_simple(&data, SRC_SINC_FASTEST, 2));
    }
}

// Registered under the function names, which kPairs repeats as text; renaming a function means
// changing its row there too.
BENCHMARK(WavDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(SndfileDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(WavLoadAudioData)->Unit(benchmark::kMillisecond);
BENCHMARK(SndfileLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(FlacDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(FlacDecodeScalar)->Unit(benchmark::kMillisecond);
BENCHMARK(LibFlacDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(Mp3Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(Mpg123Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(Mp3ReadAll)->Unit(benchmark::kMillisecond);
BENCHMARK(Mpg123ReadAll)->Unit(benchmark::kMillisecond);
BENCHMARK(ResamplerBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(SamplerateBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(ResampleClip)->Unit(benchmark::kMillisecond);
BENCHMARK(SamplerateClip)->Unit(benchmark::kMillisecond);

// Goes through kPairs in order once the benchmarks have run, and leaves out a pair that has no
// positive ratio.
void PrintRatios(const BenchSupport::CRatioReporter& reporter)
{
    std::printf("\nTime / the reference's time in the same run (1.0 = as fast)\n");
    for (const CPair& pair : kPairs)
    {
        const double ratio = reporter.GetRatio(pair.name, pair.reference);
        if (ratio > 0.0)
            std::printf("  %-80s %6.2f\n", pair.text, ratio);
    }
}

// The files, and their frame counts from a first decode; false when one could not be made.
bool MakeFiles(const std::filesystem::path& folder)
{
    gWavPath = (folder / "stereo-24bit-60s.wav").string();
    gMp3Path = (folder / "stereo-60s.mp3").string();
    gFlacPath = (folder / "stereo-16bit-60s.flac").string();
    const std::string source = (folder / "source.wav").string();
    // The 24-bit file is made directly at 48 kHz; the MP3 and FLAC files are both encoded from one
    // 44.1 kHz source. The commands are joined with &&, so the first failure stops the rest and
    // gives a nonzero status.
    const std::string make = "sox -n -r 48000 -c 2 -b 24 -e signed-integer '" + gWavPath +
                             "' synth 60 sine 440 sine 660 vol 0.5 && " +
                             DecoderBench::MakeMusicLikeWav(source, "") +
                             " && lame --quiet -b 192 '" + source + "' '" + gMp3Path + "'" +
                             " && flac -s -f '" + source + "' -o '" + gFlacPath + "'";
    if (std::system(make.c_str()) != 0)
        return false;
    unsigned channels = 0;
    float* wav = Mirren::Audio::CWavReader::OpenFileAndReadAllFloat(gWavPath.c_str(), &channels,
                                                                    nullptr, &gWavFrames);
    // Only the frame count is kept from this decode; the samples are dropped at once, and free
    // accepts null if there were none.
    std::free(wav);
    float* mp3 = Mirren::Audio::CMp3Decoder::OpenFileAndReadAllFloat(gMp3Path.c_str(), &channels,
                                                                     nullptr, &gMp3Frames);
    std::free(mp3);
    const std::unique_ptr<Mirren::Audio::CFlacDecoder> flac =
        Mirren::Audio::CFlacDecoder::OpenFile(gFlacPath.c_str());
    // Asked from the opened decoder without decoding anything; 0 when the file could not be
    // opened.
    gFlacFrames = flac ? flac->GetTotalFrameCount() : 0;
    // A count of zero is treated as a failure, since the benchmarks would then run with empty
    // buffers.
    return gWavFrames > 0 && gMp3Frames > 0 && gFlacFrames > 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Takes the library's own flags out of argv, so what remains afterwards is unrecognised and
    // ends the program before any folder is made.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::random_device random;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("mirren-reference-bench-" + std::to_string(random()));
    std::filesystem::create_directories(folder);
    // Has to come before the benchmarks run, as they read the paths and frame counts it sets.
    const bool isMade = MakeFiles(folder);
    if (isMade)
    {
        BenchSupport::CRatioReporter reporter;
        // The reporter collects the timings during this call, so the ratios can only be printed
        // after it.
        benchmark::RunSpecifiedBenchmarks(&reporter);
        PrintRatios(reporter);
    }
    else
    {
        std::fprintf(stderr, "sox, flac and lame could not make the benchmark files\n");
    }
    benchmark::Shutdown();
    std::error_code ignored;
    // Reached whether or not the files were made, so a half-finished set is removed too; a failed
    // removal is ignored and does not change the exit status.
    std::filesystem::remove_all(folder, ignored);
    return isMade ? 0 : 1;
}

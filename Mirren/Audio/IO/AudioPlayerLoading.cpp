// The player's loading worker: decodes the file named by "File Path", reads its title and hands
// the record to the audio thread; it also destroys the records the audio thread replaced.
#include "Mirren/Audio/IO/AudioPlayer.h"

#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Audio/IO/AudioPlayerRecord.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/System/Path.h"
#include "Mirren/System/SpecialFolders.h"

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace Mirren::Audio::DSP::Filters
{

namespace
{

// The resampler's fastest converter: it converts on the fly, one frame per call.
constexpr int32_t kResamplerQuality = 0;

[[nodiscard]] Core::CCharString ResolvePath(const char* text)
{
    Core::CCharString path(text);
    System::NormalizePath(path);
    if (System::IsAbsolutePath(path))
        return path;
    // The call hands back an array that folder takes over at once, so it is freed with delete[] on
    // every way out.
    char* documents = nullptr;
    static_cast<void>(System::GetDocumentsFolderPath(&documents));
    const std::unique_ptr<char[]> folder(documents);
    System::MakeAbsolutePath(path, folder.get());
    return path;
}

// Cut to the capacity at a character boundary, so that the text stays valid UTF-8.
void LimitInfo(std::string& info)
{
    size_t length = info.size();
    if (length < static_cast<size_t>(kPlayerInfoCapacity))
        return;
    // One byte of the capacity is left for the NUL, so the cut starts at 255. If a three-byte
    // character fills bytes 254 to 256, info[255] is a continuation byte (10xxxxxx), length steps
    // back to 254 and the whole character goes.
    length = static_cast<size_t>(kPlayerInfoCapacity) - 1;
    while (length > 0 && (static_cast<unsigned char>(info[length]) & 0xC0) == 0x80)
        --length;
    info.resize(length);
}

[[nodiscard]] std::string ReadInfo(const Core::CCharString& path)
{
    std::string info;
    const TagLib::FileRef file(path.c_str(), true, TagLib::AudioProperties::Average);
    // The title is asked for as UTF-8, which the character test in LimitInfo relies on.
    if (!file.isNull() && file.tag() != nullptr)
        info = file.tag()->title().to8Bit(true);
    if (info.empty())
    {
        const std::unique_ptr<char[]> name(System::GetFileNameWithoutExtension(path));
        info = name.get();
    }
    LimitInfo(info);
    return info;
}

// True for audio without channels too, so FillRecord tests the channel count separately.
[[nodiscard]] bool IsPlanar(const IAudioData& audio) noexcept
{
    const IConstAudioStreams& streams = audio.GetStreams();
    for (int channel = 0; channel < streams.GetCount(); ++channel)
    {
        const IAudioStream& stream = streams.GetAt(channel);
        if (stream.GetIncrement() != 1 || stream.GetData() == nullptr)
            return false;
    }
    return true;
}

} // namespace

void CAudioPlayer::Load()
{
    // Read first: a path forwarded after it counts for the next run, never for this one.
    const uint64_t requested = requestedLoads.load(std::memory_order_acquire);
    bool isNewPath = false;
    {
        Core::CScopedLock lock(&background.GetCallsLock());
        if (isPathRequested)
        {
            lastPath = requestedPath.data();
            isPathRequested = false;
            isNewPath = true;
        }
    }
    // Clearing the flag before the load keeps a request that set-up makes during the decoding: it
    // stays set for another run.
    const bool isReload = isReloadRequested.exchange(false, std::memory_order_acq_rel);
    if (isNewPath || isReload)
    {
        // An empty path or an unreadable file still yields a record, of length 0, and handing it
        // over replaces the audio of the previous path.
        auto record = std::make_unique<CLoadedAudio>();
        if (!lastPath.IsEmpty())
            FillRecord(*record, ResolvePath(lastPath.c_str()));
        // Decoding is finished by now, so the lock covers only the pointer swap and the audio
        // thread's attempts to take it seldom fail.
        CLoadedAudio* replaced = nullptr;
        {
            Core::CScopedLock lock(&background.GetCallsLock());
            replaced = pending;
            pending = record.release();
            isPendingReady.store(true, std::memory_order_release);
        }
        // Never installed: the audio thread never saw it.
        delete replaced;
    }
    background.RunPendingItems();
    {
        const std::lock_guard<std::mutex> lock(loadedMutex);
        // The count rises even when the file could not be read, or a waiting thread would never
        // return. If path 3 arrives just after requested was read as 2, this run may already load
        // it but reports 2; the next run finds no new path and reports 3.
        if (completedLoads.load(std::memory_order_relaxed) < requested)
            completedLoads.store(requested, std::memory_order_release);
        ++workerRuns;
    }
    loadedSignal.notify_all();
}

// Each early return leaves length at 0, which marks the record as holding no audio.
void CAudioPlayer::FillRecord(CLoadedAudio& record, const Core::CCharString& path) const
{
    std::unique_ptr<IAudioData> audio(LoadAudioData(path.c_str()));
    if (!audio)
        return;
    if (!IsPlanar(*audio))
        audio = std::make_unique<CAudioData>(static_cast<const IAudioData&>(*audio));
    // Taken only after the possible copy above, which frees the first clip together with its
    // streams.
    const IConstAudioStreams& streams = audio->GetStreams();
    const int fileChannels = streams.GetCount();
    const int outputs = std::max(outputChannels, 0);
    if (fileChannels <= 0 || outputs == 0 || audio->GetSamplesCount() <= 0 || !IsPlanar(*audio))
        return;
    // With 4 outputs, a mono file gives 4 pointers to its one channel and a stereo file gives 2; a
    // 6-channel file on 2 outputs also gives 2.
    const int played = fileChannels == 1 ? outputs : std::min(fileChannels, outputs);
    for (int channel = 0; channel < played; ++channel)
        record.channels.push_back(streams.GetAt(fileChannels == 1 ? 0 : channel).GetData());
    record.length = audio->GetSamplesCount();
    record.info = ReadInfo(path);
    const double fileRate = audio->GetSampleRate();
    if (sampleRate > 0.0 && fileRate > 0.0 && sampleRate != fileRate)
    {
        // A 44100 Hz file processed at 48000 Hz gives about 1.088 output frames per file frame. A
        // rate of 0 on either side skips this, and the file plays frame for frame.
        record.rateRatio = sampleRate / fileRate;
        record.resampler = std::make_unique<CMultiChannelResampler>(played, kResamplerQuality);
        static_cast<void>(record.resampler->Prime(record.rateRatio));
    }
    // Moving the owner leaves the clip where it is, so the pointers in record.channels stay valid
    // for as long as the record lives.
    record.audio = std::move(audio);
}

} // namespace Mirren::Audio::DSP::Filters

// The recorder filter: the audio side queues recorded blocks and take marks, the worker names,
// opens, writes and closes the files.
#include "Mirren/Audio/IO/FileRecorder.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/FilterProperties.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/MIDI/TransportInfo.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/System/CriticalSection.h"
#include "Mirren/System/Path.h"
#include "Mirren/System/WorkerTask.h"
#include "Mirren/System/WorkerThreadsPool.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>

namespace Mirren::Audio::DSP::Filters
{

namespace
{

constexpr int kRecordModeArm = 1;
constexpr int kRecordModeOn = 2;
constexpr int kDirectoryIndex = 0;
constexpr int kFileIndex = 1;
constexpr int kFilePathOutput = 0;
constexpr int kRecorderStatusOutput = 1;
// Room reserved for the output texts: a path is built from three texts of the take header.
constexpr int kFilePathCapacity = 4 * kRecorderTextCapacity;
constexpr int kStatusCapacity = 1024;
// The queue holds about 1 / kQueueFractionOfSecond s of audio, never fewer than kMinQueueBlocks.
constexpr double kQueueFractionOfSecond = 5.0;
constexpr int32_t kMinQueueBlocks = 8;
// Take headers waiting for the worker; a take that cannot get one waits for the next block.
constexpr int32_t kQueueHeaders = 4;
// Block length assumed when the host announces none.
constexpr int32_t kDefaultBlockFrames = 4096;
constexpr int kMaxNameSuffix = 999999999;
constexpr const char* kStatusRecording = "Recording";
constexpr const char* kStatusStopped = "Stopped";
constexpr const char* kStatusOpenFailed = "Cannot create the file";
// The years a four-digit time stamp can show.
constexpr int kMinTimeStampYear = 0;
constexpr int kMaxTimeStampYear = 9999;

[[nodiscard]] int32_t GetQueueBlocks(double sampleRate, int32_t maxBlockSize) noexcept
{
    if (maxBlockSize <= 0)
        return kMinQueueBlocks;
    const double blocks = sampleRate / (kQueueFractionOfSecond * maxBlockSize) + 0.5;
    return blocks > kMinQueueBlocks ? static_cast<int32_t>(blocks) : kMinQueueBlocks;
}

// The take's file path without time stamp and extension, as folder and name; false when the
// folder cannot be created.
[[nodiscard]] bool PrepareTakeFolder(const CRecorderTakeHeader& header, std::string& folder,
                                     std::string& name)
{
    Core::CCharString path(header.directory);
    System::NormalizePath(path);
    if (header.subFolder[0] != '\0')
    {
        System::AppendPathComponent(path, header.subFolder);
        System::NormalizePath(path);
    }
    System::AppendPathComponent(path, header.file);
    System::NormalizePath(path);
    const std::unique_ptr<char[]> parent(System::GetParentFolder(path));
    System::ReplaceInvalidPathCharacters(parent.get(), '_');
    const std::unique_ptr<char[]> baseName(System::GetFileNameWithoutExtension(path));
    System::ReplaceInvalidFileNameCharacters(baseName.get(), '_');
    folder = parent.get();
    name = baseName.get();
    // Spaces that end a name would stand before ".wav" (the mixer's chain names end with the
    // one that joins them to their parameters' names): they go, unless nothing else is left.
    const size_t lastShown = name.find_last_not_of(' ');
    if (lastShown != std::string::npos)
        name.erase(lastShown + 1);
    if (folder.empty())
        return true;
    std::error_code error;
    std::filesystem::create_directories(System::ToSystemPath(folder.c_str()), error);
    return std::filesystem::is_directory(System::ToSystemPath(folder.c_str()), error);
}

} // namespace

void FormatLocalTimeStamp(Core::CCharString& text)
{
    // The system clock, as the audio thread's stamps read it: time() reads a coarser clock that
    // can still show the previous second a few milliseconds after the system clock moved on.
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    char buffer[32] = {};
    if (localtime_r(&now, &local) != nullptr)
        std::strftime(buffer, sizeof(buffer), "%Y-%m-%d %H-%M-%S", &local);
    text = buffer;
}

int64_t GetUtcSeconds() noexcept
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int64_t GetLocalUtcOffsetSeconds()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr)
        return 0;
    return static_cast<int64_t>(local.tm_gmtoff);
}

void FormatTimeStamp(int64_t utcSeconds, int64_t utcOffsetSeconds,
                     char (&text)[kTimeStampBufferSize]) noexcept
{
    using namespace std::chrono;
    text[0] = '\0';
    // Well beyond the years 0 to 9999 either way, yet far from overflowing the sum.
    constexpr int64_t kSecondsLimit = int64_t{1} << 40;
    if (utcSeconds < -kSecondsLimit || utcSeconds > kSecondsLimit ||
        utcOffsetSeconds < -kSecondsLimit || utcOffsetSeconds > kSecondsLimit)
        return;
    const sys_seconds local{seconds{utcSeconds + utcOffsetSeconds}};
    const sys_days day = floor<days>(local);
    const year_month_day date{day};
    const hh_mm_ss<seconds> time{local - day};
    const int year = static_cast<int>(date.year());
    if (year < kMinTimeStampYear || year > kMaxTimeStampYear)
        return;
    const int fields[] = {year,
                          static_cast<int>(static_cast<unsigned>(date.month())),
                          static_cast<int>(static_cast<unsigned>(date.day())),
                          static_cast<int>(time.hours().count()),
                          static_cast<int>(time.minutes().count()),
                          static_cast<int>(time.seconds().count())};
    // The separator after each field; the year takes four digits, the others two.
    constexpr char kSeparators[] = {'-', '-', ' ', '-', '-', '\0'};
    int position = 0;
    for (size_t field = 0; field < std::size(fields); ++field)
    {
        const int digits = field == 0 ? 4 : 2;
        int value = fields[field];
        for (int digit = digits - 1; digit >= 0; --digit)
        {
            text[position + digit] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        position += digits;
        text[position++] = kSeparators[field];
    }
}

CFileRecorder::CFileRecorder(const Config& newConfig)
    : config(newConfig),
      processInfo(CreateWithConfigurations(static_cast<int>(newConfig.channelsCount))),
      workerCommand(this, &CFileRecorder::RunWorker)
{
    using namespace DataModel::Objects;
    inputParams.Add(CParamInfo(kParamTypeInteger, 0.0, 2.0, 0.0, "Record", "", "",
                               new CEnumToText("Off;Arm;On", 0, false)));
    inputStrings.Add(CStringInfo("Directory", "", config.directory.c_str()));
    inputStrings.Add(CStringInfo("File", "", config.fileName.c_str()));
    outputStrings.Add(CStringInfo("File Path", "", ""));
    outputStrings.Add(CStringInfo("Status", "", ""));
    CopyText(texts.directory, isDirectoryValid, config.directory.c_str());
    CopyText(texts.file, isFileValid, config.fileName.c_str());
    outputValues.texts[kFilePathOutput].Reserve(kFilePathCapacity);
    outputValues.texts[kRecorderStatusOutput].Reserve(kStatusCapacity);
    workerPath.Reserve(kFilePathCapacity);
    workerStatus.Reserve(kStatusCapacity);
}

CFileRecorder::CFileRecorder(const CFileRecorder& other)
    : CBaseCoreDSPFilter(other), config(other.config), processInfo(other.processInfo),
      workerCommand(this, &CFileRecorder::RunWorker), recordMode(other.recordMode),
      isDirectoryValid(other.isDirectoryValid), isFileValid(other.isFileValid),
      startOffset(other.startOffset.load(std::memory_order_relaxed)), texts(other.texts)
{
    outputValues.texts[kFilePathOutput].Reserve(kFilePathCapacity);
    outputValues.texts[kRecorderStatusOutput].Reserve(kStatusCapacity);
    workerPath.Reserve(kFilePathCapacity);
    workerStatus.Reserve(kStatusCapacity);
}

CFileRecorder::~CFileRecorder()
{
    StopWorker();
    DrainQueue();
    writer.Close();
}

const IConstFilterProductInfo* CFileRecorder::GetProductInfo() const
{
    static const CFilterProductInfo info("Halvern Audio", "File Recorder", "1.0",
                                         "(c) 2026 Halvern Audio", "", 13);
    return &info;
}

void CFileRecorder::CopyText(char* target, bool& isValid, const char* text) noexcept
{
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    isValid = length < static_cast<size_t>(kRecorderTextCapacity);
    const size_t copied = isValid ? length : 0;
    if (copied > 0)
        std::memcpy(target, text, copied);
    target[copied] = '\0';
}

void CFileRecorder::UpdateInputs(const IConstFilterProperties& inputs) noexcept
{
    CBaseCoreDSPFilter::UpdateInputs(inputs);
    const IConstDirtyFlags& dirty = inputs.GetDirty(kInputKindStrings);
    const auto& values = inputs.GetStringsValues();
    const int count = std::min(dirty.GetCount(), values.GetCount());
    for (int index = 0; index < count && index <= kFileIndex; ++index)
    {
        const SharedText* text = values.GetAt(index);
        if (!dirty.GetAt(index).IsDirty() || text == nullptr)
            continue;
        if (index == kDirectoryIndex)
            CopyText(texts.directory, isDirectoryValid, text->Get());
        else
            CopyText(texts.file, isFileValid, text->Get());
    }
}

void CFileRecorder::OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept
{
    passingThrough = false;
    if (values.GetCount() > 0)
        recordMode = static_cast<int>(std::lround(values.GetAt(0)));
}

void CFileRecorder::SetSubFolder(const char* text) noexcept
{
    const size_t capacity =
        static_cast<size_t>(std::clamp(config.subFolderCapacity + 1, 1, kRecorderTextCapacity));
    const size_t length = text != nullptr ? std::min(std::strlen(text), capacity - 1) : 0;
    if (length > 0)
        std::memcpy(texts.subFolder, text, length);
    texts.subFolder[length] = '\0';
}

void CFileRecorder::SetStartOffset(int32_t frames) noexcept
{
    startOffset.store(frames, std::memory_order_relaxed);
}

bool CFileRecorder::IsRecordingCondition() const noexcept
{
    return recordMode == kRecordModeOn || (recordMode == kRecordModeArm && isHostRecording);
}

void CFileRecorder::Setup(const CFilterInitConfig& initConfig, bool /*changed*/)
{
    StopWorker();
    // Set-up must not cost a take its last blocks: they are written before the format changes.
    DrainQueue();
    CloseTake();
    const int32_t channels =
        inputChannels > 0 ? inputChannels : static_cast<int32_t>(config.channelsCount);
    const int32_t blockFrames =
        initConfig.maxBlockSize > 0 ? initConfig.maxBlockSize : kDefaultBlockFrames;
    queue.Setup(channels, blockFrames, GetQueueBlocks(sampleRate, initConfig.maxBlockSize),
                kQueueHeaders);
    writer.SetFormat(channels, sampleRate, blockFrames);
    isRecording = false;
    isEndPending = false;
    isHostRecording = false;
    tailFrames = 0;
    passingThrough = false;
    StartWorker();
}

void CFileRecorder::StartWorker()
{
    worker.reset(System::CWorkerThreadsPool::GetBackgroundInstance()->AddWaitableTask(
        &workerCommand, false));
}

void CFileRecorder::StopWorker()
{
    worker.reset();
}

void CFileRecorder::QueueBlock(const CProcessContext& context, uint32_t flags) noexcept
{
    const int32_t blockFrames = queue.GetBlockFrames();
    int32_t offset = 0;
    do
    {
        const int32_t frames = std::min(context.samplesCount - offset, blockFrames);
        if (!queue.PushBlock(context.inputs, offset, frames, flags))
        {
            droppedFrames.fetch_add(context.samplesCount - offset, std::memory_order_relaxed);
            return;
        }
        flags = 0;
        offset += frames;
    } while (offset < context.samplesCount);
}

bool CFileRecorder::StartTake(const CProcessContext& context) noexcept
{
    CRecorderTakeHeader* header = queue.GetFreeHeader();
    if (header == nullptr)
        return false;
    std::memcpy(header->directory, texts.directory, sizeof(texts.directory));
    std::memcpy(header->file, texts.file, sizeof(texts.file));
    std::memcpy(header->subFolder, texts.subFolder, sizeof(texts.subFolder));
    header->startOffset = startOffset.load(std::memory_order_relaxed);
    header->startUtcSeconds = GetUtcSeconds();
    header->isUsable = isDirectoryValid && isFileValid;
    // A take that starts while the previous one still writes its tail or waits for its end
    // mark ends that one first.
    const bool endsPrevious = isEndPending || tailFrames > 0;
    const uint32_t flags =
        CRecorderBlock::kStartTake | (endsPrevious ? CRecorderBlock::kEndTake : 0u);
    const int32_t firstFrames = std::min(context.samplesCount, queue.GetBlockFrames());
    if (!queue.PushBlock(context.inputs, 0, firstFrames, flags))
        return false;
    isEndPending = false;
    tailFrames = 0;
    takeStartOffset = header->startOffset;
    if (firstFrames < context.samplesCount)
    {
        // The rest of a block longer than the queue's blocks.
        for (int32_t offset = firstFrames; offset < context.samplesCount;
             offset += queue.GetBlockFrames())
        {
            const int32_t frames = std::min(context.samplesCount - offset, queue.GetBlockFrames());
            if (!queue.PushBlock(context.inputs, offset, frames, 0))
            {
                droppedFrames.fetch_add(context.samplesCount - offset, std::memory_order_relaxed);
                break;
            }
        }
    }
    return true;
}

void CFileRecorder::ProcessBlock(const CProcessContext& context) noexcept
{
    if (context.inputs != nullptr && context.outputs != nullptr)
    {
        const int common = std::min(context.inputs->GetCount(), context.outputs->GetCount());
        // In place the copy leaves each stream, its silent flag included, as it is.
        for (int channel = 0; channel < common; ++channel)
            CopyAudioStream(context.inputs->GetAt(channel), context.outputs->GetAt(channel),
                            context.samplesCount);
    }
    // A plug-in hands "Record" and the texts over inside its blocks: the values of the block's
    // start count for this block, those of its end from the next one on.
    const IConstFilterPropertiesVariations* changes = context.inputChanges;
    if (changes != nullptr)
        UpdateInputs(changes->GetCurrent());
    if (context.transport != nullptr)
        isHostRecording = context.transport->IsRecording();
    const bool wasRecording = isRecording;
    const bool isNowRecording = IsRecordingCondition();
    // Rendered offline, the host waits for its blocks: a full queue waits for the worker
    // instead of losing audio.
    if (context.offline && worker && (wasRecording || isNowRecording) && !queue.HasRoom(true))
    {
        while (!queue.IsEmpty())
        {
            worker->Trigger();
            worker->Wait();
        }
    }
    const bool wasQueueEmpty = queue.IsEmpty();
    if (!wasRecording && isNowRecording)
    {
        isRecording = StartTake(context);
        if (!isRecording)
            droppedFrames.fetch_add(context.samplesCount, std::memory_order_relaxed);
    }
    else if (wasRecording && isNowRecording)
        QueueBlock(context, 0);
    else if (wasRecording)
    {
        isRecording = false;
        if (takeStartOffset > 0)
            tailFrames = takeStartOffset;
        else
            isEndPending = true;
    }
    if (!isRecording && tailFrames > 0)
    {
        QueueBlock(context, 0);
        tailFrames -= context.samplesCount;
        // The tail ends at a block boundary: it may run a little longer than the offset.
        if (tailFrames <= 0)
        {
            tailFrames = 0;
            isEndPending = true;
        }
    }
    if (isEndPending && queue.PushBlock(nullptr, 0, 0, CRecorderBlock::kEndTake))
        isEndPending = false;
    if (worker && !(wasQueueEmpty && queue.IsEmpty()))
        worker->Trigger();
    if (changes != nullptr)
        UpdateInputs(changes->GetNext());
    // Only this thread queues: an empty queue stays empty, and with "Record" off the transport
    // starts nothing, so the same block again would change nothing.
    passingThrough = recordMode != kRecordModeOn && recordMode != kRecordModeArm &&
                     !isRecording && tailFrames == 0 && !isEndPending && queue.IsEmpty();
}

void CFileRecorder::RunWorker()
{
    DrainQueue();
}

void CFileRecorder::DrainQueue()
{
    while (const CRecorderBlock* block = queue.FrontBlock())
    {
        if ((block->flags & CRecorderBlock::kEndTake) != 0)
            CloseTake();
        if ((block->flags & CRecorderBlock::kStartTake) != 0)
        {
            const CRecorderTakeHeader* header = queue.FrontHeader();
            if (header != nullptr)
                OpenTake(*header);
            queue.PopHeader();
        }
        if (block->framesCount > 0 && writer.IsOpen())
            static_cast<void>(writer.Write(block->samples, block->framesCount));
        queue.PopBlock();
    }
}

void CFileRecorder::OpenTake(const CRecorderTakeHeader& header)
{
    CloseTake();
    std::string folder;
    std::string name;
    if (!header.isUsable || !PrepareTakeFolder(header, folder, name))
    {
        PublishOutputs("", kStatusOpenFailed);
        return;
    }
    char stamp[kTimeStampBufferSize] = {};
    FormatTimeStamp(header.startUtcSeconds, GetLocalUtcOffsetSeconds(), stamp);
    const std::string base = folder + stamp + " " + name;
    for (int index = 0; index < kMaxNameSuffix; ++index)
    {
        const std::string candidate =
            base + (index > 0 ? "-" + std::to_string(index) : std::string()) + ".wav";
        std::error_code error;
        const std::string systemPath = System::ToSystemPath(candidate.c_str());
        if (std::filesystem::exists(systemPath, error))
            continue;
        if (writer.Open(candidate.c_str(), header.startOffset))
        {
            isWriting.store(true, std::memory_order_relaxed);
            PublishOutputs(candidate.c_str(), kStatusRecording);
            return;
        }
        // Another writer may have taken the name meanwhile; anything else is a real failure.
        if (!std::filesystem::exists(systemPath, error))
            break;
    }
    PublishOutputs("", kStatusOpenFailed);
}

void CFileRecorder::CloseTake()
{
    if (!writer.IsOpen())
        return;
    writer.Close();
    isWriting.store(false, std::memory_order_relaxed);
    PublishOutputs(nullptr, kStatusStopped);
}

void CFileRecorder::PublishOutputs(const char* path, const char* status)
{
    Core::CScopedLock lock(&outputsLock);
    if (path != nullptr)
        workerPath.Assign(path, false);
    workerStatus.Assign(status, false);
    areOutputsChanged = true;
}

void CFileRecorder::UpdateOutputValues() noexcept
{
    if (!outputsLock.TryLock())
        return;
    if (areOutputsChanged)
    {
        areOutputsChanged = false;
        const Core::CCharString* sources[2] = {&workerPath, &workerStatus};
        for (int index = 0; index < 2; ++index)
        {
            Core::CCharString& target = outputValues.texts[index];
            if (std::strcmp(target.c_str(), sources[index]->c_str()) == 0)
                continue;
            // Within the room reserved at construction: the texts are bounded by the take
            // header's buffers.
            target.Assign(*sources[index], false);
            outputDirty.GetAt(index).SetDirty();
        }
    }
    outputsLock.Unlock();
}

const IConstOutputStringsValues& CFileRecorder::GetOutputStringsValues() const
{
    return outputValues;
}

IOutputDirtyFlags& CFileRecorder::GetOutputStringsDirty()
{
    return outputDirty;
}

void CFileRecorder::WaitUntilWritten()
{
    if (!worker)
    {
        DrainQueue();
        return;
    }
    while (!queue.IsEmpty())
        worker->Wait();
}

} // namespace Mirren::Audio::DSP::Filters

// The recorder filter: writes its input into time-stamped 32-bit float WAV files, one per take,
// from a worker thread, so that the audio thread never touches a file.
#pragma once

#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/PassThroughStage.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/IO/FileRecorderQueue.h"
#include "Mirren/Audio/IO/FileRecorderWriter.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/Dirty.h"
#include "Mirren/CoreUtilities/DynamicCollection.h"
#include "Mirren/System/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Mirren::System
{
class IWaitablePoolWorkerTask;
}

namespace Mirren::Audio::DSP::Filters
{

// Sets text to the local time as "%Y-%m-%d %H-%M-%S" (19 characters). Not RT.
void FormatLocalTimeStamp(Core::CCharString& text);

// A time stamp "%Y-%m-%d %H-%M-%S" with its terminating NUL.
inline constexpr int32_t kTimeStampBufferSize = 20;
// Not RT: the C library's time zone is read under its lock. The local time's offset from UTC at
// this moment, in seconds (0 when the local time is unknown).
[[nodiscard]] int64_t GetLocalUtcOffsetSeconds();
// RT: the system clock's present second since 1970-01-01 00:00:00 UTC (a clock read, no lock).
[[nodiscard]] int64_t GetUtcSeconds() noexcept;
// RT: formats utcSeconds (seconds since 1970-01-01 00:00:00 UTC) shifted by utcOffsetSeconds as
// "%Y-%m-%d %H-%M-%S", by arithmetic alone, so that an audio thread takes no C library lock. A
// time outside the years 0 to 9999 gives "".
void FormatTimeStamp(int64_t utcSeconds, int64_t utcOffsetSeconds,
                     char (&text)[kTimeStampBufferSize]) noexcept;

// "Record" (Off, Arm, On) decides when it writes: "On" always, "Arm" while the host transport
// records. Each take goes to a new file "<Directory>/<sub-folder>/<YYYY-MM-DD HH-MM-SS> <File>.wav"
// ("-1", "-2"... before ".wav" when the name exists; an existing file is never overwritten).
// Every frame of a take reaches its file before the file is closed: the audio thread hands each
// recorded block, and the end of the take, to the worker through a lock-free queue of about
// 200 ms (at least 8 blocks); only a worker behind by more than that loses audio, and only in
// real time: a block rendered offline waits for the worker when the queue is full. The input
// passes through unchanged, a silent one staying silent. While "Record" is off and the last take
// is handed over in full, a block does nothing else (IPassThroughStage).
//
// A plug-in's blocks carry the changes of "Record", "Directory" and "File": those of a block's
// start take effect for that block, those of its end for the next.
//
// Processing calls come from the audio thread; set-up, destruction and WaitUntilWritten from a
// thread that does not process meanwhile. The files are written on a worker of the process-wide
// background pool.
class CFileRecorder : public CBaseCoreDSPFilter, public IPassThroughStage
{
public:
    struct Config
    {
        uint32_t channelsCount = 2;
        // Defaults of the input strings "File" and "Directory".
        Core::CCharString fileName;
        Core::CCharString directory;
        // Characters reserved for the sub-folder text.
        int32_t subFolderCapacity = 27;
    };

    explicit CFileRecorder(const Config& config);
    // Configuration, input values, sub-folder and start offset; no take in progress.
    CFileRecorder(const CFileRecorder& other);
    CFileRecorder& operator=(const CFileRecorder&) = delete;
    // Writes what is still queued and closes the file.
    ~CFileRecorder() override;

    [[nodiscard]] IFilter* Clone() const override { return new CFileRecorder(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }

    // RT: "Record" through the base, "Directory" and "File" copied into the audio side's text
    // buffers (a text longer than kRecorderTextCapacity - 1 bytes is refused: no file opens
    // until a usable one arrives).
    void UpdateInputs(const IConstFilterProperties& inputs) noexcept override;

    // "File Path" (the file most recently opened; empty before the first and after a failed
    // open) and "Status" ("Recording", "Stopped", or "" before the first take).
    [[nodiscard]] const IConstOutputStringsValues& GetOutputStringsValues() const override;
    [[nodiscard]] IOutputDirtyFlags& GetOutputStringsDirty() override;

    // RT, on the processing thread: the sub-folder of the directory for the next take; null or
    // "" for none. A text longer than the reserved capacity is cut.
    void SetSubFolder(const char* text) noexcept;
    // RT: frames by which the next take is shifted (positive: the first frames are dropped and
    // as many are recorded after the stop; negative: that much silence starts the file).
    void SetStartOffset(int32_t frames) noexcept;

    // Not RT: returns once the worker has written everything queued so far (a closed take is
    // then complete on disk).
    void WaitUntilWritten();
    // RT, any thread: a take's file is open and being written (from the worker's opening of
    // the file to its closing, the tail of a positive start offset included).
    [[nodiscard]] bool IsWriting() const noexcept
    {
        return isWriting.load(std::memory_order_relaxed);
    }
    // Frames lost because the worker fell behind by more than the queue holds.
    [[nodiscard]] int64_t GetDroppedFramesCount() const noexcept
    {
        return droppedFrames.load(std::memory_order_relaxed);
    }
    // RT: the last block found "Record" off (the transport then decides nothing), no take
    // running or ending and nothing queued, and no input has changed since.
    [[nodiscard]] bool IsPassingThrough() const noexcept override
    {
        return passingThrough && IsSilenceStateSettled();
    }

protected:
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    void Setup(const CFilterInitConfig& config, bool changed) override;
    void ProcessBlock(const CProcessContext& context) noexcept override;
    [[nodiscard]] bool IsProcessingAlwaysRequired() const noexcept override { return true; }
    void UpdateOutputValues() noexcept override;

private:
    // Audio side.
    [[nodiscard]] bool IsRecordingCondition() const noexcept;
    void QueueBlock(const CProcessContext& context, uint32_t flags) noexcept;
    [[nodiscard]] bool StartTake(const CProcessContext& context) noexcept;
    static void CopyText(char* target, bool& isValid, const char* text) noexcept;

    // Worker side.
    void RunWorker();
    void DrainQueue();
    void OpenTake(const CRecorderTakeHeader& header);
    void CloseTake();
    void PublishOutputs(const char* path, const char* status);
    void StartWorker();
    void StopWorker();

    Config config;
    CProcessInfo processInfo;
    CRecorderQueue queue;
    CFileRecorderWriter writer;
    Core::TCommand<CFileRecorder> workerCommand;
    std::unique_ptr<System::IWaitablePoolWorkerTask> worker;

    // Audio side's state.
    int32_t recordMode = 0;
    bool isHostRecording = false;
    bool isRecording = false;
    bool isEndPending = false;
    bool isDirectoryValid = true;
    bool isFileValid = true;
    // Frames still recorded after the stop of a take with a positive start offset.
    int64_t tailFrames = 0;
    // Worked out by every block and dropped by every "Record" change and set-up.
    bool passingThrough = false;
    int32_t takeStartOffset = 0;
    std::atomic<int32_t> startOffset{0};
    std::atomic<int64_t> droppedFrames{0};
    // Set by the worker while a take's file is open.
    std::atomic<bool> isWriting{false};
    CRecorderTakeHeader texts;

    // Worker's results, read by the output update; guarded by outputsLock.
    System::CCriticalSection outputsLock;
    Core::CCharString workerPath;
    Core::CCharString workerStatus;
    bool areOutputsChanged = false;
    // Output texts with reserved room, so that the output update never allocates.
    class COutputTexts final : public virtual IConstOutputStringsValues
    {
    public:
        [[nodiscard]] int GetCount() const override { return 2; }
        [[nodiscard]] const char* GetAt(int index) const override { return texts[index].c_str(); }
        Core::CCharString texts[2];
    };
    COutputTexts outputValues;
    CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty> outputDirty{2};
};

} // namespace Mirren::Audio::DSP::Filters

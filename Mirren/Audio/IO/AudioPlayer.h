// The player filter: plays an audio file into its output, mixed with its input, loaded whole on
// a worker and swapped in at the start of a block, optionally following the host transport.
#pragma once

#include "Mirren/Audio/DSP/BackgroundProcessingState.h"
#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterProperties.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/DSP/ParamsValues.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/IO/AudioDataCurve.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/Dirty.h"
#include "Mirren/CoreUtilities/Collection.h"
#include "Mirren/CoreUtilities/PointersValueVector.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{

// Inputs: "File Path" (relative paths are under the user's documents folder), "Trim", "Mix",
// "Toggle Play", "Sync" (No, Playback, Play & Pos.), "Loop", "Play From", "Restart Trigger".
// Outputs: "Status" (No Audio, Loading, Paused, Playing), "Play Head" (%), "Info" (the title or
// the file name) and "Waveform". Any channel count: a mono file plays on every output channel,
// otherwise channel i of the file on output i; outputs the file lacks keep (1 - mix) of their
// input. The file is decoded whole on a worker of the process-wide background pool; the audio
// thread only copies a new path into fixed room and on to the worker, and swaps a ready record
// in; replaced records are destroyed by the worker. A path of kMaxPathBytes or more loads
// nothing, as the system could not open it either.
//
// Processing calls come from the audio thread; set-up, destruction and WaitUntilLoaded from a
// thread that does not process meanwhile.
class CAudioPlayer : public CBaseCoreDSPFilter
{
public:
    // The room for a "File Path", terminating NUL included: Linux's PATH_MAX, the longest path
    // its calls accept.
    static constexpr size_t kMaxPathBytes = 4096;

    explicit CAudioPlayer(int32_t channelsCount);
    // Configuration, input values, loop, playing and sync mode; no audio loaded.
    CAudioPlayer(const CAudioPlayer& other);
    CAudioPlayer& operator=(const CAudioPlayer&) = delete;
    ~CAudioPlayer() override;

    [[nodiscard]] IFilter* Clone() const override { return new CAudioPlayer(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }

    // RT.
    void UpdateInputs(const IConstFilterProperties& inputs) noexcept override;
    // RT: without sync, clearing the flag plays from the start and setting it pauses.
    void SetStateFlag(bool isBypassed) noexcept override;

    [[nodiscard]] const IConstOutputParamsValues& GetOutputParamsValues() const override
    {
        return outputParams;
    }
    [[nodiscard]] const IConstOutputStringsValues& GetOutputStringsValues() const override
    {
        return outputTexts;
    }
    [[nodiscard]] IOutputDirtyFlags& GetOutputStringsDirty() override { return textsDirty; }
    [[nodiscard]] const IConstOutputCurvesValues& GetOutputCurvesValues() const override
    {
        return curvesValues;
    }
    [[nodiscard]] IOutputDirtyFlags& GetOutputCurvesDirty() override { return curvesDirty; }

    // Not RT: returns once the worker has loaded the last "File Path" received (the next block
    // installs it).
    void WaitUntilLoaded();
    // RT: in frames of the file; negative while silence before the start plays.
    [[nodiscard]] int64_t GetPosition() const noexcept;
    [[nodiscard]] bool IsPlaying() const noexcept { return isPlaying; }

protected:
    void Setup(const CFilterInitConfig& config, bool changed) override;
    void ProcessBlock(const CProcessContext& context) noexcept override;
    [[nodiscard]] bool IsProcessingAlwaysRequired() const noexcept override { return true; }
    void UpdateOutputValues() noexcept override;

private:
    struct CLoadedAudio;
    // Lets the tests hold the hand-over lock, as the worker does while it takes a path.
    friend class CAudioPlayerTestAccess;
    using PathBuffer = std::array<char, kMaxPathBytes>;

    // One text output with room reserved, so that the output update never allocates.
    class COutputText final : public virtual IConstOutputStringsValues
    {
    public:
        [[nodiscard]] int GetCount() const override { return 1; }
        [[nodiscard]] const char* GetAt(int) const override { return text.c_str(); }
        Core::CCharString text;
    };

    static void DestroyRecord(void* record);
    void InitializeOutputs();
    void ApplyParams(const IConstFilterProperties& inputs) noexcept;
    void HoldPath(const IConstFilterProperties& inputs) noexcept;
    void ForwardPath() noexcept;
    void OnPathForwarded() noexcept;
    // RT: wakes the loading worker, when there is one.
    void TriggerWorker() noexcept;
    void InstallPending() noexcept;
    void FollowTransport(const ITransportInfo& transport) noexcept;
    // RT: the per-sample steps of "Trim" (a factor) and "Mix" (a fraction) of each ramp order
    // the block carries, up to kMaxRampOrders; returns the orders taken (0 for a vector that
    // lacks them).
    [[nodiscard]] int32_t LoadRamps(const IConstVariations& variations) noexcept;
    // RT: one sample of the ramps, the highest order first.
    void AdvanceRamps(int32_t orders) noexcept;
    void ProcessFrame(int32_t frame, const CProcessContext& context) noexcept;
    void RefreshLoading() noexcept;
    void Load();
    void FillRecord(CLoadedAudio& record, const Core::CCharString& path) const;

    CProcessInfo processInfo;
    CBackgroundProcessingState background;
    Core::TCommand<CAudioPlayer> loadCommand;
    // The audio side's copy of the newest path not yet handed to the worker. Fixed room: taking
    // a path never allocates and replacing one never frees, on the audio thread.
    PathBuffer heldPath{};
    bool isPathForwardPending = false;
    // The path handed to the worker and whether it waits to be taken; written by the audio
    // thread (which only tries the lock) and read by the worker, both under the calls lock.
    PathBuffer requestedPath{};
    bool isPathRequested = false;
    // Set-up asks the worker to load its last file again for the new rate and channels.
    std::atomic<bool> isReloadRequested{false};
    // The worker's: the last path it loaded.
    Core::CCharString lastPath;

    // Audio thread's; never null.
    CLoadedAudio* current = nullptr;
    // Guarded by the background state's calls lock.
    CLoadedAudio* pending = nullptr;
    std::atomic<bool> isPendingReady{false};

    bool isLoop = false;
    bool isPlaying = false;
    bool isInitialized = false;
    bool isLoading = false;
    bool isInfoChanged = true;
    bool isSynced = false;
    int32_t syncMode = 0;
    int64_t expectedTransportPosition = 0;
    double trimGain = 1.0;
    double mix = 1.0;
    // Ramps keep room for two orders; a block's further orders are ignored.
    static constexpr int32_t kMaxRampOrders = 2;
    std::array<double, kMaxRampOrders> trimSteps{1.0, 1.0};
    std::array<double, kMaxRampOrders> mixSteps{};
    double lastRestartTrigger = 0.0;
    bool lastToggleState = false;
    int32_t playedChannels = 0;
    int32_t blockFrames = 0;

    // Per-frame work areas, sized at set-up for any channel count.
    std::vector<double> frameIn;
    std::vector<double> sourceFrame;
    std::vector<float> resampledFrame;
    std::vector<const float*> resamplerInputs;
    std::vector<float*> resamplerOutputs;

    // Load requests: the audio thread counts the paths it forwarded, the worker the last count
    // it has loaded.
    std::atomic<uint64_t> requestedLoads{0};
    std::atomic<uint64_t> completedLoads{0};
    std::mutex loadedMutex;
    // Worker runs completed; guarded by loadedMutex.
    uint64_t workerRuns = 0;
    std::condition_variable loadedSignal;

    CParamsValues outputParams{2};
    COutputText outputTexts;
    CoreUtilities::TCollection<Core::CDirty, Core::IDirty> textsDirty{1};
    CAudioDataCurve waveform;
    CoreUtilities::TPointersValueVector<Math::IFunction> curvesValues{1};
    CoreUtilities::TCollection<Core::CDirty, Core::IDirty> curvesDirty{1};
};

} // namespace Mirren::Audio::DSP::Filters

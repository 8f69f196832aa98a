// Click-free, latency-compensated bypass of one filter: while bypassed the output is the
// filter's input delayed by the filter's latency and fitted to its layout, and every switch
// cross-fades between the processed and the dry signal.
#pragma once

#include "Mirren/Audio/DSP/AudioStreamsMapper.h"
#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/EmptyStream.h"
#include "Mirren/Audio/DSP/KeptLatency.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/MIDI/MIDITarget.h"

#include <cstdint>

namespace Mirren::Audio::MIDI
{
class IConstMIDIEvent;
}

namespace Mirren::Audio::DSP
{

class IFilter;

// A MIDI target that accepts and discards everything: the MIDI output of a filter whose MIDI
// passes around it while it is bypassed.
class CDummyMidiTarget : public virtual MIDI::IMIDITarget
{
public:
    bool ReceiveEvent(const MIDI::IConstMIDIEvent&) noexcept override { return true; }
    bool ReceiveEvents(const IConstMIDIEvents&) noexcept override { return true; }
};

// An event vector that is always empty: the MIDI input of such a filter.
class CNoMIDIEvents : public virtual IConstMIDIEvents
{
public:
    [[nodiscard]] int GetCount() const override { return 0; }
    // Never called: there is no valid index.
    [[nodiscard]] const MIDI::IConstMIDIEvent& GetAt(int) const override;
};

// Used on the thread that processes its filter; the owner switches bypass and options between
// blocks on that thread. After Initialize with a maximum block size, blocks up to that size
// allocate nothing, whatever the filter's latency does: the dry path's delay lines are sized
// there for the longer of one second and the filter's latency then (at most 2^22 samples),
// and a latency that later grows beyond that delays the dry signal by that much only. The wet
// buffers belong to the derived class; the filter is borrowed. Aligned to a cache line, so that
// what every block reads (the fields from the object's start) lies in one.
class alignas(64) CFilterBypassManagerBase
{
public:
    // Not RT: the fade step per sample for a fade time, as SetFadeTime computes it before its
    // sign is applied.
    [[nodiscard]] static float ComputeFadeStep(double sampleRate, double fadeTimeMs,
                                               int32_t latency) noexcept;

    virtual ~CFilterBypassManagerBase() = default;

    // Not RT: binds filter, tells it the bypass state, reads its latency and layout and sizes
    // the wet buffers and delay lines for blocks up to maxBlockSize (below 1: sized per block)
    // and the longest dry delay (none with the silent dry path, which never reads the lines);
    // the fade settles.
    void Initialize(IFilter* filter, double sampleRate, int32_t maxBlockSize);
    // RT: starts a fade when the state changes after a first non-empty block and the fade time
    // is positive; reverses a fade in progress; otherwise switches at the next block. Drops a
    // switch SetBypassForState left waiting.
    void SetBypass(bool bypassed) noexcept;
    // RT: the switch as a block that brings a whole state sets it (see IsStateChange of
    // IConstFilterPropertiesVariations): turned on, the filter works from the block's start,
    // without a fade; turned off, a working filter keeps working until the first block
    // processed without the mark, which then starts the fade SetBypass starts.
    void SetBypassForState(bool bypassed) noexcept;
    // RT: milliseconds; 0 or less makes every switch immediate.
    void SetFadeTime(double fadeTimeMs) noexcept;
    // RT: settles at once on the current state.
    void ResetFade() noexcept;
    void SetSpilloverAlways(bool enabled) noexcept { spilloverAlways = enabled; }
    // Before Initialize, so that the lines are not sized for a dry signal that is never played.
    void SetSilentDryPath(bool enabled) noexcept { silentDryPath = enabled; }
    // For a filter that keeps nothing from a bypassed block and adds nothing to it (no state
    // that silent blocks would change, no latency, no spill-over, no MIDI of its own): once its
    // bypass has settled, a block that brings it no input changes and no MIDI events passes the
    // dry signal through without calling the filter.
    void SetIdleWhileBypassed(bool enabled) noexcept { idleWhileBypassed = enabled; }

    [[nodiscard]] int32_t GetLatency() const noexcept { return latency; }
    // The filter bound by the last Initialize; null before.
    [[nodiscard]] IFilter* GetFilter() const noexcept { return filter; }
    [[nodiscard]] bool HasBypassSpillover() const noexcept;
    // Bypassed, settled, and adding nothing of the filter's own (no spill-over, or the filter's
    // silent processing produced nothing in the last block). Inline: a parallel group asks for
    // every branch in every block, and an active filter answers with one load.
    [[nodiscard]] bool IsFullyBypassed() const noexcept
    {
        return !active && fadeState == kSettled && (!lastResult || !HasBypassSpillover());
    }
    [[nodiscard]] bool IsBypassed() const noexcept { return !active; }
    [[nodiscard]] bool IsFading() const noexcept { return fadeState == kFading; }
    [[nodiscard]] float GetGain() const noexcept { return gain; }
    [[nodiscard]] float GetStep() const noexcept { return step; }

    // How Process would take a block without input changes and without MIDI events.
    enum class ESteadyPath
    {
        // A fade, a bypassed filter's silent block or a dry signal that is not the input.
        kMixing,
        // Active and settled, without latency: only the filter's Process (the filter's own
        // latency and bypass answers are the caller's to vouch for).
        kFilterOnly,
        // Resting bypassed and idle (SetIdleWhileBypassed) with a dry signal that is the input
        // itself: nothing is computed.
        kDryOnly,
    };
    // RT.
    [[nodiscard]] ESteadyPath GetSteadyPath() const noexcept;
    // RT: what Process notes of such a block, on kFilterOnly or kDryOnly, when the caller
    // computed its samples (and, on kFilterOnly, told the filter).
    void NoteSteadyBlock(int32_t samplesCount) noexcept;

    // RT: one block through the filter or around it. Without a bound filter the outputs are
    // left as they are.
    void Process(const CProcessContext& context) noexcept;
    // RT: one block of silent input; returns whether the filter computed output (the last
    // result, unchanged without a bound filter).
    bool ProcessSilence(const CProcessContext& context) noexcept;

protected:
    explicit CFilterBypassManagerBase(CDynamicAudioStreams& wetStreams) noexcept
        : wet(&wetStreams)
    {
    }
    // Not RT: every field of other, delay lines with their samples; the wet buffers are the
    // caller's own and are sized again by the next Initialize or block.
    CFilterBypassManagerBase(const CFilterBypassManagerBase& other,
                             CDynamicAudioStreams& wetStreams);
    CFilterBypassManagerBase& operator=(const CFilterBypassManagerBase&) = delete;

private:
    static constexpr int32_t kSettled = 1;
    static constexpr int32_t kFading = 0;

    // The context the filter sees: MIDI redirected around a bypassed filter that asks for it.
    [[nodiscard]] CProcessContext PrepareContext(const CProcessContext& context) noexcept;
    // A settled bypass of an idle filter, in a block with nothing for the filter.
    [[nodiscard]] bool IsRestingIdle(const CProcessContext& context) const noexcept;
    // RT: Process of a resting idle filter: the dry signal only.
    void RestIdle(const CProcessContext& context) noexcept;
    // RT: the rest of Process, for a fade, a bypass or a latency: the dry path is built. Out of
    // line, so that the common blocks above do not pay for its frame.
    void ProcessWithDry(const CProcessContext& context) noexcept;
    void PrepareSilentInputs(int32_t samplesCount) noexcept;
    // RT: follows a change of the filter's latency. Inline: every block checks, and a steady
    // latency costs a load and two compares.
    void CheckLatency() noexcept
    {
        const int32_t filterLatency = keptLatency.Read(*filter);
        if (filterLatency != latency)
            FollowLatency(filterLatency);
    }
    // RT: the fade step follows the new latency.
    void FollowLatency(int32_t filterLatency) noexcept;
    // RT: a switch off that a state left waiting starts once a block brings no state mark.
    void ApplyDeferredBypass(const CProcessContext& context) noexcept;
    [[nodiscard]] const IConstAudioStreams& BuildDry(const IConstAudioStreams* inputs,
                                                     int32_t samplesCount) noexcept;
    void DelayInput(const IConstAudioStreams* inputs, int32_t samplesCount) noexcept;
    [[nodiscard]] const IConstAudioStreams& FitToLayout(const IConstAudioStreams& source) noexcept;
    void PrepareWet(int32_t count, int32_t samplesCount) noexcept;
    void MixFade(const IConstAudioStreams& dry, IAudioStreams* outputs, int32_t samplesCount,
                 bool spill) noexcept;
    void MixBypassed(const IConstAudioStreams& dry, IAudioStreams* outputs,
                     int32_t samplesCount, bool spill) noexcept;
    // The filter's layout as the last Initialize left it: the audio thread reads these fields
    // instead of asking the filter every block.
    void GetLayout(int32_t& inputs, int32_t& outputs) const noexcept
    {
        inputs = layoutInputs;
        outputs = layoutOutputs;
    }
    // Not RT: reads the filter's layout into the fields below.
    void ReadLayout() noexcept;

    // What every block reads comes first, within one cache line of the object's start.
    IFilter* filter = nullptr;
    int32_t fadeState = kSettled;
    int32_t latency = 0;
    bool processed = false;
    bool active = true;
    // A state turned the filter off while its ramps may still run: applied by the first block
    // without the state mark.
    bool isBypassDeferred = false;
    bool lastResult = false;
    bool idleWhileBypassed = false;
    bool spilloverAlways = false;
    bool silentDryPath = false;
    // The layout fits any input of at most layoutInputs streams to itself: the dry signal
    // without latency is the input, stream for stream.
    bool dryIsInput = false;
    float gain = 1.0f;
    float step = 0.0f;
    CDynamicAudioStreams* wet;
    // The filter's latency as every block checks it: a steady one is not asked again while the
    // latency revision stands.
    CKeptFilterLatency keptLatency;
    double sampleRate = 0.0;
    double fadeTimeMs = 0.0;
    int32_t layoutInputs = 0;
    int32_t layoutOutputs = 0;
    // Channels of the first input and output bus; -1 where the layout has no bus.
    int32_t mainInputBusChannels = -1;
    int32_t mainOutputBusChannels = -1;
    // The longest dry delay the lines were sized for.
    int32_t maxDryLatency = 0;
    CEmptyStreams silentInputs{1, 1};
    CDynamicAudioStreams delayLines;
    CAudioStreamsMapper dryView;
    CDummyMidiTarget discardedMIDI;
    CNoMIDIEvents noMIDIEvents;
};

// The manager with its own wet buffers: owned by aggregate items and by the plug-in core.
class CFilterBypassManager : public CFilterBypassManagerBase
{
public:
    CFilterBypassManager() noexcept : CFilterBypassManagerBase(wetStreams) {}
    CFilterBypassManager(const CFilterBypassManager& other)
        : CFilterBypassManagerBase(other, wetStreams)
    {
    }
    ~CFilterBypassManager() override = default;

private:
    // Constructed after the base, which only stores its address until Initialize.
    CDynamicAudioStreams wetStreams;
};

} // namespace Mirren::Audio::DSP

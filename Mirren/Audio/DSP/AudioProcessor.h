// The processing side of a hosted plug-in (a loaded VST2 or VST3 plug-in, or a built-in one): what
// a hosting filter needs to run it inside its own block, and what a slot needs to set it up,
// bypass it and reach its parameters.
#pragma once

#include <cstdint>

namespace Mirren::Containers
{
template<class I>
class IVector;
} // namespace Mirren::Containers

namespace Mirren::Core
{
class IEventProvider;
} // namespace Mirren::Core

namespace Mirren::DataModel
{
template<typename T, typename Info>
class TICaptureObject;
} // namespace Mirren::DataModel

namespace Mirren::DataModel::Objects
{
class IConstParamInfo;
class IConstStringInfo;
class CStringInfo;
} // namespace Mirren::DataModel::Objects

namespace Mirren::Audio::DSP
{
class IIOConfiguration;
class IProcessInfo;
struct CFilterInitConfig;
struct CProcessContext;
} // namespace Mirren::Audio::DSP

namespace Mirren::Audio::Plugin
{

template<typename T, typename IConstInfo, typename CInfo>
class TMTRefCountCaptureObjectFactories;

// Owned by its plug-in. The queries may run on any thread; Process runs on the hosting filter's
// audio thread, one block at a time; set-up, reset and bypass on the hosting side's main thread.
// The operations after Process have answers for a plug-in that has nothing of the kind (no
// set-up of its own, no bypass, no parameters), which a hosted processor keeps unless it has.
class IAudioProcessor
{
public:
    using Parameters = Containers::IVector<
        DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>>;
    using InputStrings = TMTRefCountCaptureObjectFactories<
        const char*, DataModel::Objects::IConstStringInfo, DataModel::Objects::CStringInfo>;

    // The configuration in force; its input and output lists give the channel counts the
    // processor reads and writes. Null when the processor has none.
    [[nodiscard]] virtual const DSP::IIOConfiguration* GetIOConfiguration() const noexcept = 0;
    // Samples; -1 means an endless tail.
    [[nodiscard]] virtual int32_t GetTailLength() const noexcept = 0;
    // Samples, never negative.
    [[nodiscard]] virtual int32_t GetLatency() const noexcept = 0;
    // RT: processes one block from the context's input streams into its output streams; either
    // vector may be missing (null), and the processor reads and writes only the channels they
    // hold.
    virtual void Process(const DSP::CProcessContext& context) noexcept = 0;

    // The configurations the processor offers; null when it offers none.
    [[nodiscard]] virtual const DSP::IProcessInfo* GetProcessInfo() const noexcept
    {
        return nullptr;
    }
    // Not RT: sets the processing up for the rate and record, before the first Process.
    virtual void Initialize(double sampleRate, const DSP::CFilterInitConfig& setup)
    {
        static_cast<void>(sampleRate);
        static_cast<void>(setup);
    }
    // Not RT: sets the processing up again with the last set-up.
    virtual void StartProcessing() {}
    // Not RT: the inputs changed outside processing; true when the processor's internal state
    // was captured afterwards.
    virtual bool Reset() { return false; }
    // Not RT: clears the processing state (delay lines, envelopes).
    virtual void StopProcessing() {}
    virtual void SetBypass(bool isBypassed) { static_cast<void>(isBypassed); }
    [[nodiscard]] virtual bool IsBypassed() const { return false; }
    // Notified when the bypass state changes; null when the processor cannot be bypassed.
    [[nodiscard]] virtual Core::IEventProvider* GetBypassChangedEvent() { return nullptr; }
    // The parameters, inputs first (0 is "Bypass" for plug-ins over the plug-in internals), then
    // outputs; null when the processor shows none.
    [[nodiscard]] virtual Parameters* GetParameters() { return nullptr; }
    // The input strings; null when the processor has none to show.
    [[nodiscard]] virtual InputStrings* GetInputStrings() { return nullptr; }
    // Sets input parameter index to value (the plug-in's own scale); an index beyond the inputs
    // changes nothing.
    virtual void SetInputParamValue(int index, double value)
    {
        static_cast<void>(index);
        static_cast<void>(value);
    }
    virtual ~IAudioProcessor() {}
};

} // namespace Mirren::Audio::Plugin

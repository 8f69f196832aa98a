// The processing side of a hosted plug-in (a loaded VST2 or VST3 plug-in, or a built-in one): what
// a hosting filter needs to run it inside its own block.
#pragma once

#include <cstdint>

namespace Mirren::Audio::DSP
{
class IIOConfiguration;
struct CProcessContext;
} // namespace Mirren::Audio::DSP

namespace Mirren::Audio::Plugin
{

// Owned by its plug-in. The queries may run on any thread; Process runs on the hosting filter's
// audio thread, one block at a time.
class IAudioProcessor
{
public:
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
    virtual ~IAudioProcessor() {}
};

} // namespace Mirren::Audio::Plugin

// The audio buses of an offline run as a host hands them to a plug-in: buffers for every bus, in
// place or not, the file on the main input; when checking, every buffer the plug-in may write is
// filled with a pattern before each block, so that an output the plug-in leaves alone shows.
#pragma once

#include "tools/vst3-host/AudioFiles.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace Corvex::VST3Host
{

// One side of the plug-in's buses as the run gives them: per bus its name, the channels the
// plug-in reports and whether the host activated it.
struct CBusSide
{
    std::vector<std::string> names;
    std::vector<Steinberg::int32> channels;
    std::vector<bool> isActive;
};

// One thread: the host's.
class CHostBuses
{
public:
    // What a checked run pre-fills its buffers with.
    static constexpr float kPattern = 0.5f;
    // A checked run gives each output bus this many channels beyond those the plug-in reports,
    // as hosts with wider buses do.
    static constexpr Steinberg::int32 kExtraOutputChannels = 2;

    // capacity: the longest block. In place, output channel c of bus b shares the buffer of input
    // channel c of bus b where there is one.
    CHostBuses(const CBusSide& inputs, const CBusSide& outputs, Steinberg::int32 capacity,
               bool isInPlace, bool isChecked);
    CHostBuses(const CHostBuses&) = delete;
    CHostBuses& operator=(const CHostBuses&) = delete;

    // Fills the inputs for frames from position (the file on input bus 0; the pattern on the
    // other buses) and, when checking, the outputs with the pattern; the buses of the block.
    void Fill(const CInputFile& input, uint64_t position, Steinberg::int32 frames);
    void SetBuses(Steinberg::Vst::ProcessData& data);
    // After the process call, when checking: no NaN or Inf; a channel flagged silent is silent;
    // a channel the plug-in does not drive (an inactive bus, channels beyond a bus's) is silent
    // and flagged. Faults are kept for Report.
    void Check(Steinberg::Vst::ProcessData& data);
    // Sample of channel of output bus 0 after the last block.
    [[nodiscard]] float GetMainOutput(Steinberg::int32 channel, Steinberg::int32 frame) const;
    [[nodiscard]] Steinberg::int32 GetMainOutputChannels() const noexcept;
    // Per output bus whether it was silent (and flagged) in every block; false with the first
    // fault and their count on errors when a check failed.
    bool Report(std::ostream& out, std::ostream& errors) const;

private:
    struct CBus
    {
        std::vector<std::vector<float>> storage;
        std::vector<float*> pointers;
    };
    struct CBusRecord
    {
        int64_t blocks = 0;
        int64_t silentBlocks = 0;
        int64_t flaggedBlocks = 0;
    };

    void Fault(const std::string& text);

    CBusSide inputSide;
    CBusSide outputSide;
    std::vector<CBus> inputs;
    std::vector<CBus> outputs;
    // The records the plug-in reads, one array per side as the process call wants them.
    std::vector<Steinberg::Vst::AudioBusBuffers> inputBuffers;
    std::vector<Steinberg::Vst::AudioBusBuffers> outputBuffers;
    std::vector<CBusRecord> records;
    bool isChecked = false;
    int64_t faults = 0;
    std::string firstFault;
};

} // namespace Corvex::VST3Host

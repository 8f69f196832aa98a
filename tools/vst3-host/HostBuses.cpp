// The buses of an offline run and the checks of the outputs a plug-in does not drive.
#include "tools/vst3-host/HostBuses.h"

#include <algorithm>
#include <cmath>

namespace Corvex::VST3Host
{
namespace
{
using Steinberg::int32;

// Builds the channel buffers for both sides of a plug-in's buses and tests what a process call
// leaves in them. The constructor allocates everything once; after that each block goes through
// Fill, SetBuses, the plug-in's process call and Check, in that order, because Check reads the
// samples and the silence flags from the buffers and records the earlier steps prepared. Check
// adds to per-bus counts and a fault total, which Report turns into text and a verdict. Without
// checking, the extra output channels, the output pattern and the tests all drop out.
bool IsFlagged(const Steinberg::Vst::AudioBusBuffers& bus, int32 channel)
{
    // The flags are one 64-bit mask, and shifting by 64 or more is undefined, so channels from 64
    // on count as not flagged. With flags of binary 10, channel 1 is flagged and channel 0 is not.
    return channel < 64 && ((bus.silenceFlags >> channel) & 1) != 0;
}
} // namespace

CHostBuses::CHostBuses(const CBusSide& inputSide, const CBusSide& outputSide, int32 capacity,
                       bool isInPlace, bool isChecked)
    : inputSide(inputSide), outputSide(outputSide), isChecked(isChecked)
{
    // At least one sample per channel, so that a capacity of 0 still yields real buffers to point
    // at.
    const auto samples = static_cast<size_t>(std::max(capacity, 1));
    inputs.resize(inputSide.channels.size());
    for (size_t bus = 0; bus < inputs.size(); ++bus)
    {
        CBus& in = inputs[bus];
        in.storage.assign(static_cast<size_t>(std::max(inputSide.channels[bus], 0)),
                          std::vector<float>(samples, 0.0f));
        for (auto& channel : in.storage)
            in.pointers.push_back(channel.data());
    }
    outputs.resize(outputSide.channels.size());
    records.resize(outputs.size());
    for (size_t bus = 0; bus < outputs.size(); ++bus)
    {
        CBus& out = outputs[bus];
        // A bus reporting 2 channels gets 4 buffers in a checked run; a negative count is taken as
        // 0 first.
        const int32 channels =
            std::max(outputSide.channels[bus], 0) + (isChecked ? kExtraOutputChannels : 0);
        for (int32 channel = 0; channel < channels; ++channel)
        {
            // In place, with 2 input channels and 4 output channels, outputs 0 and 1 share the
            // inputs' buffers while 2 and 3 get their own.
            const bool isShared = isInPlace && bus < inputs.size() &&
                                  static_cast<size_t>(channel) < inputs[bus].pointers.size();
            if (isShared)
            {
                // A shared channel adds a pointer but no storage entry, which is how the pattern
                // pass in Fill leaves it alone. An index into storage is therefore not always a
                // channel number.
                out.pointers.push_back(inputs[bus].pointers[static_cast<size_t>(channel)]);
                continue;
            }
            out.storage.emplace_back(samples, 0.0f);
            // Growing storage moves the inner vectors, which keep their heap blocks, so pointers
            // taken for earlier channels stay valid.
            out.pointers.push_back(out.storage.back().data());
        }
    }
}

// frames must not exceed the capacity given to the constructor, as nothing here checks it. Must
// run before every process call, since in place the plug-in overwrites the inputs.
void CHostBuses::Fill(const CInputFile& input, uint64_t position, int32 frames)
{
    for (size_t bus = 0; bus < inputs.size(); ++bus)
    {
        for (size_t channel = 0; channel < inputs[bus].pointers.size(); ++channel)
        {
            float* samples = inputs[bus].pointers[channel];
            for (int32 frame = 0; frame < frames; ++frame)
                samples[frame] =
                    bus == 0 ? input.GetSample(position + static_cast<uint64_t>(frame),
                                               static_cast<unsigned>(channel))
                             : kPattern;
        }
    }
    if (!isChecked)
        return;
    // Out-of-place buffers hold the pattern; in place they hold the inputs written above.
    for (CBus& out : outputs)
    {
        for (auto& channel : out.storage)
            std::fill(channel.begin(), channel.begin() + frames, kPattern);
    }
}

void CHostBuses::SetBuses(Steinberg::Vst::ProcessData& data)
{
    // Rebuilding the records for each block wipes the flags the plug-in wrote in the last one. The
    // data struct then points into this object, which has to outlive the call.
    inputBuffers.assign(inputs.size(), Steinberg::Vst::AudioBusBuffers{});
    for (size_t bus = 0; bus < inputs.size(); ++bus)
    {
        inputBuffers[bus].numChannels = static_cast<int32>(inputs[bus].pointers.size());
        inputBuffers[bus].channelBuffers32 = inputs[bus].pointers.data();
    }
    outputBuffers.assign(outputs.size(), Steinberg::Vst::AudioBusBuffers{});
    for (size_t bus = 0; bus < outputs.size(); ++bus)
    {
        outputBuffers[bus].numChannels = static_cast<int32>(outputs[bus].pointers.size());
        outputBuffers[bus].channelBuffers32 = outputs[bus].pointers.data();
        // A checked run claims every channel silent: the plug-in must say which are not.
        outputBuffers[bus].silenceFlags = isChecked ? ~Steinberg::uint64{0} : 0;
    }
    data.numInputs = static_cast<int32>(inputBuffers.size());
    data.inputs = inputBuffers.empty() ? nullptr : inputBuffers.data();
    data.numOutputs = static_cast<int32>(outputBuffers.size());
    data.outputs = outputBuffers.empty() ? nullptr : outputBuffers.data();
}

void CHostBuses::Check(Steinberg::Vst::ProcessData& data)
{
    // The plug-in answers in the records SetBuses handed it; a block of 0 samples shows
    // nothing.
    if (!isChecked || data.numSamples <= 0)
        return;
    for (size_t bus = 0; bus < outputs.size(); ++bus)
    {
        const Steinberg::Vst::AudioBusBuffers& host = outputBuffers[bus];
        // Both start true, so a bus without a driven channel, such as an inactive one, counts as
        // silent and flagged.
        bool isBusSilent = true;
        bool isBusFlagged = true;
        for (int32 channel = 0; channel < host.numChannels; ++channel)
        {
            const float* samples = host.channelBuffers32[channel];
            const auto* end = samples + data.numSamples;
            // Silence means exactly zero, with no threshold. NaN compares unequal to zero, so a
            // flagged channel holding NaN breaks two checks.
            const bool isSilent =
                std::all_of(samples, end, [](float value) { return value == 0.0f; });
            const bool isFinite =
                std::all_of(samples, end, [](float value) { return std::isfinite(value); });
            const bool isFlagged = IsFlagged(host, channel);
            // On an active bus reporting 2 channels, 0 and 1 are driven, and the extra 2 and 3 are
            // not.
            const bool isDriven = outputSide.isActive[bus] && channel < outputSide.channels[bus];
            const std::string where = "output bus " + std::to_string(bus) + " channel " +
                                      std::to_string(channel) + ": ";
            if (!isFinite)
                Fault(where + "NaN or Inf");
            if (isFlagged && !isSilent)
                Fault(where + "flagged silent but not silent");
            // A channel left untouched still holds the pattern of 0.5, so it is caught here even
            // though its flag was set beforehand.
            if (!isDriven && !(isSilent && isFlagged))
                Fault(where + "not driven by the plug-in, but not silent and flagged silent");
            if (isDriven)
            {
                isBusSilent = isBusSilent && isSilent;
                isBusFlagged = isBusFlagged && isFlagged;
            }
        }
        CBusRecord& record = records[bus];
        ++record.blocks;
        record.silentBlocks += isBusSilent ? 1 : 0;
        // Flags count only in a silent block, which keeps flaggedBlocks <= silentBlocks <= blocks;
        // Report relies on this.
        record.flaggedBlocks += isBusSilent && isBusFlagged ? 1 : 0;
    }
}

float CHostBuses::GetMainOutput(int32 channel, int32 frame) const
{
    // Only a missing bus is handled; channel must be below GetMainOutputChannels and frame within
    // the block.
    return outputs.empty() ? 0.0f : outputs[0].pointers[static_cast<size_t>(channel)][frame];
}

int32 CHostBuses::GetMainOutputChannels() const noexcept
{
    // Leaves out the extra channels of a checked run, so callers see only what the plug-in
    // reports.
    return outputSide.channels.empty() ? 0 : std::max(outputSide.channels[0], 0);
}

bool CHostBuses::Report(std::ostream& out, std::ostream& errors) const
{
    if (!isChecked)
        return true;
    for (size_t bus = 0; bus < records.size(); ++bus)
    {
        const CBusRecord& record = records[bus];
        out << "output bus " << bus << " \"" << outputSide.names[bus] << "\", "
            << outputSide.channels[bus] << " channels, "
            << (outputSide.isActive[bus] ? "active" : "inactive") << ": ";
        // The strictest case comes first, as a flagged block is also a silent one. Of 10 blocks,
        // 10 silent and 7 flagged gives the second text; 8 silent gives "sound in 2 of 10". With
        // no blocks at all the last text is printed.
        if (record.blocks > 0 && record.flaggedBlocks == record.blocks)
            out << "silent and flagged silent in every block\n";
        else if (record.blocks > 0 && record.silentBlocks == record.blocks)
            out << "silent in every block, not always flagged\n";
        else
            out << "sound in " << record.blocks - record.silentBlocks << " of " << record.blocks
                << " blocks\n";
    }
    if (faults == 0)
        return true;
    errors << "the outputs broke " << faults << " checks, the first: " << firstFault << "\n";
    return false;
}

void CHostBuses::Fault(const std::string& text)
{
    // Only the first text is kept, while the count goes on. It counts broken checks, not blocks,
    // so one block can add several.
    if (faults++ == 0)
        firstFault = text;
}

} // namespace Corvex::VST3Host

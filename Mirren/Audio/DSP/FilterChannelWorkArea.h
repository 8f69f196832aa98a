// The gather and scatter scaffold of effects that work frame by frame: one slot per channel of
// the frame, and the address, stride and running position of every input and output stream.
#pragma once

#include "Mirren/Core/Array.h"

#include <cstdint>
#include <type_traits>

namespace Mirren::Audio::DSP
{

// The sizes an effect builds its area for: channel counts and the ramp recompute interval
// (coefficients are recomputed every 2^bits samples while parameters ramp).
struct CFilterChannelWorkAreaSize
{
    int32_t inputs = 0;
    int32_t outputs = 0;
    int32_t bits = 0;
};

// Where one input stream of the block is read.
struct CFilterInputSlot
{
    const float* data = nullptr;
    int32_t increment = 0;
    int32_t position = 0;
};

// Where one output stream of the block is written.
struct CFilterOutputSlot
{
    float* data = nullptr;
    int32_t increment = 0;
    int32_t position = 0;
};

// Built in the effect's constructor or Setup (not RT); the frame loop then only re-points the
// slots. The channel slots hold float or double frames, whichever the builder was asked for;
// the other kind stays empty. Owned by one filter; not locked.
class CFilterChannelWorkArea
{
public:
    CFilterChannelWorkArea() = default;
    // Not RT: the same sizes and frame type, slot contents copied.
    CFilterChannelWorkArea(const CFilterChannelWorkArea& other);
    CFilterChannelWorkArea& operator=(const CFilterChannelWorkArea&) = delete;
    ~CFilterChannelWorkArea() { DestroyFilterChannelArrays(); }

    // Not RT: max(inputs, outputs) channel slots of Frame (float or double), inputs input slots
    // and outputs output slots, all zero; mask (1 << (bits & 31)) - 1, 0 for bits 0. Counts of
    // 0 or less allocate nothing.
    template<class Frame>
    void ConstructFilterChannelArrays(const CFilterChannelWorkAreaSize& size)
    {
        static_assert(std::is_same_v<Frame, float> || std::is_same_v<Frame, double>);
        DestroyFilterChannelArrays();
        const int32_t inputs = size.inputs < 0 ? 0 : size.inputs;
        const int32_t outputs = size.outputs < 0 ? 0 : size.outputs;
        const int32_t channels = inputs > outputs ? inputs : outputs;
        if constexpr (std::is_same_v<Frame, float>)
            floatChannels = Core::Array<float>(channels);
        else
            doubleChannels = Core::Array<double>(channels);
        inputSlots = Core::Array<CFilterInputSlot>(inputs);
        outputSlots = Core::Array<CFilterOutputSlot>(outputs);
        mask = static_cast<int32_t>((uint32_t{1} << (static_cast<uint32_t>(size.bits) & 31u)) - 1u);
    }
    // Not RT: releases the output slots, the input slots, then the channel slots.
    void DestroyFilterChannelArrays() noexcept;

    template<class Frame>
    [[nodiscard]] Frame* GetChannels() noexcept
    {
        if constexpr (std::is_same_v<Frame, float>)
            return floatChannels.GetData();
        else
            return doubleChannels.GetData();
    }
    [[nodiscard]] int32_t GetChannelsCount() const noexcept
    {
        return floatChannels.GetSize() > 0 ? floatChannels.GetSize() : doubleChannels.GetSize();
    }
    [[nodiscard]] int32_t GetInputsCount() const noexcept { return inputSlots.GetSize(); }
    [[nodiscard]] int32_t GetOutputsCount() const noexcept { return outputSlots.GetSize(); }
    [[nodiscard]] CFilterInputSlot* GetInputSlots() noexcept { return inputSlots.GetData(); }
    [[nodiscard]] CFilterOutputSlot* GetOutputSlots() noexcept { return outputSlots.GetData(); }
    [[nodiscard]] int32_t GetMask() const noexcept { return mask; }

private:
    Core::Array<float> floatChannels;
    Core::Array<double> doubleChannels;
    Core::Array<CFilterInputSlot> inputSlots;
    Core::Array<CFilterOutputSlot> outputSlots;
    int32_t mask = 0;
};

} // namespace Mirren::Audio::DSP

// The block loop that frame-by-frame effects share: it gathers one frame of every input
// channel into the work area, lets the effect process it, scatters it to the outputs and moves
// the parameter ramps on, so that each effect writes only its per-frame arithmetic.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"

#include <cstdint>
#include <type_traits>

namespace Mirren::Audio::DSP
{

// Frame is float or double: the type the effect computes in. The effect passed to the loop
// provides, all RT and noexcept:
//   void LoadRamps(const IConstVariations& paramVariations): takes the per-sample increments
//       of the parameters it ramps (vector k is the change of order k + 1); called only when
//       the block has at least one vector;
//   void ProcessFrame(Frame* channels): one frame in place, channel i in channels[i];
//   void AdvanceRamps(int32_t orders): moves its ramps by one sample, order k by order k + 1
//       from the highest order down, in its own domain (added, or multiplied for a gain);
//   void UpdateCoefficients(): recomputes what it derives from ramped parameters.
// An effect with work of its own between the block-start values and the first frame calls
// PrepareBlock, does that work, calls RunFrames and ends with FinishBlock; any other calls
// ProcessFrames.
template<class Frame>
class TFrameLoop
{
    static_assert(std::is_same_v<Frame, float> || std::is_same_v<Frame, double>);

public:
    // RT: false, touching nothing (no stream, no input value), when the area has input
    // (output) slots and the context has fewer input (output) streams; streams beyond the
    // area's counts are ignored. Otherwise the filter receives the block-start values of the
    // context's input changes, the effect its ramps (rampOrders receives how many orders the
    // block has, 0 without changes), and every slot points at its stream at position 0
    // (outputs through the writable address, which makes them audible).
    template<class Effect>
    [[nodiscard]] static bool PrepareBlock(IFilter& filter, CFilterChannelWorkArea& area,
                                           const CProcessContext& context, Effect& effect,
                                           int32_t& rampOrders) noexcept
    {
        rampOrders = 0;
        if (!FitsArea(area, context))
            return false;
        if (const IConstFilterPropertiesVariations* changes = context.inputChanges)
        {
            filter.UpdateInputs(changes->GetCurrent());
            const IConstVariations& variations = changes->GetVariations(kInputKindParams);
            rampOrders = variations.GetCount();
            if (rampOrders > 0)
                effect.LoadRamps(variations);
        }
        BindStreams(area, context);
        return true;
    }

    // RT: samplesCount frames through the effect, after PrepareBlock. Channel slots from the
    // input count up to the output count are zeroed before each frame. A double frame is
    // flushed as a float when it is stored. With rampOrders of 1 or more the ramps advance
    // after every frame and the coefficients are recomputed on the frames whose index, masked
    // with the area's mask, is 0.
    template<class Effect>
    static void RunFrames(CFilterChannelWorkArea& area, int32_t samplesCount, int32_t rampOrders,
                          Effect& effect) noexcept
    {
        Frame* channels = area.template GetChannels<Frame>();
        const int32_t inputs = area.GetInputsCount();
        const int32_t outputs = area.GetOutputsCount();
        const int32_t mask = area.GetMask();
        CFilterInputSlot* inputSlots = area.GetInputSlots();
        CFilterOutputSlot* outputSlots = area.GetOutputSlots();
        for (int32_t sample = 0; sample < samplesCount; ++sample)
        {
            Gather(inputSlots, inputs, channels);
            for (int32_t index = inputs; index < outputs; ++index)
                channels[index] = Frame(0);
            effect.ProcessFrame(channels);
            Scatter(channels, outputSlots, outputs);
            if (rampOrders < 1)
                continue;
            effect.AdvanceRamps(rampOrders);
            if ((sample & mask) == 0)
                effect.UpdateCoefficients();
        }
    }

    // RT: the filter receives the block-end values of the context's input changes, so that a
    // ramp ends exactly on the requested values whatever the per-sample steps accumulated.
    static void FinishBlock(IFilter& filter, const CProcessContext& context) noexcept
    {
        if (context.inputChanges != nullptr)
            filter.UpdateInputs(context.inputChanges->GetNext());
    }

    // RT: the whole block of a frame-by-frame effect: PrepareBlock, RunFrames and FinishBlock.
    // When the block does not fit the area nothing happens: the outputs keep their content
    // and the input changes are not taken.
    template<class Effect>
    static void ProcessFrames(IFilter& filter, CFilterChannelWorkArea& area,
                              const CProcessContext& context, Effect& effect) noexcept
    {
        int32_t rampOrders = 0;
        if (!PrepareBlock(filter, area, context, effect, rampOrders))
            return;
        RunFrames(area, context.samplesCount, rampOrders, effect);
        FinishBlock(filter, context);
    }

private:
    // The number of channels that gather and scatter move per step of their loops.
    static constexpr int32_t kUnroll = 4;

    [[nodiscard]] static bool FitsArea(const CFilterChannelWorkArea& area,
                                       const CProcessContext& context) noexcept
    {
        const int32_t inputs = area.GetInputsCount();
        const int32_t outputs = area.GetOutputsCount();
        if (inputs > 0 && (context.inputs == nullptr || context.inputs->GetCount() < inputs))
            return false;
        if (outputs > 0 && (context.outputs == nullptr || context.outputs->GetCount() < outputs))
            return false;
        return true;
    }

    static void BindStreams(CFilterChannelWorkArea& area, const CProcessContext& context) noexcept
    {
        CFilterInputSlot* inputSlots = area.GetInputSlots();
        for (int32_t index = 0; index < area.GetInputsCount(); ++index)
        {
            const IAudioStream& stream = context.inputs->GetAt(index);
            inputSlots[index] = {stream.GetData(), stream.GetIncrement(), 0};
        }
        CFilterOutputSlot* outputSlots = area.GetOutputSlots();
        for (int32_t index = 0; index < area.GetOutputsCount(); ++index)
        {
            IAudioStream& stream = context.outputs->GetAt(index);
            outputSlots[index] = {stream.GetData(), stream.GetIncrement(), 0};
        }
    }

    // A stream without samples reads as zeros.
    [[nodiscard]] static Frame Read(CFilterInputSlot& slot) noexcept
    {
        const Frame value = slot.data == nullptr ? Frame(0) : Frame(slot.data[slot.position]);
        slot.position += slot.increment;
        return value;
    }

    // A stream without samples takes nothing.
    static void Write(CFilterOutputSlot& slot, Frame value) noexcept
    {
        if (slot.data != nullptr)
        {
            if constexpr (std::is_same_v<Frame, double>)
                slot.data[slot.position] = Algorithm::FlushDenormal(static_cast<float>(value));
            else
                slot.data[slot.position] = value;
        }
        slot.position += slot.increment;
    }

    static void Gather(CFilterInputSlot* slots, int32_t count, Frame* channels) noexcept
    {
        int32_t index = 0;
        for (; index + kUnroll <= count; index += kUnroll)
        {
            channels[index] = Read(slots[index]);
            channels[index + 1] = Read(slots[index + 1]);
            channels[index + 2] = Read(slots[index + 2]);
            channels[index + 3] = Read(slots[index + 3]);
        }
        for (; index < count; ++index)
            channels[index] = Read(slots[index]);
    }

    static void Scatter(const Frame* channels, CFilterOutputSlot* slots, int32_t count) noexcept
    {
        int32_t index = 0;
        for (; index + kUnroll <= count; index += kUnroll)
        {
            Write(slots[index], channels[index]);
            Write(slots[index + 1], channels[index + 1]);
            Write(slots[index + 2], channels[index + 2]);
            Write(slots[index + 3], channels[index + 3]);
        }
        for (; index < count; ++index)
            Write(slots[index], channels[index]);
    }
};

} // namespace Mirren::Audio::DSP

// The block loop that frame-by-frame effects share: it gathers one frame of every input
// channel into the work area, lets the effect process it, scatters it to the outputs and moves
// the parameter ramps on, so that each effect writes only its per-frame arithmetic.
#pragma once

#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"

#include <cstdint>

namespace Mirren::Audio::DSP
{

// Frame is float or double: the type the effect computes in. The effect passed to RunFrames and
// ProcessFrames provides, all RT and noexcept:
//   void LoadRamps(const IConstVariations& paramVariations): takes the per-sample increments
//       of the parameters it ramps (vector k is the change of order k + 1);
//   void ProcessFrame(Frame* channels): one frame in place, channel i in channels[i];
//   void AdvanceRamps(int32_t orders): moves its ramps by one sample, order k by order k + 1
//       from the highest order down, in its own domain (added, or multiplied for a gain);
//   void UpdateCoefficients(): recomputes what it derives from ramped parameters.
template<class Frame>
class TFrameLoop
{
public:
    // RT: false, touching nothing, when the area has input (output) slots and the context has
    // fewer input (output) streams; otherwise points every slot at its stream (outputs through
    // the writable address, which makes them audible) at position 0.
    [[nodiscard]] static bool PrepareBlock(CFilterChannelWorkArea& area,
                                           const CProcessContext& context) noexcept
    {
        const int32_t inputs = area.GetInputsCount();
        const int32_t outputs = area.GetOutputsCount();
        if (inputs > 0 && (context.inputs == nullptr || context.inputs->GetCount() < inputs))
            return false;
        if (outputs > 0 && (context.outputs == nullptr || context.outputs->GetCount() < outputs))
            return false;
        CFilterInputSlot* inputSlots = area.GetInputSlots();
        for (int32_t index = 0; index < inputs; ++index)
        {
            const IAudioStream& stream = context.inputs->GetAt(index);
            inputSlots[index] = {stream.GetData(), stream.GetIncrement(), 0};
        }
        CFilterOutputSlot* outputSlots = area.GetOutputSlots();
        for (int32_t index = 0; index < outputs; ++index)
        {
            IAudioStream& stream = context.outputs->GetAt(index);
            outputSlots[index] = {stream.GetData(), stream.GetIncrement(), 0};
        }
        return true;
    }

    // RT: samplesCount frames through the effect. Channel slots from the input count up to the
    // output count are zeroed before each frame. With rampOrders of 1 or more the ramps advance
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
            for (int32_t index = 0; index < inputs; ++index)
            {
                CFilterInputSlot& slot = inputSlots[index];
                channels[index] = slot.data == nullptr ? Frame(0) : Frame(slot.data[slot.position]);
                slot.position += slot.increment;
            }
            for (int32_t index = inputs; index < outputs; ++index)
                channels[index] = Frame(0);
            effect.ProcessFrame(channels);
            for (int32_t index = 0; index < outputs; ++index)
            {
                CFilterOutputSlot& slot = outputSlots[index];
                if (slot.data != nullptr)
                    slot.data[slot.position] = static_cast<float>(channels[index]);
                slot.position += slot.increment;
            }
            if (rampOrders < 1)
                continue;
            effect.AdvanceRamps(rampOrders);
            if ((sample & mask) == 0)
                effect.UpdateCoefficients();
        }
    }

    // RT: the whole block of a frame-by-frame effect. When the block does not fit the area
    // (PrepareBlock) nothing happens: the outputs keep their content and the input changes are
    // not taken. Otherwise the filter receives the block-start values, the effect its ramps, the
    // frames run, and the filter receives the block-end values, so that a ramp ends exactly on
    // the requested values.
    template<class Effect>
    static void ProcessFrames(IFilter& filter, CFilterChannelWorkArea& area,
                              const CProcessContext& context, Effect& effect) noexcept
    {
        if (!PrepareBlock(area, context))
            return;
        const IConstFilterPropertiesVariations* changes = context.inputChanges;
        int32_t rampOrders = 0;
        if (changes != nullptr)
        {
            filter.UpdateInputs(changes->GetCurrent());
            const IConstVariations& variations = changes->GetVariations(kInputKindParams);
            rampOrders = variations.GetCount();
            if (rampOrders > 0)
                effect.LoadRamps(variations);
        }
        RunFrames(area, context.samplesCount, rampOrders, effect);
        if (changes != nullptr)
            filter.UpdateInputs(changes->GetNext());
    }
};

} // namespace Mirren::Audio::DSP

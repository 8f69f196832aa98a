// A sub-filter for the tests of aggregates and chains: parameters of chosen defaults, one input
// string, outputs of every kind the aggregate collects, a settable layout, tail and latency, and
// a record of what it received and how it was called.
#pragma once

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/BorrowedValues.h"
#include "Mirren/Audio/DSP/DynamicStringsValues.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/FilterProperties.h"
#include "Mirren/Audio/DSP/ParamsValues.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/Math/ConstantFunction.h"

#include <functional>
#include <string>
#include <vector>

namespace Mirren::Audio::DSP::Testing
{

// UpdateInputs records what it is given and takes P0 as the gain; Process applies that stored
// gain, so a new P0 has no effect until UpdateInputs has run. Before the first such call the gain
// is 1.0, even when the first default is something else.
class CProbeTestFilter : public CBaseCoreDSPFilter
{
public:
    // Parameters "P0", "P1", ... of the given defaults; output sample = input sample x P0 + add.
    explicit CProbeTestFilter(int inputs = 2, int outputs = 2,
                              std::vector<double> defaults = {1.0}, double add = 0.0)
        : add(add), processInfo(inputs, outputs)
    {
        using namespace DataModel::Objects;
        // An empty list declares no parameters; with no values to receive, UpdateInputs leaves the
        // gain alone and the output is input x 1 + add.
        for (size_t index = 0; index < defaults.size(); ++index)
        {
            const std::string name = "P" + std::to_string(index);
            inputParams.Add(CParamInfo(kParamTypeReal, -10.0, 10.0, defaults[index], name.c_str()));
        }
        inputStrings.Add(CStringInfo("Text", nullptr, "default"));
        outputParams.Add(CParamInfo(kParamTypeReal, 0.0, 1.0, 0.0, "Out"));
        secondOutputParams.Add(CParamInfo(kParamTypeReal, 0.0, 1.0, 0.0, "Second"));
        outputStrings.Add(CStringInfo("State"));
        outputCurves.Add(CCurveInfo("Curve"));
        curveValues.SetCount(1);
        // The collection gets the address of this object's own curve member, so the entry is good
        // only while the probe lives.
        curveValues.SetStored(0, &curve);
    }
    // Settings and output values are copied, but call counters, received values, gain, text and
    // dirty flags start afresh, so a clone's record shows only its own calls. The curve entry is
    // set anew because one taken over from the source would point at the source's curve, which may
    // be destroyed before the clone.
    CProbeTestFilter(const CProbeTestFilter& other)
        : CBaseCoreDSPFilter(other), add(other.add), silenceValue(other.silenceValue),
          producesOnSilence(other.producesOnSilence), outputValue(other.outputValue),
          secondValue(other.secondValue), stringValues(other.stringValues),
          processInfo(other.processInfo), curve(other.curve)
    {
        curveValues.SetCount(1);
        curveValues.SetStored(0, &curve);
    }

    [[nodiscard]] IFilter* Clone() const override { return new CProbeTestFilter(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override
    {
        // One static object serves all probes, so the returned pointer stays usable after the
        // probe that gave it is gone.
        static const CFilterProductInfo info("Tests", "Probe", "1.0", "", "", 13);
        return &info;
    }
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }
    CProcessInfo& GetLayout() { return processInfo; }

    void UpdateInputs(const IConstFilterProperties& inputs) noexcept override
    {
        ++updateCalls;
        received.clear();
        receivedDirty.clear();
        const IConstDirtyFlags& flags = inputs.GetDirty(kInputKindParams);
        for (int index = 0; index < inputs.GetParamsValues().GetCount(); ++index)
        {
            received.push_back(inputs.GetParamsValues().GetAt(index));
            // One flag per value, at the same index. Both records are cleared above, so they
            // describe the latest update alone.
            receivedDirty.push_back(flags.GetAt(index).IsDirty());
        }
        textDirty = inputs.GetDirty(kInputKindStrings).GetAt(0).IsDirty();
        // A null entry keeps the text received earlier, though textDirty has been renewed.
        if (SharedText* item = inputs.GetStringsValues().GetAt(0))
            text = item->Get();
        if (!received.empty())
            gain = received[0];
    }
    void Process(const CProcessContext& context) noexcept override
    {
        ++processCalls;
        // Keeps the pointer, not a copy: it shows which object, if any, was passed, but what it
        // points at belongs to the caller.
        lastChanges = context.inputChanges;
        const int count = context.outputs->GetCount();
        for (int channel = 0; channel < count; ++channel)
        {
            // With fewer inputs than outputs the last input feeds the remaining outputs: for 1
            // input and 2 outputs, channel 1 takes min(1, 0) = 0.
            const IAudioStream& source =
                context.inputs->GetAt(std::min(channel, context.inputs->GetCount() - 1));
            IAudioStream& target = context.outputs->GetAt(channel);
            // A silent source counts as zeros whatever its buffer holds. With gain 2 and add 0.5,
            // a sample of 0.25 gives 1.0 and a silent channel gives 0.5.
            const bool silent = source.IsSilent();
            const float* in = source.GetData();
            float* out = target.GetData();
            for (int sample = 0; sample < context.samplesCount; ++sample)
                out[sample] = static_cast<float>((silent ? 0.0 : in[sample]) * gain + add);
        }
    }
    bool ProcessSilence(const CProcessContext& context) noexcept override
    {
        ++silenceCalls;
        // False goes with cleared outputs, true with outputs filled with silenceValue; gain and
        // add play no part here.
        if (!producesOnSilence)
        {
            ClearAudioStreams(*context.outputs, context.samplesCount);
            return false;
        }
        for (int channel = 0; channel < context.outputs->GetCount(); ++channel)
        {
            float* out = context.outputs->GetAt(channel).GetData();
            for (int sample = 0; sample < context.samplesCount; ++sample)
                out[sample] = silenceValue;
        }
        return true;
    }
    // Follows the same switch as ProcessSilence, so the two answers agree; this call is not
    // counted.
    [[nodiscard]] bool IsProcessingRequired(const CProcessContext&) noexcept override
    {
        return producesOnSilence;
    }

    [[nodiscard]] const IConstOutputParamsValues& GetOutputParamsValues() const override
    {
        return outputValue;
    }
    [[nodiscard]] const IConstOutputParamsValues& GetSecondOutputParamsValues() const override
    {
        return secondValue;
    }
    [[nodiscard]] const IConstOutputStringsValues& GetOutputStringsValues() const override
    {
        return stringValues;
    }
    [[nodiscard]] IOutputDirtyFlags& GetOutputStringsDirty() override { return stringDirty; }
    [[nodiscard]] const IConstOutputCurvesValues& GetOutputCurvesValues() const override
    {
        return curveValues;
    }
    [[nodiscard]] IOutputDirtyFlags& GetOutputCurvesDirty() override { return curveDirty; }

    void SetTail(int32_t samples) { tail = samples; }
    // The base's: a change moves the latency revision, as a filter's own change does.
    using CBaseCoreDSPFilter::SetLatency;

    double add;
    double gain = 1.0;
    float silenceValue = 0.0f;
    bool producesOnSilence = false;
    int updateCalls = 0;
    int processCalls = 0;
    int silenceCalls = 0;
    std::vector<double> received;
    std::vector<bool> receivedDirty;
    std::string text;
    bool textDirty = false;
    const IConstFilterPropertiesVariations* lastChanges = nullptr;
    CParamsValues outputValue{1};
    CParamsValues secondValue{1};
    CDynamicStringsValues stringValues{1};
    CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty> stringDirty{1};
    CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty> curveDirty{1};

private:
    CProcessInfo processInfo;
    // Declared before curveValues and so destroyed after it: the stored pointer does not outlive
    // its target.
    Math::CConstantFunction curve{0.25};
    TBorrowedValues<const Math::IFunction&> curveValues;
};

// A probe whose latency follows something outside its calls, as a hosted plug-in's does: a
// change of liveLatency moves no latency revision.
class CLiveLatencyTestFilter : public CProbeTestFilter
{
public:
    using CProbeTestFilter::CProbeTestFilter;
    // Without this override a clone would be a plain probe. The implicit copy constructor runs the
    // base's and also copies liveLatency.
    [[nodiscard]] IFilter* Clone() const override { return new CLiveLatencyTestFilter(*this); }
    [[nodiscard]] bool HasLiveLatency() const noexcept override { return true; }
    [[nodiscard]] int32_t GetLiveLatency() const noexcept override { return liveLatency; }

    int32_t liveLatency = 0;
};

// One row of a table of latency changes: what changes, how, the aggregate's latency after it,
// and whether the change is steady (seen at the next read) or live (by the end of the next
// block).
struct CLatencyChangeCase
{
    const char* change;
    // Building the table changes nothing; the change happens when a test calls this.
    std::function<void()> make;
    int32_t latency;
    bool isSteady;
};

} // namespace Mirren::Audio::DSP::Testing

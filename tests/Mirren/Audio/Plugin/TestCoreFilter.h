// A small core filter for the plug-in internals' tests, built on the base filter: a gain with a
// mute switch, a text input it copies, a level output, a private block counter and a status
// text output with its dirty flag. Its destructor reports to a counter the test owns.
#pragma once

#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/FilterProperties.h"
#include "Mirren/Audio/DSP/ParamsValues.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Core/Dirty.h"
#include "Mirren/CoreUtilities/DynamicCollection.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"

#include <array>
#include <atomic>
#include <cstring>

namespace Mirren::Audio::Plugin::Testing
{

// Texts by pointer, so that the audio side publishes a status without allocating.
class CStatusTexts : public virtual Containers::IConstValueVector<const char*>
{
public:
    [[nodiscard]] int GetCount() const override { return 1; }
    [[nodiscard]] const char* GetAt(int) const override { return text; }
    const char* text = "idle";
};

class CTestCoreFilter : public DSP::CBaseCoreDSPFilter
{
public:
    // destroyed (may be null) counts destructions. Without parameters the core has no input
    // parameter at all; without text no text input.
    explicit CTestCoreFilter(std::atomic<int>* destroyed = nullptr, bool withText = true,
                             bool withParams = true)
        : processInfo(2, 2), destroyedCount(destroyed)
    {
        using namespace DataModel::Objects;
        if (withParams)
        {
            inputParams.Add(CParamInfo(kParamTypeReal, 0.0, 2.0, 1.0, "Gain"));
            inputParams.Add(CParamInfo(kParamTypeBoolean, 0.0, 1.0, 0.0, "Mute"));
        }
        if (withText)
            inputStrings.Add(CStringInfo("Label"));
        outputParams.Add(CParamInfo(kParamTypeReal, 0.0, 10.0, 0.0, "Level"));
        secondOutputParams.Add(CParamInfo(kParamTypeInteger, 0.0, 1e9, 0.0, "Blocks"));
        outputStrings.Add(CStringInfo("Status"));
    }
    CTestCoreFilter(const CTestCoreFilter& other) = default;
    ~CTestCoreFilter() override
    {
        if (destroyedCount != nullptr)
            destroyedCount->fetch_add(1);
    }

    [[nodiscard]] IFilter* Clone() const override { return new CTestCoreFilter(*this); }
    [[nodiscard]] const DSP::IConstFilterProductInfo* GetProductInfo() const override
    {
        static const DSP::CFilterProductInfo info("Tests", "Core", "1.0", "", "", 7);
        return &info;
    }
    [[nodiscard]] const DSP::IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }

    // RT: the parameters as the base hands them on, and the label copied into a fixed buffer.
    void UpdateInputs(const DSP::IConstFilterProperties& inputs) noexcept override
    {
        CBaseCoreDSPFilter::UpdateInputs(inputs);
        if (inputStrings.GetCount() == 0 ||
            !inputs.GetDirty(DSP::kInputKindStrings).GetAt(0).IsDirty())
            return;
        const DSP::SharedText* text = inputs.GetStringsValues().GetAt(0);
        const char* source = text == nullptr ? "" : text->Get();
        std::strncpy(label.data(), source == nullptr ? "" : source, label.size() - 1);
        label.back() = '\0';
        ++labelUpdates;
    }

    // The audio side: a block's level and a new status, published by DispatchOutputUpdate.
    void SimulateBlock(double level, const char* status) noexcept
    {
        pendingLevel = level;
        pendingStatus = status;
    }

    [[nodiscard]] const DSP::IConstOutputParamsValues& GetOutputParamsValues() const override
    {
        return outputValues;
    }
    [[nodiscard]] const DSP::IConstOutputParamsValues& GetSecondOutputParamsValues() const override
    {
        return privateValues;
    }
    [[nodiscard]] const DSP::IConstOutputStringsValues& GetOutputStringsValues() const override
    {
        return statusTexts;
    }
    [[nodiscard]] DSP::IOutputDirtyFlags& GetOutputStringsDirty() override { return statusDirty; }
    void UpdateOutputObjects() override { ++outputObjectUpdates; }

    std::array<char, 64> label{};
    int labelUpdates = 0;
    int outputObjectUpdates = 0;
    double gain = 1.0;

protected:
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override
    {
        if (values.GetCount() > 0)
            gain = values.GetAt(0);
    }
    void UpdateOutputValues() noexcept override
    {
        outputValues.SetAt(0, pendingLevel);
        privateValues.SetAt(0, privateValues.GetAt(0) + 1.0);
        if (pendingStatus != nullptr)
        {
            statusTexts.text = pendingStatus;
            statusDirty.GetAt(0).SetDirty();
            pendingStatus = nullptr;
        }
    }

private:
    DSP::CProcessInfo processInfo;
    DSP::CParamsValues outputValues{1};
    DSP::CParamsValues privateValues{1};
    CStatusTexts statusTexts;
    CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty> statusDirty{1};
    double pendingLevel = 0.0;
    const char* pendingStatus = nullptr;
    std::atomic<int>* destroyedCount;
};

} // namespace Mirren::Audio::Plugin::Testing

// What the graph widget tests share: a curve that records where it was evaluated, curves of the
// data model over given axes, and a recording surface that also keeps the texts written and the
// translations made outside any saved state.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/CaptureCurve.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/Math/Function.h"
#include "tests/Mirren/Graphics/RecordingDrawSurface.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::DataModel::GUIWidgets::Testing
{

// A curve given by a function of its input; every evaluation's input is appended to inputs.
class CProbeFunction final : public virtual Math::IFunction
{
public:
    explicit CProbeFunction(std::function<double(double)> function)
        : function(std::move(function)), inputs(std::make_shared<std::vector<double>>())
    {
    }

    [[nodiscard]] double Evaluate(double x) const override
    {
        inputs->push_back(x);
        return function(x);
    }
    [[nodiscard]] Math::IFunction* Clone() const override
    {
        return new CProbeFunction(function, inputs);
    }
    [[nodiscard]] const char* GetTypeId() const override
    {
        return "{8F0B3A52-1C6E-4D97-B2A8-5E4C7D1F9A63}";
    }
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream&) override { return true; }

    // Shared with every clone.
    std::vector<double>& Inputs() const { return *inputs; }

private:
    CProbeFunction(std::function<double(double)> function,
                   std::shared_ptr<std::vector<double>> inputs)
        : function(std::move(function)), inputs(std::move(inputs))
    {
    }

    std::function<double(double)> function;
    std::shared_ptr<std::vector<double>> inputs;
};

// Counts an event's notifications while it lives.
class CEventCount
{
public:
    explicit CEventCount(Core::IEventProvider& event) : event(event) { event.AddListener(command); }
    ~CEventCount() { event.RemoveListener(command); }
    CEventCount(const CEventCount&) = delete;
    CEventCount& operator=(const CEventCount&) = delete;

    int count = 0;

private:
    void OnNotified() { ++count; }

    Core::IEventProvider& event;
    Core::TCommand<CEventCount> command{this, &CEventCount::OnNotified};
};

// A curve of the data model over a real input axis and a real value axis; owns the function.
inline std::unique_ptr<Objects::CCaptureCurve> MakeGraphCurve(
    CProbeFunction* function, const Objects::CParamInfo& input, const Objects::CParamInfo& value)
{
    auto curve = std::make_unique<Objects::CCaptureCurve>(function, true);
    curve->GetWritableInfo().SetInputInfo(input);
    curve->GetWritableInfo().SetValueInfo(value);
    return curve;
}

// The real axis min .. max with its default.
inline Objects::CParamInfo MakeRealAxis(double min, double max, double defaultValue)
{
    return Objects::CParamInfo(Objects::kParamTypeReal, min, max, defaultValue);
}

// Also keeps every text written and the translations made while no state is saved (those of the
// drawer under test rather than of a drawer it calls).
class CTextRecordingSurface final : public Graphics::Testing::CRecordingDrawSurface
{
public:
    std::vector<std::string> texts;
    std::vector<std::pair<double, double>> outerTranslations;

    void WriteText(const char* text) override
    {
        texts.emplace_back(text);
        CRecordingDrawSurface::WriteText(text);
    }
    void Text(const char* text) override
    {
        texts.emplace_back(text);
        CRecordingDrawSurface::Text(text);
    }
    void SaveState() override
    {
        ++depth;
        CRecordingDrawSurface::SaveState();
    }
    void RestoreState() override
    {
        --depth;
        CRecordingDrawSurface::RestoreState();
    }
    void Translate(double x, double y) override
    {
        if (depth == 0)
            outerTranslations.emplace_back(x, y);
        CRecordingDrawSurface::Translate(x, y);
    }

private:
    int depth = 0;
};

} // namespace Mirren::DataModel::GUIWidgets::Testing

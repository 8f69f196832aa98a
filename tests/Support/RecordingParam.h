// A single-thread model parameter that records, in order, each value it announces and each begin
// and end of a gesture on it, so that widget tests can check what a gesture wrote.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/ParamInfo.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace Corvex::Testing
{

class CRecordingParam final
{
public:
    // A parameter of the type and range at value; its listeners start after that first value.
    CRecordingParam(Mirren::DataModel::Objects::ParamType type, double min, double max,
        double value, double defaultValue = 0.0)
    {
        Mirren::DataModel::Objects::CParamInfo& info = param.GetWritableInfo();
        info.SetType(type);
        info.SetMax(max);
        info.SetMin(min);
        info.SetDefault(defaultValue);
        param.SetValue(value);
        param.GetValueChangedEvent().AddListener(valueListener);
        param.GetBeginCaptureEvent().AddListener(beginListener);
        param.GetEndCaptureEvent().AddListener(endListener);
    }
    CRecordingParam(const CRecordingParam&) = delete;
    CRecordingParam& operator=(const CRecordingParam&) = delete;
    ~CRecordingParam()
    {
        param.GetValueChangedEvent().RemoveListener(valueListener);
        param.GetBeginCaptureEvent().RemoveListener(beginListener);
        param.GetEndCaptureEvent().RemoveListener(endListener);
    }

    [[nodiscard]] Mirren::DataModel::Objects::CCaptureParam& Get() { return param; }
    [[nodiscard]] Mirren::DataModel::Objects::CCaptureParam* operator->() { return &param; }

    // What happened since the last call: "begin", "end", and each value as "value <number>"
    // (printed with %g).
    [[nodiscard]] std::vector<std::string> TakeLog() { return std::exchange(log, {}); }
    // The values announced since construction, in order.
    [[nodiscard]] const std::vector<double>& GetValues() const { return values; }
    [[nodiscard]] int GetBeginCount() const { return begins; }
    [[nodiscard]] int GetEndCount() const { return ends; }

private:
    void OnValue()
    {
        const double value = param.GetValue();
        values.push_back(value);
        char number[32];
        std::snprintf(number, sizeof number, "%g", value);
        log.push_back(std::string("value ") + number);
    }
    void OnBegin()
    {
        ++begins;
        log.emplace_back("begin");
    }
    void OnEnd()
    {
        ++ends;
        log.emplace_back("end");
    }

    Mirren::DataModel::Objects::CCaptureParam param;
    std::vector<std::string> log;
    std::vector<double> values;
    int begins = 0;
    int ends = 0;
    Mirren::Core::TCommand<CRecordingParam> valueListener{this, &CRecordingParam::OnValue};
    Mirren::Core::TCommand<CRecordingParam> beginListener{this, &CRecordingParam::OnBegin};
    Mirren::Core::TCommand<CRecordingParam> endListener{this, &CRecordingParam::OnEnd};
};

} // namespace Corvex::Testing

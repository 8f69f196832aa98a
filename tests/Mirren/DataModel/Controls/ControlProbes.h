// Test helpers of the control tests: a log of named events in the order they fired, and model
// parameters built with a type, a range and a value.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/CaptureParam.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::DataModel::Controls::Testing
{

// Each watched event appends its name to one log while the recorder lives.
class CEventRecorder
{
public:
    CEventRecorder() = default;
    CEventRecorder(const CEventRecorder&) = delete;
    CEventRecorder& operator=(const CEventRecorder&) = delete;
    ~CEventRecorder()
    {
        for (const std::unique_ptr<CEntry>& entry : entries)
            entry->event.RemoveListener(*entry);
    }

    void Watch(Core::IEventProvider& event, std::string name)
    {
        entries.push_back(std::make_unique<CEntry>(*this, event, std::move(name)));
        event.AddListener(*entries.back());
    }

    // What fired since the last call.
    [[nodiscard]] std::vector<std::string> Take() { return std::exchange(log, {}); }

private:
    struct CEntry final : Core::ICommand
    {
        CEntry(CEventRecorder& owner, Core::IEventProvider& event, std::string name)
            : owner(owner), event(event), name(std::move(name))
        {
        }
        void Execute() override { owner.log.push_back(name); }

        CEventRecorder& owner;
        Core::IEventProvider& event;
        std::string name;
    };

    std::vector<std::unique_ptr<CEntry>> entries;
    std::vector<std::string> log;
};

// A single-thread parameter of the type and range, at value.
inline std::unique_ptr<Objects::CCaptureParam> MakeParam(Objects::ParamType type, double min,
                                                         double max, double value,
                                                         double defaultValue = 0.0)
{
    auto param = std::make_unique<Objects::CCaptureParam>();
    Objects::CParamInfo& info = param->GetWritableInfo();
    info.SetType(type);
    info.SetMax(max);
    info.SetMin(min);
    info.SetDefault(defaultValue);
    param->SetValue(value);
    return param;
}

using Log = std::vector<std::string>;

} // namespace Mirren::DataModel::Controls::Testing

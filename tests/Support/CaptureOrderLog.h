// Records, across several parameters, the order in which gestures begin and end on them, so that
// a test of a widget moving more than one parameter can check that each is bracketed once and in
// the widget's order.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/CaptureParam.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Corvex::Testing
{

class CCaptureOrderLog final
{
public:
    CCaptureOrderLog() = default;
    CCaptureOrderLog(const CCaptureOrderLog&) = delete;
    CCaptureOrderLog& operator=(const CCaptureOrderLog&) = delete;

    // Follows the parameter's begins and ends under its name; the parameter must outlive the log.
    void Watch(Mirren::DataModel::Objects::CCaptureParam& param, const std::string& name)
    {
        watched.push_back(std::make_unique<CWatched>(*this, param, name));
    }
    // "<name> begin" and "<name> end" since the last call, in order.
    [[nodiscard]] std::vector<std::string> Take() { return std::exchange(entries, {}); }

private:
    class CWatched
    {
    public:
        CWatched(CCaptureOrderLog& log, Mirren::DataModel::Objects::CCaptureParam& param,
            std::string name)
            : log(log), param(param), name(std::move(name))
        {
            param.GetBeginCaptureEvent().AddListener(beginListener);
            param.GetEndCaptureEvent().AddListener(endListener);
        }
        CWatched(const CWatched&) = delete;
        CWatched& operator=(const CWatched&) = delete;
        ~CWatched()
        {
            param.GetBeginCaptureEvent().RemoveListener(beginListener);
            param.GetEndCaptureEvent().RemoveListener(endListener);
        }

    private:
        void OnBegin() { log.entries.push_back(name + " begin"); }
        void OnEnd() { log.entries.push_back(name + " end"); }

        CCaptureOrderLog& log;
        Mirren::DataModel::Objects::CCaptureParam& param;
        std::string name;
        Mirren::Core::TCommand<CWatched> beginListener{this, &CWatched::OnBegin};
        Mirren::Core::TCommand<CWatched> endListener{this, &CWatched::OnEnd};
    };

    std::vector<std::string> entries;
    std::vector<std::unique_ptr<CWatched>> watched;
};

} // namespace Corvex::Testing

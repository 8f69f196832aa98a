// A compiled piece of script that can be run any number of times on the engine that compiled it.
#pragma once

namespace Mirren::Core
{
class IMessageLog;
} // namespace Mirren::Core

namespace Mirren::AngelScriptEngine
{

// Must not outlive its engine. Runs on the engine's thread; a run from inside a running script
// nests on the engine's context.
class IASScript
{
public:
    // True when the run finished; an exception or the time limit makes it false. log (may be
    // null) receives the run's messages.
    virtual bool Run(Core::IMessageLog* log) = 0;
    // As Run; true only when the run finished and the function returns typeId. Only then, with a
    // result pointer and a typeId other than 0, the return value is copied to result (a handle
    // gets a reference of its own); otherwise result is left alone.
    virtual bool RunWithResult(void* result, int typeId, Core::IMessageLog* log) = 0;
    virtual ~IASScript() {}
};

} // namespace Mirren::AngelScriptEngine

// The build-time engine of the skin reader over the script engine.
#include "Mirren/AngelScriptEngine/BuildTimeScriptEngine.h"

#include "Mirren/AngelScriptEngine/ASEngine.h"
#include "Mirren/AppEngine/BuildTimeScriptEngine.h"

namespace Mirren::AngelScriptEngine
{
namespace
{

class CBuildTimeScriptEngine final : public AppEngine::IBuildTimeScriptEngine
{
public:
    bool Initialize(Core::IMessageLog* log) override { return engine.Initialize(log, true, true); }

    bool AddScriptFile(const char* path, Core::IMessageLog* log) override
    {
        return engine.AddScriptFile(path, log);
    }

    bool BuildScriptModule(Core::IMessageLog* log) override { return engine.BuildModule(log); }

    // The reader's text is left as it was on failure.
    bool EvaluateToString(const char* code, char*& text, Core::IMessageLog* log) override
    {
        char* result = nullptr;
        if (!engine.EvaluateToString(code, result, log))
            return false;
        text = result;
        return true;
    }

    void ReleaseEngine() override { engine.Clear(); }

private:
    CASEngine engine;
};

} // namespace

AppEngine::IBuildTimeScriptEngine* CreateBuildTimeScriptEngine()
{
    return new CBuildTimeScriptEngine;
}

} // namespace Mirren::AngelScriptEngine

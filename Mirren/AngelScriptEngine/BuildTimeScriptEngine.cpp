// The build-time engine of the skin reader over the script engine, and its registration as the
// engine of every skin parser the program makes.
#include "Mirren/AngelScriptEngine/BuildTimeScriptEngine.h"

#include "Mirren/AngelScriptEngine/ASEngine.h"
#include "Mirren/AppEngine/BuildTimeScriptEngine.h"
#include "Mirren/AppEngine/SkinModelFactoryHooks.h"

namespace Mirren::AngelScriptEngine
{
namespace
{

// A parse asks for a fresh engine when it starts, but the engine is made only when the parse
// first uses it: most skins run no build-time script, and making one registers every add-on and
// module of the language.
class CBuildTimeScriptEngine final : public AppEngine::IBuildTimeScriptEngine
{
public:
    bool Initialize(Core::IMessageLog*) override
    {
        engine.Clear();
        isRequested = true;
        return true;
    }

    bool AddScriptFile(const char* path, Core::IMessageLog* log) override
    {
        StartOnFirstUse(log);
        return engine.AddScriptFile(path, log);
    }

    bool BuildScriptModule(Core::IMessageLog* log) override
    {
        StartOnFirstUse(log);
        return engine.BuildModule(log);
    }

    // The reader's text is left as it was on failure.
    bool EvaluateToString(const char* code, char*& text, Core::IMessageLog* log) override
    {
        StartOnFirstUse(log);
        char* result = nullptr;
        if (!engine.EvaluateToString(code, result, log))
            return false;
        text = result;
        return true;
    }

    void ReleaseEngine() override
    {
        isRequested = false;
        engine.Clear();
    }

private:
    // Makes the engine the running parse asked for; its problems go to log. An engine that
    // failed to start stays as far as it got, and the operations report what it cannot do.
    void StartOnFirstUse(Core::IMessageLog* log)
    {
        if (!isRequested)
            return;
        isRequested = false;
        (void)engine.Initialize(log, true, true);
    }

    CASEngine engine;
    bool isRequested = false;
};

// The one load-time registration of this file: skin parsers take their build-time engines here.
struct CBuildTimeEngineMakerRegistration
{
    CBuildTimeEngineMakerRegistration()
    {
        static_cast<void>(AppEngine::SetBuildTimeScriptEngineMaker(&CreateBuildTimeScriptEngine));
    }
};
const CBuildTimeEngineMakerRegistration buildTimeEngineMakerRegistration;

} // namespace

AppEngine::IBuildTimeScriptEngine* CreateBuildTimeScriptEngine()
{
    return new CBuildTimeScriptEngine;
}

} // namespace Mirren::AngelScriptEngine

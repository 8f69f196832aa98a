// The script engine of a skin model, as the model and its factory see it: declared here, made by
// the scripting layer above, which registers its factory with the models it serves.
#pragma once

#include "Mirren/Core/Disconnect.h"

namespace Mirren::Core
{
class ICommand;
class IMessageLog;
} // namespace Mirren::Core

namespace Mirren::Runtime
{
class IConstDynamicObjectsDictionary;
} // namespace Mirren::Runtime

namespace Mirren::AppEngine
{

// Lives on the thread of the model that owns it. The model disconnects it when the model is
// cleared (from then on it reaches no model object) and destroys it when the model releases its
// objects.
class IAppScriptEngine : public virtual Core::IDisconnect
{
public:
    // Declares objects to the engine before the script-side model exists; problems go to log
    // (may be null). False when a declaration failed.
    virtual bool PreCompileModel(const Runtime::IConstDynamicObjectsDictionary& objects,
                                 Core::IMessageLog* log) = 0;
    // Builds the script-side model over the exposed objects; flags is 0 for a skin model.
    virtual bool BuildScriptModel(const Runtime::IConstDynamicObjectsDictionary& exposedObjects,
                                  int flags) = 0;
    ~IAppScriptEngine() override {}
};

// The compiling side of an engine.
class IScriptLoader
{
public:
    // Compiles the engine's main module the first time, then every script loaded since; problems
    // go to log (may be null). False when any compilation failed.
    virtual bool CompileScripts(Core::IMessageLog* log) = 0;
    virtual ~IScriptLoader() {}
};

// The side of an engine that turns a skin's script text into a command (a parameter's
// on_value_changed_script); an engine offers it next to IAppScriptEngine.
class IScriptCommandCompiler
{
public:
    // A new command running script for the object objectId, owned by the caller; its messages
    // name file and line. Null when the script could not be compiled.
    [[nodiscard]] virtual Core::ICommand* CreateScriptCommand(const char* script,
                                                              const char* objectId,
                                                              const char* file, int line) = 0;
    virtual ~IScriptCommandCompiler() {}
};

// The side of an engine that takes the script sections of a skin (SCRIPT elements) and the
// script classes of model objects; an engine offers it next to IAppScriptEngine. Problems go to
// log (may be null).
class IScriptSectionLoader
{
public:
    // Loads the script file at path (absolute) for the next compilation. False when it could not
    // be read.
    virtual bool LoadScriptFile(const char* path, Core::IMessageLog* log) = 0;
    // Loads text as the section sectionName; its first line is line lineOffset + 1 of the file
    // it came from, for the messages. False when it was refused.
    virtual bool LoadScript(const char* sectionName, const char* text, Core::IMessageLog* log,
                            int lineOffset) = 0;
    // Scripts see the model object objectId as an object of the class className. True when the
    // object had no class yet; a second class for it is ignored (the first stays) and answers
    // false.
    virtual bool SetObjectClass(const char* objectId, const char* className) = 0;
    virtual ~IScriptSectionLoader() {}
};

// The side of an engine that offers its modules by name ("Mn::Graphics", the drawing of script
// canvases; "OpenGL", that of 3D script objects); an engine offers it next to IAppScriptEngine.
class IScriptModuleProvider
{
public:
    // Makes the module's declarations known to the scripts compiled next; the first request
    // registers it, later ones find it. False for a name the engine does not offer.
    virtual bool RequireModule(const char* name) = 0;
    virtual ~IScriptModuleProvider() {}
};

// Process-wide in practice; borrowed by the models it is given to.
class IAppScriptEngineFactory
{
public:
    // A new engine made with the two settings, owned by the caller; null when it could not be
    // made.
    [[nodiscard]] virtual IAppScriptEngine* CreateScriptEngine(bool isJitEnabled,
                                                               bool isGarbageCollected) = 0;
    virtual ~IAppScriptEngineFactory() {}
};

} // namespace Mirren::AppEngine

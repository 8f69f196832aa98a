// The script engine that a skin may use while it is read ("build_time_script_include" on the
// root element): declared here by the skin reader, implemented by the script engine, which sits
// above it. The reader works without one.
#pragma once

namespace Mirren::Core
{
class IMessageLog;
} // namespace Mirren::Core

namespace Mirren::AppEngine
{

// Used by one skin parser on its parsing thread: initialised when a parse starts, released when
// it ends, so one engine may serve parse after parse. Every operation reports its problems to
// the log it is given.
class IBuildTimeScriptEngine
{
public:
    // A fresh engine with its modules for the parse that starts (an engine may make it at its
    // first use); false when it could not be made.
    virtual bool Initialize(Core::IMessageLog* log) = 0;
    // Adds the script file (an absolute path) as a section of the module.
    virtual bool AddScriptFile(const char* path, Core::IMessageLog* log) = 0;
    // Builds the module from the sections added.
    virtual bool BuildScriptModule(Core::IMessageLog* log) = 0;
    // Runs code as the body of a function returning a string, in the context of the built
    // module. On success text receives a new char[] (the caller deletes it) and the answer is
    // true; on failure text is left as it was.
    virtual bool EvaluateToString(const char* code, char*& text, Core::IMessageLog* log) = 0;
    // Releases the engine; Initialize may follow again.
    virtual void ReleaseEngine() = 0;
    virtual ~IBuildTimeScriptEngine() {}
};

} // namespace Mirren::AppEngine

// The engine of the scripts a skin runs while it is read, made over the script engine for the
// skin reader, which declares what it needs of one.
#pragma once

namespace Mirren::AppEngine
{
class IBuildTimeScriptEngine;
} // namespace Mirren::AppEngine

namespace Mirren::AngelScriptEngine
{

// A new build-time engine, owned by the caller (hand it to a skin reader with ownership). Each
// parse initialises it with garbage collection and the JIT instructions on, and releases it at
// the end.
[[nodiscard]] AppEngine::IBuildTimeScriptEngine* CreateBuildTimeScriptEngine();

} // namespace Mirren::AngelScriptEngine

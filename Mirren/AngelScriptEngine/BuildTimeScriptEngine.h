// The engine of the scripts a skin runs while it is read, made over the script engine for the
// skin reader, which declares what it needs of one.
#pragma once

namespace Mirren::AppEngine
{
class IBuildTimeScriptEngine;
} // namespace Mirren::AppEngine

namespace Mirren::AngelScriptEngine
{

// A new build-time engine, owned by the caller (hand it to a skin reader with ownership). A parse
// that uses it gets a fresh engine, made at its first use with garbage collection and the JIT on,
// and released at the end of the parse. Registered at load time as the maker of every skin
// parser's engine (SetBuildTimeScriptEngineMaker).
[[nodiscard]] AppEngine::IBuildTimeScriptEngine* CreateBuildTimeScriptEngine();

} // namespace Mirren::AngelScriptEngine

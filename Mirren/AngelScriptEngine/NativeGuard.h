// Native functions called by scripts: compiled script code cannot unwind a C++ exception, so none
// may leave them; a failure becomes a script exception instead.
#pragma once

#include <exception>

namespace Mirren::AngelScriptEngine
{

// Raises a script exception with text on the active context, when there is one.
void SetScriptException(const char* text);

// Runs body and answers its result; an exception it throws becomes a script exception with the
// exception's text, and the answer is fallback.
template<typename R, typename F>
R CallGuarded(R fallback, F&& body) noexcept
{
    try
    {
        return body();
    }
    catch (const std::exception& error)
    {
        SetScriptException(error.what());
    }
    catch (...)
    {
        SetScriptException("native function failed");
    }
    return fallback;
}

} // namespace Mirren::AngelScriptEngine

// Native functions called by scripts: compiled script code cannot unwind a C++ exception, so none
// may leave them; a failure becomes a script exception instead.
#pragma once

#include <exception>
#include <string>

namespace Mirren::AngelScriptEngine
{

// Raises a script exception with text on the active context, when there is one.
void SetScriptException(const char* text);

// Stores text into a string a script handed over by reference. Such strings may live on the
// script stack, where the library places objects on 4-byte boundaries (which x86-64 reads and
// writes as it does any other): the one access we make to them is kept out of the alignment
// check.
void AssignScriptString(std::string& target, const std::string& text);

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

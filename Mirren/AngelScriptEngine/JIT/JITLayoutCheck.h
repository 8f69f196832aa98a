// The check, made before compiled code is allowed to run, that the internal field positions the
// JIT was built with match the script library actually loaded.
#pragma once

#include <cstddef>

namespace AngelScript
{
class asIScriptEngine;
}

namespace Mirren::AngelScriptEngine::JIT
{

// Not RT: builds and discards a small module on engine and reads a prepared and a suspended
// context's status and a function's byte code at the JIT's positions, each compared with what
// the library reports. Answers null when all agree, else what differed. shift is added to every
// position read (tests force a mismatch with it).
const char* CheckEngineLayout(AngelScript::asIScriptEngine* engine, size_t shift = 0);

} // namespace Mirren::AngelScriptEngine::JIT

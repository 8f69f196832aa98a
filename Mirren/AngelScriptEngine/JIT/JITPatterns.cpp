// Groups of instructions that the script compiler emits together, compiled as one shorter
// sequence: repeated constants, pointer reads with their null test, a value register copy read
// straight back, and a read followed by its push.
#include "Mirren/AngelScriptEngine/JIT/JITCompilation.h"

namespace Mirren::AngelScriptEngine::JIT
{

using namespace assembler;

int asCJITCompiler::CompilePattern(Compilation&)
{
    return 0;
}

} // namespace Mirren::AngelScriptEngine::JIT

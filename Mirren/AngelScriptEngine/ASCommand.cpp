// The framework command that runs a compiled script.
#include "Mirren/AngelScriptEngine/ASCommand.h"

namespace Mirren::AngelScriptEngine
{

void CASCommand::Execute()
{
    IASScript* script = GetObject();
    if (script != nullptr)
        script->Run(log);
}

} // namespace Mirren::AngelScriptEngine

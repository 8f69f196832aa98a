/*
 * Draws the object by executing its script, or nothing without one.
 */
#include "Mirren/AppEngine/3DGLScriptObject.h"

#include "Mirren/Core/Command.h"

namespace Mirren::AppEngine
{

void C3DGLScriptObject::DrawContent()
{
    if (script != nullptr)
        script->Execute();
}

} // namespace Mirren::AppEngine

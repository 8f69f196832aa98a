// A 3D object that draws by running a compiled script in the viewer's OpenGL context.
#pragma once

#include "Mirren/Core/Disconnect.h"
#include "Mirren/GUI/OpenGL/3DObjectBase.h"

namespace Mirren::Core
{
class ICommand;
} // namespace Mirren::Core

namespace Mirren::AppEngine
{

// The script (not owned; may be null) runs each time the object is drawn, on the GUI thread, with
// the viewer's context current. Disconnection forgets it: from then on the object draws nothing,
// its children still do.
class C3DGLScriptObject final : public GUI::OpenGL::C3DObjectBase, public virtual Core::IDisconnect
{
public:
    explicit C3DGLScriptObject(Core::ICommand* script) : script(script) {}

    void Disconnect() override { script = nullptr; }
    [[nodiscard]] Core::ICommand* GetScript() const { return script; }

protected:
    void DrawContent() override;

private:
    Core::ICommand* script;
};

} // namespace Mirren::AppEngine

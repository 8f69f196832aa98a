// A hosted VST2 effect's editor: the editor opcodes, the rectangle the effect reports and the
// size requests it sends.
#include "Mirren/Audio/PluginHost/VSTHost/VSTEditorAdapter.h"

#include "Mirren/Audio/PluginHost/VSTHost/VSTBinary.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTEditorParent.h"
#include "Mirren/GUI/DpiSupport.h"

namespace Mirren::Audio::VSTHost
{

CVSTEditorAdapter::CVSTEditorAdapter(AEffect* effect) : effect(effect) {}

CVSTEditorAdapter::~CVSTEditorAdapter()
{
    Close();
}

intptr_t CVSTEditorAdapter::Dispatch(int32_t opcode, void* pointer) const
{
    return effect->dispatcher(effect, opcode, 0, 0, pointer, 0.0f);
}

void CVSTEditorAdapter::ReadRectangle()
{
    ERect* rectangle = nullptr;
    Dispatch(effEditGetRect, &rectangle);
    if (rectangle == nullptr)
        return;
    UpdateSize(Core::C2DSize(rectangle->right - rectangle->left,
                             rectangle->bottom - rectangle->top));
}

void CVSTEditorAdapter::UpdateSize(Core::C2DSize newSize)
{
    if (newSize == size)
        return;
    size = newSize;
    sizeChanged.Notify();
}

bool CVSTEditorAdapter::Open(Platform::WindowHandle parentWindow)
{
    Close();
    // An effect handed an id that is no window of its display would make its connection end the
    // process, and a null parent would leave an editor of its own that is never closed.
    const std::uint64_t nativeParent = GetEditorParentId(parentWindow);
    if (nativeParent == 0)
        return false;
    ReadRectangle();
    parent = static_cast<std::uint64_t>(parentWindow);
    Dispatch(effEditOpen, reinterpret_cast<void*>(static_cast<uintptr_t>(nativeParent)));
    ReadRectangle();
    return true;
}

void CVSTEditorAdapter::Close()
{
    if (parent != 0)
    {
        Dispatch(effEditClose, nullptr);
        parent = 0;
    }
    UpdateSize(Core::C2DSize());
}

bool CVSTEditorAdapter::SetScale(double scale) noexcept
{
    static_cast<void>(scale);
    return false;
}

void CVSTEditorAdapter::Idle()
{
    Dispatch(kEffectIdle, nullptr);
    Dispatch(effEditIdle, nullptr);
    if (isPollingRectangle)
        ReadRectangle();
}

bool CVSTEditorAdapter::IsOpen() const noexcept
{
    return parent != 0;
}

void CVSTEditorAdapter::Resize(Core::C2DSize newSize)
{
    // Switching to the parent's context does nothing where the window system has no DPI
    // contexts; the bracket stays for those that do.
    const GUI::DpiContext previous =
        parent == 0 ? 0 : GUI::SetThreadToWindowContext(static_cast<Platform::WindowHandle>(parent));
    UpdateSize(newSize);
    GUI::SetThreadDpiContext(previous);
}

} // namespace Mirren::Audio::VSTHost

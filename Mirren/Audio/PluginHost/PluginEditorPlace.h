// The window in which the editor widget opens a slot's plug-in editor: a child of the skin
// widget's window that stands at the editor element's place with the editor's size, so that the
// editor, which opens at its parent's origin, shows where the element is and moves with it.
#pragma once

#include "Platform/Types.h"

namespace Mirren::Audio::PluginHost
{

// Used on the GUI thread that owns the skin widget's window.
class CPluginEditorPlace
{
public:
    CPluginEditorPlace() = default;
    CPluginEditorPlace(const CPluginEditorPlace&) = delete;
    CPluginEditorPlace& operator=(const CPluginEditorPlace&) = delete;
    ~CPluginEditorPlace() { Destroy(); }

    // The window inside parent, made when it does not exist there yet (one in another parent is
    // destroyed first), shown at rect (parent's client pixels; an empty size counts as 1 x 1).
    // On a display it is a native child with an X window of its own, in which hosted editors
    // embed theirs. None when it cannot be made.
    [[nodiscard]] Platform::WindowHandle Show(Platform::WindowHandle parent,
                                              const Platform::CRect& rect);
    // Moves and sizes the window, when there is one, to rect.
    void Place(const Platform::CRect& rect);
    // Hides the window, when there is one, keeping what it holds.
    void Hide();
    // Destroys the window and what it holds, unless its parent took it along already.
    void Destroy();

    [[nodiscard]] Platform::WindowHandle GetWindow() const noexcept { return window; }

private:
    Platform::WindowHandle window = Platform::kNoWindow;
    Platform::WindowHandle parent = Platform::kNoWindow;
    // Where the window stands now.
    Platform::CRect placed;
};

} // namespace Mirren::Audio::PluginHost

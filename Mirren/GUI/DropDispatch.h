// How the calls of a drag over a widget reach its drop targets: the target under the pointer is
// entered and left as the pointer moves between targets, and a drop is asked for first.
#pragma once

#include "Mirren/GUI/DragDrop.h"

namespace Mirren::GUI
{

// Keeps the target the drag is over between calls. Data, event and allowed operations are passed
// through unchanged; a null target answers none. GUI thread only.
class CDropDispatch
{
public:
    // Leaves the current target when it differs, then enters the new one.
    DragDropOperation Enter(IDragDropTarget* target, System::IClipboard& data,
                            const IMouseEvent& event, std::int32_t allowed);
    // DragOver on the same target, else as Enter.
    DragDropOperation Over(IDragDropTarget* target, System::IClipboard& data,
                           const IMouseEvent& event, std::int32_t allowed);
    void Leave();
    // Switches to the target as Enter does, then asks QueryDrop; none forgets the target.
    DragDropOperation QueryDrop(IDragDropTarget* target, System::IClipboard& data,
                                const IMouseEvent& event, std::int32_t allowed);
    // Switches to the target as QueryDrop does, drops, and forgets the target.
    DragDropOperation Drop(IDragDropTarget* target, System::IClipboard& data,
                           const IMouseEvent& event, std::int32_t allowed);

    [[nodiscard]] IDragDropTarget* GetCurrentTarget() const { return current; }

private:
    // Leaves the old target and enters the new one when they differ.
    void SwitchTo(IDragDropTarget* target, System::IClipboard& data, const IMouseEvent& event,
                  std::int32_t allowed);

    IDragDropTarget* current = nullptr;
};

} // namespace Mirren::GUI

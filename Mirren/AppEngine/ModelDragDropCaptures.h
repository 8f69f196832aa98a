// The drag source and drop target a skin puts on a widget with its drag and drop attributes: each
// is a capture gesture of the skin model while a drag or a drop runs, so that the change it makes
// is one undo step and the skin sees its begin and end; and the deferred commands that give them
// their data providers and receivers once the model's objects exist. The skin model owns all of
// them. GUI thread only.
#pragma once

#include "Mirren/Core/Capture.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/GUI/DragDropSourceBase.h"
#include "Mirren/GUI/DragDropTargetBase.h"

namespace Mirren::GUI
{
class IWidgetBase;
} // namespace Mirren::GUI

namespace Mirren::AppEngine
{

class CSkinUIElementsHandler;

// Drag operation flags: copy 1, move 2, link 4.
// The flags of a ";"-separated list of operation words ("copy", "move", "link", compared in
// lower case; other words add nothing); 0 for null.
[[nodiscard]] int ReadDragOperations(const char* text);

class CModelDragSourceCapture final : public GUI::CDragDropSourceBase, public Core::CCapture
{
public:
    // Allows no operation until SetAllowedOperations.
    CModelDragSourceCapture();

    // The capture begins with the drag and ends at once when the drag does not start.
    std::int32_t BeginDrag(const Core::C2DPoint& pressPoint, const GUI::IMouseEvent& event) override;
    // The base end (the move commands after a move), then the capture ends.
    void EndDrag(GUI::DragDropOperation finalOperation) override;
};

class CModelDropTargetCapture final : public GUI::CDragDropTargetBase, public Core::CCapture
{
public:
    // Entering begins the capture; leaving ends it.
    GUI::DragDropOperation DragEnter(System::IClipboard& data, const GUI::IMouseEvent& event,
                                     std::int32_t allowed) override;
    void DragLeave() override;
    // The check before a drop: a drop no receiver accepts ends the capture here.
    GUI::DragDropOperation QueryDrop(System::IClipboard& data, const GUI::IMouseEvent& event,
                                     std::int32_t allowed) override;
    // The receivers take the data inside the capture, which ends with the drop.
    GUI::DragDropOperation Drop(System::IClipboard& data, const GUI::IMouseEvent& event,
                                std::int32_t allowed) override;
};

// Run once when the model is linked: the objects named by sourceIds become the data of the
// capture, which then becomes the widget's drag source (see ISkinUIBuilderServices). The lists
// are ";"-separated; the n-th type belongs to the n-th id.
class CDragSourcesConnect final : public Core::TIReturnCommand<bool>
{
public:
    CDragSourcesConnect(CModelDragSourceCapture& capture, CSkinUIElementsHandler& builder,
                        GUI::IWidgetBase& widget)
        : capture(capture), builder(builder), widget(widget)
    {
    }
    // False, with an error, when no layer provides the links.
    bool Execute() override;

    Core::CCharString sourceIds;
    Core::CCharString applicativeTypes;
    Core::CCharString context;
    CModelDragSourceCapture& capture;
    CSkinUIElementsHandler& builder;
    GUI::IWidgetBase& widget;
    // After a drag that moved the data away, the source objects return to their defaults.
    bool isResetOnMove = true;
};

// Run once when the model is linked: the objects named by targetIds receive what is dropped on
// the widget, as serialised objects and, with file types, as files. The lists are ";"-separated
// with one item per target; the file types and root paths of an item are ","-separated.
class CDropTargetsConnect final : public Core::TIReturnCommand<bool>
{
public:
    CDropTargetsConnect(CModelDropTargetCapture& capture, CSkinUIElementsHandler& builder,
                        GUI::IWidgetBase& widget)
        : capture(capture), builder(builder), widget(widget)
    {
    }
    // False, with an error, when no layer provides the links.
    bool Execute() override;

    Core::CCharString targetIds;
    Core::CCharString fileTypes;
    Core::CCharString applicativeTypes;
    Core::CCharString context;
    Core::CCharString fileNameStringIds;
    Core::CCharString filePathStringIds;
    Core::CCharString rootPaths;
    CModelDropTargetCapture& capture;
    CSkinUIElementsHandler& builder;
    GUI::IWidgetBase& widget;
};

} // namespace Mirren::AppEngine

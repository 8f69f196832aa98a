// What the GUI actions layer gives the skin UI builder: the thirteen GUI actions of every skin
// and the links of its drag sources and drop targets. One instance serves the process from load
// time on.
#pragma once

#include "Mirren/AppEngine/SkinUIBuilderHooks.h"

namespace Mirren::AppEngine::GUIActions
{

class CSkinUIBuilderServices final : public ISkinUIBuilderServices
{
public:
    // "DisplayColorDialog", "DisplayFileOpenDialog", "DisplayFileSaveDialog",
    // "DisplayFolderSelectDialog", "DisplayMessageBox", "OpenUrl", "OpenDirectory",
    // "DisplayObjectLoadDialog", "DisplayObjectSaveDialog", "CopyObject", "PasteObject",
    // "LoadObject", "SaveObject", in that order.
    void RegisterGUIActions(CSkinModelFactory& factory) override;
    // Each non-empty id names a model object that writes its value: it becomes a data provider
    // of the capture with the context and the type of its position (and, with the reset flag, is
    // put back to its default after a drag that moved it); then the capture becomes the widget's
    // drag source. Errors go to the model factory's log; false when any step failed.
    bool LinkDragSources(CDragSourcesConnect& link) override;
    // Each non-empty id names a model object that reads a value: unless its type is
    // "system::filepath" it receives serialised objects of its context and type by copy or
    // move; with file types, or that type, it also loads dropped files by copy. Then the capture
    // becomes the widget's drop target. Errors as above.
    bool LinkDropTargets(CDropTargetsConnect& link) override;
};

} // namespace Mirren::AppEngine::GUIActions

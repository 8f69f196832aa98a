// The capture bracketing of a skin's drags and drops, and the connect commands handing their link
// to the layer that provides it.
#include "Mirren/AppEngine/ModelDragDropCaptures.h"

#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinUIBuilderHooks.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/Core/MessageLog.h"

#include <cctype>
#include <string>
#include <string_view>

namespace Mirren::AppEngine
{
namespace
{

// Brackets a skin's drags and drops with a capture, so the changes made between begin and end
// belong to one gesture. Each override pairs the base class call with BeginCapture or EndCapture,
// and an operation of kDragDropNone closes the capture early where no later call would. Word lists
// from the skin become operation flags through ReadDragOperations. The two connect commands do no
// linking themselves: they pass themselves to the builder services, and without services they log
// an error and return false.
bool ReportMissingDragDropLinks(CSkinUIElementsHandler& builder)
{
    if (Core::IMessageLog* const log = builder.GetModelFactory().GetMessageLog())
        log->Log(Core::kMessageTypeError, "drag and drop links are not available", 0);
    return false;
}

} // namespace

int ReadDragOperations(const char* text)
{
    if (text == nullptr)
        return 0;
    int flags = 0;
    const std::string_view list(text);
    std::size_t start = 0;
    // The bound is inclusive so that an empty last word still ends the loop normally: for "copy;"
    // the second pass starts at 5, equal to the size, reads an empty word and moves start to 6.
    while (start <= list.size())
    {
        std::size_t end = list.find(';', start);
        if (end == std::string_view::npos)
            end = list.size();
        // Words are not trimmed, so "Copy;move" gives 1 | 2 = 3, while "copy; move" gives only 1
        // because " move" matches nothing.
        std::string word(list.substr(start, end - start));
        for (char& character : word)
            character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
        if (word == "copy")
            flags |= GUI::kDragDropCopy;
        else if (word == "move")
            flags |= GUI::kDragDropMove;
        else if (word == "link")
            flags |= GUI::kDragDropLink;
        start = end + 1;
    }
    return flags;
}

CModelDragSourceCapture::CModelDragSourceCapture()
{
    SetAllowedOperations(GUI::kDragDropNone);
}

std::int32_t CModelDragSourceCapture::BeginDrag(const Core::C2DPoint& pressPoint,
                                                const GUI::IMouseEvent& event)
{
    // Opened before the base call so that whatever the base does while starting the drag already
    // falls inside the capture.
    BeginCapture();
    const std::int32_t allowed = CDragDropSourceBase::BeginDrag(pressPoint, event);
    if (allowed == GUI::kDragDropNone)
        EndCapture();
    return allowed;
}

void CModelDragSourceCapture::EndDrag(GUI::DragDropOperation finalOperation)
{
    CDragDropSourceBase::EndDrag(finalOperation);
    EndCapture();
}

GUI::DragDropOperation CModelDropTargetCapture::DragEnter(System::IClipboard& data,
                                                          const GUI::IMouseEvent& event,
                                                          std::int32_t allowed)
{
    BeginCapture();
    return CDragDropTargetBase::DragEnter(data, event, allowed);
}

void CModelDropTargetCapture::DragLeave()
{
    CDragDropTargetBase::DragLeave();
    EndCapture();
}

GUI::DragDropOperation CModelDropTargetCapture::QueryDrop(System::IClipboard& data,
                                                          const GUI::IMouseEvent& event,
                                                          std::int32_t allowed)
{
    BeginCapture();
    const GUI::DragDropOperation operation = CDragDropTargetBase::QueryDrop(data, event, allowed);
    // A refused drop has to close the capture here; an accepted one leaves it open for Drop to
    // end.
    if (operation == GUI::kDragDropNone)
        EndCapture();
    return operation;
}

GUI::DragDropOperation CModelDropTargetCapture::Drop(System::IClipboard& data,
                                                     const GUI::IMouseEvent& event,
                                                     std::int32_t allowed)
{
    BeginCapture();
    const GUI::DragDropOperation operation = CDragDropTargetBase::Drop(data, event, allowed);
    // Ends the capture whatever operation the base returned, so a drop that came to nothing is
    // closed too.
    EndCapture();
    return operation;
}

bool CDragSourcesConnect::Execute()
{
    ISkinUIBuilderServices* const services = GetSkinUIBuilderServices();
    return services != nullptr ? services->LinkDragSources(*this)
                               : ReportMissingDragDropLinks(builder);
}

bool CDropTargetsConnect::Execute()
{
    ISkinUIBuilderServices* const services = GetSkinUIBuilderServices();
    return services != nullptr ? services->LinkDropTargets(*this)
                               : ReportMissingDragDropLinks(builder);
}

} // namespace Mirren::AppEngine

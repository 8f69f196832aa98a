// Running a drag from a widget: the data object and drop source of the drag, the picture under
// the pointer, the drag loop, and what the source is told at its end.
#include "Mirren/GUI/Win32DragDropHelper.h"

#include "Mirren/DataModel/2DGraphics.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/GdiBitmap.h"
#include "Mirren/GUI/DpiSupport.h"
#include "Mirren/GUI/DragDrop.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/Win32DragDataObject.h"
#include "Mirren/GUI/Win32DropObjects.h"
#include "Platform/Brush.h"
#include "Platform/DragImage.h"
#include "Platform/GdiFlags.h"

#include <memory>

namespace Mirren::GUI
{

namespace Win32DragRun
{

// Lets the drag show text under the pointer where the helper can.
constexpr std::uint32_t kAllowDropDescriptionText = 1;

// The drag-image helper of the drag, the second form when there is one; null without.
Platform::IDragSourceHelper* MakeSourceHelper()
{
    void* made = nullptr;
    if (Platform::CoCreateInstance(Platform::kDragDropHelperClassId, nullptr,
                                   Platform::kInProcessServer, Platform::IDragSourceHelper::kId,
                                   &made) != Platform::Hr::Ok)
        return nullptr;
    auto* helper = static_cast<Platform::IDragSourceHelper*>(made);
    void* second = nullptr;
    if (helper->QueryInterface(Platform::IDragSourceHelper2::kId, &second) == Platform::Hr::Ok)
    {
        auto* helper2 = static_cast<Platform::IDragSourceHelper2*>(second);
        helper2->SetFlags(kAllowDropDescriptionText);
        helper->Release();
        return helper2;
    }
    return helper;
}

// Draws the source's picture at the window's scale and hands it to the helper, which copies it.
void InitializeFromImage(Platform::IDragSourceHelper& helper, Platform::WindowHandle window,
                         IDragDropSource& source, Graphics::I2DGraphics& image,
                         const Core::C2DPoint& mouse, Platform::IDataObject* data)
{
    const Core::C2DSize size = LogicalToPhysical(window, image.GetSize());
    Graphics::CDIBBitmap bitmap(size, 32);
    bitmap.Clear();
    if (Graphics::IDrawSurface* surface = bitmap.OpenDrawSurface())
    {
        const double scale = GetWindowScaleFactor(window);
        surface->GetTransform().Scale(scale, scale);
        image.Draw(*surface);
        delete surface;
    }
    Core::C2DPoint imagePosition;
    source.GetDragImagePosition(imagePosition);
    const Core::C2DPoint offset = LogicalToPhysical(
        window, Core::C2DPoint(mouse.x - imagePosition.x, mouse.y - imagePosition.y));
    Platform::CDragImage dragImage;
    dragImage.size = Platform::CSize{size.width, size.height};
    dragImage.offset = Platform::CPoint{offset.x, offset.y};
    dragImage.bitmap = bitmap.GetNativeHandle();
    dragImage.colorKey = Platform::GetSysColor(Platform::SysColor::Window);
    helper.InitializeFromBitmap(&dragImage, data);
}

} // namespace Win32DragRun

void CWin32DragDropHelper::RunDrag(const IMouseEvent& event, std::int32_t allowed)
{
    IDragDropSource& source = *pendingSource;
    auto* data = new Win32DragDataObject(source);
    auto* dropSource = new CWin32DropSource(*this);
    Platform::OleInitialize(nullptr);

    Platform::IDragSourceHelper* helper = Win32DragRun::MakeSourceHelper();
    if (helper != nullptr)
    {
        const Core::C2DPoint mouse = event.GetPosition();
        if (Graphics::I2DGraphics* image = source.GetDragImage())
            Win32DragRun::InitializeFromImage(*helper, window, source, *image, mouse, data);
        else
        {
            const Core::C2DPoint point = LogicalToPhysical(window, mouse);
            const Platform::CPoint devicePoint{point.x, point.y};
            helper->InitializeFromWindow(window, &devicePoint, data);
        }
    }

    std::uint32_t effect = 0;
    const Platform::HResult result = Platform::DoDragDrop(
        data, dropSource, static_cast<std::uint32_t>(allowed & kDragDropAllOperations), &effect);
    if (helper != nullptr)
        helper->Release();
    if (result == Platform::Hr::Drop)
        source.EndDrag(OperationFromEffect(effect));
    else if (result == Platform::Hr::Cancel)
        source.EndDrag(kDragDropNone);

    Platform::OleUninitialize();
    pendingSource = nullptr;
    dropSource->Release();
    data->Release();
}

} // namespace Mirren::GUI

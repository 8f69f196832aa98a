// Drags from the light widgets of a host, through one drag source of the host's window.
#include "Mirren/GUI/LightWidgetAdapterDragSource.h"

#include "Mirren/Core/Geometry.h"
#include "Mirren/GUI/LightWidget.h"
#include "Mirren/GUI/LightWidgetSearch.h"
#include "Mirren/GUI/TranslatedMouseEvent.h"

namespace Mirren::GUI
{

// Lends one drag source to a whole tree by remembering which light widget's source runs the
// current drag. BeginDrag searches the tree at the press point and keeps the source and its
// widget, the other drag calls are forwarded to that pair, and EndDrag clears it. With no source
// kept, the forwarded calls answer null or false. AcceptsPoint stands apart: it searches the tree
// itself and works before a drag has begun.
Containers::IConstValueIterator<const char*>* CLightWidgetAdapterDragSource::GetSupportedTypes()
{
    return source != nullptr ? source->GetSupportedTypes() : nullptr;
}

bool CLightWidgetAdapterDragSource::WriteData(System::IClipboard& data, const char* typeName)
{
    return source != nullptr && source->WriteData(data, typeName);
}

bool CLightWidgetAdapterDragSource::AcceptsPoint(const Core::C2DPoint& point)
{
    // The hit goes into a local, so asking about a point does not replace the source of a running
    // drag.
    IDragDropSource* found = nullptr;
    return FindDragSourceAt(root, point, found) != nullptr;
}

Graphics::I2DGraphics* CLightWidgetAdapterDragSource::GetDragImage()
{
    return source != nullptr ? source->GetDragImage() : nullptr;
}

void CLightWidgetAdapterDragSource::GetDragImagePosition(Core::C2DPoint& position)
{
    // The result is written in every case and is a sum: a widget at (40, 10) whose source answers
    // (5, 5) gives (45, 15). Without a drag it is the default point.
    position = Core::C2DPoint();
    if (widget != nullptr)
        position += widget->GetPositionInWindow();
    if (source != nullptr)
    {
        Core::C2DPoint inWidget;
        source->GetDragImagePosition(inWidget);
        position += inWidget;
    }
}

bool CLightWidgetAdapterDragSource::HasType(const char* typeName)
{
    return source != nullptr && source->HasType(typeName);
}

std::int32_t CLightWidgetAdapterDragSource::BeginDrag(const Core::C2DPoint& pressPoint,
    const IMouseEvent& event)
{
    // The search sets both halves of the pair, the widget as its result and the source through the
    // reference.
    widget = FindDragSourceAt(root, pressPoint, source);
    if (widget == nullptr || source == nullptr)
        return 0;
    // Event and press point are moved by the same widget: with the widget at (40, 10), a press at
    // (50, 30) reaches the source as (10, 20).
    const Core::C2DPoint offset = widget->GetPositionInWindow();
    const auto translated = Private::CTranslatedMouseEvent::ForWidget(event, *widget);
    // The press point in the widget's coordinates, as the source's own points are.
    const Core::C2DPoint pressInWidget(pressPoint.x - offset.x, pressPoint.y - offset.y);
    return source->BeginDrag(pressInWidget, translated);
}

bool CLightWidgetAdapterDragSource::SetDragOperation(DragDropOperation operation)
{
    return source != nullptr && source->SetDragOperation(operation);
}

void CLightWidgetAdapterDragSource::EndDrag(DragDropOperation operation)
{
    // The source hears of the end before the pair is cleared; afterwards the queries find no
    // source again.
    if (source != nullptr)
        source->EndDrag(operation);
    source = nullptr;
    widget = nullptr;
}

} // namespace Mirren::GUI

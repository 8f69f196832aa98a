// The drag source a light widget host registers with its window for all the drag sources of its
// tree: it finds the light widget's source under the press and lets it run the drag.
#pragma once

#include "Mirren/GUI/DragDrop.h"

namespace Mirren::GUI
{

class ILightWidget;

// Owned by the host's input manager while some light widget has a drag source. Points are in
// the host's client coordinates, which are the root's. GUI thread only.
class CLightWidgetAdapterDragSource final : public IDragDropSource
{
public:
    explicit CLightWidgetAdapterDragSource(ILightWidget& root) : root(root) {}

    [[nodiscard]] Containers::IConstValueIterator<const char*>* GetSupportedTypes() override;
    bool WriteData(System::IClipboard& data, const char* typeName) override;
    [[nodiscard]] bool AcceptsPoint(const Core::C2DPoint& point) override;
    [[nodiscard]] Graphics::I2DGraphics* GetDragImage() override;
    // The current source's position moved into the host.
    void GetDragImagePosition(Core::C2DPoint& position) override;
    [[nodiscard]] bool HasType(const char* typeName) override;
    // The source under the press point runs the drag, with the event in its widget's
    // coordinates; 0 (no drag) without one.
    std::int32_t BeginDrag(const Core::C2DPoint& pressPoint, const IMouseEvent& event) override;
    bool SetDragOperation(DragDropOperation operation) override;
    void EndDrag(DragDropOperation operation) override;

private:
    ILightWidget& root;
    // The drag in progress.
    IDragDropSource* source = nullptr;
    ILightWidget* widget = nullptr;
};

} // namespace Mirren::GUI

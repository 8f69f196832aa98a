// The drop target a light widget host registers with its window for all the drop targets of its
// tree: it passes each drag event to the light widget's target under the pointer and moves the
// drag from one to the next as the pointer crosses them.
#pragma once

#include "Mirren/Core/Geometry.h"
#include "Mirren/GUI/DragDrop.h"

#include <map>
#include <string>

namespace Mirren::GUI
{

class ILightWidget;

// Owned by the host's input manager while the tree registers drop types. Events are in the
// host's client coordinates and reach each target in its widget's. GUI thread only.
class CLightWidgetAdapterDropTarget final : public IDragDropTarget
{
public:
    explicit CLightWidgetAdapterDropTarget(ILightWidget& root) : root(root) {}

    // Counts one more (or one less) registration of the type; the type is offered while its
    // count is positive.
    void AddType(const char* typeName);
    void RemoveType(const char* typeName);

    [[nodiscard]] bool AcceptsPoint(const Core::C2DPoint& point) override;
    [[nodiscard]] Containers::IConstValueIterator<const char*>* GetSupportedTypes() override;
    DragDropOperation DragEnter(System::IClipboard& data, const IMouseEvent& event,
                                std::int32_t allowed) override;
    // Over another light widget's target, the previous one gets DragLeave and the new one
    // DragEnter, whose answer is returned.
    DragDropOperation DragOver(System::IClipboard& data, const IMouseEvent& event,
                               std::int32_t allowed) override;
    void DragLeave() override;
    DragDropOperation QueryDrop(System::IClipboard& data, const IMouseEvent& event,
                                std::int32_t allowed) override;
    // Goes to the target of the last DragOver or QueryDrop.
    DragDropOperation Drop(System::IClipboard& data, const IMouseEvent& event,
                           std::int32_t allowed) override;
    // The widget leaves the tree: when a drag is over it, its target gets DragLeave, and the
    // next drag event looks up what is under the pointer again.
    void ForgetWidget(const ILightWidget* widget);

private:
    struct CPair
    {
        ILightWidget* widget = nullptr;
        IDragDropTarget* target = nullptr;
        friend bool operator==(const CPair&, const CPair&) = default;
    };

    // The pair under the point, from the cache while a drag stays on one point.
    void LookUp(const Core::C2DPoint& point);
    // Makes the looked-up pair current: the old target leaves, the new one enters.
    DragDropOperation Switch(System::IClipboard& data, const IMouseEvent& event,
                             std::int32_t allowed);
    void Clear();

    ILightWidget& root;
    std::map<std::string, int> types;
    CPair current;
    CPair cached;
    Core::C2DPoint cachedPoint;
    bool inDrag = false;
};

} // namespace Mirren::GUI

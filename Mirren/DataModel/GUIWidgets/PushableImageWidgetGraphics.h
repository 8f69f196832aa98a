// The picture of a pushable widget: one image per state value (disabled, normal, focused, hover,
// pushed), showing the image of the current state.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
#include "Mirren/Graphics/MultiImageDrawer.h"

namespace Mirren::Graphics
{
class I2DDrawer;
class ISharedImageResource;
} // namespace Mirren::Graphics

namespace Mirren::DataModel::GUIWidgets
{

// A state without image draws nothing. The state is not owned and outlives the drawer. Drawing,
// hit testing and opacity are those of the current image. GUI thread only.
class CPushableImageWidgetGraphics final : public Graphics::C2DGraphicsBase
{
public:
    static constexpr int kStateCount = 5;

    explicit CPushableImageWidgetGraphics(CPushableWidgetState& state);
    CPushableImageWidgetGraphics(const CPushableImageWidgetGraphics&) = delete;
    CPushableImageWidgetGraphics& operator=(const CPushableImageWidgetGraphics&) = delete;
    ~CPushableImageWidgetGraphics() override;

    void Draw(Graphics::IDrawSurface& surface) override;
    [[nodiscard]] bool HitTest(const Core::C2DPoint& point) override;
    bool SetOpacity(double alpha) override;
    [[nodiscard]] bool IsTransparent() override;
    // The image drawer's size, then its own.
    void SetSize(const Core::C2DSize& size) override;

    // The image (and mouse mask, may be null) of a state (PushableWidget::EStateValue); the
    // drawer takes both and deletes what the slot held before. An index outside the five, or a
    // null image, changes nothing and takes nothing (false).
    bool SetImage(int index, Graphics::ISharedImageResource* image, Graphics::I2DDrawer* mask);
    // The largest width and the largest height over the five images; 0 by 0 without images.
    void UpdateSize();
    // Shows the image of the state's value.
    void OnStateChanged();

private:
    void RelayRedraw(const Core::C2DRectangle& area);

    CPushableWidgetState& state;
    Graphics::CMultiImageDrawer images;
    Core::TCommand<CPushableImageWidgetGraphics> stateListener{this,
        &CPushableImageWidgetGraphics::OnStateChanged};
    Core::TArgCommand<CPushableImageWidgetGraphics, const Core::C2DRectangle&> redrawRelay{
        this, &CPushableImageWidgetGraphics::RelayRedraw};
};

} // namespace Mirren::DataModel::GUIWidgets

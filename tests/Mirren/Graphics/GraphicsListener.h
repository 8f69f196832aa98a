// What the tests of graphics objects watch: the size notifications and the redraw rectangles an
// object sends while the listener is registered.
#pragma once

#include "Mirren/Core/ArgEventProvider.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/DataModel/2DGraphics.h"

#include <vector>

namespace Mirren::Graphics::Testing
{

// Records what one graphics object sends for as long as the listener lives: a count of size
// notifications and the redraw rectangles in order of arrival. The constructor registers two
// member commands that call back into this object, and the destructor removes the same two. The
// commands hold its address, so it can't be copied, and the graphics must outlive it because the
// destructor still calls it.
class CGraphicsListener
{
public:
    explicit CGraphicsListener(I2DGraphics& graphics) : graphics(graphics)
    {
        graphics.GetSizeEvents().AddListener(sizeCommand);
        graphics.GetRedrawEvents().AddListener(redrawCommand);
    }
    ~CGraphicsListener()
    {
        graphics.GetSizeEvents().RemoveListener(sizeCommand);
        graphics.GetRedrawEvents().RemoveListener(redrawCommand);
    }
    CGraphicsListener(const CGraphicsListener&) = delete;
    CGraphicsListener& operator=(const CGraphicsListener&) = delete;

    int sizeNotifications = 0;
    std::vector<Core::C2DRectangle> redraws;

private:
    void OnSize() { ++sizeNotifications; }
    void OnRedraw(const Core::C2DRectangle& area) { redraws.push_back(area); }

    I2DGraphics& graphics;
    // Both commands are initialized before the constructor body runs, so they are complete when it
    // registers them.
    Core::TCommand<CGraphicsListener> sizeCommand{this, &CGraphicsListener::OnSize};
    Core::TArgCommand<CGraphicsListener, const Core::C2DRectangle&> redrawCommand{
        this, &CGraphicsListener::OnRedraw};
};

} // namespace Mirren::Graphics::Testing

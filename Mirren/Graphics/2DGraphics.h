// A drawable graphic (an icon, a bitmap, a vector picture) as the layers below the graphics
// subsystem see it: something they may hold and hand out, and delete when they own it.
#pragma once

namespace Mirren::Graphics
{

// Drawing belongs to the graphics subsystem; holders below it only keep a pointer and, when they
// own the graphic, delete it through this interface.
class I2DGraphics
{
public:
    virtual ~I2DGraphics() {}
};

} // namespace Mirren::Graphics

// The size of anything that has one on screen (a widget, a layout cell, a graphic, a hosted
// plug-in's editor), read and followed by those that lay it out. In the graphics namespace, beside
// the drawable graphics that carry it (2DGraphics.h).
#pragma once

#include "Mirren/Core/Geometry.h"

namespace Mirren::Core
{
class IEventProvider;
}

namespace Mirren::Graphics
{

// The read-only face: the current size and the event notified after it changed.
class IConst2DSize
{
public:
    [[nodiscard]] virtual Core::C2DSize GetSize() const = 0;
    [[nodiscard]] virtual Core::IEventProvider& GetSizeEvents() = 0;
    virtual ~IConst2DSize() {}
};

// The writable face; the size event follows an effective change.
class I2DSize : public virtual IConst2DSize
{
public:
    virtual void SetSize(const Core::C2DSize& size) = 0;
    virtual ~I2DSize() {}
};

} // namespace Mirren::Graphics

// The capture bracket of a user gesture on a value, such as the drag of a knob: listeners learn
// when the gesture begins and when it ends.
#pragma once

#include "Mirren/Core/EventProvider.h"

namespace Mirren::Core
{

class IConstCapture
{
public:
    // Dynamic objects answer this face by the id; lookups name it, so it never changes.
    static constexpr const char* kInterfaceId = "{40047891-EDD1-426A-877A-93CEEF991585}";

    // Fires when a gesture begins; IsCaptured already answers true.
    [[nodiscard]] virtual IEventProvider& GetBeginCaptureEvent() = 0;
    // Fires when a gesture ends; IsCaptured already answers false.
    [[nodiscard]] virtual IEventProvider& GetEndCaptureEvent() = 0;
    [[nodiscard]] virtual bool IsCaptured() const = 0;
    virtual ~IConstCapture() {}
};

// Gestures do not nest and are not counted: a second BeginCapture is ignored, and one EndCapture
// ends the gesture.
class ICapture : public virtual IConstCapture
{
public:
    // Dynamic objects answer this face by the id; lookups name it, so it never changes.
    static constexpr const char* kInterfaceId = "{34B7CD13-56B2-453F-95B4-15D0EC4D71FE}";

    virtual void BeginCapture() = 0;
    virtual void EndCapture() = 0;
    virtual ~ICapture() {}
};

// The stand-alone capture state that objects embed, or create when they are given none. No lock:
// gestures come from the GUI thread.
class CCapture : public virtual ICapture, public virtual IConstCapture
{
public:
    CCapture() = default;
    CCapture(const CCapture&) = delete;
    CCapture& operator=(const CCapture&) = delete;

    [[nodiscard]] IEventProvider& GetBeginCaptureEvent() override;
    [[nodiscard]] IEventProvider& GetEndCaptureEvent() override;
    [[nodiscard]] bool IsCaptured() const override;

    void BeginCapture() override;
    void EndCapture() override;

    ~CCapture() override;

private:
    CEventProvider beginCapture;
    CEventProvider endCapture;
    bool captured = false;
};

} // namespace Mirren::Core

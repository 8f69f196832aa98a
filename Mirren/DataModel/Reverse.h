// Links whose mapping can be turned upside down, with the event that tells the skin when it
// happens.
#pragma once

namespace Mirren::Core
{
class IEventProvider;
}

namespace Mirren::DataModel
{

class IReverse
{
public:
    // Setting the state it already has does nothing.
    virtual void SetReverse(bool isReversed) = 0;
    [[nodiscard]] virtual bool IsReversed() const = 0;
    // Fires after each real change.
    [[nodiscard]] virtual Core::IEventProvider& GetReverseChangedEvent() = 0;
    virtual ~IReverse() {}
};

} // namespace Mirren::DataModel

// Objects that show something derived from what they follow (a viewer's position, a control's
// picture) and can be told to derive it again at once.
#pragma once

namespace Mirren::Core
{

class IUpdate
{
public:
    // Reads what the object follows now and refreshes what it derives from it, notifying its
    // listeners as its own events say.
    virtual void Update() = 0;
    virtual ~IUpdate() {}
};

} // namespace Mirren::Core

// Objects that follow something they are given after construction: a source value, a
// description, a parameter to animate.
#pragma once

namespace Mirren::Core
{

// Connect hands over the object to follow (not owned; it must outlive the connection or be
// replaced first); null disconnects.
template<class T>
class TIConnect
{
public:
    virtual void Connect(T* object) = 0;
    virtual ~TIConnect() {}
};

} // namespace Mirren::Core

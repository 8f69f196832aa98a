// A forward walk over values that are produced one at a time (names, keys), for callers that
// must not know where the values come from.
#pragma once

namespace Mirren::Containers
{

template<class T>
class IConstValueIterator
{
public:
    // True when there is no current value: past the end, or nothing to walk.
    [[nodiscard]] virtual bool IsDone() const = 0;
    // Leaves the iterator past the end.
    virtual void MoveToEnd() = 0;
    // Back to the first value, if any.
    virtual void First() = 0;
    // Advances; does nothing once past the end.
    virtual void Next() = 0;
    // Only while IsDone() is false.
    [[nodiscard]] virtual T GetCurrent() const = 0;
    virtual ~IConstValueIterator() {}
};

} // namespace Mirren::Containers

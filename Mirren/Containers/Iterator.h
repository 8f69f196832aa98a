// A walk over objects held elsewhere (the entries of a dictionary, the children of a
// widget), handing out pointers to them: read-only through IConstIterator, writable through
// IIterator, in both directions through I2WaysIterator.
#pragma once

namespace Mirren::Containers
{

// The same walk as IConstValueIterator, yielding the objects by read-only pointer. An iterator
// handed out as a new object is deleted by the caller; it must not outlive the container, and
// changes of the container's membership invalidate it unless the container says otherwise.
template<class T>
class IConstIterator
{
public:
    // True when there is no current object: past the end, or nothing to walk.
    [[nodiscard]] virtual bool IsDone() const = 0;
    // Leaves the iterator past the end.
    virtual void MoveToEnd() = 0;
    // Back to the first object, if any.
    virtual void First() = 0;
    // Advances; does nothing once past the end.
    virtual void Next() = 0;
    // Only while IsDone() is false.
    [[nodiscard]] virtual const T* GetCurrent() const = 0;
    virtual ~IConstIterator() {}
};

// The walk with write access to the current object.
template<class T>
class IIterator : public virtual IConstIterator<T>
{
public:
    using IConstIterator<T>::GetCurrent;
    // Only while IsDone() is false.
    [[nodiscard]] virtual T* GetCurrent() = 0;
    virtual ~IIterator() {}
};

// The walk in both directions: Last starts at the last object, Previous steps back and, from the
// first object, leaves the iterator past the end.
template<class T>
class I2WaysIterator : public virtual IIterator<T>
{
public:
    // Back to the last object, if any.
    virtual void Last() = 0;
    // Steps back; does nothing once past the end.
    virtual void Previous() = 0;
    virtual ~I2WaysIterator() {}
};

} // namespace Mirren::Containers

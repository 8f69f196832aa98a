// Two walks over values seen as one: for example the entry names of a metadata set followed by the
// names its factories know.
#pragma once

#include "Mirren/Containers/ValueIterator.h"

#include <memory>

namespace Mirren::Containers
{

// Visits every value of the first iterator, then every value of the second. Owns both.
template<class T, class TIterator = IConstValueIterator<T>>
class TConstValueIteratorMux final : public IConstValueIterator<T>
{
public:
    // Neither may be null. The walk starts at the first value.
    TConstValueIteratorMux(std::unique_ptr<TIterator> first, std::unique_ptr<TIterator> second)
        : first(std::move(first)), second(std::move(second)), current(this->first.get())
    {
        First();
    }

    [[nodiscard]] bool IsDone() const override { return current->IsDone(); }

    void MoveToEnd() override
    {
        first->MoveToEnd();
        second->MoveToEnd();
        current = second.get();
    }

    void First() override
    {
        current = first.get();
        current->First();
        StartSecondWhenFirstIsDone();
    }

    void Next() override
    {
        current->Next();
        StartSecondWhenFirstIsDone();
    }

    [[nodiscard]] T GetCurrent() const override { return current->GetCurrent(); }

private:
    void StartSecondWhenFirstIsDone()
    {
        if (current != first.get() || !current->IsDone())
            return;
        current = second.get();
        current->First();
    }

    std::unique_ptr<TIterator> first;
    std::unique_ptr<TIterator> second;
    TIterator* current;
};

} // namespace Mirren::Containers

// Any number of walks over values seen as one: the names known by every factory of a metadata
// set's factory aggregate, in the order the factories were added.
#pragma once

#include "Mirren/Containers/ValueIterator.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Mirren::Containers
{

// Visits the held iterators one after the other, skipping those with nothing to visit. Owns
// them.
template<class T, class TIterator = IConstValueIterator<T>>
class TConstValueIteratorStdMux final : public IConstValueIterator<T>
{
public:
    TConstValueIteratorStdMux() = default;

    // Appends iterator (null is ignored). Call First before walking.
    void AddIterator(std::unique_ptr<TIterator> iterator)
    {
        if (iterator != nullptr)
            iterators.push_back(std::move(iterator));
    }

    [[nodiscard]] bool IsDone() const override
    {
        return position >= iterators.size() || iterators[position]->IsDone();
    }

    void MoveToEnd() override
    {
        for (const std::unique_ptr<TIterator>& iterator : iterators)
            iterator->MoveToEnd();
        position = iterators.size();
    }

    void First() override
    {
        position = 0;
        if (position < iterators.size())
            iterators[position]->First();
        SkipFinished();
    }

    void Next() override
    {
        if (position >= iterators.size())
            return;
        iterators[position]->Next();
        SkipFinished();
    }

    [[nodiscard]] T GetCurrent() const override { return iterators[position]->GetCurrent(); }

private:
    // Moves on, starting each next iterator, until one has a current value or none is left.
    void SkipFinished()
    {
        while (position < iterators.size() && iterators[position]->IsDone())
        {
            ++position;
            if (position < iterators.size())
                iterators[position]->First();
        }
    }

    std::vector<std::unique_ptr<TIterator>> iterators;
    std::size_t position = 0;
};

} // namespace Mirren::Containers

// Growable arrays under the framework's string and object lists: a growth strategy decides the
// capacity, a copy policy decides what a reallocation keeps.
#pragma once

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

namespace Mirren::Core
{

namespace DynamicVectorDetail
{
// Capacities are int32 by design; arithmetic runs in 64 bits and a result beyond the range is
// held at the largest capacity (which the allocation then refuses as out of memory).
[[nodiscard]] constexpr int ClampCapacity(int64_t capacity) noexcept
{
    return capacity > INT_MAX ? INT_MAX : static_cast<int>(capacity);
}
} // namespace DynamicVectorDetail

// Capacity grows by half of itself and in multiples of 4; it shrinks only when the count falls
// below two thirds of it. Used by the string: repeated appends stay amortized, and refilling a
// string with texts of similar length keeps its buffer.
class CExpGrowthStrategy
{
public:
    // The capacity wanted for requestedCount elements when capacity are allocated; returning
    // capacity itself means that the array stays.
    [[nodiscard]] constexpr int GetNewCapacity(int requestedCount, int capacity) const noexcept
    {
        const int64_t requested = requestedCount;
        const int64_t current = capacity;
        if (requested > current)
        {
            const int64_t grown = current * kGrowthNumerator / kGrowthDenominator;
            return DynamicVectorDetail::ClampCapacity(RoundUp(std::max(requested, grown)));
        }
        if (requested >= current * kKeepNumerator / kKeepDenominator)
            return capacity;
        return DynamicVectorDetail::ClampCapacity(RoundUp(requested));
    }

private:
    static constexpr int64_t kGrowthNumerator = 3;
    static constexpr int64_t kGrowthDenominator = 2;
    static constexpr int64_t kKeepNumerator = 2;
    static constexpr int64_t kKeepDenominator = 3;
    static constexpr int64_t kQuantum = 4;

    [[nodiscard]] static constexpr int64_t RoundUp(int64_t count) noexcept
    {
        return count == 0 ? 0 : ((count - 1) / kQuantum) * kQuantum + kQuantum;
    }
};

// Capacity grows by a fixed step, or exactly to the requested count when that is larger; it
// shrinks to the count once the count is more than a step below the capacity. Used by object
// and number vectors, whose owner may set a larger step when it knows that many appends follow.
class CStepGrowthStrategy
{
public:
    [[nodiscard]] constexpr int GetNewCapacity(int requestedCount, int capacity) const noexcept
    {
        if (requestedCount > capacity)
        {
            const int64_t stepped = static_cast<int64_t>(capacity) + step;
            return DynamicVectorDetail::ClampCapacity(std::max<int64_t>(requestedCount, stepped));
        }
        if (requestedCount < static_cast<int64_t>(capacity) - step)
            return requestedCount;
        return capacity;
    }

    [[nodiscard]] constexpr int GetStep() const noexcept { return step; }
    // A step below 1 is read as 1.
    constexpr void SetStep(int newStep) noexcept { step = std::max(newStep, 1); }

private:
    int step = 1;
};

// Copy policy for trivially copyable elements: reallocation copies the bytes.
template<class T>
class TMemoryCopier
{
    static_assert(std::is_trivially_copyable_v<T>,
                  "TMemoryCopier copies bytes: use TEqualOperatorCopier for this element type");

public:
    static void Copy(T* target, const T* source, int elementCount) noexcept
    {
        if (elementCount > 0)
            std::memcpy(target, source, sizeof(T) * static_cast<size_t>(elementCount));
    }
};

// Copy policy for class elements: reallocation assigns the elements one by one.
template<class T>
class TEqualOperatorCopier
{
public:
    static void Copy(T* target, const T* source, int elementCount)
    {
        for (int index = 0; index < elementCount; ++index)
            target[index] = source[index];
    }
};

// A growable array that does NOT keep its content when it reallocates: for buffers that are
// refilled after every resize. New arrays hold default-constructed class elements; elements of a
// plain type are left uninitialized by SetCount. Owned by its holder; one writer at a time.
template<class T, class Growth = CStepGrowthStrategy>
class TNCDynamicVector
{
public:
    TNCDynamicVector() noexcept = default;

    // Exactly elementCount value-initialized elements (none, and no array, for 0 or less).
    explicit TNCDynamicVector(int elementCount)
    {
        if (elementCount <= 0)
            return;
        data = new T[elementCount]();
        count = elementCount;
        capacity = elementCount;
    }

    // Exactly sourceCount elements copied from source (none for 0 or less).
    TNCDynamicVector(int sourceCount, const T* source)
    {
        if (sourceCount <= 0)
            return;
        assert(source != nullptr);
        std::unique_ptr<T[]> newData(AllocateArray(sourceCount));
        std::copy_n(source, sourceCount, newData.get());
        data = newData.release();
        count = sourceCount;
        capacity = sourceCount;
    }

    // Copies the elements and the growth settings.
    TNCDynamicVector(const TNCDynamicVector& other) : growth(other.growth)
    {
        AssignFrom(other, &CopyByAssignment);
    }

    TNCDynamicVector(TNCDynamicVector&& other) noexcept
        : data(std::exchange(other.data, nullptr)), count(std::exchange(other.count, 0)),
          capacity(std::exchange(other.capacity, 0)), growth(other.growth)
    {
    }

    // Takes the other's count; the capacity follows the growth strategy with shrinking allowed,
    // and this vector keeps its own growth settings.
    TNCDynamicVector& operator=(const TNCDynamicVector& other)
    {
        AssignFrom(other, &CopyByAssignment);
        return *this;
    }

    TNCDynamicVector& operator=(TNCDynamicVector&& other) noexcept
    {
        if (this != &other)
        {
            ReplaceArray(std::exchange(other.data, nullptr), std::exchange(other.capacity, 0));
            count = std::exchange(other.count, 0);
        }
        return *this;
    }

    virtual ~TNCDynamicVector()
    {
        delete[] data;
        data = nullptr;
        count = 0;
        capacity = 0;
    }

    // Stores newCount (a negative count is read as 0) and lets the growth strategy choose the
    // capacity: a larger one always reallocates, a smaller one only when allowShrink is true.
    // This form keeps no element across a reallocation. An allocation failure throws
    // std::bad_alloc and leaves the vector as it was.
    virtual void SetCount(int newCount, bool allowShrink)
    {
        newCount = std::max(newCount, 0);
        const int newCapacity = growth.GetNewCapacity(newCount, capacity);
        if (NeedsReallocation(newCapacity, allowShrink))
            ReplaceArray(AllocateArray(newCapacity), newCapacity);
        count = newCount;
    }

    [[nodiscard]] T* GetData() noexcept { return data; }
    [[nodiscard]] const T* GetData() const noexcept { return data; }
    [[nodiscard]] int GetCount() const noexcept { return count; }
    [[nodiscard]] int GetCapacity() const noexcept { return capacity; }

    [[nodiscard]] T& operator[](int index) noexcept
    {
        assert(index >= 0 && index < count);
        return data[index];
    }
    [[nodiscard]] const T& operator[](int index) const noexcept
    {
        assert(index >= 0 && index < count);
        return data[index];
    }

    [[nodiscard]] T* begin() noexcept { return data; }
    [[nodiscard]] T* end() noexcept { return data + count; }
    [[nodiscard]] const T* begin() const noexcept { return data; }
    [[nodiscard]] const T* end() const noexcept { return data + count; }

    [[nodiscard]] int GetStep() const noexcept requires std::is_same_v<Growth, CStepGrowthStrategy>
    {
        return growth.GetStep();
    }
    // A step below 1 is read as 1.
    void SetStep(int newStep) noexcept requires std::is_same_v<Growth, CStepGrowthStrategy>
    {
        growth.SetStep(newStep);
    }

protected:
    using CopyElements = void (*)(T* target, const T* source, int elementCount);

    // Null for 0 elements; class elements are default-constructed, plain ones left as they are.
    [[nodiscard]] static T* AllocateArray(int elementCount)
    {
        return elementCount == 0 ? nullptr : new T[elementCount];
    }

    static void CopyByAssignment(T* target, const T* source, int elementCount)
    {
        std::copy_n(source, elementCount, target);
    }

    [[nodiscard]] bool NeedsReallocation(int newCapacity, bool allowShrink) const noexcept
    {
        return newCapacity > capacity || (allowShrink && newCapacity < capacity);
    }

    // Releases the current array (destroying its elements) and takes newData in its place.
    void ReplaceArray(T* newData, int newCapacity) noexcept
    {
        delete[] data;
        data = newData;
        capacity = newCapacity;
    }

    // Assignment: the array is replaced without keeping content when the capacity changes, then
    // the other's elements are copied. The new array is complete before the old one is released.
    void AssignFrom(const TNCDynamicVector& other, CopyElements copyElements)
    {
        if (this == &other)
            return;
        const int newCapacity = growth.GetNewCapacity(other.count, capacity);
        if (newCapacity != capacity)
        {
            std::unique_ptr<T[]> newData(AllocateArray(newCapacity));
            if (other.count > 0)
                copyElements(newData.get(), other.data, other.count);
            ReplaceArray(newData.release(), newCapacity);
        }
        else if (other.count > 0)
        {
            copyElements(data, other.data, other.count);
        }
        count = other.count;
    }

    T* data = nullptr;
    int count = 0;
    int capacity = 0;
    [[no_unique_address]] Growth growth;
};

// A growable array that keeps its first elements across a reallocation, copied by the Copier
// policy (TMemoryCopier for trivially copyable types, TEqualOperatorCopier otherwise).
template<class T, class Growth = CStepGrowthStrategy,
         template<class> class Copier = TEqualOperatorCopier>
class TDynamicVector : public TNCDynamicVector<T, Growth>
{
    using Base = TNCDynamicVector<T, Growth>;

public:
    using Base::Base;

    TDynamicVector() noexcept = default;
    TDynamicVector(const TDynamicVector& other) : Base()
    {
        this->growth = other.growth;
        this->AssignFrom(other, &Copier<T>::Copy);
    }
    TDynamicVector(TDynamicVector&& other) noexcept = default;

    TDynamicVector& operator=(const TDynamicVector& other)
    {
        this->AssignFrom(other, &Copier<T>::Copy);
        return *this;
    }
    TDynamicVector& operator=(TDynamicVector&& other) noexcept = default;

    ~TDynamicVector() override = default;

    // As the base form, but a reallocation keeps the first min(new capacity, old count)
    // elements. An allocation or copy failure leaves the vector as it was.
    void SetCount(int newCount, bool allowShrink) override
    {
        newCount = std::max(newCount, 0);
        const int newCapacity = this->growth.GetNewCapacity(newCount, this->capacity);
        if (this->NeedsReallocation(newCapacity, allowShrink))
        {
            std::unique_ptr<T[]> newData(Base::AllocateArray(newCapacity));
            const int keptCount = std::min(newCapacity, this->count);
            if (keptCount > 0)
                Copier<T>::Copy(newData.get(), this->data, keptCount);
            this->ReplaceArray(newData.release(), newCapacity);
        }
        this->count = newCount;
    }
};

} // namespace Mirren::Core

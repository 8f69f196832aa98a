// The 16-byte aligned arrays that every buffer and spectrum of the partitioned convolver lives
// in, so that its arithmetic can use aligned four-wide vector loads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

namespace fftconvolver
{

inline constexpr std::align_val_t kBufferAlignment{16};

// An owned array; data is null exactly when size is 0. Not RT where it allocates (Resize,
// AssignFrom); the rest is RT. An allocation failure throws std::bad_alloc and leaves the buffer
// empty.
template<typename T>
class Buffer
{
public:
    Buffer() = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    virtual ~Buffer() { Release(); }

    // Not RT: reallocates when n differs from the size; always leaves all n values 0.
    void Resize(size_t n)
    {
        if (n != size)
        {
            Release();
            if (n > 0)
            {
                data = static_cast<T*>(::operator new[](n * sizeof(T), kBufferAlignment));
                size = n;
            }
        }
        SetZero();
    }

    void Release() noexcept
    {
        if (data != nullptr)
            ::operator delete[](data, kBufferAlignment);
        data = nullptr;
        size = 0;
    }

    // RT.
    void SetZero() noexcept
    {
        if (size > 0)
            std::memset(data, 0, size * sizeof(T));
    }

    // RT: other has the same size.
    void CopyFrom(const Buffer& other) noexcept
    {
        if (&other != this && size > 0)
            std::memcpy(data, other.data, size * sizeof(T));
    }

    // Not RT: takes other's size and values.
    void AssignFrom(const Buffer& other)
    {
        if (&other == this)
            return;
        Resize(other.size);
        CopyFrom(other);
    }

    // RT: element i becomes src[i·stride] for i < count (count ≤ size), the rest 0.
    void CopyStridedAndPad(const T* src, size_t count, size_t stride) noexcept
    {
        if (stride == 1)
        {
            if (count > 0)
                std::memcpy(data, src, count * sizeof(T));
        }
        else
        {
            for (size_t i = 0; i < count; ++i)
                data[i] = src[i * stride];
        }
        if (size > count)
            std::memset(data + count, 0, (size - count) * sizeof(T));
    }

    // RT: exchanges the storage of two buffers without copying.
    static void Swap(Buffer& a, Buffer& b) noexcept
    {
        std::swap(a.data, b.data);
        std::swap(a.size, b.size);
    }

    [[nodiscard]] T* GetData() noexcept { return data; }
    [[nodiscard]] const T* GetData() const noexcept { return data; }
    [[nodiscard]] size_t GetSize() const noexcept { return size; }

private:
    T* data = nullptr;
    size_t size = 0;
};

} // namespace fftconvolver

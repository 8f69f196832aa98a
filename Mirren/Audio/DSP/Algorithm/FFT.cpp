// The FFT holder: its tables follow the size, and the transforms run on them.
#include "Mirren/Audio/DSP/Algorithm/FFT.h"

#include "Mirren/Audio/DSP/Algorithm/RealFFT.h"

#include <cmath>
#include <cstddef>

namespace Mirren::Audio::DSP::Algorithm
{

namespace
{

bool IsAcceptedSize(int size, int maxSize) noexcept
{
    if (size == 0)
        return true;
    return size >= 2 && size <= maxSize && (size & (size - 1)) == 0;
}

} // namespace

template<typename T>
bool TFFT<T>::SetSize(int newSize)
{
    if (!IsAcceptedSize(newSize, kMaxSize))
        return false;
    if (newSize == size)
        return true;
    const size_t length = static_cast<size_t>(newSize);
    table.assign(length, T(0));
    // All zero, entry 0 included: tables built for a longer length would be read past the end
    // of the shorter table, and the copied ones would no longer hold their values.
    workArea.assign(static_cast<size_t>(std::sqrt(static_cast<float>(newSize))) + 2, 0);
    size = newSize;
    return true;
}

template<typename T>
void TFFT<T>::Forward(T* data) noexcept
{
    if (size == 0)
        return;
    RealFFTWithTables(size, 1, data, workArea.data(), table.data());
}

template<typename T>
void TFFT<T>::Inverse(T* data) noexcept
{
    if (size == 0)
        return;
    RealFFTWithTables(size, -1, data, workArea.data(), table.data());
}

template class TFFT<double>;

} // namespace Mirren::Audio::DSP::Algorithm

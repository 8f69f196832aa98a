// The holder of one transform length and the work tables of the table-driven real FFT, so that
// an analysis engine transforms frame after frame without building the tables again.
#pragma once

#include <type_traits>
#include <vector>

namespace Mirren::Audio::DSP::Algorithm
{

// Owned by one analysis engine and used from one thread: SetSize off the audio thread, the
// transforms wherever the engine runs. Only double precision exists, the precision of the
// table-driven transform (RealFFT.h), whose packed layout the transforms keep.
template<typename T>
class TFFT
{
    static_assert(std::is_same_v<T, double>, "the table-driven transform is double precision");

public:
    // The longest length accepted, 2^20 samples.
    static constexpr int kMaxSize = 1 << 20;

    TFFT() = default;
    TFFT(const TFFT&) = delete;
    TFFT& operator=(const TFFT&) = delete;

    // Not RT: allocates. newSize is 0 (empty) or a power of two from 2 to kMaxSize; anything
    // else, which may come from stored settings, returns false and changes nothing. An
    // unchanged size keeps the tables; another one sizes the tables for it and has them built
    // by the next transform, since tables built for a longer length no longer fit.
    [[nodiscard]] bool SetSize(int newSize);
    [[nodiscard]] int GetSize() const noexcept { return size; }

    // RT: the packed forward transform of GetSize() values in place (see RealFFT.h); nothing
    // while the size is 0. The first call after a size change also builds the tables.
    void Forward(T* data) noexcept;
    // RT: the packed inverse, which returns GetSize()/2 times the signal.
    void Inverse(T* data) noexcept;

private:
    int size = 0;
    // The twiddle table, then the cosine table; size doubles, twice what the transform needs.
    std::vector<T> table;
    // Table lengths, then the bit-reversal indices; ⌊√size⌋ + 2 ints, entry 0 cleared to make
    // the next transform rebuild the tables.
    std::vector<int> workArea;
};

extern template class TFFT<double>;

} // namespace Mirren::Audio::DSP::Algorithm

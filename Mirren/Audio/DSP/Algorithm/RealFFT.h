// Fast Fourier transforms of real signals whose length is a power of two, in place, with the
// packed spectrum layout that the analysis filters read.
#pragma once

namespace Mirren::Audio::DSP::Algorithm
{

// The packed layout, for the samples x[0] … x[n−1] after the forward transform:
//   a[0] = Σ x[j] (DC), a[1] = Σ x[j]·(−1)^j (Nyquist),
//   a[2k] = Σ x[j]·cos(2πjk/n) and a[2k+1] = Σ x[j]·sin(2πjk/n) for 1 ≤ k < n/2,
// that is a[2k] = Re X[k] and a[2k+1] = −Im X[k] for X[k] = Σ x[j]·e^(−2πijk/n). The forward
// transform does not scale; the inverse returns n/2 times the signal, so that forward, inverse
// and a multiplication by 2/n give back the input.
//
// Neither function checks its arguments: n is a power of two of at least 2 and a holds n
// values. Neither starts threads or allocates.

// RT: direction ≥ 0 forward, < 0 inverse. Single precision throughout, twiddle factors
// evaluated during the call; keeps no state, so calls on different arrays may run at once.
void RealFFTNoTables(int n, int direction, float* a) noexcept;

// RT: the same contract in double precision, with work tables that the caller owns and reuses:
// ip holds at least 2 + √(n/2) ints, w at least n/2 doubles. The caller sets ip[0] = 0 before
// the first call; setting it to 0 again makes the next call rebuild both tables. Tables built
// for one length serve every smaller length; a larger length rebuilds them. A call that may
// rebuild must not run beside another call on the same tables.
//
// Table contents: ip[0] = nw, the twiddle table length (n/4 of the largest n built for);
// ip[1] = nc, the cosine table length; from ip[2], when nw/2 > 4, the bit-reversal table.
// w[0 … nw−1] holds the split-radix twiddles of every stage length, the largest first, and
// w[nw … nw+nc−1] the weights of the real post- and pre-processing.
void RealFFTWithTables(int n, int direction, double* a, int* ip, double* w) noexcept;

} // namespace Mirren::Audio::DSP::Algorithm

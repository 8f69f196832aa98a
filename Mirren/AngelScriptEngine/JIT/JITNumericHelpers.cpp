// The runtime helpers for numbers: conversions without a single instruction, 64-bit compares
// and division, floating remainders and powers that report overflow.
#include "Mirren/AngelScriptEngine/JIT/JITHelpers.h"

#include <as_context.h>

#include <cmath>
#include <cstdint>
#include <emmintrin.h>
#include <limits>

namespace Mirren::AngelScriptEngine::JIT
{
namespace
{

// Powers of two are exact in a double, so comparing with these bounds and adding or subtracting
// them brings in no error of the constant's own.
constexpr double kTwoPow63 = 9223372036854775808.0;
constexpr double kTwoPow64 = 18446744073709551616.0;
constexpr uint64_t kBit63 = uint64_t{1} << 63;

// The processor's truncating conversions: defined for every input (out of range gives the
// indefinite integer), unlike a C++ cast.
int32_t Truncate32(double value)
{
    return _mm_cvttsd_si32(_mm_set_sd(value));
}

int64_t Truncate64(double value)
{
    return _mm_cvttsd_si64(_mm_set_sd(value));
}

// Values from 2^63 up lose 2^63 and gain bit 63 back; from 2^64 up (still at least 2^63 after
// the subtraction) the truncation's indefinite value stands without bit 63 added.
uint64_t TruncateUnsigned64(double value)
{
    // The negated test also sends NaN this way, along with negatives: -1.0 truncates to -1 and
    // comes out as 2^64 - 1, and NaN gives the indefinite integer.
    if (!(value >= kTwoPow63))
        return static_cast<uint64_t>(Truncate64(value));
    // The subtraction is exact. For 2^63 + 2048, the next double after 2^63, it leaves 2048, and
    // setting bit 63 restores the full value.
    const double reduced = value - kTwoPow63;
    if (reduced >= kTwoPow63)
        return static_cast<uint64_t>(Truncate64(reduced));
    return static_cast<uint64_t>(Truncate64(reduced)) | kBit63;
}

// True for the two operand pairs whose 64-bit quotient does not exist; the processor's divide
// instruction faults on both. Callers handle a zero divisor first, so past that point a true
// answer means the smallest value over -1.
bool IsUndefinedDivision(int64_t a, int64_t b)
{
    return b == 0 || (a == std::numeric_limits<int64_t>::min() && b == -1);
}

// Hands the result back both in memory and as the return value. The argument is computed before
// the store, so source and destination may be the same variable.
template<typename T>
T Stored(T value, T* to)
{
    *to = value;
    return value;
}

} // namespace

int64_t jitInt32ToInt64(const int32_t* from, int64_t* to)
{
    return Stored<int64_t>(*from, to);
}

float jitUInt32ToFloat(const uint32_t* from, float* to)
{
    // Every 32-bit unsigned value fits in a signed 64-bit one, so this rounds just once:
    // 4294967295 becomes 4294967296.0f.
    return Stored(static_cast<float>(static_cast<int64_t>(*from)), to);
}

double jitUInt32ToDouble(const uint32_t* from, double* to)
{
    return Stored(static_cast<double>(*from), to);
}

uint64_t jitUInt32ToUInt64(const uint32_t* from, uint64_t* to)
{
    return Stored<uint64_t>(*from, to);
}

int32_t jitFloatToInt32(const float* from, int32_t* to)
{
    return Stored(_mm_cvtt_ss2si(_mm_set_ss(*from)), to);
}

uint32_t jitFloatToUInt32(const float* from, uint32_t* to)
{
    // Truncates to 64 bits and keeps the low half, so -1.0f gives 4294967295 and 4294967296.0f
    // gives 0.
    return Stored(static_cast<uint32_t>(_mm_cvttss_si64(_mm_set_ss(*from))), to);
}

int64_t jitFloatToInt64(const float* from, int64_t* to)
{
    return Stored(static_cast<int64_t>(_mm_cvttss_si64(_mm_set_ss(*from))), to);
}

uint64_t jitFloatToUInt64(const float* from, uint64_t* to)
{
    // Widening a float to double is exact, so the double path serves here unchanged.
    return Stored(TruncateUnsigned64(*from), to);
}

int32_t jitDoubleToInt32(const double* from, int32_t* to)
{
    return Stored(Truncate32(*from), to);
}

uint32_t jitDoubleToUInt32(const double* from, uint32_t* to)
{
    return Stored(static_cast<uint32_t>(Truncate64(*from)), to);
}

int64_t jitDoubleToInt64(const double* from, int64_t* to)
{
    return Stored(Truncate64(*from), to);
}

uint64_t jitDoubleToUInt64(const double* from, uint64_t* to)
{
    return Stored(TruncateUnsigned64(*from), to);
}

int32_t jitInt64ToInt32(const int64_t* from, int32_t* to)
{
    return Stored(static_cast<int32_t>(static_cast<uint32_t>(*from)), to);
}

float jitInt64ToFloat(const int64_t* from, float* to)
{
    return Stored(static_cast<float>(*from), to);
}

double jitInt64ToDouble(const int64_t* from, double* to)
{
    return Stored(static_cast<double>(*from), to);
}

float jitUInt64ToFloat(const uint64_t* from, float* to)
{
    const int64_t asSigned = static_cast<int64_t>(*from);
    float value = static_cast<float>(asSigned);
    // With bit 63 set the signed reading is 2^64 too low, and adding 2^64 corrects it: 2^63 reads
    // as -2^63 and ends as 2^63. The conversion and the addition each round, so a direct unsigned
    // cast can differ in the last bit.
    if (asSigned < 0)
        value += static_cast<float>(kTwoPow64);
    return Stored(value, to);
}

double jitUInt64ToDouble(const uint64_t* from, double* to)
{
    const int64_t asSigned = static_cast<int64_t>(*from);
    double value = static_cast<double>(asSigned);
    if (asSigned < 0)
        value += kTwoPow64;
    return Stored(value, to);
}

int jitCompareInt64(const int64_t* a, const int64_t* b)
{
    return *a == *b ? 0 : (*a < *b ? -1 : 1);
}

int jitCompareUInt64(const uint64_t* a, const uint64_t* b)
{
    return *a == *b ? 0 : (*a < *b ? -1 : 1);
}

// A zero divisor returns 0 and leaves result unwritten. A quotient of zero, as in 1 / 2, also
// returns 0, so the return value alone does not tell the two apart.
int64_t jitDivInt64(const int64_t* a, const int64_t* b, int64_t* result)
{
    if (*b == 0)
        return 0;
    if (IsUndefinedDivision(*a, *b))
        return Stored(*a, result); // the smallest value over -1 wraps to itself
    return Stored(*a / *b, result);
}

// result may be the dividend's or the divisor's variable: both are read before it is written.
int64_t jitModInt64(const int64_t* a, const int64_t* b, int64_t* result)
{
    // The remainder goes to result and the quotient is returned: -7 and 3 store -1 and return -2.
    const int64_t dividend = *a;
    const int64_t divisor = *b;
    if (divisor == 0)
        return 0;
    if (IsUndefinedDivision(dividend, divisor))
    {
        *result = 0;
        return dividend;
    }
    *result = dividend % divisor;
    return dividend / divisor;
}

double jitModDouble(const double* a, const double* b)
{
    // The remainder takes the dividend's sign, so -7.5 and 2.0 give -1.5; a zero divisor gives
    // NaN.
    return std::fmod(*a, *b);
}

float jitModFloat(const float* a, const float* b)
{
    return std::fmod(*a, *b);
}

namespace
{

template<typename T>
T StoreUnlessInfinite(T value, uint8_t* overflow, T* result)
{
    // Only positive infinity counts as overflow. 10.0 to the power 309 sets the flag, leaves
    // result as it was and still returns the infinity.
    const bool isOverflow = value == std::numeric_limits<T>::infinity();
    *overflow = isOverflow ? 1 : 0;
    if (!isOverflow)
        *result = value;
    return value;
}

} // namespace

double jitPowDoubleInt(const double* base, int32_t exponent, uint8_t* overflow, double* result)
{
    // Squaring is exact where pow may not be.
    const double value = exponent == 2 ? *base * *base : std::pow(*base, double(exponent));
    return StoreUnlessInfinite(value, overflow, result);
}

double jitPowDouble(const double* base, const double* exponent, uint8_t* overflow, double* result)
{
    return StoreUnlessInfinite(std::pow(*base, *exponent), overflow, result);
}

float jitPowFloat(const float* base, const float* exponent, uint8_t* overflow, float* result)
{
    // The float overload of pow is used, so overflow is judged by float's range: 10 to the power
    // 39 overflows here though a double could hold it.
    return StoreUnlessInfinite(std::pow(*base, *exponent), overflow, result);
}

int64_t jitPowInt64(const int64_t* base, const int64_t* exponent, uint8_t* overflow,
                    int64_t* result)
{
    bool isOverflow = false;
    // The library reports overflow through its third argument; the flag is then written in either
    // case, while result changes only on success.
    const int64_t value = AngelScript::as_powi64(*base, *exponent, isOverflow);
    *overflow = isOverflow ? 1 : 0;
    if (!isOverflow)
        *result = value;
    return value;
}

uint64_t jitPowUInt64(const uint64_t* base, const uint64_t* exponent, uint8_t* overflow,
                      uint64_t* result)
{
    bool isOverflow = false;
    const uint64_t value = AngelScript::as_powu64(*base, *exponent, isOverflow);
    *overflow = isOverflow ? 1 : 0;
    if (!isOverflow)
        *result = value;
    return value;
}

} // namespace Mirren::AngelScriptEngine::JIT

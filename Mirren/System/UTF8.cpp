// Conversion between UTF-8, UTF-16 and the ANSI code page, in one pass that both measures and
// writes, so that an output buffer is never written past its capacity.
#include "Mirren/System/UTF8.h"

#include "Mirren/System/UTF16Surrogates.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>

namespace Mirren::System
{
namespace
{

// A count meaning "up to and including the terminating zero".
constexpr int kWholeText = -1;

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr char kANSIDefaultCharacter = '?';

constexpr char32_t kFirstNonASCII = 0x80;

// UTF-8 continuation bytes have the form 10xxxxxx.
constexpr unsigned char kContinuationLow = 0x80;
constexpr unsigned char kContinuationHigh = 0xBF;
constexpr unsigned char kContinuationMarker = 0x80;
constexpr int kContinuationPayloadBits = 6;
constexpr char32_t kContinuationPayloadMask = 0x3F;

// Upper limits of the code points that UTF-8 writes in 1, 2 and 3 bytes, and the lead byte
// markers of the 2, 3 and 4 byte forms.
constexpr char32_t kLastOneByte = 0x7F;
constexpr char32_t kLastTwoByte = 0x7FF;
constexpr char32_t kLastThreeByte = 0xFFFF;
constexpr unsigned char kTwoByteLead = 0xC0;
constexpr unsigned char kThreeByteLead = 0xE0;
constexpr unsigned char kFourByteLead = 0xF0;

// The well-formed UTF-8 sequences by lead byte. Narrowing the range of the second byte is what
// rejects overlong forms, encoded surrogates and code points above U+10FFFF.
struct CLeadByteRule
{
    unsigned char first;
    unsigned char last;
    int continuationCount;
    unsigned char secondLow;
    unsigned char secondHigh;
};

constexpr CLeadByteRule kLeadByteRules[] = {
    {0xC2, 0xDF, 1, 0x80, 0xBF}, // C0 and C1 could only start overlong forms
    {0xE0, 0xE0, 2, 0xA0, 0xBF}, // E0 80..9F would be overlong
    {0xE1, 0xEC, 2, 0x80, 0xBF},
    {0xED, 0xED, 2, 0x80, 0x9F}, // ED A0..BF would encode a UTF-16 surrogate
    {0xEE, 0xEF, 2, 0x80, 0xBF},
    {0xF0, 0xF0, 3, 0x90, 0xBF}, // F0 80..8F would be overlong
    {0xF1, 0xF3, 3, 0x80, 0xBF},
    {0xF4, 0xF4, 3, 0x80, 0x8F}, // F4 90..BF would lie above U+10FFFF
};

// The system ANSI code page, which is also the input rule's fallback, is Windows-1252 on this
// platform; this table and the two functions using it are the only places that know it.
// Bytes 0x00..0x7F and 0xA0..0xFF equal their code points; this gives 0x80..0x9F. The five
// bytes the code page leaves undefined map to the C1 controls of the same value, as the
// platform's own conversion does, so that every byte survives a round trip.
constexpr unsigned char kANSIFirstMapped = 0x80;
constexpr unsigned char kANSILastMapped = 0x9F;
constexpr char16_t kANSIMapped[] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98..9F
};
static_assert(std::size(kANSIMapped) == kANSILastMapped - kANSIFirstMapped + 1);
constexpr char32_t kANSILastIdentity = 0xFF;

// Collects output units: writes those that fit the capacity and counts all of them, so that
// one pass measures and converts and nothing is ever written past the capacity.
template<typename T>
class TOutputWriter
{
public:
    TOutputWriter(T* out, int capacity) : out(out), capacity(capacity) {}

    void Put(T unit)
    {
        if (out != nullptr && count < capacity)
            out[count] = unit;
        ++count;
    }

    // The result of the conversion: the unit count, or 0 (output empty) when it did not fit.
    int Finish() const
    {
        if (count == 0 || count > INT_MAX)
            return Fail();
        if (out != nullptr && count > capacity)
            return Fail();
        return static_cast<int>(count);
    }

    int Fail() const
    {
        if (out != nullptr && capacity > 0)
            out[0] = T{};
        return 0;
    }

private:
    T* out;
    int64_t capacity;
    int64_t count = 0;
};

// The units to convert, or nothing when the arguments are not usable.
template<typename T>
std::optional<std::basic_string_view<T>> MeasureInput(const T* text, int count)
{
    if (text == nullptr || count < kWholeText)
        return std::nullopt;
    if (count != kWholeText)
        return std::basic_string_view<T>(text, static_cast<size_t>(count));
    const size_t length = std::char_traits<T>::length(text) + 1;
    if (length > static_cast<size_t>(INT_MAX))
        return std::nullopt;
    return std::basic_string_view<T>(text, length);
}

// One character read from the input: its code point (U+FFFD when ill-formed) and how many
// units it took. An ill-formed character takes the maximal subpart of a well-formed sequence
// that is present, and at least one unit.
struct CDecodedCharacter
{
    char32_t codePoint;
    size_t length;
    bool isValid;
};

const CLeadByteRule* FindLeadByteRule(unsigned char lead)
{
    for (const CLeadByteRule& rule : kLeadByteRules)
    {
        if (lead >= rule.first && lead <= rule.last)
            return &rule;
    }
    return nullptr;
}

CDecodedCharacter DecodeUTF8Character(std::string_view text, size_t position)
{
    const auto lead = static_cast<unsigned char>(text[position]);
    if (lead < kFirstNonASCII)
        return {lead, 1, true};
    const CLeadByteRule* rule = FindLeadByteRule(lead);
    if (rule == nullptr)
        return {kReplacementCharacter, 1, false};

    char32_t codePoint = lead & (kContinuationPayloadMask >> rule->continuationCount);
    unsigned char low = rule->secondLow;
    unsigned char high = rule->secondHigh;
    size_t length = 1;
    for (int index = 0; index < rule->continuationCount; ++index)
    {
        if (position + length == text.size())
            return {kReplacementCharacter, length, false};
        const auto byte = static_cast<unsigned char>(text[position + length]);
        if (byte < low || byte > high)
            return {kReplacementCharacter, length, false};
        codePoint = (codePoint << kContinuationPayloadBits) | (byte & kContinuationPayloadMask);
        ++length;
        low = kContinuationLow;
        high = kContinuationHigh;
    }
    return {codePoint, length, true};
}

bool IsValidUTF8(std::string_view text)
{
    for (size_t position = 0; position < text.size();)
    {
        const CDecodedCharacter character = DecodeUTF8Character(text, position);
        if (!character.isValid)
            return false;
        position += character.length;
    }
    return true;
}

CDecodedCharacter DecodeUTF16Character(std::u16string_view text, size_t position)
{
    const char32_t unit = text[position];
    if (!IsHighSurrogate(unit) && !IsLowSurrogate(unit))
        return {unit, 1, true};
    const bool isPair =
        IsHighSurrogate(unit) && position + 1 < text.size() && IsLowSurrogate(text[position + 1]);
    if (!isPair)
        return {kReplacementCharacter, 1, false};
    const char32_t low = text[position + 1];
    const char32_t codePoint = kFirstSupplementary +
                               ((unit - kFirstHighSurrogate) << kSurrogatePayloadBits) +
                               (low - kFirstLowSurrogate);
    return {codePoint, 2, true};
}

void PutUTF16(TOutputWriter<char16_t>& writer, char32_t codePoint)
{
    if (codePoint < kFirstSupplementary)
    {
        writer.Put(static_cast<char16_t>(codePoint));
        return;
    }
    const char32_t offset = codePoint - kFirstSupplementary;
    writer.Put(static_cast<char16_t>(kFirstHighSurrogate + (offset >> kSurrogatePayloadBits)));
    writer.Put(static_cast<char16_t>(kFirstLowSurrogate + (offset & kSurrogatePayloadMask)));
}

void PutUTF8(TOutputWriter<char>& writer, char32_t codePoint)
{
    const auto put = [&writer](char32_t byte) { writer.Put(static_cast<char>(byte)); };
    const auto continuation = [](char32_t bits, int shift)
    { return kContinuationMarker | ((bits >> shift) & kContinuationPayloadMask); };

    if (codePoint <= kLastOneByte)
    {
        put(codePoint);
        return;
    }
    if (codePoint <= kLastTwoByte)
    {
        put(kTwoByteLead | (codePoint >> kContinuationPayloadBits));
        put(continuation(codePoint, 0));
        return;
    }
    if (codePoint <= kLastThreeByte)
    {
        put(kThreeByteLead | (codePoint >> (2 * kContinuationPayloadBits)));
        put(continuation(codePoint, kContinuationPayloadBits));
        put(continuation(codePoint, 0));
        return;
    }
    put(kFourByteLead | (codePoint >> (3 * kContinuationPayloadBits)));
    put(continuation(codePoint, 2 * kContinuationPayloadBits));
    put(continuation(codePoint, kContinuationPayloadBits));
    put(continuation(codePoint, 0));
}

void PutANSI(TOutputWriter<char>& writer, char32_t codePoint)
{
    const bool isMapped = codePoint >= kANSIFirstMapped && codePoint <= kANSILastMapped;
    if (codePoint <= kANSILastIdentity && !isMapped)
    {
        writer.Put(static_cast<char>(codePoint));
        return;
    }
    for (size_t index = 0; index < std::size(kANSIMapped); ++index)
    {
        if (kANSIMapped[index] == codePoint)
        {
            writer.Put(static_cast<char>(kANSIFirstMapped + index));
            return;
        }
    }
    writer.Put(kANSIDefaultCharacter);
}

void DecodeUTF8(std::string_view text, TOutputWriter<char16_t>& writer)
{
    for (size_t position = 0; position < text.size();)
    {
        const CDecodedCharacter character = DecodeUTF8Character(text, position);
        PutUTF16(writer, character.codePoint);
        position += character.length;
    }
}

void DecodeANSI(std::string_view text, TOutputWriter<char16_t>& writer)
{
    for (const char byte : text)
    {
        const auto value = static_cast<unsigned char>(byte);
        const bool isMapped = value >= kANSIFirstMapped && value <= kANSILastMapped;
        writer.Put(isMapped ? kANSIMapped[value - kANSIFirstMapped] : char16_t{value});
    }
}

// Encodes every character of the UTF-16 text with the given function; an unpaired surrogate
// reaches it as U+FFFD.
template<typename TPut>
void EncodeUTF16(std::u16string_view text, TOutputWriter<char>& writer, TPut put)
{
    for (size_t position = 0; position < text.size();)
    {
        const CDecodedCharacter character = DecodeUTF16Character(text, position);
        put(writer, character.codePoint);
        position += character.length;
    }
}

} // namespace

int UTF8ToUTF16(const char* text, int byteCount, char16_t* out, int outCapacity)
{
    TOutputWriter<char16_t> writer(out, outCapacity);
    const auto input = MeasureInput(text, byteCount);
    if (!input)
        return writer.Fail();
    if (IsValidUTF8(*input))
        DecodeUTF8(*input, writer);
    else
        DecodeANSI(*input, writer);
    return writer.Finish();
}

int UTF16ToUTF8(const char16_t* text, int unitCount, char* out, int outCapacity)
{
    return UTF16ToCodePage(kCodePageUTF8, text, unitCount, out, outCapacity);
}

int CodePageToUTF16(unsigned codePage, const char* text, int byteCount, char16_t* out,
                    int outCapacity)
{
    TOutputWriter<char16_t> writer(out, outCapacity);
    const auto input = MeasureInput(text, byteCount);
    if (!input)
        return writer.Fail();
    if (codePage == kCodePageUTF8)
        DecodeUTF8(*input, writer);
    else if (codePage == kCodePageANSI)
        DecodeANSI(*input, writer);
    else
        return writer.Fail();
    return writer.Finish();
}

int UTF16ToCodePage(unsigned codePage, const char16_t* text, int unitCount, char* out,
                    int outCapacity)
{
    TOutputWriter<char> writer(out, outCapacity);
    const auto input = MeasureInput(text, unitCount);
    if (!input)
        return writer.Fail();
    if (codePage == kCodePageUTF8)
        EncodeUTF16(*input, writer, PutUTF8);
    else if (codePage == kCodePageANSI)
        EncodeUTF16(*input, writer, PutANSI);
    else
        return writer.Fail();
    return writer.Finish();
}

std::u16string UTF8ToUTF16(std::string_view text)
{
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX))
        return {};
    const int byteCount = static_cast<int>(text.size());
    const int unitCount = UTF8ToUTF16(text.data(), byteCount, nullptr, 0);
    if (unitCount == 0)
        return {};
    std::u16string result(static_cast<size_t>(unitCount), u'\0');
    if (UTF8ToUTF16(text.data(), byteCount, result.data(), unitCount) != unitCount)
        return {};
    return result;
}

std::string UTF16ToUTF8(std::u16string_view text)
{
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX))
        return {};
    const int unitCount = static_cast<int>(text.size());
    const int byteCount = UTF16ToUTF8(text.data(), unitCount, nullptr, 0);
    if (byteCount == 0)
        return {};
    std::string result(static_cast<size_t>(byteCount), '\0');
    if (UTF16ToUTF8(text.data(), unitCount, result.data(), byteCount) != byteCount)
        return {};
    return result;
}

} // namespace Mirren::System

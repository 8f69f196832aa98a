// Wildcard matching by a greedy scan with retries, and renaming by the pieces between wildcards.
#include "Mirren/Core/Wildcard.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Core/StringTokenizer.h"

#include <algorithm>
#include <cstring>

namespace Mirren::Core
{

namespace
{

constexpr char kAnyRun = '*';
constexpr char kAnyByte = '?';

// One match of a text against a pattern, scanning both left to right. The last '*' met is
// remembered with the text position where its run began; on a mismatch that '*' takes one more
// byte and the scan goes on from just after it. Only the last '*' needs retrying: the pieces
// before it already matched as early in the text as they could, which leaves it the most text.
// Every retry moves the star text position forward within the text, so the scan always ends
// and never reads past the end of either string.
class CWildcardScan
{
public:
    CWildcardScan(const char* text, const char* pattern, bool isCaseSensitive,
                  char terminator) noexcept
        : text(text), pattern(pattern), isCaseSensitive(isCaseSensitive), terminator(terminator)
    {
    }

    [[nodiscard]] bool Run() noexcept;

private:
    enum class EStep
    {
        kMatch,
        kNoMatch,
        kGoOn,
    };

    [[nodiscard]] bool IsEnd(char c) const noexcept { return c == 0 || c == terminator; }
    // A terminator byte of '*' ends the pattern rather than being a wildcard.
    [[nodiscard]] bool IsStar(char c) const noexcept { return c == kAnyRun && !IsEnd(c); }
    [[nodiscard]] char Fold(char c) const noexcept
    {
        return !isCaseSensitive && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    [[nodiscard]] bool AtTextEnd() noexcept;
    [[nodiscard]] EStep AtTextByte(char textByte, char patternByte) noexcept;

    const char* text;
    const char* pattern;
    bool isCaseSensitive;
    char terminator;
    size_t textPosition = 0;
    size_t patternPosition = 0;
    bool hasStar = false;
    // The pattern just after the last '*' met, and the text where that '*' run began.
    size_t starPatternPosition = 0;
    size_t starTextPosition = 0;
};

bool CWildcardScan::Run() noexcept
{
    for (;;)
    {
        const char textByte = text[textPosition];
        if (IsEnd(textByte))
            return AtTextEnd();
        const EStep step = AtTextByte(textByte, pattern[patternPosition]);
        if (step != EStep::kGoOn)
            return step == EStep::kMatch;
    }
}

bool CWildcardScan::AtTextEnd() noexcept
{
    // Giving the last '*' more bytes would leave even less text for the rest of the pattern:
    // only stars, which match "", may remain.
    while (IsStar(pattern[patternPosition]))
        ++patternPosition;
    return IsEnd(pattern[patternPosition]);
}

CWildcardScan::EStep CWildcardScan::AtTextByte(char textByte, char patternByte) noexcept
{
    // A '*' in the pattern is always a wildcard, even where the text holds a '*' too.
    if (IsStar(patternByte))
    {
        ++patternPosition;
        hasStar = true;
        starPatternPosition = patternPosition;
        starTextPosition = textPosition;
        return IsEnd(pattern[patternPosition]) ? EStep::kMatch : EStep::kGoOn;
    }
    // A pattern that ended has nothing left to match a text byte, whatever the folded bytes say.
    if (!IsEnd(patternByte) && (patternByte == kAnyByte || Fold(textByte) == Fold(patternByte)))
    {
        ++textPosition;
        ++patternPosition;
        return EStep::kGoOn;
    }
    if (!hasStar)
        return EStep::kNoMatch;
    ++starTextPosition;
    textPosition = starTextPosition;
    patternPosition = starPatternPosition;
    return EStep::kGoOn;
}

// The pieces of a pattern between its wildcards, walked forward once, knowing which piece ends
// the pattern. The pattern is borrowed for the walk.
class CPatternPieces
{
public:
    CPatternPieces(const CCharString& pattern, char wildcard)
        : tokenizer(pattern, wildcard),
          lastIndex(static_cast<int>(
              std::count(pattern.c_str(), pattern.c_str() + pattern.GetLength(), wildcard)))
    {
        tokenizer.First();
    }

    [[nodiscard]] bool IsDone() const noexcept { return tokenizer.IsDone(); }
    [[nodiscard]] const CCharString& GetPiece() const noexcept { return tokenizer.GetToken(); }
    [[nodiscard]] bool IsLast() const noexcept { return index == lastIndex; }
    void Next()
    {
        tokenizer.Next();
        ++index;
    }

private:
    CStringTokenizer tokenizer;
    int lastIndex;
    int index = 0;
};

void AppendRemainingPieces(CPatternPieces& pieces, CCharString& result)
{
    for (; !pieces.IsDone(); pieces.Next())
        result.Append(pieces.GetPiece());
}

// Where the capture that begins at capture ends: at the next occurrence of piece. The last
// piece of the pattern ends a matching text, so it is taken there: the first occurrence would
// cut the capture short ("a.gain.gain" renamed from "*.gain" keeps "a.gain").
[[nodiscard]] int FindCaptureEnd(const char* text, int textLength, const CCharString& piece,
                                 int capture, bool isLastPiece) noexcept
{
    const int from = std::max(capture, 0);
    const int lastStart = textLength - piece.GetLength();
    if (isLastPiece && lastStart >= from && StringEquals(text + lastStart, piece.c_str()))
        return lastStart;
    return StringFind(text, piece.c_str(), from);
}

// The bytes from..to (excluded) of the text. A text that did not match the patterns can give
// positions outside it; those capture nothing beyond the text.
void AppendCapture(const char* text, int textLength, int from, int to, CCharString& result)
{
    const int end = std::min(to, textLength);
    if (from < 0 || from >= end)
        return;
    result.Append(text + from, end - from);
}

} // namespace

bool HasWildcards(const char* text) noexcept
{
    return text != nullptr && std::strpbrk(text, "*?") != nullptr;
}

bool WildcardMatch(const char* text, const char* pattern, bool isCaseSensitive,
                   char terminator) noexcept
{
    CWildcardScan scan(text == nullptr ? "" : text, pattern == nullptr ? "" : pattern,
                       isCaseSensitive, terminator);
    return scan.Run();
}

CCharString WildcardReplace(const char* text, const char* fromPattern, const char* toPattern,
                            char wildcard, bool isOneByte)
{
    const CCharString from(fromPattern);
    const CCharString to(toPattern);
    CPatternPieces fromPieces(from, wildcard);
    CPatternPieces toPieces(to, wildcard);
    CCharString result;
    if (fromPieces.IsDone())
    {
        AppendRemainingPieces(toPieces, result);
        return result;
    }
    const int textLength = StringLength(text);
    // The first wildcard's capture begins after the first piece.
    int capture = StringFind(text, fromPieces.GetPiece().c_str(), 0) +
                  fromPieces.GetPiece().GetLength();
    for (fromPieces.Next(); !toPieces.IsDone(); toPieces.Next())
    {
        if (fromPieces.IsDone())
        {
            AppendRemainingPieces(toPieces, result);
            break;
        }
        result.Append(toPieces.GetPiece());
        // No wildcard of the target follows this piece: the remaining captures have no place.
        if (toPieces.IsLast())
            break;
        const CCharString& piece = fromPieces.GetPiece();
        const int pieceLength = piece.GetLength();
        int captureEnd = textLength;
        if (pieceLength > 0)
            captureEnd = FindCaptureEnd(text, textLength, piece, capture, fromPieces.IsLast());
        else if (isOneByte)
            captureEnd = capture + 1;
        else
        {
            // Two adjacent wildcards: the first captures nothing; a last one takes the rest.
            fromPieces.Next();
            if (!fromPieces.IsDone())
                continue;
        }
        AppendCapture(text, textLength, capture, captureEnd, result);
        capture = captureEnd + pieceLength;
        fromPieces.Next();
    }
    return result;
}

} // namespace Mirren::Core

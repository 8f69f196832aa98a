// Walks the separator-delimited tokens of a string, forward or backward, one token at a time.
#pragma once

#include "Mirren/Core/CharString.h"

namespace Mirren::Core
{

// Tokens are the texts between separators: empty tokens count (n separators give n + 1 tokens)
// and an empty source gives none. The source is borrowed and must outlive the walk unchanged.
// Typical use: for (tokenizer.First(); !tokenizer.IsDone(); tokenizer.Next()) ...
// A new tokenizer is done until First or Last starts a walk. Next after Previous (and Previous
// after Next) turns round and yields the neighbour of the current token. Once done, Next and
// Previous do nothing until First or Last starts again.
class CStringTokenizer
{
public:
    CStringTokenizer(const CCharString& source, char separator);
    // A temporary source would be gone before the walk.
    CStringTokenizer(CCharString&& source, char separator) = delete;

    void First();
    void Next();
    void Last();
    void Previous();
    [[nodiscard]] bool IsDone() const noexcept { return done; }
    // The current token; "" once the walk is done.
    [[nodiscard]] const CCharString& GetToken() const noexcept { return token; }

private:
    static constexpr int kForward = 1;
    static constexpr int kBackward = -1;
    static constexpr int kFinished = 0;

    void TakeToken(int from, int to);
    void Finish();

    CCharString token;
    const CCharString* source;
    char separator;
    // Index of the separator that bounds the current token on the side of the walk's direction
    // (-1 and the length stand for the ends of the source).
    int position = 0;
    int direction = kFinished;
    bool done = true;
};

} // namespace Mirren::Core

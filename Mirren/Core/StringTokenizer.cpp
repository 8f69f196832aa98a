// The token walk: each step moves from one bounding separator to the next one.
#include "Mirren/Core/StringTokenizer.h"

#include <cstring>

namespace Mirren::Core
{

CStringTokenizer::CStringTokenizer(const CCharString& source, char separator)
    : source(&source), separator(separator)
{
}

void CStringTokenizer::First()
{
    if (source->GetLength() == 0)
    {
        Finish();
        return;
    }
    direction = kForward;
    position = 0;
    done = false;
    token.Clear(false);
    // A leading separator bounds an empty first token.
    if (source->c_str()[0] == separator)
        return;
    position = -1;
    Next();
}

void CStringTokenizer::Next()
{
    if (done)
        return;
    if (direction == kBackward)
    {
        // The position bounds the current token on its left: stepping over the current token
        // first makes this call yield the token after it.
        direction = kForward;
        Next();
    }
    const int length = source->GetLength();
    if (position >= length)
    {
        Finish();
        return;
    }
    const char* const text = source->c_str();
    const int from = position + 1;
    const void* const found =
        std::memchr(text + from, separator, static_cast<size_t>(length - from));
    const int next =
        found == nullptr ? length : static_cast<int>(static_cast<const char*>(found) - text);
    TakeToken(position, next);
    position = next;
}

void CStringTokenizer::Last()
{
    const int length = source->GetLength();
    if (length == 0)
    {
        Finish();
        return;
    }
    direction = kBackward;
    position = length;
    done = false;
    token.Clear(false);
    Previous();
}

void CStringTokenizer::Previous()
{
    if (done)
        return;
    if (direction == kForward)
    {
        direction = kBackward;
        Previous();
    }
    if (position < 0)
    {
        Finish();
        return;
    }
    const char* const text = source->c_str();
    const void* const found = memrchr(text, separator, static_cast<size_t>(position));
    const int previous =
        found == nullptr ? -1 : static_cast<int>(static_cast<const char*>(found) - text);
    TakeToken(previous, position);
    position = previous;
}

// The token is the bytes strictly between the separators at from and to.
void CStringTokenizer::TakeToken(int from, int to)
{
    token.AssignBytes(source->c_str() + from + 1, to - from - 1, false);
}

void CStringTokenizer::Finish()
{
    direction = kFinished;
    token.Clear(false);
    done = true;
    position = source->GetLength() + 1;
}

} // namespace Mirren::Core

// Ids spelled with other letter case, for the tests that prove ids are compared byte for byte.
#pragma once

#include <cctype>
#include <string>

namespace Mirren::Math::Testing
{

// id with every letter lower-cased, or, when that changes nothing, upper-cased: a spelling that
// differs from id whenever id holds a letter.
[[nodiscard]] inline std::string MiscasedId(const char* id)
{
    std::string lower(id);
    std::string upper(id);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return lower != id ? lower : upper;
}

} // namespace Mirren::Math::Testing

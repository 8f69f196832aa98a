// Makes the calling test use the project's font configuration (tests/fixtures/fonts/fonts.conf.in):
// only the DejaVu faces of the set-up and no hinting, so that text measures and renders the same
// on every machine.
#pragma once

#include "Platform/Font.h"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <cstddef>
#include <string>

namespace Corvex::Testing
{

// Once per process; later calls only report how the first went.
inline bool UseTestFonts()
{
    static const bool isLoaded = Platform::UseFontConfigurationFile(CORVEX_TEST_FONTS_CONF);
    return isLoaded;
}

// Chinese and Japanese characters (kanji and a kana), and the set-up's package with a font for
// them.
inline constexpr char32_t kCjkTestCharacters[] = {U'東', U'京', U'の', U'日', U'本', U'語'};
inline constexpr const char* kCjkFontPackage = "fonts-wqy-microhei";

// The first font file of the machine's own configuration (not the tests') that has every
// character; empty when none has. A test adds it as a private font file to draw with it.
inline std::string FindMachineFont(const char32_t* characters, std::size_t count)
{
    FcConfig* const machine = FcInitLoadConfigAndFonts();
    if (machine == nullptr)
        return {};
    FcPattern* const pattern = FcPatternCreate();
    FcCharSet* const wanted = FcCharSetCreate();
    for (std::size_t at = 0; at < count; ++at)
        FcCharSetAddChar(wanted, characters[at]);
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcCharSetDestroy(wanted);
    FcObjectSet* const objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* const fonts = FcFontList(machine, pattern, objects);
    std::string file;
    FcChar8* found = nullptr;
    if (fonts != nullptr && fonts->nfont > 0 &&
        FcPatternGetString(fonts->fonts[0], FC_FILE, 0, &found) == FcResultMatch)
        file = reinterpret_cast<const char*>(found);
    if (fonts != nullptr)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigDestroy(machine);
    return file;
}

} // namespace Corvex::Testing

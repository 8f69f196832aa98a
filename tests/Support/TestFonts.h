// Makes the calling test use the project's font configuration (tests/fixtures/fonts/fonts.conf.in):
// only the DejaVu faces of the set-up and no hinting, so that text measures and renders the same
// on every machine.
#pragma once

#include "Platform/Font.h"

#include <gtest/gtest.h>

namespace Corvex::Testing
{

// Once per process; later calls only report how the first went.
inline bool UseTestFonts()
{
    static const bool isLoaded = Platform::UseFontConfigurationFile(CORVEX_TEST_FONTS_CONF);
    return isLoaded;
}

} // namespace Corvex::Testing

// A fixture for tests that must hold whatever locale the host application sets: the process runs
// in a locale whose decimal separator is a comma for the length of each test.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <locale>

namespace Mirren::Core
{

// Generated on the build machines by the set-up scripts; a missing locale fails the tests.
inline constexpr const char* kCommaLocale = "de_DE.UTF-8";

// Sets the comma locale for C and C++ alike, as a host application may.
class CCommaLocaleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(std::setlocale(LC_ALL, kCommaLocale), nullptr)
            << kCommaLocale << " is not installed on this machine";
        std::locale::global(std::locale(kCommaLocale));
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    }

    void TearDown() override
    {
        std::locale::global(std::locale::classic());
        std::setlocale(LC_ALL, "C");
    }
};

} // namespace Mirren::Core

// Test support for the parameter text converters: the text of a value as a std::string.
#pragma once

#include "Mirren/DataModel/ParamValueToText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Mirren::DataModel::Objects
{

// The converter's text for value; the array it hands out is released here.
inline std::string ConvertedText(const IParamValueToText& converter, double value)
{
    char* text = nullptr;
    converter.ValueToText(value, &text);
    EXPECT_NE(text, nullptr);
    if (text == nullptr)
        return {};
    const std::unique_ptr<char[]> owned(text);
    return std::string(owned.get());
}

// A text handed out as a new array (a model value's GetValueAsText), released here; "<null>" for
// null, which no model value hands out.
inline std::string TakenText(const char* text)
{
    const std::unique_ptr<const char[]> owned(text);
    return text == nullptr ? "<null>" : std::string(text);
}

} // namespace Mirren::DataModel::Objects

// The characters that the keyboard controls of the parameter widgets take: "+" and "-" step a
// value, "D" resets to the default and "E" opens the fine-edit dialog, in either case.
#pragma once

namespace Mirren::DataModel::GUIWidgets
{

[[nodiscard]] constexpr bool IsParamKeyCharacter(char character)
{
    switch (character)
    {
    case '+':
    case '-':
    case 'D':
    case 'd':
    case 'E':
    case 'e':
        return true;
    default:
        return false;
    }
}

} // namespace Mirren::DataModel::GUIWidgets

// Parameter text of enumerations: one name per whole value, such as "Off;On" for a switch.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/ParamValueToText.h"

#include <cstdint>
#include <memory>

namespace Mirren::DataModel::Objects
{

// The name at index value - offset, the value rounded half away from zero first; any other value
// (NaN and values beyond the int32 range included) shows the out-of-bounds text. Reading tries
// the names in order, ignoring the case of ASCII letters unless the converter is case-sensitive,
// and gives index + offset for the first match; a text that is no name is read as a number, a
// whole number (held at the int32 range) or, with isReadingRealNumbers, a real number, in the
// "C" locale. Copies share their list of names, which is never changed once made: SetItems
// gives the converter a list of its own, so that the many copies of a description's converter
// hold one list.
class CEnumToText : public IParamValueToText
{
public:
    // The names as SetItems sets them; not case-sensitive; out-of-bounds text "Out Of Bounds".
    CEnumToText(const char* list, int32_t offset, bool isReadingRealNumbers);
    CEnumToText(const CEnumToText& other) = default;
    CEnumToText& operator=(const CEnumToText&) = delete;
    ~CEnumToText() override = default;

    void ValueToText(double value, char** text) const override;
    [[nodiscard]] bool TextToValue(const char* text, double* value) const override;
    [[nodiscard]] IParamValueToText* Clone() const override;

    // The names are the pieces of list between ";" separators, empty pieces included ("a;" gives
    // "a" and ""); a null or empty list gives no names. offset is the value of the first name.
    void SetItems(const char* list, int32_t newOffset);
    void SetCaseSensitive(bool newIsCaseSensitive) noexcept
    {
        isCaseSensitive = newIsCaseSensitive;
    }
    // Null reads as "".
    void SetOutOfBoundsText(const char* text) { outOfBoundsText.Assign(text); }

private:
    // The index of the first name that matches text, or -1.
    [[nodiscard]] int FindName(const char* text) const;
    [[nodiscard]] bool ReadNumber(const char* text, double* value) const;

    using CNames = Core::TDynamicVector<Core::CCharString>;

    // Never null.
    std::shared_ptr<const CNames> names;
    int32_t offset = 0;
    bool isCaseSensitive = false;
    bool isReadingRealNumbers;
    Core::CCharString outOfBoundsText;
};

} // namespace Mirren::DataModel::Objects

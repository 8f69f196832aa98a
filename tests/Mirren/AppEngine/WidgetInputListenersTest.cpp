// The names by which a skin's handled keys and key values know the keys of key events.
#include "Mirren/AppEngine/WidgetInputListeners.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirren::AppEngine
{
namespace
{

// A key event of a given key code and, for a character, its text.
class CNamedKeyEvent final : public GUI::IKeyEvent
{
public:
    CNamedKeyEvent(int key, const char* text)
        : key(static_cast<GUI::Keys::EVirtualKey>(key)), text(text)
    {
    }
    [[nodiscard]] GUI::INativeEvent* GetNativeEvent() const override { return nullptr; }
    [[nodiscard]] GUI::Keys::EVirtualKey GetKey() const override { return key; }
    [[nodiscard]] char GetCharacter() const override { return text != nullptr ? text[0] : -1; }
    [[nodiscard]] const char* GetText() const override { return text; }
    [[nodiscard]] bool IsModifierDown(GUI::ModifierKey) const override { return false; }
    [[nodiscard]] std::uint16_t GetRepeatCount() const override { return 1; }

private:
    GUI::Keys::EVirtualKey key;
    const char* text;
};

TEST(WidgetInputListenersTest, KeyNamesFollowTheKeyCodesAndTypedCharacters)
{
    struct CRow
    {
        int key;
        const char* text;
        const char* name;
    };
    const CRow rows[] = {
        {0, "x", "x"},
        {0, "\xC3\xA9", "\xC3\xA9"},
        {0, nullptr, ""},
        {1, nullptr, "Enter"},
        {4, nullptr, "Esc"},
        {12, nullptr, "ArrowRight"},
        {17, nullptr, "Backspace"},
        {22, nullptr, "F5"},
        {37, nullptr, "F20"},
        {38, nullptr, ""},
        {39, nullptr, ""},
        {-1, nullptr, ""},
    };
    for (const CRow& row : rows)
    {
        const CNamedKeyEvent event(row.key, row.text);
        EXPECT_EQ(std::string(GetKeyName(event).c_str()), row.name) << "key " << row.key;
    }
}

} // namespace
} // namespace Mirren::AppEngine

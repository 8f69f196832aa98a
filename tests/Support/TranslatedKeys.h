// Keys and text injected on the headless desktop and delivered as a message loop that translates
// keys delivers them: each key-down also brings its character, as system edit controls expect.
#pragma once

#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Input.h"
#include "Platform/Keyboard.h"
#include "Platform/MessageQueue.h"

namespace Corvex::Testing
{

// Delivers what is queued, translating key messages, then serves the rest of the desktop.
inline void PumpTranslatedKeys()
{
    Platform::CMessage message;
    while (Platform::PeekMessage(message, Platform::kNoWindow, 0, 0, Platform::Peek::Remove))
    {
        Platform::TranslateMessage(message);
        Platform::DispatchMessage(message);
    }
    Platform::Headless::Pump();
}

inline void TypeTranslated(const char* text)
{
    Platform::Headless::TypeText(text);
    PumpTranslatedKeys();
}

inline void HoldKeyTranslated(unsigned virtualKey, bool isDown)
{
    Platform::Headless::Key(virtualKey, Platform::MapVirtualKeyToScanCode(virtualKey), isDown);
    PumpTranslatedKeys();
}

// Presses and releases a key, with Control held around it when asked.
inline void PressKeyTranslated(unsigned virtualKey, bool withControl = false)
{
    if (withControl)
        HoldKeyTranslated(Platform::Vk::Control, true);
    HoldKeyTranslated(virtualKey, true);
    HoldKeyTranslated(virtualKey, false);
    if (withControl)
        HoldKeyTranslated(Platform::Vk::Control, false);
}

} // namespace Corvex::Testing

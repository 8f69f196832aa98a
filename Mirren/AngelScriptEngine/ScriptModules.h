// The framework's script modules: XML documents, UTF-8 text, stop watches and script threads,
// which every script engine registers, and the modules registered when asked for by name.
#pragma once

namespace AngelScript
{
class asIScriptContext;
class asIScriptEngine;
} // namespace AngelScript

namespace Mirren::AngelScriptEngine
{

// Each registers its module with engine (the array, dictionary, string and any add-ons first),
// in the generic calling convention when isGeneric, else natively. False when a registration
// failed; each failure is written to the engine's message callback.
bool RegisterXmlModule(AngelScript::asIScriptEngine* engine, bool isGeneric);
bool RegisterUtf8Module(AngelScript::asIScriptEngine* engine, bool isGeneric);
bool RegisterStopWatchModule(AngelScript::asIScriptEngine* engine, bool isGeneric);
bool RegisterScriptThread(AngelScript::asIScriptEngine* engine, bool isGeneric);

// The OpenGL module ("OpenGL"): GL 1.1 type aliases and constants in the global namespace, and
// unless isGeneric the GL entry points bound directly to the GL library, with the light and
// material array functions. Registration results are not checked.
void RegisterOpenGLModule(AngelScript::asIScriptEngine* engine, bool isGeneric);

// The GUI input module ("Mn::GUI"): keyboard modifiers in Mn::Keyboard, mouse buttons, position
// and cursors in Mn::Mouse.
void RegisterGUIModule(AngelScript::asIScriptEngine* engine, bool isGeneric);

// The graphics module ("Mn::Graphics"): drawing contexts over the canvas's current draw surface
// or a bitmap, bitmaps, patterns and fonts.
void RegisterGraphicsModule(AngelScript::asIScriptEngine* engine, bool isGeneric);

// Ends the script threads of engine before it goes: their contexts are aborted, their waits
// woken, and the threads joined. Thread objects stay until the engine releases them.
void StopScriptThreads(AngelScript::asIScriptEngine* engine);

// True when context runs a function of a script thread (null: false). Objects made for the
// engine's own thread use it to refuse calls from such threads.
[[nodiscard]] bool IsScriptThreadContext(const AngelScript::asIScriptContext* context);

} // namespace Mirren::AngelScriptEngine

// The GUI input module: scripts read the keyboard modifiers, the mouse buttons and position, and
// choose the mouse cursor. Every call asks the GUI core at the moment of the call.
#include "Mirren/AngelScriptEngine/ScriptModules.h"

#include "Mirren/AngelScriptEngine/ASRegistration.h"
#include "Mirren/GUI/Cursors.h"
#include "Mirren/GUI/Keys.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/GUI/ResourcesManager.h"
#include "Mirren/GUI/SharedCursor.h"
#include "Platform/Types.h"

#include <angelscript.h>
#include <angelscript/aswrappedcall.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Mirren::AngelScriptEngine
{
namespace
{

// A cursor a script holds. Counted atomically: a handle can reach a script thread inside an any.
class CursorWrapper
{
public:
    explicit CursorWrapper(GUI::ICursor* cursor) : cursor(cursor) {}

    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    [[nodiscard]] Platform::CursorHandle GetHandle() const { return cursor->GetHandle(); }

private:
    std::atomic<int32_t> refCount{1};
    std::unique_ptr<GUI::ICursor> cursor;
};

bool IsAltKeyDown()
{
    return GUI::IsModifierDown(static_cast<int>(GUI::EModifierKind::kAlt));
}

bool IsShiftKeyDown()
{
    return GUI::IsModifierDown(static_cast<int>(GUI::EModifierKind::kShift));
}

// This platform has no command key.
bool IsCmdKeyDown()
{
    return false;
}

bool IsCtrlKeyDown()
{
    return GUI::IsModifierDown(static_cast<int>(GUI::EModifierKind::kControl));
}

bool IsButtonDown(unsigned index)
{
    return index <= static_cast<unsigned>(GUI::EMouseButtonKind::kExtra2) &&
           GUI::IsMouseButtonDown(static_cast<int>(index));
}

int GetXPosition()
{
    return GUI::GetCursorPosition().x;
}

int GetYPosition()
{
    return GUI::GetCursorPosition().y;
}

// A name that begins with "system::" is a standard cursor, any other a cursor file the
// process-wide resources manager loads once; null when there is none.
CursorWrapper* LoadScriptCursor(const std::string& name)
{
    GUI::ICursor* cursor =
        GUI::CreateNamedCursor(name.c_str(), GUI::CResourcesManager::GetInstance());
    return cursor != nullptr ? new CursorWrapper(cursor) : nullptr;
}

// Shows the cursor (none for a null handle) unless it is already shown; takes the handle's
// reference.
void SetScriptCursor(CursorWrapper* cursor)
{
    const Platform::CursorHandle handle =
        cursor != nullptr ? cursor->GetHandle() : Platform::kNoCursor;
    if (cursor != nullptr)
        cursor->Release();
    GUI::SetCursorTo(handle);
}

void LoadScriptCursorGeneric(asIScriptGeneric* call)
{
    call->SetReturnAddress(LoadScriptCursor(*static_cast<std::string*>(call->GetArgObject(0))));
}

void SetScriptCursorGeneric(asIScriptGeneric* call)
{
    SetScriptCursor(static_cast<CursorWrapper*>(call->GetArgAddress(0)));
}

} // namespace

void RegisterGUIModule(asIScriptEngine* engine, bool isGeneric)
{
    CASRegistration r(engine, isGeneric);
    engine->SetDefaultNamespace("Mn::Keyboard");
    const CASFunction kKeyboard[] = {
        {"bool IsAltKeyDown()", asFUNCTION(IsAltKeyDown), WRAP_FN(IsAltKeyDown)},
        {"bool IsShiftKeyDown()", asFUNCTION(IsShiftKeyDown), WRAP_FN(IsShiftKeyDown)},
        {"bool IsCmdKeyDown()", asFUNCTION(IsCmdKeyDown), WRAP_FN(IsCmdKeyDown)},
        {"bool IsCtrlKeyDown()", asFUNCTION(IsCtrlKeyDown), WRAP_FN(IsCtrlKeyDown)},
    };
    r.RegisterGlobalFunctions(kKeyboard);
    engine->SetDefaultNamespace("Mn::Mouse");
    const CASFunction kMouse[] = {
        {"bool IsButtonDown(uint index)", asFUNCTION(IsButtonDown), WRAP_FN(IsButtonDown)},
        {"int GetXPosition()", asFUNCTION(GetXPosition), WRAP_FN(GetXPosition)},
        {"int GetYPosition()", asFUNCTION(GetYPosition), WRAP_FN(GetYPosition)},
    };
    r.RegisterGlobalFunctions(kMouse);
    r.Check(engine->RegisterObjectType("Cursor", 0, asOBJ_REF), "Cursor");
    const asECallConvTypes convention = isGeneric ? asCALL_GENERIC : asCALL_THISCALL;
    r.Check(engine->RegisterObjectBehaviour("Cursor", asBEHAVE_ADDREF, "void f()",
                                            isGeneric ? WRAP_MFN(CursorWrapper, AddRef)
                                                      : asMETHOD(CursorWrapper, AddRef),
                                            convention),
            "Cursor ADDREF");
    r.Check(engine->RegisterObjectBehaviour("Cursor", asBEHAVE_RELEASE, "void f()",
                                            isGeneric ? WRAP_MFN(CursorWrapper, Release)
                                                      : asMETHOD(CursorWrapper, Release),
                                            convention),
            "Cursor RELEASE");
    const CASFunction kCursors[] = {
        {"Cursor@ LoadCursor(string cursor)", asFUNCTION(LoadScriptCursor),
         asFUNCTION(LoadScriptCursorGeneric)},
        {"void SetCursor(Cursor@ cursor)", asFUNCTION(SetScriptCursor),
         asFUNCTION(SetScriptCursorGeneric)},
    };
    r.RegisterGlobalFunctions(kCursors);
    engine->SetDefaultNamespace("");
}

} // namespace Mirren::AngelScriptEngine

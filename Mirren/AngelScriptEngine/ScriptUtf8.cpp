// The utf8 module: a character iterator over UTF-8 text and validation, repair and length of
// texts, with the decoding rules of utfcpp.
#include "Mirren/AngelScriptEngine/ScriptModules.h"

#include "Mirren/AngelScriptEngine/ASRegistration.h"
#include "Mirren/AngelScriptEngine/NativeGuard.h"

#include <angelscript.h>
#include <angelscript/aswrappedcall.h>
#include <utf8.h>

#include <iterator>
#include <new>
#include <string>

namespace Mirren::AngelScriptEngine
{
namespace
{

// A script value: its own copy of the text, a byte position in it, and whether it stands on no
// character yet (a new iterator, or one that went back past the start).
class CUtf8Iterator
{
public:
    CUtf8Iterator() = default;
    explicit CUtf8Iterator(const std::string& text) : text(text) {}
    // A copy of an iterator without a current character starts again at byte 0; otherwise it keeps
    // the byte position, which stays valid because the text is copied along with it.
    CUtf8Iterator(const CUtf8Iterator& other)
        : text(other.text), position(other.hasNoCurrent ? 0 : other.position),
          hasNoCurrent(other.hasNoCurrent)
    {
    }
    CUtf8Iterator& operator=(const CUtf8Iterator&) = default;

    // Clearing the flag makes Next(0) read the character at byte 0 without moving. With empty text
    // that read fails, the answer is empty and Index gives -1.
    std::string First()
    {
        position = 0;
        hasNoCurrent = false;
        return Next(0);
    }

    // Starts one past the last byte and lets a single backward step find where the last character
    // begins. Empty text allows no step back and ends with no current character.
    std::string Last()
    {
        position = text.size();
        return Previous(1);
    }

    // Moves, then reads. On a new iterator over "aé" the first Next(1) gives "a" at byte 0, the
    // second "é" at byte 1, and the third moves to byte 3, the end, and gives an empty string.
    std::string Next(asUINT steps)
    {
        if (steps > 0)
        {
            // Without a current character, one step is spent on landing on the character at
            // position; only the remaining steps move.
            if (hasNoCurrent)
                --steps;
            hasNoCurrent = false;
            for (asUINT i = 0; i < steps; ++i)
            {
                // Steps made before the failure are kept, so running off the end leaves the
                // position there, where Previous can start from.
                if (!StepForward())
                    return std::string();
            }
        }
        if (hasNoCurrent)
            return std::string();
        std::string character;
        bool isCut = false;
        ReadCharacter(character, isCut);
        return character;
    }

    // Steps back, then reads; zero steps read at the position as it is. In "ab" at byte 1,
    // Previous(2) reaches byte 0, fails on the second step and drops the current character, so a
    // following Next(1) gives "a".
    std::string Previous(asUINT steps)
    {
        bool isCut = false;
        std::string character;
        bool isRead = true;
        for (asUINT i = 0; i < steps && isRead; ++i)
            isRead = StepBackward(isCut);
        if (isRead)
            isRead = ReadCharacter(character, isCut);
        if (isRead)
        {
            hasNoCurrent = false;
            return character;
        }
        // Only a lack of bytes takes the current character away; malformed bytes give an empty
        // string but leave the flag as it was.
        if (isCut)
            hasNoCurrent = true;
        return std::string();
    }

    // A byte offset, not a character count: in "éa" the "a" has index 2.
    int Index() const
    {
        if (hasNoCurrent || position >= text.size())
            return -1;
        return static_cast<int>(position);
    }

private:
    // The character at the position, without moving; isCut tells a failure for lack of bytes.
    bool ReadCharacter(std::string& character, bool& isCut) const
    {
        auto at = text.begin() + static_cast<std::ptrdiff_t>(position);
        uint32_t codePoint = 0;
        const utf8::internal::utf_error error = utf8::internal::validate_next(at, text.end(), codePoint);
        if (error != utf8::internal::UTF8_OK)
        {
            isCut = error == utf8::internal::NOT_ENOUGH_ROOM;
            return false;
        }
        character.clear();
        utf8::append(codePoint, std::back_inserter(character));
        return true;
    }

    bool StepForward()
    {
        auto at = text.begin() + static_cast<std::ptrdiff_t>(position);
        uint32_t codePoint = 0;
        if (utf8::internal::validate_next(at, text.end(), codePoint) != utf8::internal::UTF8_OK)
            return false;
        position = static_cast<size_t>(at - text.begin());
        return true;
    }

    bool StepBackward(bool& isCut)
    {
        auto at = text.begin() + static_cast<std::ptrdiff_t>(position);
        try
        {
            // prior walks back over continuation bytes to a lead byte and decodes from there;
            // unlike validate_next it reports failure by throwing.
            utf8::prior(at, text.begin());
        }
        catch (const utf8::not_enough_room&)
        {
            // This handler has to come first, since not_enough_room derives from utf8::exception.
            // It is reached at the start of the text, but also when the sequence before the
            // position is cut short.
            isCut = true;
            return false;
        }
        catch (const utf8::exception&)
        {
            return false;
        }
        position = static_cast<size_t>(at - text.begin());
        return true;
    }

    std::string text;
    // A byte offset from 0 to text.size() inclusive; First, Last and the steps keep it in that
    // range, so begin() plus position is a valid iterator.
    size_t position = 0;
    bool hasNoCurrent = true;
};

void ConstructEmpty(void* memory)
{
    CallGuarded(0, [&] {
        new (memory) CUtf8Iterator();
        return 0;
    });
}

void ConstructFromText(const std::string& text, void* memory)
{
    // A failed copy leaves an empty iterator, so that the destructor still finds an object.
    if (CallGuarded(false, [&] {
            new (memory) CUtf8Iterator(text);
            return true;
        }))
    {
        return;
    }
    // Default construction of an empty string cannot throw, so this runs outside the guard; the
    // failed attempt above left raw memory, not an object.
    new (memory) CUtf8Iterator();
}

void ConstructCopy(const CUtf8Iterator& other, void* memory)
{
    if (CallGuarded(false, [&] {
            new (memory) CUtf8Iterator(other);
            return true;
        }))
    {
        return;
    }
    new (memory) CUtf8Iterator();
}

void Destruct(void* memory)
{
    // Ends the object's life without freeing the memory, which belongs to the engine.
    static_cast<CUtf8Iterator*>(memory)->~CUtf8Iterator();
}

std::string First(CUtf8Iterator& self)
{
    return CallGuarded(std::string(), [&] { return self.First(); });
}

std::string Last(CUtf8Iterator& self)
{
    return CallGuarded(std::string(), [&] { return self.Last(); });
}

// The object comes after the arguments, as the asCALL_CDECL_OBJLAST registration demands.
std::string Next(asUINT steps, CUtf8Iterator& self)
{
    return CallGuarded(std::string(), [&] { return self.Next(steps); });
}

std::string Previous(asUINT steps, CUtf8Iterator& self)
{
    return CallGuarded(std::string(), [&] { return self.Previous(steps); });
}

int Index(const CUtf8Iterator& self)
{
    return self.Index();
}

bool IsValid(const std::string& text)
{
    // is_valid answers malformed text with false instead of throwing, so no guard stands around
    // it.
    return utf8::is_valid(text.begin(), text.end());
}

std::string ReplaceInvalid(const std::string& text)
{
    return CallGuarded(std::string(), [&] {
        std::string repaired;
        // Without a replacement argument the library puts U+FFFD in place of invalid sequences.
        utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(repaired));
        return repaired;
    });
}

// Invalid text raises the library's message as a script exception: compiled script code cannot
// unwind the library's exception itself.
asUINT Length(const std::string& text)
{
    return CallGuarded<asUINT>(0, [&] {
        // Counts code points, so "aé" gives 2 for its three bytes.
        return static_cast<asUINT>(utf8::distance(text.begin(), text.end()));
    });
}

} // namespace

bool RegisterUtf8Module(asIScriptEngine* engine, bool isGeneric)
{
    CASRegistration r(engine, isGeneric);
    const char* const previousNamespace = engine->GetDefaultNamespace();
    // A copy of the name, so that putting the namespace back does not rely on the engine's
    // pointer.
    const std::string restored = previousNamespace != nullptr ? previousNamespace : "";
    r.Check(engine->SetDefaultNamespace("utf8"), "namespace utf8");
    // The flags declare a value type whose C++ class has a constructor, destructor, assignment and
    // copy constructor; native calls need this to pass it correctly.
    r.Check(engine->RegisterObjectType("iterator", sizeof(CUtf8Iterator),
                                       asOBJ_VALUE | asOBJ_APP_CLASS_CDAK),
            "utf8::iterator");
    const asECallConvTypes objectLast = isGeneric ? asCALL_GENERIC : asCALL_CDECL_OBJLAST;
    const CASFunction kBehaviours[] = {
        {"void f()", asFUNCTION(ConstructEmpty), WRAP_OBJ_LAST(ConstructEmpty)},
        {"void f(const string &in)", asFUNCTION(ConstructFromText),
         WRAP_OBJ_LAST(ConstructFromText)},
        {"void f(const iterator& in)", asFUNCTION(ConstructCopy), WRAP_OBJ_LAST(ConstructCopy)},
    };
    for (const CASFunction& behaviour : kBehaviours)
    {
        r.Check(engine->RegisterObjectBehaviour("iterator", asBEHAVE_CONSTRUCT,
                                                behaviour.declaration,
                                                isGeneric ? behaviour.generic : behaviour.native,
                                                objectLast),
                behaviour.declaration);
    }
    r.Check(engine->RegisterObjectBehaviour("iterator", asBEHAVE_DESTRUCT, "void f()",
                                            isGeneric ? WRAP_OBJ_LAST(Destruct) : asFUNCTION(Destruct),
                                            objectLast),
            "iterator destructor");
    const CASFunction kMethods[] = {
        {"string first()", asFUNCTION(First), WRAP_OBJ_LAST(First)},
        {"string last()", asFUNCTION(Last), WRAP_OBJ_LAST(Last)},
        {"string next(uint inc=1)", asFUNCTION(Next), WRAP_OBJ_LAST(Next)},
        {"string previous(uint inc=1)", asFUNCTION(Previous), WRAP_OBJ_LAST(Previous)},
        {"int index()const", asFUNCTION(Index), WRAP_OBJ_LAST(Index)},
    };
    r.RegisterMethods("iterator", kMethods, asCALL_CDECL_OBJLAST);
    const CASFunction kGlobals[] = {
        {"bool isValid(const string& in)", asFUNCTION(IsValid), WRAP_FN(IsValid)},
        {"string replaceInvalid(const string& in)", asFUNCTION(ReplaceInvalid),
         WRAP_FN(ReplaceInvalid)},
        {"uint length(const string& in)", asFUNCTION(Length), WRAP_FN(Length)},
    };
    r.RegisterGlobalFunctions(kGlobals);
    // Later registrations would land in utf8 if the old namespace were not put back.
    r.Check(engine->SetDefaultNamespace(restored.c_str()), "namespace restored");
    return r.IsOk();
}

} // namespace Mirren::AngelScriptEngine

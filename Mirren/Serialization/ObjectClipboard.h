// Copying serializable objects (presets, parameter maps, model objects) to the clipboard as XML
// documents and pasting them back, under format names that say what kind of object each holds.
#pragma once

namespace Mirren::Core
{
class CCharString;
}

namespace Mirren::Containers
{
class IConstNamedAttributes;
}

namespace Mirren::System
{
class IClipboard;
}

namespace Mirren::Serialization
{

class ISerialize;
class IDeSerialize;
class ITypeSerializable;

// The clipboard format name of an object of kind name and type: "_HalvernAudio_-[", name, "]-",
// type. A null part reads as "". The name is the caller's word for the kind of content
// ("PluginParamsMap"); the type is a class or interface id or any text the callers agree on.
// Readers end the name at the first "]-", so a name that holds "]-" is never found again.
// Drag and drop names its data the same way. Any thread.
void MakeFormatName(const char* type, const char* name, Core::CCharString& formatName);

// Objects on the clipboard. A copied object is stored as the compact text of an XML document,
// NUL included: the root "ClipboardData", with the optional String "DataType" (the class id of
// the object) and the object's own entries in the nested object "Data". Searches walk the
// clipboard's formats in the clipboard's order and consider only the names that MakeFormatName
// makes. A requested name must equal the format's name exactly; a null name accepts any. A
// requested type or interface id is matched by a type part equal to it, or by a type part that
// is a class id registered in the object factory for it.
// Clipboard contents come from outside: data that does not parse fails the paste.
class IObjectClipboard
{
public:
    // Removes every format of the clipboard, ours and others'; callers clear before copying.
    virtual bool Clear() = 0;
    // Adds the object under the format of type and name, without "DataType"; other formats stay.
    // False, the clipboard untouched, when the object cannot be written.
    [[nodiscard]] virtual bool CopyObject(const ISerialize& object, const char* type,
                                          const char* name) = 0;
    // The same with "DataType" = the object's type id; a null type takes that id as the
    // format's type. An object without type id is copied as by CopyObject.
    [[nodiscard]] virtual bool CopyTypedObject(const ITypeSerializable& object, const char* type,
                                               const char* name) = 0;
    // True when a format of that type (any, for null) and name is on the clipboard.
    [[nodiscard]] virtual bool HasObject(const char* type, const char* name) = 0;
    // True when PasteNewObject can create an object for interfaceId from a format of that name:
    // decided by the first format whose type part is a class registered for interfaceId (true)
    // or is interfaceId itself (then by its "DataType"). False for a null interfaceId.
    [[nodiscard]] virtual bool CanPasteNewObject(const char* interfaceId, const char* name) = 0;
    // Lets object read itself from the "Data" of the first format of that type (any, for null)
    // and name; the result is the object's. False when no format matches, the data is missing
    // or does not parse. The clipboard is never changed.
    [[nodiscard]] virtual bool PasteObject(IDeSerialize& object, const char* type,
                                           const char* name) = 0;
    // A new object of the class named by "DataType" in the first format of type interfaceId and
    // that name, as a pointer to interfaceId (converted to void*: cast it back to that interface
    // only), owned by the caller. Its content is not read: paste it with PasteObject. Null for a
    // null interfaceId, when no format matches, the data does not parse, "DataType" is missing
    // or the factory cannot create that class for interfaceId.
    [[nodiscard]] virtual void* PasteNewObject(const char* interfaceId, const char* name) = 0;
    virtual ~IObjectClipboard() {}
};

// The object clipboard over a clipboard it borrows. Documents it creates carry the applicative
// context, so that objects can save and load differently when they travel by the clipboard.
// No lock of its own: use it from the thread that uses the clipboard.
class CObjectClipboard : public virtual IObjectClipboard
{
public:
    // clipboard is borrowed and must outlive this object; with a null clipboard every operation
    // fails.
    explicit CObjectClipboard(System::IClipboard* clipboard) noexcept : clipboard(clipboard) {}
    CObjectClipboard(const CObjectClipboard&) = delete;
    CObjectClipboard& operator=(const CObjectClipboard&) = delete;

    // The attribute set given to objects as they are copied and pasted (borrowed; null for none).
    void SetApplicativeContext(const Containers::IConstNamedAttributes* newAttributes) noexcept
    {
        attributes = newAttributes;
    }

    bool Clear() override;
    [[nodiscard]] bool CopyObject(const ISerialize& object, const char* type,
                                  const char* name) override;
    [[nodiscard]] bool CopyTypedObject(const ITypeSerializable& object, const char* type,
                                       const char* name) override;
    [[nodiscard]] bool HasObject(const char* type, const char* name) override;
    [[nodiscard]] bool CanPasteNewObject(const char* interfaceId, const char* name) override;
    [[nodiscard]] bool PasteObject(IDeSerialize& object, const char* type,
                                   const char* name) override;
    [[nodiscard]] void* PasteNewObject(const char* interfaceId, const char* name) override;

    ~CObjectClipboard() override = default;

private:
    // The copy of both Copy operations; dataType is written as "DataType" unless null.
    [[nodiscard]] bool Copy(const ISerialize& object, const char* dataType, const char* type,
                            const char* name);

    System::IClipboard* clipboard;
    const Containers::IConstNamedAttributes* attributes = nullptr;
};

} // namespace Mirren::Serialization

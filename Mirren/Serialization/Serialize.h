// Objects that save themselves as named entries of a data stream and load themselves back: the
// one road of every state save, preset, undo snapshot and network message.
#pragma once

namespace Mirren::Serialization
{

class IReadDataStream;
class IWriteDataStream;

// Writes the object's entries into stream. False when an entry could not be written; the
// entries written before it stay in the stream.
class ISerialize
{
public:
    [[nodiscard]] virtual bool Serialize(IWriteDataStream& stream) const = 0;
    virtual ~ISerialize() {}
};

// Reads the object's entries from stream. What a missing entry means depends on the stream:
// an error in a complete stream, "keep the current value" in an incremental one.
class IDeSerialize
{
public:
    [[nodiscard]] virtual bool DeSerialize(IReadDataStream& stream) = 0;
    virtual ~IDeSerialize() {}
};

class ISerializable : public virtual ISerialize, public virtual IDeSerialize
{
public:
    virtual ~ISerializable() {}
};

// A serializable object whose concrete class is only known at run time: the type id is the
// class id under which the class is registered in the runtime object factory, so that a reader
// can create an object of the right class before letting it read its entries.
class ITypeSerializable : public virtual ISerializable
{
public:
    // A text of static lifetime, or null when the object cannot be re-created by class id.
    [[nodiscard]] virtual const char* GetTypeId() const = 0;
    virtual ~ITypeSerializable() {}
};

} // namespace Mirren::Serialization

// Constants: numbers that stand where a formula expects a value, stored with their class id and
// re-created through the runtime object factory like curves and surfaces; and the plain number.
#pragma once

#include "Mirren/Serialization/Serialize.h"

namespace Mirren::Math
{

class IConstant : public virtual Serialization::ITypeSerializable
{
public:
    // Stored data names this interface by the id, so it never changes.
    static constexpr const char* kInterfaceId = "{EAD44198-7EE3-4880-BC12-476597EF40AA}";

    [[nodiscard]] virtual double GetValue() const = 0;
    // A new object of the same class with the same content; the caller owns and deletes it.
    [[nodiscard]] virtual IConstant* Clone() const = 0;
    virtual ~IConstant() {}
};

// A number given by its value: what formulas make of numeric literals. Stored as the double
// "value". Changes only through DeSerialize; reading only reads, so any number of threads may
// read at once.
class CConstant : public virtual IConstant
{
public:
    static constexpr const char* kClassId = "{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}";

    // Value 0.0: what the object factory creates.
    CConstant() = default;
    explicit CConstant(double value) noexcept : value(value) {}
    CConstant(const CConstant&) = default;
    CConstant& operator=(const CConstant&) = default;
    ~CConstant() override = default;

    [[nodiscard]] double GetValue() const override { return value; }
    [[nodiscard]] IConstant* Clone() const override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // A missing "value" keeps the value and succeeds in an incremental stream; in a complete
    // stream it sets the value to 0.0 and fails.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

private:
    double value = 0.0;
};

} // namespace Mirren::Math

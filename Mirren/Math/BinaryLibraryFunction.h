// The library surfaces: each scalar function of two variables as a surface object that formulas,
// combinations and stored states hold, clone, and re-create from its class id.
#pragma once

#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/BinaryFunctionsLibrary.h"

namespace Mirren::Math
{

using BinaryScalarFunction = double (*)(double, double);

// The class id of the surface of F. Stored states name the class by it and the object factory
// matches it byte for byte, so the case of every letter is part of it and it never changes. Only
// the functions given an id below have a surface class.
template<BinaryScalarFunction F>
inline constexpr const char* kBinaryFunctionClassId = nullptr;

template<>
inline constexpr const char* kBinaryFunctionClassId<&FunctionsLibrary::And> =
    "{CB069C1A-0CF5-46e2-B43F-E0DDDCDC739F}";
template<>
inline constexpr const char* kBinaryFunctionClassId<&FunctionsLibrary::Average> =
    "{9038848C-7E52-4f6e-AE4A-ED90434DA85A}";
template<>
inline constexpr const char* kBinaryFunctionClassId<&FunctionsLibrary::BitValue> =
    "{4DBEFED1-6F7A-4A1A-9611-87AC7CB54F66}";
template<>
inline constexpr const char* kBinaryFunctionClassId<&FunctionsLibrary::Difference> =
    "{B32E9916-D75D-4a9f-B240-C07B49A87E16}";
template<>
inline constexpr const char* kBinaryFunctionClassId<&FunctionsLibrary::Distance> =
    "{9704DD1D-629D-45ea-AB62-D54657D47EC9}";
template<>
inline constexpr const char* kBinaryFunctionClassId<&FunctionsLibrary::Division> =
    "{B5669294-5F80-4c67-B405-5D4B61363532}";
template<>
inline constexpr const char* kBinaryFunctionClassId<&FunctionsLibrary::Equality> =
    "{63B8D979-D152-438a-87B6-B48231AA2B6E}";
template<>
inline constexpr const char* kBinaryFunctionClassId<&FunctionsLibrary::GreaterThan> =
    "{7C4EE5B2-03D0-4d5c-A040-35E565535C0A}";
template<>
inline constexpr const char* kBinaryFunctionClassId<&FunctionsLibrary::GreaterThanEqual> =
    "{1840E00F-B2A7-46e7-B48B-79ECC2E61AEA}";
template<>
inline constexpr const char* kBinaryFunctionClassId<&FunctionsLibrary::LowerThan> =
    "{A8DC6D2E-36B4-4c13-859A-A79594E40ABA}";
template<>
inline constexpr const char* kBinaryFunctionClassId<&FunctionsLibrary::LowerThanEqual> =
    "{AEE0F237-8EEC-43fc-B440-EFA3DC05AA2E}";
template<>
inline constexpr const char* kBinaryFunctionClassId<&FunctionsLibrary::Max> =
    "{B48E24EF-CB0D-4bc6-B55E-370474A89CE7}";
template<>
inline constexpr const char* kBinaryFunctionClassId<&FunctionsLibrary::Min> =
    "{95C6E20A-3D3C-4087-AE9E-33900A0BE55C}";
template<>
inline constexpr const char* kBinaryFunctionClassId<&FunctionsLibrary::Module> =
    "{5300A115-1DD0-4694-B21A-6D6E1232AF8A}";
template<>
inline constexpr const char* kBinaryFunctionClassId<&FunctionsLibrary::Modulo> =
    "{531FD5C1-F795-41af-8E20-BB3B4C1DAEA4}";
template<>
inline constexpr const char* kBinaryFunctionClassId<&FunctionsLibrary::NotEqual> =
    "{BA4B3571-18B4-41af-90BE-C43889CFB186}";
template<>
inline constexpr const char* kBinaryFunctionClassId<&FunctionsLibrary::Or> =
    "{31547569-62DE-4f2d-817B-E272ACD7E188}";
template<>
inline constexpr const char* kBinaryFunctionClassId<&FunctionsLibrary::Power> =
    "{F9BD87B6-6B43-4678-BF35-84EB34DC47C2}";
template<>
inline constexpr const char* kBinaryFunctionClassId<&FunctionsLibrary::Product> =
    "{6CD1764A-CCA1-4872-B522-E5D286388A08}";
template<>
inline constexpr const char* kBinaryFunctionClassId<&FunctionsLibrary::Sum> =
    "{A5E6BA89-DBC5-4659-BCAB-6CAD11C0FDB3}";
template<>
inline constexpr const char* kBinaryFunctionClassId<&FunctionsLibrary::X> =
    "{665E9CCB-3130-40d1-A010-CF45501EF826}";
template<>
inline constexpr const char* kBinaryFunctionClassId<&FunctionsLibrary::Y> =
    "{5B8476AC-CC3B-4cd5-9F3B-3AB71CE7E2D0}";

// The surface z = F(x, y). It holds nothing: every object of one class behaves alike, stores no
// entries (its record is its class id with an empty content) and reads none. Immutable, so any
// number of threads may use one object, the shared instance included.
template<BinaryScalarFunction F>
class TBinaryFunction : public virtual IBinaryFunction
{
public:
    static constexpr const char* kClassId = kBinaryFunctionClassId<F>;
    static_assert(kClassId != nullptr, "F has no class id: it is not a library function");

    TBinaryFunction() = default;
    TBinaryFunction(const TBinaryFunction&) = default;
    TBinaryFunction& operator=(const TBinaryFunction&) = delete;
    ~TBinaryFunction() override = default;

    // The process's one object of this surface, for users that evaluate it or hold it without
    // ownership (formulas, the defaults of combinations). Never delete it; keep a Clone to own
    // one. Created on the first call from any thread (concurrent first callers wait for it) and
    // destroyed at exit.
    [[nodiscard]] static IBinaryFunction* GetInstance()
    {
        static TBinaryFunction instance;
        return &instance;
    }

    [[nodiscard]] double Evaluate(double x, double y) const override { return F(x, y); }
    [[nodiscard]] IBinaryFunction* Clone() const override { return new TBinaryFunction(*this); }
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& /*stream*/) const override
    {
        return true;
    }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& /*stream*/) override
    {
        return true;
    }
};

} // namespace Mirren::Math

// The class ids of the library curves TFunction<&F>, and which of them offer a shared instance.
// Stored data names the curves by these ids, so they never change; their letter case is theirs.
#pragma once

#include "Mirren/Math/FunctionsLibrary.h"

namespace Mirren::Math
{

// kClassId: the id under which TFunction<F> is registered for IFunction.
// kHasSharedInstance: whether TFunction<F>::GetInstance exists.
template<double (*F)(double)>
struct TLibraryFunctionTraits;

// The primary template above is only declared, so each function needs its own specialization:
// TFunction<F> for an F without one fails to compile where it reads kClassId. A new one belongs in
// this header, which LibraryFunction.h includes, so that it is visible before TFunction<F> is
// instantiated.
template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::Abs>
{
    // TFunction<F>::GetTypeId returns this pointer to a string literal, which lives as long as the
    // program, so a caller may keep it and must not free it.
    static constexpr const char* kClassId = "{7D162F87-5903-4052-9DE6-1A40211A5812}";
    // Satisfies the requires clause of TFunction<F>::GetInstance. The flag is not stored: setting
    // it to false would leave existing data readable, but calls of GetInstance for this curve
    // would stop compiling.
    static constexpr bool kHasSharedInstance = true;
};

template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::Ceil>
{
    static constexpr const char* kClassId = "{BC7532AE-67AC-4498-9173-B49FBADBBCD8}";
    static constexpr bool kHasSharedInstance = true;
};

template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::Cos>
{
    static constexpr const char* kClassId = "{8D84EA0E-1D78-4169-96A2-A6C37A8ACD46}";
    static constexpr bool kHasSharedInstance = true;
};

template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::Cosh>
{
    static constexpr const char* kClassId = "{83C7C189-D7BB-4b92-899F-892D82545E44}";
    static constexpr bool kHasSharedInstance = true;
};

template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::Exp>
{
    static constexpr const char* kClassId = "{40211AEA-B310-4254-BE94-B7E5B99CE707}";
    // A shared object may be an operand of a TIfFunction only when that is built with owned false;
    // with true, its destructor would call delete on a static object.
    static constexpr bool kHasSharedInstance = true;
};

template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::Floor>
{
    static constexpr const char* kClassId = "{D40F8690-718C-4618-8C0F-0557C0DE4093}";
    static constexpr bool kHasSharedInstance = true;
};

template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::FromdB>
{
    static constexpr const char* kClassId = "{18C4A2D7-BD79-486a-B12E-B21F32FBBF0F}";
    // With false the requires clause fails, so GetInstance does not compile for this curve and a
    // user creates an object of its own, with an owner to delete it. TodB at the end of the list
    // has the shared object, so code written for both cannot rely on GetInstance.
    static constexpr bool kHasSharedInstance = false;
};

template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::Identity>
{
    static constexpr const char* kClassId = "{83A9F6B1-2360-44f2-9EA2-C0A75A47A554}";
    static constexpr bool kHasSharedInstance = true;
};

template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::Log>
{
    static constexpr const char* kClassId = "{7367BBAB-A156-48b9-A512-4F1912C56839}";
    static constexpr bool kHasSharedInstance = true;
};

template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::Negate>
{
    static constexpr const char* kClassId = "{69196412-EAD8-45aa-B0F6-BD128B2E5E8E}";
    static constexpr bool kHasSharedInstance = true;
};

// NormExp and its numbered forms are told apart in stored data by their ids alone. TFunction
// stores no entry and its DeSerialize returns true whatever it is given, so if two of these ids
// were swapped, stored curves would come back as the other function without a read error.
template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::NormExp>
{
    static constexpr const char* kClassId = "{FB1F81BF-F8E7-40ba-8EBE-403988A2E994}";
    static constexpr bool kHasSharedInstance = true;
};

template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::NormExp1>
{
    static constexpr const char* kClassId = "{8D0E0F88-5C79-4f48-AD24-1C6BE1A8904B}";
    static constexpr bool kHasSharedInstance = true;
};

template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::NormExp2>
{
    static constexpr const char* kClassId = "{47C095AC-4502-4b60-97D3-B3D3F3A7A87A}";
    static constexpr bool kHasSharedInstance = true;
};

template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::NormExp3>
{
    static constexpr const char* kClassId = "{F9CA1474-22AE-400b-AFC8-D9A077738A81}";
    static constexpr bool kHasSharedInstance = true;
};

// Since no value or version is stored with the id, changing what a function computes also changes
// the stored curves that name it. A different behaviour needs a new function with an id of its
// own.
template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::NormLog>
{
    static constexpr const char* kClassId = "{94E073D9-BACD-49be-B08C-A70980F5E84E}";
    static constexpr bool kHasSharedInstance = true;
};

template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::NormLog1>
{
    static constexpr const char* kClassId = "{10DF14BD-357A-4458-905B-369AD2FD8B21}";
    static constexpr bool kHasSharedInstance = true;
};

template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::NormLog2>
{
    static constexpr const char* kClassId = "{716AB1B3-FEA8-4dec-B3EA-99B1CCDF852D}";
    static constexpr bool kHasSharedInstance = true;
};

template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::NormLog3>
{
    static constexpr const char* kClassId = "{7F4CF089-3DF2-40e4-83F3-736603B40160}";
    static constexpr bool kHasSharedInstance = true;
};

template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::NormSymSquare>
{
    static constexpr const char* kClassId = "{A5C847A7-CAE4-4950-AE75-F03245ACDAD9}";
    static constexpr bool kHasSharedInstance = true;
};

template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::NormSymSquareRoot>
{
    static constexpr const char* kClassId = "{4C6119FA-911C-4C11-80D8-9BA9BBE844DA}";
    static constexpr bool kHasSharedInstance = true;
};

template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::Not>
{
    static constexpr const char* kClassId = "{F6D3F1CB-9FC7-414e-A0EF-A5D60928AC52}";
    static constexpr bool kHasSharedInstance = true;
};

template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::Round>
{
    static constexpr const char* kClassId = "{D5FB4F0A-614D-422e-877F-87FB9894ADCB}";
    static constexpr bool kHasSharedInstance = true;
};

template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::SignedSquare>
{
    static constexpr const char* kClassId = "{9753A270-3E4D-48B8-AA98-37483A960268}";
    // SignedSquare and SignedSquareRoot have no shared object while Square and SquareRoot do, so
    // exchanging one for the other can break a call of GetInstance.
    static constexpr bool kHasSharedInstance = false;
};

template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::SignedSquareRoot>
{
    static constexpr const char* kClassId = "{44A1E876-9610-4AF3-8684-D90A779E2E7B}";
    static constexpr bool kHasSharedInstance = false;
};

template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::Sin>
{
    static constexpr const char* kClassId = "{50F1B4E0-13CD-42b1-AD49-4D63F0CF2432}";
    // One shared object may be borrowed twice. If both branches of a TIfFunction built with owned
    // false are the Sin instance, an incremental read first clones each operand, so the later
    // deletes meet distinct objects and the shared one stays.
    static constexpr bool kHasSharedInstance = true;
};

template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::Sinh>
{
    static constexpr const char* kClassId = "{07429AE8-D018-4df8-B2F3-C9534773818F}";
    static constexpr bool kHasSharedInstance = true;
};

template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::Square>
{
    static constexpr const char* kClassId = "{F31A0DDB-1670-420a-AA0B-4AED41271DBC}";
    static constexpr bool kHasSharedInstance = true;
};

template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::SquareRoot>
{
    static constexpr const char* kClassId = "{9BA5267D-D300-4315-8C25-BDF46423F139}";
    static constexpr bool kHasSharedInstance = true;
};

template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::Tan>
{
    static constexpr const char* kClassId = "{4E0F4888-B561-4e5a-9563-315B667D1E18}";
    static constexpr bool kHasSharedInstance = true;
};

template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::Tanh>
{
    static constexpr const char* kClassId = "{37350F24-0D6A-43ac-BAF2-EC78838DA237}";
    static constexpr bool kHasSharedInstance = true;
};

template<>
struct TLibraryFunctionTraits<&FunctionsLibrary::TodB>
{
    static constexpr const char* kClassId = "{9C5BC273-DBD2-4900-B2C7-BAA8A4284487}";
    // The flag alone creates no object: GetInstance builds it on its first call, so a curve whose
    // shared object nobody asks for has none.
    static constexpr bool kHasSharedInstance = true;
};

} // namespace Mirren::Math

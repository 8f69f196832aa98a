// The proxies are registered under the ids that stored formulas and effect states use: each
// registration creates its class in its default state, and an id that differs in a single
// character, letter case included, creates nothing.
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/BinaryFunctionProxy.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Math/FunctionMTRefCountProxy.h"
#include "Mirren/Math/FunctionProxy.h"
#include "Mirren/Runtime/ObjectFactory.h"

#include "MemberRecords.h"
#include "MiscasedIds.h"
#include "tests/Support/RegisteredClasses.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace
{

using Mirren::Math::CBinaryFunctionProxy;
using Mirren::Math::CFunctionMTRefCountProxy;
using Mirren::Math::CFunctionProxy;
using Mirren::Math::IBinaryFunction;
using Mirren::Math::IFunction;
using Mirren::Math::Testing::CreateById;
using Mirren::Math::Testing::MiscasedId;
using Mirren::Testing::ExpectIdsInTable;
using Mirren::Testing::ExpectRegisteredAndCreatable;
using Mirren::Testing::RegisteredPair;

// No class name of the table starts with a tab (its field separator): with this prefix only the
// rows named among the extra class names are selected.
constexpr std::string_view kNoClassNamePrefix = "\t";

// The proxies are plain classes with no shared template prefix, so their rows are picked by full
// name.
TEST(MathRegisteredProxyClassesTest, ProxiesCarryTheTableIdsAndAreCreatable)
{
    ExpectIdsInTable<CFunctionProxy, IFunction>("Mirren::Math::CFunctionProxy");
    // This proxy is paired with IBinaryFunction, since it stands for a surface of two arguments,
    // while the other two are paired with IFunction.
    ExpectIdsInTable<CBinaryFunctionProxy, IBinaryFunction>("Mirren::Math::CBinaryFunctionProxy");
    ExpectIdsInTable<CFunctionMTRefCountProxy, IFunction>(
        "Mirren::Math::CFunctionMTRefCountProxy");
    // The class names select the rows and the pairs supply the matching types, so a proxy has to
    // be entered in both lists.
    ExpectRegisteredAndCreatable(kNoClassNamePrefix,
                                 {"Mirren::Math::CFunctionProxy",
                                  "Mirren::Math::CBinaryFunctionProxy",
                                  "Mirren::Math::CFunctionMTRefCountProxy"},
                                 {RegisteredPair<CFunctionProxy, IFunction>(),
                                  RegisteredPair<CBinaryFunctionProxy, IBinaryFunction>(),
                                  RegisteredPair<CFunctionMTRefCountProxy, IFunction>()});
}

// The three proxies have different defaults: the curve proxy returns its argument, the surface
// proxy gives a value between its two arguments, and the reference-counted one holds no function
// and gives zero. Each pointer is asserted before use, so a failed creation ends the test instead
// of dereferencing null.
TEST(MathRegisteredProxyClassesTest, CreatedProxiesNameTheirClassAndStartAtTheirDefault)
{
    const std::unique_ptr<IFunction> curve = CreateById<IFunction>(CFunctionProxy::kClassId);
    ASSERT_NE(curve, nullptr);
    EXPECT_STREQ(curve->GetTypeId(), CFunctionProxy::kClassId);
    // A negative argument tells the identity apart from a zero default or one that drops the sign.
    EXPECT_EQ(curve->Evaluate(-2.5), -2.5);

    const std::unique_ptr<IBinaryFunction> surface =
        CreateById<IBinaryFunction>(CBinaryFunctionProxy::kClassId);
    ASSERT_NE(surface, nullptr);
    EXPECT_STREQ(surface->GetTypeId(), CBinaryFunctionProxy::kClassId);
    // 2.5 is the mean of 1.0 and 4.0. It differs from both arguments, from their sum 5.0 and from
    // their product 4.0.
    EXPECT_EQ(surface->Evaluate(1.0, 4.0), 2.5);

    const std::unique_ptr<IFunction> shared =
        CreateById<IFunction>(CFunctionMTRefCountProxy::kClassId);
    ASSERT_NE(shared, nullptr);
    EXPECT_STREQ(shared->GetTypeId(), CFunctionMTRefCountProxy::kClassId);
    // GetFunction is reached through the concrete class, so the cast is needed, and it also proves
    // which class was created. The pointer is borrowed, and shared stays the owner.
    const auto* const proxy = dynamic_cast<const CFunctionMTRefCountProxy*>(shared.get());
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->GetFunction(), nullptr);
    EXPECT_EQ(shared->Evaluate(7.0), 0.0);
}

// id with the character at index replaced by another one that keeps the shape of an id.
[[nodiscard]] std::string WithCharacterChanged(const char* id, std::size_t index, char character)
{
    std::string changed(id);
    // at() checks the range, so an index past the end of the id throws instead of writing outside
    // the string.
    changed.at(index) = character;
    return changed;
}

TEST(MathRegisteredProxyClassesTest, IdsThatDifferInOneCharacterCreateNothing)
{
    const std::string interfaceId = IFunction::kInterfaceId;
    // The search gives the position of the 4 in "421c", and adding 3 moves on to the c. If the
    // group were not found, npos + 3 would wrap to a small index, which the last check of the test
    // is there to notice.
    const std::size_t lowerCaseC = interfaceId.find("421c") + 3;
    const struct
    {
        const char* name;
        // The ids are held as strings because the helpers return temporaries, and a plain pointer
        // into one would dangle once the table is built.
        std::string classId;
        std::string interfaceId;
    } kCases[] = {
        {"class id, first digit", WithCharacterChanged(CFunctionMTRefCountProxy::kClassId, 1, '4'),
         interfaceId},
        {"class id, last digit", WithCharacterChanged(CFunctionMTRefCountProxy::kClassId, 36, '5'),
         interfaceId},
        {"class id, letter case", MiscasedId(CFunctionMTRefCountProxy::kClassId), interfaceId},
        {"interface id, the lower-case c", CFunctionMTRefCountProxy::kClassId,
         WithCharacterChanged(IFunction::kInterfaceId, lowerCaseC, 'C')},
        {"interface id, first digit", CFunctionMTRefCountProxy::kClassId,
         WithCharacterChanged(IFunction::kInterfaceId, 1, 'F')},
        {"interface id of surfaces", CFunctionMTRefCountProxy::kClassId,
         IBinaryFunction::kInterfaceId},
        {"curve proxy, letter case", MiscasedId(CFunctionProxy::kClassId), interfaceId},
        {"surface proxy, letter case", MiscasedId(CBinaryFunctionProxy::kClassId),
         IBinaryFunction::kInterfaceId},
        {"surface proxy as a curve", CBinaryFunctionProxy::kClassId, interfaceId},
    };
    // An id in braces has 38 characters: index 0 is the opening brace, 1 the first digit, 36 the
    // last digit and 37 the closing brace. The rows therefore stay well formed and fail on the
    // value of an id or on the pairing of two ids.
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Mirren::Runtime::CreateObject(c.classId.c_str(), c.interfaceId.c_str()), nullptr);
    }
    // The changes were made to copies, so interfaceId still holds the original text. Had this
    // character been a capital already, the lower-case row would have passed an unchanged id.
    EXPECT_EQ(interfaceId.at(lowerCaseC), 'c');
}

} // namespace

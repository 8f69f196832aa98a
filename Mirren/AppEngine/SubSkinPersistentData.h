// What a persistent sub-skin keeps in presets and in the plug-in state: whether it shows a skin
// file or inline skin markup, that source, and the values of its own model.
#pragma once

#include "Mirren/AppEngine/ModelState.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"

#include <cstdint>

namespace Mirren::AppEngine
{

// Entries, in the order written: "srcType" (string, "file" for index 0, "string" for index 1,
// nothing for another index), "src" (string, the path or the markup) and "state" (object, the
// model state record). Registered with the runtime object factory under its class id, so that a
// stored state makes it again. One thread at a time.
class CSubSkinPersistentData final : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
    static constexpr const char* kClassId = "{C01F507E-1AD7-494C-819F-CD269B04257B}";
    // The value answers for its class id as for an interface of its own.
    static constexpr const char* kInterfaceId = kClassId;
    static constexpr std::int32_t kFileSource = 0;
    static constexpr std::int32_t kInlineSource = 1;

    // A file source with an empty text and an empty state.
    CSubSkinPersistentData() = default;
    CSubSkinPersistentData(const CSubSkinPersistentData& other) = default;
    CSubSkinPersistentData& operator=(const CSubSkinPersistentData& other) = default;
    ~CSubSkinPersistentData() override;

    // Itself for its class id and for IDynamicPropertyValue's; null for anything else.
    [[nodiscard]] const void* GetInterface(const char* id) const override;
    [[nodiscard]] void* GetInterface(const char* id) override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }

    // True when all three entries were written (an index other than 0 or 1 writes no
    // "srcType" and so fails).
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // An unknown "srcType" keeps the index; a missing "src" or "state" keeps that part. True when
    // both "src" and "state" were read, or else when the stream is incremental.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;
    [[nodiscard]] IDynamicPropertyValue* Clone() const override;
    // True when other is a sub-skin value with the same index and text and a state that writes
    // the same record.
    [[nodiscard]] bool IsEqual(const IDynamicPropertyValue& other) const override;

    // The sub-skin value behind a property's value; null when it holds another kind of value.
    [[nodiscard]] static const CSubSkinPersistentData*
    FromPropertyValue(const DataModel::Objects::IDynamicPropertyValue& propertyValue);

    [[nodiscard]] std::int32_t GetSourceIndex() const { return sourceIndex; }
    void SetSourceIndex(std::int32_t index) { sourceIndex = index; }
    [[nodiscard]] const char* GetSourceText() const { return sourceText.c_str(); }
    void SetSourceText(const char* text) { sourceText = text != nullptr ? text : ""; }
    [[nodiscard]] CModelState& GetModelState() { return modelState; }
    [[nodiscard]] const CModelState& GetModelState() const { return modelState; }

private:
    std::int32_t sourceIndex = kFileSource;
    Core::CCharString sourceText;
    CModelState modelState;
};

} // namespace Mirren::AppEngine

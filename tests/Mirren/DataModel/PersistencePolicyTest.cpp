// The persistence decisions: "persistent", the persistence context (inclusion and exclusion
// lists, whole words), the lock and its context, and the lock flag's own entry.
#include "Mirren/DataModel/DataModelPersistencyPolicy.h"

#include "Mirren/Containers/NamedAttributes.h"

#include "MetadataTestDoubles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace Mirren::DataModel
{
namespace
{

using Objects::CMTSharedMetadata;

const IDataModelPersistencyPolicy& Policy()
{
    return CDataModelPersistencyPolicy::GetInstance();
}

// The attributes of a stream: none at all, a set without "ApplicativeContext", or a context.
enum class Stream
{
    // The position of each value is an index into kContexts below, so a value added or moved here
    // needs the same change there.
    NoAttributes,
    NoContext,
    Preset,
    Undo,
    Init,
    // The beginning of "Preset", used to show that context names are compared as whole words and
    // not as prefixes.
    Pre,
};

class CStreamAttributes
{
public:
    explicit CStreamAttributes(Stream stream) : stream(stream)
    {
        // The first two entries are null: those streams get no "ApplicativeContext" entry at all,
        // which is different from an empty one.
        const char* const kContexts[] = {nullptr, nullptr, "Preset", "Undo", "Init", "Pre"};
        const char* const context = kContexts[static_cast<int>(stream)];
        if (context != nullptr)
            attributes.SetValue("ApplicativeContext", context);
        // A decoy in each set: a policy that took the context from the wrong attribute would find
        // "Preset" here, and the rows without a context would fail.
        attributes.SetValue("Other", "Preset");
    }

    // Returns null for NoAttributes, although the set itself exists. Otherwise the pointer refers
    // to a member, so this object must outlive its use.
    [[nodiscard]] const Containers::IConstNamedAttributes* Get() const
    {
        return stream == Stream::NoAttributes ? nullptr : &attributes;
    }

private:
    Stream stream;
    Containers::CNamedAttributes attributes;
};

using MetadataSetup = std::function<void(CMTSharedMetadata&)>;

TEST(PersistencePolicyTest, DecisionTable)
{
    // The rows fix these rules. "persistent" set to false refuses both directions in any stream. A
    // plain list, or one starting with "+", admits only the contexts it names; one starting with
    // "-" admits all but those. An empty list admits no context, and "-" alone excludes none. A
    // stream without a context passes whatever the list says.
    const struct
    {
        const char* label;
        // Applied to new metadata for each row, so a setup states only what differs from the
        // default.
        MetadataSetup setup;
        Stream stream;
        bool canSave;
        // Differs from canSave only where a lock applies: a locked value is still saved but not
        // loaded. Without a lock context of its own, the lock applies in "Preset" and nowhere
        // else, so "Undo", "Pre" and streams without a context still load.
        bool canLoad;
    } kCases[] = {
        {"no entries", [](CMTSharedMetadata&) {}, Stream::Preset, true, true},
        {"persistent 0", [](CMTSharedMetadata& m) { m.SetPersistent(false); }, Stream::Undo, false,
         false},
        {"persistent 0 without context", [](CMTSharedMetadata& m) { m.SetPersistent(false); },
         Stream::NoAttributes, false, false},
        {"persistent 1", [](CMTSharedMetadata& m) { m.SetPersistent(true); }, Stream::Preset, true,
         true},
        {"Preset;Undo in Preset",
         [](CMTSharedMetadata& m) { m.SetPersistenceContext("Preset;Undo"); }, Stream::Preset, true,
         true},
        {"Preset;Undo in Undo",
         [](CMTSharedMetadata& m) { m.SetPersistenceContext("Preset;Undo"); }, Stream::Undo, true,
         true},
        {"Preset;Undo in Init",
         [](CMTSharedMetadata& m) { m.SetPersistenceContext("Preset;Undo"); }, Stream::Init, false,
         false},
        {"Preset;Undo without context",
         [](CMTSharedMetadata& m) { m.SetPersistenceContext("Preset;Undo"); }, Stream::NoContext,
         true, true},
        {"Preset;Undo without attributes",
         [](CMTSharedMetadata& m) { m.SetPersistenceContext("Preset;Undo"); }, Stream::NoAttributes,
         true, true},
        {"-Undo in Undo", [](CMTSharedMetadata& m) { m.SetPersistenceContext("-Undo"); },
         Stream::Undo, false, false},
        {"-Undo in Preset", [](CMTSharedMetadata& m) { m.SetPersistenceContext("-Undo"); },
         Stream::Preset, true, true},
        {"-Undo in Init", [](CMTSharedMetadata& m) { m.SetPersistenceContext("-Undo"); },
         Stream::Init, true, true},
        {"+Preset in Preset", [](CMTSharedMetadata& m) { m.SetPersistenceContext("+Preset"); },
         Stream::Preset, true, true},
        {"+Preset in Undo", [](CMTSharedMetadata& m) { m.SetPersistenceContext("+Preset"); },
         Stream::Undo, false, false},
        {"empty list in Preset", [](CMTSharedMetadata& m) { m.SetPersistenceContext(""); },
         Stream::Preset, false, false},
        {"empty list without context", [](CMTSharedMetadata& m) { m.SetPersistenceContext(""); },
         Stream::NoContext, true, true},
        {"- alone excludes nothing", [](CMTSharedMetadata& m) { m.SetPersistenceContext("-"); },
         Stream::Undo, true, true},
        {"Pre is not Preset", [](CMTSharedMetadata& m) { m.SetPersistenceContext("Preset"); },
         Stream::Pre, false, false},
        {"Preset is not Presets", [](CMTSharedMetadata& m) { m.SetPersistenceContext("Presets"); },
         Stream::Preset, false, false},
        {"-Pre does not exclude Preset",
         [](CMTSharedMetadata& m) { m.SetPersistenceContext("-Pre"); }, Stream::Preset, true, true},
        {"locked in Preset", [](CMTSharedMetadata& m) { m.SetLocked(); }, Stream::Preset, true,
         false},
        {"locked in Undo", [](CMTSharedMetadata& m) { m.SetLocked(); }, Stream::Undo, true, true},
        {"locked without context", [](CMTSharedMetadata& m) { m.SetLocked(); }, Stream::NoContext,
         true, true},
        {"locked without attributes", [](CMTSharedMetadata& m) { m.SetLocked(); },
         Stream::NoAttributes, true, true},
        {"locked in Pre", [](CMTSharedMetadata& m) { m.SetLocked(); }, Stream::Pre, true, true},
        {"unlocked in Preset", [](CMTSharedMetadata& m) { m.SetLockedDefault(false); },
         Stream::Preset, true, true},
        {"locked by default in Preset", [](CMTSharedMetadata& m) { m.SetLockedDefault(true); },
         Stream::Preset, true, false},
        {"lock_context Undo in Undo",
         [](CMTSharedMetadata& m)
         {
             // A lock context of its own replaces the default one, so loading is now refused in
             // "Undo".
             m.SetLocked();
             m.SetLockContext("Undo");
         },
         Stream::Undo, true, false},
        {"lock_context Undo in Preset",
         [](CMTSharedMetadata& m)
         {
             // The counterpart of the row above: "Preset" is no longer in the lock's context, so
             // the locked value loads there.
             m.SetLocked();
             m.SetLockContext("Undo");
         },
         Stream::Preset, true, true},
        {"lock_context -Undo in Init",
         [](CMTSharedMetadata& m)
         {
             // The lock context follows the same list rules: "-Undo" makes the lock apply
             // everywhere but in "Undo", hence also in "Init".
             m.SetLocked();
             m.SetLockContext("-Undo");
         },
         Stream::Init, true, false},
        {"lock_context without locked", [](CMTSharedMetadata& m) { m.SetLockContext("Preset"); },
         Stream::Preset, true, true},
        {"locked but not persistent",
         [](CMTSharedMetadata& m)
         {
             // The lock does not apply in "Undo", so both refusals come from the persistent flag,
             // which is decisive on its own.
             m.SetLocked();
             m.SetPersistent(false);
         },
         Stream::Undo, false, false},
        {"locked outside the persistence context",
         [](CMTSharedMetadata& m)
         {
             // Again the lock has no effect in "Undo"; the persistence context refuses both
             // directions, and being outside the lock's context does not lift that.
             m.SetLocked();
             m.SetPersistenceContext("Preset");
         },
         Stream::Undo, false, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        // Declared before the description that points to it, so it is destroyed later.
        const std::unique_ptr<CMTSharedMetadata> metadata = Testing::MakeMetadata();
        c.setup(*metadata);
        Objects::CParamInfo description = Testing::MakeParamInfo(0.0);
        description.SetMetadata(metadata.get());
        const CStreamAttributes attributes(c.stream);
        // Both directions are asked with the same attributes and description, so a difference
        // between them comes from the policy alone.
        EXPECT_EQ(Policy().CanSave(attributes.Get(), &description), c.canSave);
        EXPECT_EQ(Policy().CanLoad(attributes.Get(), &description), c.canLoad);
    }
}

TEST(PersistencePolicyTest, WithoutDescriptionOrMetadataEverythingPasses)
{
    // "Preset" is the strictest choice here, being the context in which a lock applies by default;
    // passing in it shows that missing data counts as neither locked nor excluded.
    const CStreamAttributes preset(Stream::Preset);
    EXPECT_TRUE(Policy().CanSave(preset.Get(), nullptr));
    EXPECT_TRUE(Policy().CanLoad(preset.Get(), nullptr));
    // No metadata is set on this description, which is a separate case from having no description
    // at all.
    const Objects::CParamInfo bare = Testing::MakeParamInfo(0.0);
    EXPECT_TRUE(Policy().CanSave(preset.Get(), &bare));
    EXPECT_TRUE(Policy().CanLoad(preset.Get(), &bare));
}

TEST(PersistencePolicyTest, TheLockFlagTravelsOutsideItsLockContext)
{
    // For the flag's own entry the lock context works the other way round: inside it the entry is
    // neither saved nor loaded, outside it both are allowed. A stream without a context counts as
    // outside.
    const struct
    {
        const char* label;
        // Null means that no lock context is set, which leaves the default in force.
        const char* lockContext;
        Stream stream;
        // One expectation serves saving and loading, because the flag's entry is treated alike in
        // both, unlike a locked value.
        bool isLockedEntryKept;
    } kCases[] = {
        {"Preset is the default lock context", nullptr, Stream::Preset, false},
        {"Undo outside the default", nullptr, Stream::Undo, true},
        {"no context", nullptr, Stream::NoContext, true},
        {"no attributes", nullptr, Stream::NoAttributes, true},
        {"lock context Undo, in Undo", "Undo", Stream::Undo, false},
        {"lock context Undo, in Preset", "Undo", Stream::Preset, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        const std::unique_ptr<CMTSharedMetadata> metadata = Testing::MakeMetadata();
        // The flag is on in each row, so the rows differ only in the lock context and the stream.
        metadata->SetLockedDefault(true);
        if (c.lockContext != nullptr)
            metadata->SetLockContext(c.lockContext);
        const CStreamAttributes attributes(c.stream);
        EXPECT_EQ(Policy().CanSaveEntry(attributes.Get(), metadata.get(), "locked"),
                  c.isLockedEntryKept);
        EXPECT_EQ(Policy().CanLoadEntry(attributes.Get(), metadata.get(), "locked"),
                  c.isLockedEntryKept);
        // Only the flag's entry is held back. The entry naming the lock context passes in each
        // row, even where "locked" is refused.
        EXPECT_TRUE(Policy().CanSaveEntry(attributes.Get(), metadata.get(), "lock_context"));
        EXPECT_TRUE(Policy().CanLoadEntry(attributes.Get(), metadata.get(), "lock_context"));
        // Starts with "locked" but is another entry, so the entry name has to be compared as a
        // whole.
        EXPECT_TRUE(Policy().CanSaveEntry(attributes.Get(), metadata.get(), "locked_x"));
    }
}

} // namespace
} // namespace Mirren::DataModel

// The names of the well-known metadata entries: stored next to every object in ".meta" records,
// so they never change.
#pragma once

namespace Mirren::DataModel
{

// A parameter: the object keeps its value when a stream of its lock context is loaded.
inline constexpr char kMetadataLocked[] = "locked";
// A string: the ";"-separated contexts in which "locked" applies ("Preset" when absent).
inline constexpr char kMetadataLockContext[] = "lock_context";
// A string: the contexts in which the object is saved and loaded (every context when absent).
inline constexpr char kMetadataPersistenceContext[] = "persistence_context";
// A parameter: 0 means the object is never saved.
inline constexpr char kMetadataPersistent[] = "persistent";
// A parameter: the object is not editable.
inline constexpr char kMetadataReadOnly[] = "read_only";
// A parameter: the object may be copied by reference.
inline constexpr char kMetadataIsReference[] = "is_reference";
// A parameter: the largest change per step allowed for a parameter.
inline constexpr char kMetadataMaxSlope[] = "max_slope";
// A parameter: the object is private to the plug-in.
inline constexpr char kMetadataSelfPlugin[] = "self_plugin";
// A parameter: the object is restored before all others of its dictionary.
inline constexpr char kMetadataPersistencePriority[] = "persistence_priority";
// A string: the name to show for the object in place of its description's name.
inline constexpr char kMetadataDisplayName[] = "display_name";

// The stream attribute naming the context of a save or load ("Preset", "Undo", "Init",
// "Export").
inline constexpr char kApplicativeContextAttribute[] = "ApplicativeContext";
// The context in which "locked" applies unless "lock_context" names others.
inline constexpr char kDefaultLockContext[] = "Preset";

// Metadata of the object N is stored in the entry N followed by this suffix.
inline constexpr char kMetadataRecordSuffix[] = ".meta";

} // namespace Mirren::DataModel

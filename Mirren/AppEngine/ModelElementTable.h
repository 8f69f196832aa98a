// The words of the MODEL section of a skin: its element names, the attribute values and names
// that the model factory, its pre-parse handlers and the element creators share, and the language
// version that skins read as "_TAVML_VERSION_".
#pragma once

namespace Mirren::AppEngine::ModelElements
{

// The tables keep the language's own order, several names a line.
// clang-format off
inline constexpr const char* kElements[] = {
    "MODEL", "PARAM", "PARAM_ANIMATOR", "CURVE", "SURFACE", "STRING", "PROPERTY", "GROUP",
    "FORMULA_CURVE", "CURVE_FROM_PARAM_OVER_TIME", "FORMULA_PARAM", "FORMULA_SURFACE",
    "SURFACE_FROM_CURVE_OVER_TIME", "PERSISTENT_OBJECTS", "EXPOSED_OBJECTS", "REQUIRED_OBJECTS",
    "FUNCTION_INVOKE_ACTION", "ACTION", "ACTION_TRIGGER", "TIMER", "PARAM_LINK",
    "PARAM_MULTI_LINK", "PARAM_CONNECTION", "PARAM_TO_STRING_LINK", "PARAM_ANIMATED_LINK",
    "CURVE_LINK", "CURVE_MULTI_LINK", "STRING_LINK", "STRING_MULTI_LINK", "SURFACE_LINK",
    "PROPERTY_LINK", "COLLECTION", "FOREACH", "SCRIPT", "SCRIPT_OBJECT_CLASS", "WORKER_MODEL",
    "PERSISTENT_PARAMS", "CURVE_VALUE_PARAM", "SURFACE_VALUE_PARAM"};

inline constexpr const char* kAttributeValues[] = {"true",  "always", "false",
                                                   "never", "modify", "diff"};

// "duration_ms" is listed twice, as the language has always listed it.
inline constexpr const char* kAttributeNames[] = {
    "id", "response_curve", "reverse", "refresh_time_ms", "duration_ms", "param_id",
    "x_param_id", "y_param_id", "curve_id", "surface_id", "action_id", "event_id", "event_ids",
    "name", "comment", "from", "to", "enabled", "alive", "id1", "id2", "param_ids", "object_ids",
    "object_aliases", "mux_function", "type", "min", "max", "default", "unit", "persistent",
    "exposed", "enum_values", "paused", "value_suffix", "drop_trailing_zeros",
    "add_space_after_value", "normalized", "trigger_condition", "mode", "capture_enabled",
    "constraint", "trigger_min", "trigger_max", "separator", "formula", "variable", "x_variable",
    "y_variable", "value_format", "content", "count", "duration_ms", "significant_digits",
    "collection_id", "item_name", "condition_formula", "async", "case_sensitive", "src",
    "requires", "preprocess", "locked", "lock_context", "persistence_context", "script"};

inline constexpr const char kLanguageVersion[] = "2.7.4";

// The skin constants every parse pass of a model factory defines.
inline constexpr const char kParamMaxConstant[] = "_PARAM_MAX_";
inline constexpr const char kParamMaxIntConstant[] = "_PARAM_MAX_INT_";
inline constexpr const char kLanguageVersionConstant[] = "_TAVML_VERSION_";

// The selector elements, named outside the table.
inline constexpr const char* kSelectorElements[] = {
    "PARAM_SELECTOR",    "CONST_PARAM_SELECTOR",    "STRING_SELECTOR",
    "CONST_STRING_SELECTOR", "PROPERTY_SELECTOR", "CONST_PROPERTY_SELECTOR"};

// clang-format on

} // namespace Mirren::AppEngine::ModelElements

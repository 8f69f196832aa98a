// The literals of the GUI core's window classes; each registered name is the module prefix
// followed by one of them (ModuleIdentity.h).
#pragma once

namespace Mirren::GUI
{

inline constexpr const char* kChildWindowClassLiteral = "::_Mirren_GUI_ChildWindowClass64_";
inline constexpr const char* kDoubleClickChildWindowClassLiteral =
    "::_Mirren_GUI_DoubleClickChildWindowClass64_";
inline constexpr const char* kFrameWindowClassLiteral = "::_Mirren_GUI_FrameWindowClass_";
inline constexpr const char* kDialogWindowClassLiteral = "::_Mirren_GUI_DialogWindowClass64_";
inline constexpr const char* kGenericWindowClassLiteral = "::_Mirren_GUI_GenericWindowClass_";
// The generic class whose windows have no close command.
inline constexpr const char* kGenericNoCloseWindowClassLiteral =
    "::_Mirren_GUI_GenericWindowClass_NoClose";
inline constexpr const char* kMainThreadInvokerWindowClassLiteral =
    "::_Mirren_GUI_MainThreadInvokerWindow_";
inline constexpr const char* kThreadInvokerWindowClassLiteral =
    "::_Mirren_GUI_ThreadInvokerWindow64_";

} // namespace Mirren::GUI

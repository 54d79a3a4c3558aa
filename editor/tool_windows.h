// The open tool windows (Overview, Structure list, Page preview, Result file, tool box) and the
// modeless dialog whose keys the message loop routes through the dialog manager.
//
// Each tool window registers itself when it is created and unregisters when it is destroyed;
// the frame answers `ViewHost::tool_window` from here, so the diagram windows, the menu state
// and the modal wrappers all see the same handles. A tool window that must follow the
// diagram (a new layout, another segment, a changed selection) also leaves a refresh
// function, which `refresh_tool_windows` calls for every open one.
#pragma once

#include "core/model/construct.h"
#include "core/platform/message_box.h"  // WindowRef
#include "core/settings/settings.h"     // ToolWindow

namespace zent {

// Records the window of that kind (null: it is closed, and its refresh goes too).
void set_tool_window(ToolWindow which, WindowRef window);
// The open window of that kind, or null.
WindowRef tool_window_of(ToolWindow which);
// Which tool window `window` is, or TOOL_WINDOW_COUNT when it is none of them.
ToolWindow tool_window_kind(WindowRef window);

// The refresh of an open tool window: called with the diagram root (null: no diagram).
using ToolWindowRefresh = void (*)(Construct* root);
void set_tool_window_refresh(ToolWindow which, ToolWindowRefresh refresh);
// Calls the refresh of every open tool window that left one.
void refresh_tool_windows(Construct* root);

// The modeless dialog that is active now (set on WM_ACTIVATE when it becomes active, cleared
// when it goes inactive or is destroyed), or null. The message loop gives it its messages
// first through the dialog manager so that Tab, Enter and Esc work inside it.
void set_active_modeless_dialog(WindowRef dialog);
WindowRef active_modeless_dialog();
// Clears the slot when it holds `dialog` (a window going inactive or being destroyed).
void release_active_modeless_dialog(WindowRef dialog);

// Forgets every window (tests).
void clear_tool_windows();

}  // namespace zent

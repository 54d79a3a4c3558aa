// What the diagram windows need from the frame: its windows, the program instance, the help
// manager's filter and the refreshes of menus and tool windows.
//
// The frame fills one `ViewHost` at start-up, after the frame window and its MDI client
// exist and before the first diagram window opens, and hands it over with `set_view_host`.
// Every member may be left null (tests, or a part of the program that is not there yet):
// a null handle means "no such window" and a null function is skipped, with the fallback
// said at the member. Members are called only from the one thread, never re-entered from
// inside themselves, and must not close or destroy diagram windows.
#pragma once

#include <cstdint>

#include "core/model/construct.h"
#include "core/platform/message_box.h"  // WindowRef
#include "core/settings/settings.h"     // ToolWindow

namespace zent {

// The tool windows whose enabled state is kept around modal dialogs and message boxes are
// those of `ToolWindow`, the same that the settings remember.
constexpr int kToolWindowCount = TOOL_WINDOW_COUNT;

struct ViewHost {
  // The frame window (owner of the diagram windows' commands and messages) and its MDI
  // client (parent of every diagram window). Without an MDI client no window is created.
  WindowRef frame_window = nullptr;
  WindowRef mdi_client = nullptr;
  // The program instance (HINSTANCE) that created the window classes.
  void* instance = nullptr;
  // The class name of the diagram windows (string 53 "lumchild", kept in the program's
  // run state). Fallback: "lumchild".
  const char* child_class_name = nullptr;

  // The help and status-line manager's filter, called first by the diagram window
  // procedure for every message with the window's help id 10138 (wparam and lparam are the
  // message's WPARAM and LPARAM). A non-zero answer is returned at once without further
  // handling. Fallback: every message goes on.
  std::intptr_t (*window_message)(WindowRef window, unsigned message, std::uintptr_t wparam,
                                  std::intptr_t lparam, std::uint16_t help_id) = nullptr;

  // Brings the menu (and toolbar) state in line after a window was activated, closed or its
  // selection changed. Called with the frame window. Fallback: nothing.
  void (*update_command_states)(WindowRef frame) = nullptr;

  // Invalidates the Overview and Page preview windows, refreshes the Structure list for
  // `root` (null: the list shows nothing) and updates the page-count pane of the status
  // bar. Fallback: nothing.
  void (*invalidate_tool_windows)(Construct* root) = nullptr;

  // The open tool window of that kind, or null when it is not open. Used for their titles
  // (Overview, Page preview, Structure list) and for their enabled state around modal
  // dialogs. Fallback: none is open.
  WindowRef (*tool_window)(int which) = nullptr;

  // Whether the program is closing (the frame agreed to close): the last diagram window may
  // then close, and destroying a window destroys the caret. Fallback: not closing.
  bool (*program_closing)() = nullptr;

  // A diagram window was painted while visible: the frame writes the window placement at
  // exit only when this happened once. Fallback: nothing.
  void (*diagram_window_shown)() = nullptr;

  // Clears the undo history when a new tree becomes the document's diagram. Fallback:
  // nothing (no undo history exists yet).
  void (*clear_undo_history)() = nullptr;

  // The id of the command being run (the dispatcher's current command), read when a command
  // group opens and for the Undo item's text. Fallback: 0.
  std::uint16_t (*current_command)() = nullptr;

  // A double click in a diagram window, with the keys held (HeldKeyBits of
  // editor/edit_commands.h): when an attached add-in has a command for it, the frame posts
  // that command to the add-in ("ZentAddInCmd", the command with bit 15 set) and answers
  // true, and the window does nothing else with the click. Called by the mouse handler of
  // the diagram windows. Fallback: no add-in takes it.
  bool (*add_in_double_click)(unsigned keys) = nullptr;
};

// Takes a copy of the host; a later call replaces it. Tests call it with a default
// `ViewHost` to put everything back.
void set_view_host(const ViewHost& host);
const ViewHost& view_host();

}  // namespace zent

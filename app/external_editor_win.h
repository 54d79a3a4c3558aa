// Win32 side of the external editor: the Editors command and dialog 568, and the editing of
// a construct's text in the configured outside editor behind Alt+Enter (2325).
#pragma once

#include <windows.h>

#include "editor/view.h"  // Construct, TextPosition

namespace zent {

// Command 7675: dialog 568 through the help manager (help context 568). 1 when OK stored the
// choice (the frame then marks the settings changed), 0 on Cancel.
int editors_command(HWND frame);

// Edits the text of `construct` (the current view's first selected construct, inside the
// command group the Edit command began, which has joined the selection's text into
// text_work_buffer) in the configured editor; `window` is the diagram
// window, `caret` the text caret ((-1, -1) without one). The frame and the tool windows are
// disabled while the editor runs. 1 when the edited text replaced the selection (the caller
// commits the group), else 0 (the caller aborts it).
int run_external_editor(HWND window, Construct* construct, TextPosition caret);

// Installs run_external_editor behind 2325. Called once at start-up.
void install_external_editor();

// Whether 2325 can run: the ExternalEditor setting is not empty and the editor is installed
// (the menu state asks it).
bool external_editor_configured();

// Whether the current view's first selected construct is edited in the multi-line editor
// window, the only texts 2325 hands to the outside editor (the menu state asks it).
bool selection_edited_in_dialog();

}  // namespace zent

// Dialog procedure of dialog 568 "Editors" (exported by name). The init value is the
// EditorSettings copy to show; OK reads and checks every field before it changes the copy,
// so a refused OK followed by Cancel changes nothing.
extern "C" INT_PTR CALLBACK DLGEXTEDTCONFIG(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Helpers that the program's dialogs share: combo-box list height, selecting a field's
// text, placing a browse button beside its field and the dialog's state after browsing.
#pragma once

#include <windows.h>

namespace zent {

// Makes the dropped-down list of combo box `combo_id` as high as its items: item height
// times the number of items, half an item height more, the height of its edit field and
// two borders.
void fit_combo_list(HWND dialog, int combo_id);

// Gives control `control_id` the focus and selects its whole text.
void select_control_text(HWND dialog, int control_id);

// With the 3-D controls library enabled and loaded: moves button `button_id` to start 2
// pixels right of field `edit_id`, from 1 pixel above to 1 pixel below it, as wide as it
// is high. Otherwise nothing changes.
void place_browse_button(HWND dialog, int edit_id, int button_id);

// After a browse dialog: button `button_id` is no longer drawn as the default one, OK is
// the default button again and field `field_id` has the focus with its text selected.
void end_browse(HWND dialog, int field_id, int button_id);

}  // namespace zent

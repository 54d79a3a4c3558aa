// Taking over a stored font without the font code.
#include "core/document/interchange_import_fonts.h"

namespace zent {

void adopt_stored_font_fallback(FontSpec* current, const FontSpec& stored) {
  if (current && !current->font) *current = stored;
}

}  // namespace zent

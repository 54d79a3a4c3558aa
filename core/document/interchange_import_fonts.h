// Taking over a font that a read file stores when no font code is installed to match it against a device.
#pragma once

#include "core/settings/font_spec.h"

namespace zent {

// The fallback of every read that brings a font with it (an interchange import, a source
// parse): without the font code a record whose font has been made is not replaced under
// it, since the made font belongs to the record it was made from.
void adopt_stored_font_fallback(FontSpec* current, const FontSpec& stored);

}  // namespace zent

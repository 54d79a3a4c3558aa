// The project-browser library's own texts by resource id: the table its string table is made of, and the native stand-in of that string table.
#pragma once

namespace zent {

enum PvTextId : unsigned {
#define ZENT_PV_TEXT(id, name, english, german) name = id,
#include "browser/browser_texts.def"
#undef ZENT_PV_TEXT
};

// String 100: the version text project files must carry (one text for both languages).
constexpr unsigned kPvVersionTextId = 100;
constexpr const char* kPvVersionText = "V2.50";

// The text with resource id `resource_id` (100, or a message id + 44 or + 49); null when
// there is none.
const char* pv_text_resource(unsigned resource_id);

}  // namespace zent

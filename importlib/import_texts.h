// The import library's own texts (English id + 44, German id + 49) as a portable table: the native stand-in of the library's string table, made from the same list.
#pragma once

namespace zent {

enum ImportTextId : unsigned {
#define ZENT_IMP_TEXT(id, name, english, german) name = id,
#include "importlib/importlib_texts.def"
#undef ZENT_IMP_TEXT
};

// The text with resource id `resource_id` (message id + 44 or + 49); null when there is none.
const char* import_text_resource(unsigned resource_id);

}  // namespace zent

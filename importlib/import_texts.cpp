// The import library's texts by resource id, from the list the string table is made of.
#include "importlib/import_texts.h"

namespace zent {
namespace {
struct ImportText {
  unsigned id;
  const char* english;
  const char* german;
};
const ImportText kImportTexts[] = {
#define ZENT_IMP_TEXT(id, name, english, german) {id, english, german},
#include "importlib/importlib_texts.def"
#undef ZENT_IMP_TEXT
};
}  // namespace

const char* import_text_resource(unsigned resource_id) {
  for (const ImportText& t : kImportTexts) {
    if (resource_id == t.id + 44) return t.english;
    if (resource_id == t.id + 49) return t.german;
  }
  return nullptr;
}

}  // namespace zent

// The import library's texts by resource id, from the list the string table is made of.
#include "importlib/import_texts.h"

#include <iterator>

#include "transfer/langres.h"

namespace zent {
namespace {
const LibraryText kImportTexts[] = {
#define ZENT_IMP_TEXT(id, name, english, german) {id, english, german},
#include "importlib/importlib_texts.def"
#undef ZENT_IMP_TEXT
};
}  // namespace

const char* import_text_resource(unsigned resource_id) {
  return library_text_resource(kImportTexts, std::size(kImportTexts), resource_id);
}

}  // namespace zent

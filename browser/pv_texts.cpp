// The project-browser library's texts by resource id, from the list the string table is made of.
#include "browser/pv_texts.h"

#include <iterator>

#include "transfer/langres.h"

namespace zent {
namespace {
const LibraryText kPvTexts[] = {
#define ZENT_PV_TEXT(id, name, english, german) {id, english, german},
#include "browser/browser_texts.def"
#undef ZENT_PV_TEXT
};
}  // namespace

const char* pv_text_resource(unsigned resource_id) {
  if (resource_id == kPvVersionTextId) return kPvVersionText;
  return library_text_resource(kPvTexts, std::size(kPvTexts), resource_id);
}

}  // namespace zent

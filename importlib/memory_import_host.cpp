// The memory host of the portable import.
#include "importlib/memory_import_host.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/platform/codepage.h"
#include "core/platform/texts.h"
#include "importlib/grammar.h"
#include "importlib/import_texts.h"
#include "transfer/langres.h"

namespace zent {
namespace {

// Builds the host that serves a parse from plain memory: file bytes come from a MemorySource,
// texts from the program's and library's tables, blocks from malloc. The window pointer passes
// through unchanged as the instance, so `message` can read the language from the MemoryHostModule
// behind it. The text cache and the grammar image are function statics, filled on first use and
// kept for later parses.
void* instance_of(void* window) { return window; }

// The program's texts that the library asks for, looked up once by number: a parse asks for
// some 270 of them.
struct HostTexts {
  static constexpr unsigned kCached = 12000;
  std::vector<std::string> texts = std::vector<std::string>(kCached);
  // Kept apart from the texts, so that an empty text also counts as looked up.
  std::vector<bool> loaded = std::vector<bool>(kCached);
  std::string other;
  const std::string& get(unsigned id) {
    // Numbers from 12000 up share `other`, so the returned reference holds only until the next
    // such call.
    if (id >= kCached) return other = text(id);
    if (!loaded[id]) {
      texts[id] = text(id);
      loaded[id] = true;
    }
    return texts[id];
  }
};

int host_string(void* instance, unsigned id, char* buf, int size) {
  if (!buf || size <= 0) return 0;
  buf[0] = '\0';
  if (!instance) return 0;
  static HostTexts texts;
  const std::string& t = texts.get(id);
  // One byte stays free for the terminator: a text of 8 bytes in a buffer of 5 gives 4 bytes and
  // returns 4.
  std::size_t n = t.size() < static_cast<std::size_t>(size) ? t.size() : static_cast<std::size_t>(size) - 1;
  std::memcpy(buf, t.data(), n);
  buf[n] = '\0';
  return static_cast<int>(n);
}

int library_string(void*, unsigned id, char* buf, int size) {
  const char* text = import_text_resource(id);
  if (!text) return 0;
  std::size_t n = std::strlen(text);
  if (n >= static_cast<std::size_t>(size)) n = static_cast<std::size_t>(size) - 1;
  std::memcpy(buf, text, n);
  buf[n] = '\0';
  return static_cast<int>(n);
}

int message(void* instance, unsigned id, char* buf, int size) {
  std::uint16_t code = 0;
  if (const MemoryHostModule* module = static_cast<const MemoryHostModule*>(instance)) {
    // The code is laid out low byte first, so 44 becomes the bytes 44 and 0.
    unsigned char resource[2] = {static_cast<unsigned char>(module->language_code & 0xFF),
                                 static_cast<unsigned char>(module->language_code >> 8)};
    code = module->has_language_resource ? language_code_of_resource(resource, sizeof resource)
                                         : kLanguageEnglish;
  }
  return load_localized_string_with(library_string, nullptr, id, code, buf, size);
}

std::size_t read_memory(void* handle, char* buf, std::size_t n) {
  MemorySource* source = static_cast<MemorySource*>(handle);
  if (!source) return 0;
  ++source->reads;
  // Noted before the request is cut to what is left: with size 10, pos 8 and n 4, this records 4,
  // while 2 bytes are copied and the next call returns 0.
  if (n > source->largest_read) source->largest_read = n;
  const std::size_t left = source->size - source->pos;
  if (n > left) n = left;
  if (n) std::memcpy(buf, source->data + source->pos, n);
  source->pos += n;
  return n;
}

void oem_to_ansi_in_place(char* buf, std::size_t n) { oem_to_ansi_buff(buf, buf, n); }

const unsigned char* grammar(std::size_t* size) {
  static unsigned char image[kGrammarResourceSize];
  // A function static is initialized once, so the image is filled on the first call only.
  static bool made = (grammar_resource_image(image), true);
  (void)made;
  *size = sizeof image;
  return image;
}

void* allocate(std::size_t n) { return std::malloc(n); }
void release(void* p) { std::free(p); }

}  // namespace

const ImportHost& memory_import_host() {
  static const ImportHost host = {instance_of, host_string, message, read_memory,
                                  oem_to_ansi_in_place, grammar, allocate, release};
  return host;
}

}  // namespace zent

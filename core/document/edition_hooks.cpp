// Fixed answers of this edition to the hooks of the shared code.
#include "core/document/edition_hooks.h"

namespace zent {

namespace {
// The one piece of state here, shared by the setter and both notifications. It is null from
// program start, so a notification that comes before installation takes the 0 branch.
DocumentModifiedHandler g_document_modified_handler = nullptr;
}  // namespace

Construct* create_resource_construct() { return nullptr; }

Construct* create_program_call_construct() { return nullptr; }

int edit_lum_proc_options(void*, Construct*) { return 1; }

int edit_variable_construct(void*, Construct*) { return 1; }

std::uint32_t free_lum_proc_options(void*) { return 0; }

const char* lum_proc_options_text(const Construct*) { return nullptr; }

void* create_host_construct(const char*, std::uint16_t, std::uint16_t, std::uint16_t) {
  return nullptr;
}

int edit_lum_cond_construct(void*, Construct*, std::uint16_t) { return 1; }

// The result settles what becomes of the copy, so this 0 is not interchangeable with the 1 of
// edit_lum_cond_construct.
int edit_host_command_construct(void*, Construct*) { return 0; }

const char* structure_list_kind76_text(const Construct*) { return nullptr; }

int edit_host_construct_text() { return 1; }

int check_replacement_syntax(const char*, std::uint16_t*, std::uint16_t, std::uint16_t,
                             std::uint16_t) {
  return 0;
}

char* host_construct_text(const Construct*, std::uint16_t) { return nullptr; }

void finish_host_command_construct(Construct*) {}

// A second call replaces the earlier handler; handlers are not chained.
void set_document_modified_handler(DocumentModifiedHandler handler) {
  g_document_modified_handler = handler;
}

// A 0 can mean either that no handler is installed or that the handler returned 0.
std::uint16_t notify_document_modified(std::uint16_t value, std::uint16_t flag) {
  return g_document_modified_handler ? g_document_modified_handler(value, flag) : 0;
}

// The id and number text are dropped: value 1 reaches the handler as (1, 1).
std::uint16_t notify_segment_numbers_changed(std::uint32_t, const char*, std::uint16_t value) {
  return g_document_modified_handler ? g_document_modified_handler(value, 1) : 0;
}

void notify_layout_changed() {}

int edition_command_filter(DocumentFile*, std::uint16_t, std::uint16_t) { return 1; }

// Not even a terminator is written, so callers must initialise both buffers first.
void edition_file_preview(const char*, char*, char*) {}

void edition_recent_menu_hook(void*, RecentList*, std::uint16_t) {}

}  // namespace zent

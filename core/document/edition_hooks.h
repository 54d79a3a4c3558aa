// Hooks that the code shared by every edition calls at fixed points; this edition
// answers each of them with a fixed result, so callers must not expect more.
//
// Window and menu handles are passed as opaque pointers so that the tree code can call
// the hooks without seeing the system's headers.
#pragma once

#include <cstdint>

namespace zent {

struct Construct;
struct DocumentFile;
struct RecentList;

// Creating a construct of kind 70 (resource) or 69 (program call): nothing is created.
Construct* create_resource_construct();
Construct* create_program_call_construct();

// Option dialogs of kinds 27 and 33: always accepted (1), nothing is changed.
int edit_lum_proc_options(void* window, Construct* construct);
int edit_variable_construct(void* window, Construct* construct);

// The option record of a kind-27 construct is not ours to free: nothing is freed, 0.
std::uint32_t free_lum_proc_options(void* options);

// A kind-27 construct shows no options text: null.
const char* lum_proc_options_text(const Construct* construct);

// Payload of a host-language element delivered by an import (kinds 2, 12, 27, 33, 69,
// 70, 71): none, so the element is written without construct data.
void* create_host_construct(const char* text, std::uint16_t kind, std::uint16_t word1,
                            std::uint16_t word2);

// Text edit of kind 12 (sub-kind other than 7): 1 = "changed", the copy replaces the
// construct.
int edit_lum_cond_construct(void* window, Construct* copy, std::uint16_t sub_kind);

// Text edit of kinds 2 and 71: 0 = "unchanged", the caller frees the copy.
int edit_host_command_construct(void* window, Construct* copy);

// The Structure list's text for kind 76: null, so it shows its placeholder.
const char* structure_list_kind76_text(const Construct* construct);

// Editor of host-construct texts: 1. Reached only through special dialog kinds, which
// this edition never has.
int edit_host_construct_text();

// Syntax check of a replacement text: 0 = no error (callers react only to 2);
// `error_position` is not written.
int check_replacement_syntax(const char* text, std::uint16_t* error_position, std::uint16_t zero1,
                             std::uint16_t zero2, std::uint16_t zero3);

// Composed text of a host-language construct: none (null).
char* host_construct_text(const Construct* construct, std::uint16_t part);

// After a kind-2 construct was read: nothing happens.
void finish_host_command_construct(Construct* construct);

// The document's modified state lives with the file commands. They install their
// `set_document_modified` here at start-up, before any document exists:
//   set_document_modified(value, flag) stores `value` as the modified state (a non-zero
//   value with a non-zero flag also marks the document not generated and not exported)
//   and returns the state it had before.
// Until one is installed the two notifications below change nothing and return 0.
// Passing null removes the handler.
using DocumentModifiedHandler = std::uint16_t (*)(std::uint16_t value, std::uint16_t flag);
void set_document_modified_handler(DocumentModifiedHandler handler);

// Forwards to the installed `set_document_modified` (value, flag); returns the previous
// modified state.
std::uint16_t notify_document_modified(std::uint16_t value, std::uint16_t flag);

// Segment numbering changed a segment: marks the document modified with
// `set_document_modified` (value, 1); returns the previous modified state.
std::uint16_t notify_segment_numbers_changed(std::uint32_t segment_id, const char* number_text,
                                             std::uint16_t value);

// The page layout or the views changed: nothing happens.
void notify_layout_changed();

// Asked before every command and before Save: 1 = the command proceeds.
int edition_command_filter(DocumentFile* document, std::uint16_t command_id, std::uint16_t zero);

// Preview of a host-edition file in the file dialog: no texts; the outputs are left as
// they are.
void edition_file_preview(const char* file_name, char* short_info, char* last_modification);

// End of every rebuild of a recent-file menu: nothing happens.
void edition_recent_menu_hook(void* menu, RecentList* list, std::uint16_t first_command_id);

}  // namespace zent

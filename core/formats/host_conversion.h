// Conversion of host-edition diagrams while they are read: cycles, exit conditions, condition chains, selectors and and/or/not condition trees become this edition's constructs with C-style condition texts.
//
// The converter sits inside the full element-stream reader (core/formats/element_stream.h,
// `set_old_element_converter`): with READ_CONVERT_VRX every element is offered to
// `convert_old_element` once its kind, line and header text are read. Child lists are read
// by the full reader with the same flags, so nested host elements are converted too.
// Damaged input clears `load_ok`; conversion shows no message. Constructs made here are
// zero-filled; back links and missing placeholders come from the completion after the load.
//
// Every text composed here stays within the tree-string limit (kTreeTextMaxLength): a longer
// condition is cut and ends in "...".
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/model/construct.h"
#include "core/platform/message_box.h"

namespace zent {

struct TextStream;

// The not operator in condition texts, wherever a host not is turned into text.
constexpr const char kNotOperatorText[] = "!";

// Installs convert_old_element into the element-stream reader (start-up, tests); the
// second takes it out again.
void install_host_conversion();
void remove_host_conversion();

// 1 when the element of this kind was converted and all the rest of it read, 0 to let the
// reader go on. The construct holds the kind and line (and nothing else yet).
int convert_old_element(std::uint16_t kind, Construct* construct, WindowRef window,
                        TextStream* stream, std::uint16_t flags);

// A new statement with the condition text of the condition list at the stream, or a
// placeholder (owner `kind`, role 8) when the text is empty. Null when memory ran out or the
// list is damaged (load_ok clear).
Construct* read_condition_statement(WindowRef window, TextStream* stream, std::uint16_t kind);

// Appends the text of one condition list to the buffer of `size` bytes (at most size - 1
// characters). Kinds other than placeholder, and, or, not, statement and segment clear
// load_ok, as does a list that does not end with LIST_END.
void read_old_condition(WindowRef window, TextStream* stream, std::uint16_t parent_kind,
                        bool top_level, char* buffer, std::size_t size);

// Text edits in place.
void strip_outer_parentheses(char* text);
void strip_title_comment(char* text);
// The label of a single statement: its last ':' goes when it does not belong to a '?'. A
// label left empty makes the statement a placeholder (owner_kind, role).
void strip_label_colon(Construct* list, std::uint16_t owner_kind, std::uint16_t role);

// The list with every element that is not of the branch kind (8 or 30) wrapped into a new
// branch. Null when memory ran out (the list is then freed).
Construct* wrap_in_branches(Construct* list, std::uint16_t branch_kind);

// The rest of a condition chain (kind 7) and of a frame (kind 51), read and converted.
void convert_condition_chain(Construct* construct, WindowRef window, TextStream* stream,
                             std::uint16_t flags);
void convert_frame_to_block(Construct* construct, WindowRef window, TextStream* stream,
                            std::uint16_t flags);

}  // namespace zent

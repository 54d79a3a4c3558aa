// The private clipboard block (a whole binary diagram behind a memory-stream header), its writer and reader, and the plain-text side of Paste.
//
// Copy and Cut put a diagram part on the clipboard as a moveable global block: the 8-byte
// `MemoryStreamHeader` (core/formats/text_stream.h), then a binary diagram file of this edition
// whose root list is one segment wrapping the part. Segment bodies that lie only on file
// are copied into the block as raw records, and the document's own segments keep their
// record offsets: the block is not the document's segment file. Paste reads the block with
// every body at once and new segment ids, and takes the wrapping segment's body.
//
// A block comes from outside the program, so nothing in it is trusted: its header must
// describe the block it stands in, its content must be a diagram of an accepted edition,
// and its root must be a segment.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/model/construct.h"
#include "core/platform/global_memory.h"
#include "core/platform/message_box.h"

namespace zent {

struct FactorySources;

// The text id of the private format's name ("Zentavir(JAV)").
constexpr unsigned kPrivateClipboardFormatNameId = 120;

// A new block holding first..last (to the end of the list when last is null), or null when
// memory ran out or the write failed (nothing is left allocated then). The caller puts it
// on the clipboard, which owns it from then on.
GlobalHandle render_clipboard_diagram(WindowRef window, Construct* first, Construct* last);

// The tree of a clipboard block (all bodies at once, new segment ids, the block's header
// values not taken), or null after the message of what was wrong. The block is not changed.
Construct* load_clipboard_diagram(WindowRef window, GlobalHandle block);

// The diagram part of a tree read from a block: the body of its first element, which must
// be a segment whose body is in memory; the segment and the rest of the root list are freed.
// Null (the tree freed) for anything else, with the structural-error message. The part's
// first back link is null; the caller links it in.
Construct* take_clipboard_part(WindowRef window, Construct* tree);

// A pool string with the text of clipboard data of `size` bytes: the text ends at its NUL or
// at the end of the data, whichever comes first; OEM text becomes ANSI; tabs are expanded
// to blanks at multiples of 8. Null for no data, an empty text, or when memory ran out.
char* clipboard_text_copy(const char* data, std::size_t size, bool oem);

// Occurrences of the character in the text; 0 for a null text.
int count_char(const char* text, char c);

// Replaces each `tab` in place by `fill` characters up to the next multiple of `width`,
// counting columns from `column` (a LF starts the count again at 0; a CR is a column). The
// buffer must have room for the longer text. A width of 0 changes nothing.
void expand_tabs(char* text, int column, char tab, char fill, int width);

// --- The clipboard itself (Windows build: core/formats/clipboard_win.cpp) --------------------------------

// The id of the private format, registered by its name on first use.
unsigned private_clipboard_format();
// Whether the private format is on the clipboard.
bool has_clipboard_diagram();
// The diagram part of the clipboard's private block, or null.
Construct* get_clipboard_diagram(WindowRef window);
// The clipboard's text (CF_TEXT, else CF_OEMTEXT) as a pool string, or null.
char* paste_clipboard_text(WindowRef window);
// The factory's clipboard sources: text, availability of the private format, diagram part.
void fill_clipboard_factory_sources(FactorySources* sources);

}  // namespace zent

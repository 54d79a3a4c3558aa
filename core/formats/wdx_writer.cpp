// Interchange (WDX) writer: keyword table, header, short information, options and the constructs as keyword and text lines.
#include "core/formats/wdx_writer.h"

#include <array>
#include <charconv>
#include <cstring>
#include <ctime>
#include <string>

#include "core/document/document.h"
#include "core/formats/diagram_file.h"
#include "core/formats/element_stream.h"
#include "core/formats/segment_bodies.h"
#include "core/formats/text_stream.h"
#include "core/model/construct.h"
#include "core/model/factory.h"
#include "core/model/pool.h"
#include "core/platform/dos_file.h"
#include "core/platform/helpers.h"
#include "core/platform/message_box.h"
#include "core/platform/texts.h"
#include "core/settings/font_spec.h"
#include "core/settings/settings.h"

namespace zent {

// Writes a construct tree as interchange text: a header line with a time stamp, the short
// information, an options block, then the constructs as keyword lines around their texts and child
// lists. write_wdx_file drives this; write_wdx_elements walks a sibling list and write_construct
// calls it again for child lists, so the nesting in the file follows the recursion. The keyword
// table must be loaded before a line is written, because wdx_keyword gives an empty text without
// it. The line writers return nothing: failures gather in the stream's sticky error, write_ok,
// export_aborted and out_of_memory, and write_wdx_file weighs them at the end.
bool export_aborted = false;

namespace {

// Keyword index of a numbered keyword text.
#define KW(name) (static_cast<int>(IDS_WDX_KEYWORD_##name) - static_cast<int>(kWdxFirstKeywordId))

// The WDX_ constants and the numbered texts are two numberings of one table, so moving a keyword
// text without its constant would put the wrong word into the file.
static_assert(KW(LINE) == WDX_LINE && KW(LAST_LEVEL_ID) == WDX_LAST_LEVEL_ID &&
                  KW(LEVEL) == WDX_LEVEL && KW(LEVEL_BODY) == WDX_LEVEL_BODY &&
                  KW(END_LEVEL) == WDX_END_LEVEL && KW(TEXT) == WDX_TEXT &&
                  KW(END_TEXT) == WDX_END_TEXT && KW(LABEL) == WDX_LABEL,
              "the writer's keyword indices follow the numbered keyword texts");

// One owned string per keyword, indexed as by KW. Null as a whole while nothing is loaded; a null
// entry is a keyword whose text could not be loaded, and wdx_keyword turns it into an empty text.
char** keyword_table = nullptr;

// Both characters are written out here because the stream adds no CR of its own on writing.
const char kLineEnd[] = "\r\n";

// The -1 makes stream_write take the text up to its NUL. The result can be dropped because a
// failed stream stays failed, and write_stopped asks for it later.
void put(TextStream* stream, const char* text) { stream_write(stream, text, -1); }

// For pieces that do not end in a NUL, such as one line inside a longer text. An empty piece, as
// from a blank line, makes no call.
void put_n(TextStream* stream, const char* text, std::size_t n) {
  if (n) stream_write(stream, text, static_cast<int>(n));
}

// The largest value, 4294967295, has 10 digits, so the 12 bytes suffice and to_chars cannot run
// out of room. It writes no NUL, so the length comes from the end pointer.
void put_unsigned(TextStream* stream, std::uint32_t value) {
  char text[12];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
  put_n(stream, text, static_cast<std::size_t>(end.ptr - text));
}

// Whether the write cannot go on: the stream failed, memory ran out or the user stopped it.
bool write_stopped(TextStream* stream) {
  // A stop by the user leaves no trace in the stream, so it is recorded in write_ok. Nothing in
  // this writer sets write_ok back, so it has to be nonzero before an export starts.
  if (export_aborted) write_ok = 0;
  return export_aborted || stream_failed(stream) || out_of_memory();
}

// --- Construct forms ----------------------------------------------------------------------------

// Where the text written after the opening line comes from.
enum class TextForm : std::uint8_t {
  // Nothing stands between the opening line and the closing keyword or the first list.
  NONE,
  LABEL,       // the header text as "Label" lines, when not empty
  LINES,       // the construct's own text (or the edition hook's) as "Line" lines
  VRK,         // kind 2: by its subtype
  LUM_PROC,    // kind 27: LumProcOptions, host text, EndLumProcOptions, LumProcDeclarations
  VARIABLE,    // kind 33: host text, VariableVariants
  COB_PROGRAM, // kind 34: IdDiv
};

// An ender closes its own list and at the same time heads the next one: for KIND_IF, THEN ends the
// condition list and starts the list of ROLE_THEN.
struct ListPart {
  ChildRole role;
  int ender;  // keyword written after the list
};

// One row drives write_construct in the order opening, text, closing, lists. A row has either a
// closing keyword or lists, or neither. An opening of -1 occurs only with TextForm::VRK, which
// writes its own lines. Entries of lists from list_count on are zero and are not read; COB_PROGRAM
// uses all five, so a longer form needs a larger array.
struct ConstructForm {
  std::uint16_t kind;
  int opening;
  TextForm text;
  int closing;  // keyword written after the text by constructs without lists; -1 none
  int list_count;
  ListPart lists[5];
};

// Every kind with its lines; the list order is the order in which the import reads them.
constexpr ConstructForm kForms[] = {
    {KIND_IF, KW(IF), TextForm::LABEL, -1, 3,
     {{ROLE_CONDITION, KW(THEN)}, {ROLE_THEN, KW(ELSE)}, {ROLE_ELSE, KW(END_IF)}}},
    {KIND_WHILE, KW(WHILE), TextForm::LABEL, -1, 2, {{ROLE_CONDITION, KW(WHILE_BODY)}, {ROLE_BODY, KW(END_WHILE)}}},
    {KIND_BLOCK, KW(BLOCK), TextForm::LABEL, -1, 2, {{ROLE_HEADER, KW(BLOCK_BODY)}, {ROLE_BODY, KW(END_BLOCK)}}},
    {KIND_STATEMENT, KW(TEXT), TextForm::LINES, KW(END_TEXT), 0, {}},
    {KIND_FOR, KW(FOR), TextForm::NONE, -1, 2, {{ROLE_HEADER, KW(FOR_BODY)}, {ROLE_BODY, KW(END_FOR)}}},
    {KIND_DO_WHILE, KW(DO_WHILE), TextForm::NONE, -1, 2, {{ROLE_BODY, KW(UNTIL)}, {ROLE_CONDITION, KW(END_DO_WHILE)}}},
    {KIND_BREAK, KW(BREAK), TextForm::NONE, -1, 0, {}},
    {KIND_CONTINUE, KW(CONTINUE), TextForm::NONE, -1, 0, {}},
    {KIND_SWITCH, KW(CSWITCH), TextForm::NONE, -1, 2,
     {{ROLE_HEADER, KW(CSWITCH_BODY)}, {ROLE_BRANCHES, KW(END_CSWITCH)}}},
    {KIND_CASE, KW(CCASE_BRANCH), TextForm::NONE, -1, 2,
     {{ROLE_HEADER, KW(CCASE_BRANCH_BODY)}, {ROLE_BRANCH_BODY, KW(END_CCASE_BRANCH)}}},
    {KIND_DEFAULT, KW(DEFAULT), TextForm::NONE, -1, 1, {{ROLE_BRANCH_BODY, KW(END_DEFAULT)}}},
    {KIND_RETURN, KW(RETURN), TextForm::NONE, -1, 1, {{ROLE_HEADER, KW(END_RETURN)}}},
    {KIND_FUNCTION, KW(FUNCTION), TextForm::NONE, -1, 2, {{ROLE_HEADER, KW(FUNCTION_BODY)}, {ROLE_BODY, KW(END_FUNCTION)}}},
    {KIND_VR_FUNCTION, KW(FUNCTION), TextForm::NONE, -1, 2,
     {{ROLE_HEADER, KW(FUNCTION_BODY)}, {ROLE_BODY, KW(END_FUNCTION)}}},
    {KIND_CLASS, KW(CLASS), TextForm::NONE, -1, 3,
     {{ROLE_HEADER, KW(CLASS_BODY)}, {ROLE_BODY, KW(END_CLASS_BODY)}, {ROLE_TRAILING_DECLARATIONS, KW(END_CLASS)}}},
    {KIND_PRIVATE, KW(PRIVATE), TextForm::NONE, -1, 0, {}},
    {KIND_PUBLIC, KW(PUBLIC), TextForm::NONE, -1, 0, {}},
    {KIND_PROTECTED, KW(PROTECTED), TextForm::NONE, -1, 0, {}},
    // The kinds of the other editions: this edition never makes them, but keeps and writes them.
    {KIND_VRK_COMMAND, -1, TextForm::VRK, -1, 0, {}},
    {KIND_CYCLE, KW(LOOP), TextForm::LABEL, -1, 1, {{ROLE_BODY, KW(END_LOOP)}}},
    {KIND_WHEN_EXIT, KW(WHEN_EXIT), TextForm::NONE, -1, 1, {{ROLE_CONDITION, KW(END_WHEN_EXIT)}}},
    {KIND_ON_CONDITION, KW(ON_CONDITION), TextForm::LABEL, -1, 2,
     {{ROLE_BRANCHES, KW(ON_CONDITION_REST)}, {ROLE_OTHERWISE, KW(END_ON_CONDITION)}}},
    {KIND_ON_CONDITION_BRANCH, KW(ON_CONDITION_BRANCH), TextForm::LABEL, -1, 2,
     {{ROLE_CONDITION, KW(ON_CONDITION_BRANCH_BODY)}, {ROLE_BRANCH_BODY, KW(END_ON_CONDITON_BRANCH)}}},
    {KIND_AND, KW(AND), TextForm::NONE, -1, 1, {{ROLE_CONDITION, KW(END_AND)}}},
    {KIND_OR, KW(OR), TextForm::NONE, -1, 1, {{ROLE_CONDITION, KW(END_OR)}}},
    {KIND_NOT, KW(NOT), TextForm::NONE, -1, 1, {{ROLE_CONDITION, KW(END_NOT)}}},
    {KIND_XOR, KW(XOR), TextForm::NONE, -1, 1, {{ROLE_CONDITION, KW(END_XOR)}}},
    {KIND_LUM_COND, KW(LUM_COND), TextForm::LINES, KW(END_LUM_COND), 0, {}},
    {KIND_ON_SELECTOR, KW(ON_SELECTOR), TextForm::LABEL, -1, 3,
     {{ROLE_HEADER, KW(ON_SELECTOR_LIST)}, {ROLE_BRANCHES, KW(ON_SELECTOR_REST)}, {ROLE_OTHERWISE, KW(END_ON_SELECTOR)}}},
    {KIND_ON_SELECTOR_BRANCH, KW(ON_SELECTOR_BRANCH), TextForm::LABEL, -1, 2,
     {{ROLE_HEADER, KW(ON_SELECTOR_BRANCH_BODY)}, {ROLE_BRANCH_BODY, KW(END_ON_SELECTOR_BRANCH)}}},
    {KIND_CALL, KW(CALL), TextForm::NONE, -1, 1, {{ROLE_HEADER, KW(END_CALL)}}},
    {KIND_WHEN_LEAVE, KW(WHEN_LEAVE), TextForm::NONE, -1, 2,
     {{ROLE_CONDITION, KW(WHEN_LEAVE_BLOCK)}, {ROLE_HEADER, KW(END_WHEN_LEAVE)}}},
    {KIND_LEAVE, KW(LEAVE), TextForm::NONE, -1, 1, {{ROLE_HEADER, KW(END_LEAVE)}}},
    {KIND_IF_ERROR, KW(IF_ERROR), TextForm::NONE, -1, 2, {{ROLE_THEN, KW(IF_ERROR_ELSE)}, {ROLE_ELSE, KW(END_IF_ERROR)}}},
    {KIND_ACTION_BLOCK, KW(ACTION_BLOCK), TextForm::NONE, -1, 3,
     {{ROLE_HEADER, KW(ACTION_BLOCK_BODY)}, {ROLE_BODY, KW(END_ACTION_BLOCK_BODY)}, {ROLE_ABNORMAL_END, KW(END_ACTION_BLOCK)}}},
    {KIND_LUM_PROC, KW(LUM_PROC), TextForm::LUM_PROC, -1, 3,
     {{ROLE_DECLARATIONS, KW(LUM_PROC_BODY)}, {ROLE_BODY, KW(END_LUM_PROC_BODY)}, {ROLE_ABNORMAL_END, KW(END_LUM_PROC)}}},
    {KIND_FREE_FORMAT, KW(FREE_FORMAT), TextForm::LINES, KW(END_FREE_FORMAT), 0, {}},
    {KIND_VARIABLE, KW(VARIABLE), TextForm::VARIABLE, -1, 1, {{ROLE_BODY, KW(END_VARIABLE)}}},
    {KIND_COB_PROGRAM, KW(COB_PROGRAM), TextForm::COB_PROGRAM, -1, 5,
     {{ROLE_DECLARATIONS, KW(ENV_DIV)}, {ROLE_ENVIRONMENT_DIVISION, KW(DATA_DIV)}, {ROLE_DATA_DIVISION, KW(PROC_DIV_PARAM)},
      {ROLE_PARAMETERS, KW(PROC_DIV_BODY)}, {ROLE_BODY, KW(END_COB_PROGRAM)}}},
    {KIND_SECTION, KW(SECTION), TextForm::NONE, -1, 2, {{ROLE_HEADER, KW(SECTION_BODY)}, {ROLE_BODY, KW(END_SECTION)}}},
    {KIND_PARAGRAPH, KW(PARAGRAPH), TextForm::NONE, -1, 2,
     {{ROLE_HEADER, KW(PARAGRAPH_BODY)}, {ROLE_BODY, KW(END_PARAGRAPH)}}},
    {KIND_PERFORM_INLINE, KW(PERFORM_INLINE), TextForm::NONE, -1, 1, {{ROLE_BODY, KW(END_PERFORM_INLINE)}}},
    {KIND_PERFORM_TIMES, KW(PERFORM_TIMES), TextForm::NONE, -1, 2,
     {{ROLE_HEADER, KW(PERFORM_TIMES_BODY)}, {ROLE_BODY, KW(END_PERFORM_TIMES)}}},
    {KIND_PERFORM_AFTER_VARYING, KW(PERFORM_AFTER_VARYING), TextForm::NONE, -1, 2,
     {{ROLE_HEADER, KW(VARYING)}, {ROLE_BODY, KW(END_PERFORM_AFTER_VARYING)}}},
    {KIND_EXIT_PERFORM, KW(EXIT_PERFORM), TextForm::NONE, -1, 0, {}},
    {KIND_EXIT_TO_TEST, KW(EXIT_TO_TEST), TextForm::NONE, -1, 0, {}},
    {KIND_EXIT_PROGRAM, KW(EXIT_PROGRAM), TextForm::NONE, -1, 0, {}},
    {KIND_EXTERNAL_CALL, KW(EXTERNAL_CALL), TextForm::NONE, -1, 2,
     {{ROLE_HEADER, KW(EXTERNAL_CALL_PARAM)}, {ROLE_PARAMETERS, KW(END_EXTERNAL_CALL)}}},
    {KIND_EXCEPTION, KW(EXCEPTION), TextForm::NONE, -1, 4,
     {{ROLE_EXCEPTION, KW(ON_EXCEPTION)}, {ROLE_ON_EXCEPTION, KW(EXCEPTION_BODY)}, {ROLE_THEN, KW(NOT_EXCEPTION_BODY)},
      {ROLE_ELSE, KW(END_EXCEPTION)}}},
    {KIND_EVALUATE, KW(EVALUATE), TextForm::NONE, -1, 3,
     {{ROLE_HEADER, KW(EVALUATE_BODY)}, {ROLE_BRANCHES, KW(EVALUATE_OTHER)}, {ROLE_BODY, KW(END_EVALUATE)}}},
    {KIND_SEARCH, KW(SEARCH), TextForm::NONE, -1, 3,
     {{ROLE_HEADER, KW(AT_END)}, {ROLE_BODY, KW(SEARCH_BODY)}, {ROLE_BRANCHES, KW(END_SEARCH)}}},
    {KIND_ENTRY, KW(ENTRY), TextForm::NONE, -1, 2, {{ROLE_HEADER, KW(ENTRY_USING)}, {ROLE_PARAMETERS, KW(END_ENTRY)}}},
    {KIND_CHOICE, KW(CHOICE), TextForm::NONE, -1, 1, {{ROLE_BRANCHES, KW(END_CHOICE)}}},
    {KIND_ITERATION, KW(ITERATION), TextForm::NONE, -1, 3,
     {{ROLE_HEADER, KW(ITERATION_BODY)}, {ROLE_BODY, KW(END_ITERATION_BODY)}, {ROLE_SECOND_HEADER, KW(END_ITERATION)}}},
    {KIND_FRAME, KW(FRAME), TextForm::NONE, -1, 3,
     {{ROLE_HEADER, KW(FRAME_BODY)}, {ROLE_BODY, KW(END_FRAME_BODY)}, {ROLE_TRAILING_DECLARATIONS, KW(END_FRAME)}}},
    {KIND_JUMP_RESTART, KW(JUMP_RESTART), TextForm::NONE, -1, 0, {}},
    {KIND_PROGRAM_CALL, KW(PROGRAM_CALL), TextForm::NONE, KW(END_PROGRAM_CALL), 0, {}},
    {KIND_RESOURCE, KW(RESOURCE), TextForm::NONE, KW(END_RESOURCE), 0, {}},
    {KIND_VARIANT, KW(VARIANT), TextForm::LINES, KW(END_VARIANT), 0, {}},
};

// form_of uses each row's kind as an index into an array of kLastConstructKind + 1 entries. A
// larger kind would write behind that array, so it is caught at compile time.
constexpr bool forms_fit_kind_range() {
  for (const ConstructForm& form : kForms)
    if (form.kind > kLastConstructKind) return false;
  return true;
}
static_assert(forms_fit_kind_range(), "every form's kind has its place in the table by kind");

// The form of each kind, looked up once per construct on the export's path.
const ConstructForm* form_of(std::uint16_t kind) {
  // Built once, at the first call. Kinds without a row keep a null pointer; if two rows named the
  // same kind, the later one would win.
  static const std::array<const ConstructForm*, kLastConstructKind + 1> by_kind = [] {
    std::array<const ConstructForm*, kLastConstructKind + 1> table{};
    for (const ConstructForm& form : kForms)
      table[form.kind] = &form;
    return table;
  }();
  // The range test covers kinds beyond the table, which get null just like kinds without a row.
  return kind < by_kind.size() ? by_kind[kind] : nullptr;
}

// The construct's text as "Line" lines: its own, or what the edition hook composes.
void write_construct_lines(TextStream* stream, Construct* c, int part) {
  // The text may have been composed for this call, so it goes back through release_construct_text
  // with the same construct. Part 0 is the construct's own text; write_vrk_command also asks for
  // part 1, the program.
  char* text = acquire_construct_text(c, part);
  write_wdx_text_lines(stream, WDX_LINE, text, false);
  release_construct_text(c, text);
}

void write_construct_text(TextStream* stream, Construct* c, TextForm form) {
  switch (form) {
    case TextForm::NONE:
      break;
    case TextForm::LABEL:
      // The false leaves out the label line altogether when the header text is empty.
      write_wdx_text_lines(stream, WDX_LABEL, get_header_text(c), false);
      break;
    case TextForm::LINES:
      write_construct_lines(stream, c, 0);
      break;
    case TextForm::VRK:
      break;  // written by write_vrk_command
    case TextForm::LUM_PROC:
      // The options are framed by their own pair of keywords. The LUM_PROC_DECLARATIONS line after
      // them heads the first list of the form, ROLE_DECLARATIONS, which the ender LUM_PROC_BODY
      // closes, so it must come last here.
      write_wdx_keyword_line(stream, KW(LUM_PROC_OPTIONS), 0);
      write_construct_lines(stream, c, 0);
      write_wdx_keyword_line(stream, KW(END_LUM_PROC_OPTIONS), 0);
      write_wdx_keyword_line(stream, KW(LUM_PROC_DECLARATIONS), 0);
      break;
    case TextForm::VARIABLE:
      write_construct_lines(stream, c, 0);
      // Separates the variable's own text from its ROLE_BODY list, which follows directly and ends
      // with END_VARIABLE.
      write_wdx_keyword_line(stream, KW(VARIABLE_VARIANTS), 0);
      break;
    case TextForm::COB_PROGRAM:
      // Heads the ROLE_DECLARATIONS list, the first of the five; its ender ENV_DIV then heads the
      // next.
      write_wdx_keyword_line(stream, KW(ID_DIV), 0);
      break;
  }
}

// Kind 2: a command (subtype 1) or a statement with its program (subtype 2); others nothing.
void write_vrk_command(TextStream* stream, Construct* c) {
  const VrkCommandRecord* record = vrk_command_record(c);
  // A missing record counts as type 0 and so writes nothing, not even an opening line.
  const std::uint16_t type = record ? record->type : 0;
  if (type == 1) {
    write_wdx_keyword_line(stream, KW(VRK_COMMAND), c->line);
    write_construct_lines(stream, c, 0);
    write_wdx_keyword_line(stream, KW(END_VRK_COMMAND), 0);
  } else if (type == 2) {
    write_wdx_keyword_line(stream, KW(VRK_STATEMENT), c->line);
    // The program comes before the statement's own lines, under its own keyword so that the two
    // texts stay apart. It is released before the next text is acquired, so only one is held at a
    // time.
    char* program = acquire_construct_text(c, 1);
    write_wdx_text_lines(stream, KW(PROGRAM), program, false);
    release_construct_text(c, program);
    write_construct_lines(stream, c, 0);
    write_wdx_keyword_line(stream, KW(END_VRK_STATEMENT), 0);
  }
}

// "Level=id", ":line" when the line is not 0, CR LF.
void write_level_line(TextStream* stream, std::uint32_t id, std::uint16_t line) {
  put(stream, wdx_keyword(WDX_LEVEL));
  put(stream, "=");
  put_unsigned(stream, id);
  if (line) {
    put(stream, ":");
    put_unsigned(stream, line);
  }
  put(stream, kLineEnd);
}

// Writes the level line, the header list and the body, loading the body if it is not in memory.
// Since the body can hold further segments, each enclosing segment keeps its body loaded until its
// inner ones are written.
void write_segment(TextStream* stream, Construct* segment) {
  SegmentInfo* info = segment_info(segment);
  write_level_line(stream, info ? info->segment_id : 0, segment->line);
  write_wdx_elements(stream, get_child(segment, ROLE_HEADER));
  // Must be read before load_segment_body, because afterwards a body fetched for the export could
  // not be told from one that was already in memory and has to stay there.
  const bool was_loaded = (segment_flags(segment) & SEGMENT_BODY_LOADED) != 0;
  // A segment without info is treated like one whose body cannot be loaded: its level line carries
  // id 0 and the export counts as failed.
  if (info && load_segment_body(segment)) {
    write_wdx_keyword_line(stream, WDX_LEVEL_BODY, 0);
    write_wdx_elements(stream, segment_body(segment));
    // A body loaded only for the export goes back to the file.
    if (!was_loaded) discard_segment_body(segment);
  } else {
    // Without its body the file would lose it: the export has failed.
    write_ok = 0;
  }
  // Written in both cases, so a level line keeps its end line even when the body could not be
  // loaded.
  write_wdx_keyword_line(stream, WDX_END_LEVEL, 0);
}

// Placeholders, segments and kind 2 have their own line forms; the other kinds follow their row in
// kForms. Only the opening line carries the construct's line number, the lines after it pass 0.
void write_construct(TextStream* stream, Construct* c) {
  if (c->kind == KIND_PLACEHOLDER) {
    write_wdx_keyword_line(stream, WDX_DUMMY, 0);
    return;
  }
  if (c->kind == KIND_SEGMENT) {
    write_segment(stream, c);
    return;
  }
  const ConstructForm* form = form_of(c->kind);
  // A kind without a row writes no line, and the walk goes on with the next sibling.
  if (!form) return;
  if (form->text == TextForm::VRK) {
    write_vrk_command(stream, c);
    return;
  }
  write_wdx_keyword_line(stream, form->opening, c->line);
  write_construct_text(stream, c, form->text);
  if (form->closing >= 0) write_wdx_keyword_line(stream, form->closing, 0);
  // For KIND_IF this gives the condition list, THEN, the then list, ELSE, the else list, END_IF.
  // An empty list still gets its ender, since the enders alone show where one list stops and the
  // next begins.
  for (int i = 0; i < form->list_count; ++i) {
    write_wdx_elements(stream, get_child(c, form->lists[i].role));
    // The nested list may have stopped halfway, so the test is repeated here. The enders are then
    // left out at every level on the way back, and write_wdx_file reports the failure.
    if (write_stopped(stream)) return;
    write_wdx_keyword_line(stream, form->lists[i].ender, 0);
  }
}

// The text of a font, written even when the record gives none.
void write_font_line(TextStream* stream, int keyword, const FontSpec* font) {
  char text[kFontSpecTextSize];
  font_to_text(font, text, sizeof text);
  write_wdx_text_lines(stream, keyword, text, true);
}

}  // namespace

// --- The keyword table ------------------------------------------------------------------------

bool load_wdx_keywords() {
  // A second call keeps the loaded table and succeeds, so callers need not ask first.
  if (keyword_table) return true;
  // The block has to come zeroed: wdx_keyword and free_wdx_keywords take an entry that was not
  // filled for a null pointer.
  char** table = static_cast<char**>(alloc_block(kWdxKeywordCount * sizeof(char*)));
  if (!table) {
    message_box(IDS_OUT_OF_MEMORY, BOX_SYSTEM_MODAL | BOX_ICON_EXCLAMATION, 0);
    return false;
  }
  for (int i = 0; i < kWdxKeywordCount; ++i) {
    char word[64];
    // A keyword without a text is no failure; its entry stays unfilled and the loop goes on.
    if (load_text(kWdxFirstKeywordId + static_cast<unsigned>(i), word, sizeof word) > 0) {
      table[i] = pool_strdup(word);
      if (!table[i]) {
        // The half-filled table is made the current one so that free_wdx_keywords can release the
        // words copied so far and the table itself. That also resets the pointer to null, so a
        // later call can try again.
        keyword_table = table;
        free_wdx_keywords();
        message_box(IDS_OUT_OF_MEMORY, BOX_SYSTEM_MODAL | BOX_ICON_EXCLAMATION, 0);
        return false;
      }
    }
  }
  // Set only once the loop is through, so wdx_keywords_loaded does not report a table still being
  // filled.
  keyword_table = table;
  return true;
}

// Pointers handed out by wdx_keyword are invalid after this. Calling it again does nothing,
// because the table pointer is null by then.
void free_wdx_keywords() {
  if (!keyword_table) return;
  for (int i = 0; i < kWdxKeywordCount; ++i) free_block(keyword_table[i]);
  free_block(keyword_table);
  keyword_table = nullptr;
}

// write_wdx_file asks this to learn whether the table is its own to free.
bool wdx_keywords_loaded() { return keyword_table != nullptr; }

// The text belongs to the table, so callers must not free it. It is never null: an index out of
// range, a missing entry or an unloaded table gives an empty text, which can go straight to put.
const char* wdx_keyword(int index) {
  if (!keyword_table || index < 0 || index >= kWdxKeywordCount || !keyword_table[index]) return "";
  return keyword_table[index];
}

// --- Line forms -------------------------------------------------------------------------------

void write_wdx_keyword_line(TextStream* stream, int keyword, std::uint16_t line) {
  put(stream, wdx_keyword(keyword));
  if (line) {
    put(stream, ":");
    put_unsigned(stream, line);
  } else {
    put(stream, ";");
  }
  put(stream, kLineEnd);
}

// Repeats the keyword for every line of the text, so no bare text line gets into the file: "a", CR
// LF, "b" comes out as two lines, "=a" and "=b" behind the keyword. A text that ends in a line end
// gives a last line with nothing after the equals sign, which keeps that line end visible.
void write_wdx_text_lines(TextStream* stream, int keyword, const char* text, bool when_empty) {
  const char* word = wdx_keyword(keyword);
  // Null and empty are treated alike. With when_empty the keyword still appears with an empty
  // value; without it there is no line.
  if (!text || !*text) {
    if (when_empty) {
      put(stream, word);
      put(stream, "=");
      put(stream, kLineEnd);
    }
    return;
  }
  const char* p = text;
  for (;;) {
    // Stops at CR, LF or the NUL, so n is 0 for a blank line.
    const std::size_t n = std::strcspn(p, "\r\n");
    put(stream, word);
    put(stream, "=");
    put_n(stream, p, n);
    put(stream, kLineEnd);
    p += n;
    // Tested after the line is written, so the last line is not lost when no line end follows it.
    // Below, the longest line end is tried first; otherwise CR CR LF would count as two and add an
    // empty line. The comparisons stop at the first mismatch, so they do not read past the NUL.
    if (!*p) return;
    // The line end as the text has it: CR CR LF (a soft break), CR LF, a lone CR or LF.
    if (p[0] == '\r' && p[1] == '\r' && p[2] == '\n')
      p += 3;
    else if (p[0] == '\r' && p[1] == '\n')
      p += 2;
    else
      p += 1;
  }
}

// --- Writing ----------------------------------------------------------------------------------

void write_wdx_options(TextStream* stream) {
  // Writes the display settings, fonts and last level id between the two options keywords. The
  // choices appear as words from the text resources, so the file holds whatever words those
  // resources have.
  write_wdx_keyword_line(stream, WDX_OPTIONS, 0);
  write_wdx_text_lines(stream, WDX_IF_LAYOUT,
                       text(display_option(OPTION_IF_VERTICAL) ? IDS_WORD_VERTICAL : IDS_WORD_HORIZONTAL).c_str(),
                       true);
  write_wdx_text_lines(stream, WDX_LEVEL_NUMBERS,
                       text(display_option(OPTION_SEGMENT_NUMBERS) ? IDS_WORD_YES : IDS_WORD_NO).c_str(), true);
  write_wdx_text_lines(stream, WDX_LINE_NUMBERS,
                       text(display_option(OPTION_LINE_NUMBERS) ? IDS_WORD_YES : IDS_WORD_NO).c_str(), true);
  write_font_line(stream, WDX_SCREEN_FONT, &screen_font);
  write_font_line(stream, WDX_PRINTER_FONT, &printer_font);
  // Put together by hand because the value is a number; the result has the same keyword, equals
  // sign and value form as the text lines above.
  put(stream, wdx_keyword(WDX_LAST_LEVEL_ID));
  put(stream, "=");
  put_unsigned(stream, last_level_id);
  put(stream, kLineEnd);
  write_wdx_keyword_line(stream, WDX_END_OPTIONS, 0);
}

// Asks before each construct, so a stop by the user or a full disk takes effect between
// constructs. A null list writes nothing. The recursion with write_construct goes as deep as the
// constructs are nested.
void write_wdx_elements(TextStream* stream, Construct* list) {
  for (Construct* c = list; c; c = c->next) {
    if (write_stopped(stream)) return;
    write_construct(stream, c);
  }
}

// A true result covers only what the stream has taken so far: up to a buffer of 4096 bytes may
// still wait for stream_close, so the caller must check that result too.
bool write_wdx_file(TextStream* stream, Construct* tree, std::uint32_t now) {
  // Has to be asked before the load below, after which the answer would be true in any case.
  const bool loaded_here = !wdx_keywords_loaded();
  // Nothing has been written at this point, and load_wdx_keywords has already shown its message.
  if (!load_wdx_keywords()) return false;

  // The header line and the document's last-modification text carry the same stamp.
  char* stamp = document_detail::format_time_stamp(now);
  std::string header = text(IDS_EDITION_SHORT);
  header += " V";
  header += text(IDS_SOURCE_FORMAT_VERSION);
  header += " ";
  // Without a stamp the header ends after the version and a blank, and the export goes on.
  if (stamp) header += stamp;
  write_wdx_text_lines(stream, WDX_ZENTAVIR, header.c_str(), true);
  // The stamp's block passes to last_modification, so the old one is freed first and the new one
  // must not be freed here. The document takes the new stamp even if the writing below fails.
  if (stamp) {
    free_block(last_modification);
    last_modification = stamp;
    last_modification_time = now;
  }

  // The two keywords are written even when the short information is empty; only the lines between
  // them fall away.
  write_wdx_keyword_line(stream, WDX_SHORT_INFO, 0);
  write_wdx_text_lines(stream, WDX_LINE, short_info, false);
  write_wdx_keyword_line(stream, WDX_END_SHORT_INFO, 0);
  write_wdx_options(stream);
  // A null tree still gives a file with header, short information and options.
  if (tree) write_wdx_elements(stream, tree);

  // All four signs are needed: a body that could not be loaded shows only in write_ok, and a stop
  // after the last test in write_stopped only in export_aborted.
  const bool ok = write_ok && !export_aborted && !stream_failed(stream) && !out_of_memory();
  // Records the drive for the report after the command. The null test comes first because without
  // a stream there is no drive to ask for.
  if (stream && stream_failed(stream)) full_disk_drive = stream_drive(stream);
  // A table loaded by the caller stays loaded, so several files can be written with one load.
  if (loaded_here) free_wdx_keywords();
  return ok;
}

// The current time in seconds is cut to 32 bits, which unsigned lasts until the year 2106.
bool write_wdx_file(TextStream* stream, Construct* tree) {
  return write_wdx_file(stream, tree, static_cast<std::uint32_t>(std::time(nullptr)));
}

// --- The stream -------------------------------------------------------------------------------

std::uint16_t wdx_stream_flags() { return settings.wdx_oem ? STREAM_OEM : 0; }

// The caller owns the stream and ends it with stream_close. A null or empty path returns before
// stream_open is reached, so last_stream_error keeps its earlier value in that case.
TextStream* open_wdx_stream(const char* path) {
  if (!path || !*path) return nullptr;
  return stream_open(path, nullptr, DOS_OPEN_CREATE | DOS_OPEN_WRITE, wdx_stream_flags());
}

}  // namespace zent

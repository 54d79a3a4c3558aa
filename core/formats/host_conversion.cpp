// Conversion of host-edition elements into this edition's constructs, inside the full element-stream reader.
#include "core/formats/host_conversion.h"

#include <cstring>
#include <string>

#include "core/model/copy_free.h"
#include "core/formats/diagram_file.h"
#include "core/formats/element_stream.h"
#include "core/platform/helpers.h"
#include "core/model/pool.h"
#include "core/formats/text_stream.h"
#include "core/platform/texts.h"
#include "core/model/work_buffers.h"

namespace zent {
namespace {

// Index of the prompt "expression" among the placeholder prompts (text 1700 + index).
constexpr int kExpressionPrompt = IDS_PROMPT_EXPRESSION - kFirstPlaceholderTextId;
// Room for the longest text a tree string can carry, with its terminator.
constexpr std::size_t kComposeSize = kTreeTextMaxLength + 1;

const char kAndSeparator[] = " &&\r\n";
const char kOrSeparator[] = " ||\r\n";
// Both semicolons with nothing around them leave the parts of the for header blank, so the loop
// made by convert_cycle has no end condition of its own.
const char kCycleHeader[] = ";;";

// Joins the two failure signals: load_ok and the stream's own error state. Once either reports a
// failure, read_u8, read_u16 and read_list stop touching the stream, so a conversion can return
// after a failed step and leave the caller to free what is attached so far.
bool ok(TextStream* s) { return load_ok != 0 && !stream_failed(s); }

void fail() { load_ok = 0; }

// --- Reading primitives ---------------------------------------------------------------------

bool read_u8(TextStream* s, std::uint8_t* value) {
  if (!ok(s)) return false;
  if (stream_read(s, value, 1) != 1) {
    fail();
    return false;
  }
  return true;
}

// The low byte comes first: the bytes 0x34 0x12 give 0x1234. On failure *value is left as it was,
// so the result must be tested before the value is used.
bool read_u16(TextStream* s, std::uint16_t* value) {
  std::uint8_t b[2];
  if (!ok(s)) return false;
  if (stream_read(s, b, 2) != 2) {
    fail();
    return false;
  }
  *value = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  return true;
}

// Reads and drops the bytes in pieces of up to 16, so a 12-byte record header takes one read. With
// n at 0 or below nothing is read and the answer is true, whatever the state of the stream.
bool skip(TextStream* s, int n) {
  std::uint8_t scratch[16];
  while (n > 0) {
    int k = n < static_cast<int>(sizeof scratch) ? n : static_cast<int>(sizeof scratch);
    if (!ok(s) || stream_read(s, scratch, k) != k) {
      fail();
      return false;
    }
    n -= k;
  }
  return true;
}

// Null can mean an empty list or a failure, which callers tell apart with ok(). After a failure a
// partial list may come back, so the result has to be attached or freed even then.
Construct* read_list(WindowRef w, TextStream* s, std::uint16_t flags) {
  if (!ok(s)) return nullptr;
  return read_construct_list(w, s, flags);
}

void free_list(Construct* list) { free_construct_list(nullptr, list); }

// --- Small constructors ---------------------------------------------------------------------

Construct* new_construct(std::uint16_t kind) {
  Construct* c = alloc_construct(kind);
  if (!c) fail();
  return c;
}

Construct* new_placeholder(std::uint16_t owner_kind, std::uint16_t role) {
  Construct* c = new_construct(KIND_PLACEHOLDER);
  set_placeholder_place(c, owner_kind, role);
  return c;
}

// The text is copied into the pool, so the caller keeps its buffer and may free it at once. If the
// copy fails, the new construct is released and load_ok cleared.
Construct* new_statement(const char* text) {
  Construct* c = new_construct(KIND_STATEMENT);
  if (!c) return nullptr;
  char* copy = pool_strdup(text);
  if (!copy) {
    free_block(c);
    fail();
    return nullptr;
  }
  set_construct_text(c, copy);
  return c;
}

// The conversions treat a list holding one placeholder and nothing else as having no content. A
// placeholder followed by another element does not count.
bool is_lone_placeholder(const Construct* list) {
  return list && list->kind == KIND_PLACEHOLDER && !list->next;
}

// Appends `tail` behind the last element of `list`; answers the joined list.
Construct* join(Construct* list, Construct* tail) {
  if (!list) return tail;
  if (tail) {
    Construct* last = last_in_list(list);
    last->next = tail;
    tail->back = last;
  }
  return list;
}

// Turns a construct without lists or side record into a placeholder, freeing its text.
void become_placeholder(Construct* c, std::uint16_t owner_kind, std::uint16_t role) {
  // The text has to be freed before the payload is reset, because its pointer can no longer be
  // fetched afterwards.
  free_block(get_construct_text(c));
  c->payload = ConstructPayload{};
  c->kind = KIND_PLACEHOLDER;
  set_placeholder_place(c, owner_kind, role);
}

// --- Composing condition texts ---------------------------------------------------------------

// A text being composed into a buffer of `size` bytes; like append_with_ellipsis, a text
// that does not fit is cut and the buffer ends in "...". The length is kept, so that long
// conditions are not measured again for every part.
struct Composer {
  char* buffer;
  std::size_t size;
  std::size_t length;
  bool full;

  // Starts at the end of whatever text the buffer already holds, so the buffer must be initialised
  // first. If no NUL is found within the size, the last byte becomes one and the composer counts
  // as full.
  Composer(char* b, std::size_t n) : buffer(b), size(n), length(0), full(false) {
    while (length < size && buffer[length]) ++length;
    if (length >= size) {
      length = size - 1;
      buffer[length] = '\0';
      full = true;
    }
  }

  // With a size of 8 and "abcd" held, appending "efgh" leaves room for 3 characters: "abcdefg" is
  // built, then its last three become dots, giving "abcd...". From then on full makes further
  // appends do nothing, so no later part can land behind the dots.
  void append(const char* text) {
    if (!text || !*text || full) return;
    std::size_t n = std::strlen(text);
    std::size_t room = size - 1 - length;
    if (n <= room) {
      std::memcpy(buffer + length, text, n);
      length += n;
      buffer[length] = '\0';
      return;
    }
    std::memcpy(buffer + length, text, room);
    length = size - 1;
    buffer[length] = '\0';
    if (size - 1 > 2) std::memcpy(buffer + size - 4, "...", 3);
    full = true;
  }
};

// A composition buffer of its own for each text: a condition may hold a segment whose
// title is read in full, and nothing read there may overwrite the text being composed.
char* new_compose_buffer() {
  char* buffer = static_cast<char*>(alloc_block(kComposeSize));
  if (!buffer) fail();
  return buffer;
}

// The text that stands for a missing expression inside a composed condition. The shared form is
// used when it exists, otherwise one is made and freed again after copying. The result is empty
// when none could be made, which convert_do_while checks before comparing with it.
std::string expression_form() {
  if (placeholder_forms && placeholder_forms[kExpressionPrompt])
    return placeholder_forms[kExpressionPrompt];
  char* form = make_placeholder_form(text(IDS_PROMPT_EXPRESSION).c_str());
  std::string result = form ? form : "";
  free_block(form);
  return result;
}

// The first three characters are compared as text, so "3.1" passes and "2.9" does not. The flags
// byte and the id came in at different sub-versions, so a file of sub-version 4 has the byte but
// no id.
bool segment_has_flag_byte() {
  return std::strncmp(file_version, "3.0", 3) >= 0 && file_format_subversion >= 3;
}
bool segment_has_id() {
  return std::strncmp(file_version, "3.0", 3) >= 0 && file_format_subversion >= 6;
}

int g_condition_depth = 0;

// Bounds the recursion of read_condition_into, which does not pass through the list reader for
// nested operators. The count goes up even when the limit is exceeded, and the destructor takes it
// down again on every return path, so it stays balanced after a damaged file.
struct ConditionNesting {
  bool ok_;
  ConditionNesting() : ok_(++g_condition_depth <= kMaxListNesting) {
    if (!ok_) fail();
  }
  ~ConditionNesting() { --g_condition_depth; }
  ConditionNesting(const ConditionNesting&) = delete;
  ConditionNesting& operator=(const ConditionNesting&) = delete;
};

// Turns a stored condition list straight into text without building constructs. Each recursion
// consumes one list including its end byte. The parent kind picks the separator between elements,
// and top suppresses the parentheses around a plain statement and the text for a placeholder. With
// parent KIND_AND and top false, the statements a and b give "(a) &&", a line break and "(b)".
// After a failure the text in out is only partial, so callers must check ok() before using it.
void read_condition_into(WindowRef w, TextStream* s, std::uint16_t parent, bool top,
                         Composer& out) {
  ConditionNesting nesting;
  if (!nesting.ok_) return;
  std::uint8_t control;
  if (!read_u8(s, &control)) return;
  bool first = true;
  while (control == ELEMENT_MARK) {
    if (!first) {
      if (parent == KIND_AND) out.append(kAndSeparator);
      if (parent == KIND_OR) out.append(kOrSeparator);
    }
    first = false;
    std::uint16_t kind, line;
    if (!read_u16(s, &kind) || !read_u16(s, &line)) return;
    switch (kind) {
      case KIND_PLACEHOLDER: {
        std::uint16_t owner, role;
        if (!read_u16(s, &owner) || !read_u16(s, &role)) return;
        // At the top a placeholder adds nothing, so an empty condition leaves an empty buffer,
        // which read_condition_statement turns back into a placeholder. Deeper down the operator
        // needs an operand, so the prompt form is written.
        if (!top) out.append(expression_form().c_str());
        break;
      }
      case KIND_AND:
      case KIND_OR:
      case KIND_NOT:
        // A nested operator is bracketed as a whole, which keeps its grouping when an or stands
        // inside an and.
        out.append("(");
        if (kind == KIND_NOT) out.append(kNotOperatorText);
        read_condition_into(w, s, kind, false, out);
        out.append(")");
        break;
      case KIND_STATEMENT: {
        char* text = read_tree_string(w, s);
        if (!top) out.append("(");
        out.append(text);
        if (!top) out.append(")");
        free_block(text);
        break;
      }
      case KIND_SEGMENT: {
        // A refinement of a condition: its title goes, its body is part of this condition.
        if (segment_has_flag_byte() && !skip(s, 1)) return;
        if (segment_has_id() && !skip(s, 4)) return;
        // The title has to be read to get past it, though its text is dropped. Passing flags 0
        // asks for no line keeping and no conversion.
        free_list(read_list(w, s, 0));
        // The record length is not used, because the body follows directly and is read here in
        // place. Parent and top are handed on unchanged, so the body's elements are joined as if
        // they stood in the enclosing list.
        if (!ok(s) || !skip(s, static_cast<int>(kSegmentRecordHeaderSize))) return;
        read_condition_into(w, s, parent, top, out);
        break;
      }
      default:
        // No other kind belongs in a condition: the stream is damaged here.
        fail();
        return;
    }
    if (!ok(s) || !read_u8(s, &control)) return;
  }
  // The loop ends on any byte that is not an element mark, and of those only the list end is
  // valid.
  if (control != LIST_END) fail();
}

// --- Conversions, one per host kind ------------------------------------------------------------

void convert_if(Construct* c, WindowRef w, TextStream* s, std::uint16_t flags) {
  // The three reads must follow the order in the stream: condition, then, else. Each list is
  // attached as soon as it is read, so a later failure leaves it reachable from the construct.
  set_child(read_condition_statement(w, s, KIND_IF), c, ROLE_CONDITION);
  if (!ok(s)) return;
  set_child(read_list(w, s, flags), c, ROLE_THEN);
  if (!ok(s)) return;
  set_child(read_list(w, s, flags), c, ROLE_ELSE);
}

void convert_while(Construct* c, WindowRef w, TextStream* s, std::uint16_t flags) {
  set_child(read_condition_statement(w, s, KIND_WHILE), c, ROLE_CONDITION);
  if (!ok(s)) return;
  set_child(read_list(w, s, flags), c, ROLE_BODY);
}

void convert_cycle(Construct* c, WindowRef w, TextStream* s, std::uint16_t flags) {
  c->kind = KIND_FOR;
  set_child(new_statement(kCycleHeader), c, ROLE_HEADER);
  if (!ok(s)) return;
  set_child(read_list(w, s, flags), c, ROLE_BODY);
}

void convert_when_exit(Construct* c, WindowRef w, TextStream* s) {
  c->kind = KIND_IF;
  set_child(read_condition_statement(w, s, KIND_IF), c, ROLE_CONDITION);
  if (!ok(s)) return;
  // The stream holds only the condition for this element; the break and the else placeholder are
  // made here, so nothing more is read.
  set_child(new_construct(KIND_BREAK), c, ROLE_THEN);
  set_child(new_placeholder(KIND_IF, ROLE_ELSE), c, ROLE_ELSE);
}

// Handles an operator that stands as an element of its own, not inside a condition. The whole
// expression becomes one statement text: an and of a and b gives "((a) &&", a line break and
// "(b))". The outer parentheses stay, unlike in read_condition_statement.
void convert_operator(Construct* c, std::uint16_t kind, WindowRef w, TextStream* s) {
  c->kind = KIND_STATEMENT;
  char* buffer = new_compose_buffer();
  if (!buffer) return;
  buffer[0] = '\0';
  Composer out(buffer, kComposeSize);
  out.append("(");
  if (kind == KIND_NOT) out.append(kNotOperatorText);
  read_condition_into(w, s, kind, false, out);
  out.append(")");
  if (ok(s)) {
    char* text = pool_strdup(buffer);
    if (!text) fail();
    set_construct_text(c, text);
  }
  free_block(buffer);
}

void convert_block(Construct* c, WindowRef w, TextStream* s, std::uint16_t flags) {
  Construct* title = read_list(w, s, flags);
  set_child(title, c, ROLE_HEADER);
  if (!ok(s)) return;
  if (title && title->kind == KIND_STATEMENT) {
    char* text = get_construct_text(title);
    strip_title_comment(text);
    if (!text || !*text) become_placeholder(title, KIND_BLOCK, ROLE_HEADER);
  }
  set_child(read_list(w, s, flags), c, ROLE_BODY);
}

// The default that a selector's otherwise list becomes, followed by whatever else the list
// held (wrapped into cases), or null when it holds nothing. The list is used up.
Construct* default_from_otherwise(Construct* otherwise) {
  if (!otherwise) return nullptr;
  if (is_lone_placeholder(otherwise)) {
    free_list(otherwise);
    return nullptr;
  }
  Construct* result = new_construct(KIND_DEFAULT);
  if (!result) {
    free_list(otherwise);
    return nullptr;
  }
  // Anything but a leading case goes under the default unchanged, as one body.
  if (otherwise->kind != KIND_CASE) {
    set_child(otherwise, result, ROLE_BRANCH_BODY);
    return result;
  }
  Construct* branch = otherwise;
  Construct* rest = branch->next;
  // free_list takes the whole list and the children with it, so both the following elements and
  // the body must be unlinked before the branch is freed.
  branch->next = nullptr;
  if (rest) rest->back = nullptr;
  Construct* body = get_child(branch, ROLE_BRANCH_BODY);
  set_child(nullptr, branch, ROLE_BRANCH_BODY);
  free_list(branch);  // the label list goes with it
  set_child(body, result, ROLE_BRANCH_BODY);
  if (rest) join(result, wrap_in_branches(rest, KIND_CASE));
  return result;
}

void convert_selector(Construct* c, WindowRef w, TextStream* s, std::uint16_t flags) {
  c->kind = KIND_SWITCH;
  set_child(read_list(w, s, flags), c, ROLE_HEADER);
  if (!ok(s)) return;
  Construct* branches = read_list(w, s, flags);
  // Attached before the otherwise list is read, so that a failure there leaves the branches owned
  // by the construct.
  set_child(branches, c, ROLE_BRANCHES);
  if (!ok(s)) return;
  Construct* otherwise = read_list(w, s, flags);
  if (!ok(s)) {
    free_list(otherwise);
    return;
  }
  // wrap_in_branches relinks or frees the list, so the construct must not hold it meanwhile; on
  // failure the slot would otherwise point at freed elements.
  set_child(nullptr, c, ROLE_BRANCHES);
  branches = wrap_in_branches(branches, KIND_CASE);
  set_child(branches, c, ROLE_BRANCHES);
  if (!ok(s)) {
    free_list(otherwise);
    return;
  }
  Construct* tail = default_from_otherwise(otherwise);
  // With no branches the join answers the default itself, so the list is attached again to pick up
  // a possibly new head.
  if (tail) set_child(join(branches, tail), c, ROLE_BRANCHES);
}

void convert_selector_branch(Construct* c, WindowRef w, TextStream* s, std::uint16_t flags) {
  c->kind = KIND_CASE;
  Construct* label = read_list(w, s, flags);
  set_child(label, c, ROLE_HEADER);
  if (!ok(s)) return;
  strip_label_colon(label, KIND_CASE, ROLE_HEADER);
  Construct* body = read_list(w, s, flags);
  if (!ok(s)) {
    free_list(body);
    return;
  }
  // A case without a break would run on into the next one, so each converted branch ends in one.
  // An empty branch becomes a break alone.
  if (!body || is_lone_placeholder(body)) {
    free_list(body);
    body = new_construct(KIND_BREAK);
  } else {
    join(body, new_construct(KIND_BREAK));
  }
  set_child(body, c, ROLE_BRANCH_BODY);
}

// The stream holds the body first and the condition second. The condition is negated by writing
// the not operator into the buffer before the condition text; reading with top false puts
// parentheses around a plain statement, so for a the operator is followed by "(a)" and covers all
// of it.
void convert_do_while(Construct* c, WindowRef w, TextStream* s, std::uint16_t flags) {
  set_child(read_list(w, s, flags), c, ROLE_BODY);
  if (!ok(s)) return;
  char* buffer = new_compose_buffer();
  if (!buffer) return;
  buffer[0] = '\0';
  Composer out(buffer, kComposeSize);
  out.append(kNotOperatorText);
  const std::size_t operator_length = std::strlen(kNotOperatorText);
  read_condition_into(w, s, KIND_DO_WHILE, false, out);
  if (ok(s)) {
    const std::string form = expression_form();
    const char* text = buffer;
    const char* after = buffer + operator_length;
    // A condition that is just a placeholder comes out as the operator followed by the prompt
    // form. Dropping the operator leaves exactly the form, so the next test makes a placeholder
    // instead of a statement.
    if (!form.empty() && std::strncmp(after, form.c_str(), form.size()) == 0) text = after;
    Construct* condition = (!*after || (!form.empty() && form == text))
                               ? new_placeholder(KIND_DO_WHILE, ROLE_CONDITION)
                               : new_statement(text);
    set_child(condition, c, ROLE_CONDITION);
  }
  free_block(buffer);
}

void convert_call(Construct* c, WindowRef w, TextStream* s, std::uint16_t flags) {
  Construct* list = read_list(w, s, flags);
  c->kind = KIND_STATEMENT;
  if (ok(s) && list && list->kind != KIND_PLACEHOLDER) {
    set_construct_text(c, get_construct_text(list));
    // The text now belongs to the new statement; clearing it here keeps free_list from freeing it
    // as well.
    set_construct_text(list, nullptr);
  }
  free_list(list);
}

void convert_function(Construct* c, WindowRef w, TextStream* s, std::uint16_t flags) {
  c->kind = KIND_FUNCTION;
  set_child(read_list(w, s, flags), c, ROLE_HEADER);
  if (!ok(s)) return;
  set_child(read_list(w, s, flags), c, ROLE_BODY);
}

}  // namespace

// --- Public operations -----------------------------------------------------------------------

void install_host_conversion() { set_old_element_converter(convert_old_element); }

void remove_host_conversion() { set_old_element_converter(nullptr); }

// An answer of 1 means that the rest of the element was read or load_ok was cleared, so the caller
// still has to check load_ok. An answer of 0 is given before any byte is read, which lets the
// reader carry on from the same position. Child lists read with the same flags come back already
// converted, so convert_selector finds cases where the file holds selector branches.
int convert_old_element(std::uint16_t kind, Construct* construct, WindowRef window,
                        TextStream* stream, std::uint16_t flags) {
  if (!construct || !stream || kind > kLastConstructKind) return 0;
  switch (kind) {
    case KIND_IF: convert_if(construct, window, stream, flags); return 1;
    case KIND_WHILE: convert_while(construct, window, stream, flags); return 1;
    case KIND_CYCLE: convert_cycle(construct, window, stream, flags); return 1;
    case KIND_WHEN_EXIT: convert_when_exit(construct, window, stream); return 1;
    case KIND_ON_CONDITION: convert_condition_chain(construct, window, stream, flags); return 1;
    case KIND_AND:
    case KIND_OR:
    case KIND_NOT: convert_operator(construct, kind, window, stream); return 1;
    case KIND_BLOCK: convert_block(construct, window, stream, flags); return 1;
    case KIND_ON_SELECTOR: convert_selector(construct, window, stream, flags); return 1;
    case KIND_ON_SELECTOR_BRANCH: convert_selector_branch(construct, window, stream, flags); return 1;
    case KIND_DO_WHILE: convert_do_while(construct, window, stream, flags); return 1;
    case KIND_CALL: convert_call(construct, window, stream, flags); return 1;
    case KIND_FUNCTION:
    case KIND_VR_FUNCTION: convert_function(construct, window, stream, flags); return 1;
    case KIND_FRAME: convert_frame_to_block(construct, window, stream, flags); return 1;
    default: return 0;
  }
}

// An and of a and b is composed as "((a) &&", a line break and "(b))"; stripping the outer pair
// leaves the two bracketed operands. A lone a gets no parentheses to begin with. An empty text
// gives a placeholder, and null is answered only after a failure.
Construct* read_condition_statement(WindowRef window, TextStream* stream, std::uint16_t kind) {
  char* buffer = new_compose_buffer();
  if (!buffer) return nullptr;
  buffer[0] = '\0';
  Composer out(buffer, kComposeSize);
  read_condition_into(window, stream, kind, true, out);
  Construct* result = nullptr;
  if (ok(stream)) {
    strip_outer_parentheses(buffer);
    result = *buffer ? new_statement(buffer) : new_placeholder(kind, ROLE_CONDITION);
  }
  free_block(buffer);
  return result;
}

// Text already in the buffer is kept and continued, so the buffer must hold a terminated string,
// if only an empty one.
void read_old_condition(WindowRef window, TextStream* stream, std::uint16_t parent_kind,
                        bool top_level, char* buffer, std::size_t size) {
  if (!buffer || size == 0) return;
  Composer out(buffer, size);
  read_condition_into(window, stream, parent_kind, top_level, out);
}

// Removes one enclosing pair: "((a))" becomes "(a)". Line breaks at the end are cut even when no
// pair is found, while blanks outside the parentheses are kept.
void strip_outer_parentheses(char* text) {
  if (!text) return;
  std::size_t n = std::strlen(text);
  while (n && (text[n - 1] == '\r' || text[n - 1] == '\n')) --n;
  text[n] = '\0';
  std::size_t begin = 0;
  while (begin < n && text[begin] == ' ') ++begin;
  std::size_t end = n;
  while (end > begin && text[end - 1] == ' ') --end;
  if (end - begin < 2 || text[begin] != '(' || text[end - 1] != ')') return;
  int depth = 0;
  for (std::size_t i = begin; i < end; ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) {
      // In "(a) && (b)" the depth is back to 0 at the third character, so the first and last
      // parentheses are not a pair and must stay.
      if (i != end - 1) return;  // the first '(' closes before the end
      break;
    }
  }
  if (depth != 0) return;
  // The closing parenthesis goes first, because removing the opening one would shift the position
  // held in end. Both moves carry the terminator along.
  std::memmove(text + end - 1, text + end, n - end + 1);
  std::memmove(text + begin, text + begin + 1, n - begin - 1);
}

void strip_title_comment(char* text) {
  if (!text) return;
  std::size_t n = std::strlen(text);
  if (n <= 3) return;
  auto is_space = [](char c) { return c == '\r' || c == '\n' || c == ' '; };
  std::size_t begin = 0;
  while (begin < n && is_space(text[begin])) ++begin;
  std::size_t end = n;
  while (end > begin && is_space(text[end - 1])) --end;
  if (end - begin < 4) return;
  if (text[begin] != '/' || text[begin + 1] != '*' || text[end - 2] != '*' || text[end - 1] != '/')
    return;
  std::memmove(text + end - 2, text + end, n - end + 1);
  std::memmove(text + begin, text + begin + 2, n - 2 - begin - 2 + 1);
}

// Removes the last colon when the text has more colons than question marks, so that the colon of a
// conditional expression is kept: "a ? b : c" balances to 0 and stays, while "a ? b : c:" comes to
// -1 and loses its final colon. Literals and comments are stepped over, as their characters do not
// count.
void strip_label_colon(Construct* list, std::uint16_t owner_kind, std::uint16_t role) {
  if (!list || list->next || list->kind != KIND_STATEMENT) return;
  char* text = get_construct_text(list);
  if (!text) return;
  int balance = 0;
  char* last_colon = nullptr;
  for (char* p = text; *p; ++p) {
    if (*p == '"' || *p == '\'') {
      const char quote = *p;
      for (++p;; ++p) {
        if (!*p || *p == '\r') return;  // unfinished literal: the label stays as it is
        // An escaped backslash, quote or carriage return is stepped over as a pair, so it neither
        // closes the literal nor ends it as unfinished.
        if (*p == '\\' && (p[1] == '\\' || p[1] == quote || p[1] == '\r')) {
          ++p;
          continue;
        }
        if (*p == quote) break;
      }
    } else if (*p == '/' && p[1] == '*') {
      char* close = std::strstr(p + 2, "*/");
      if (!close) return;
      p = close + 1;
    } else if (*p == '/' && p[1] == '/') {
      while (p[1] && p[1] != '\r' && p[1] != '\n') ++p;
    } else if (*p == '?') {
      ++balance;
    } else if (*p == ':') {
      --balance;
      last_colon = p;
    }
  }
  if (!last_colon || balance >= 0) return;
  std::memmove(last_colon, last_colon + 1, std::strlen(last_colon + 1) + 1);
  if (!*text) become_placeholder(list, owner_kind, role);
}

// Uses up the list on every path. Elements already of the branch kind are moved over as they are,
// and each other element gets a branch of its own with a placeholder as label. Null is answered
// for no content and for lack of memory; only the latter clears load_ok.
Construct* wrap_in_branches(Construct* list, std::uint16_t branch_kind) {
  // A list that is only a placeholder holds no branch.
  if (is_lone_placeholder(list)) {
    free_list(list);
    return nullptr;
  }
  const std::uint16_t label_role = branch_kind == KIND_CASE ? ROLE_HEADER : ROLE_CONDITION;
  Construct* head = nullptr;
  Construct* tail = nullptr;
  auto append = [&](Construct* c) {
    c->next = nullptr;
    c->back = tail;
    if (tail)
      tail->next = c;
    else
      head = c;
    tail = c;
  };
  Construct* e = list;
  while (e) {
    Construct* next = e->next;
    if (e->kind == branch_kind) {
      append(e);
      e = next;
      continue;
    }
    Construct* branch = new_construct(branch_kind);
    Construct* label = branch ? new_placeholder(branch_kind, label_role) : nullptr;
    // A made case needs a break only when something follows it. A statement followed by a case
    // becomes a case holding the statement and a break; a statement at the end gets none.
    Construct* end_break = branch && label && branch_kind == KIND_CASE && next
                               ? new_construct(KIND_BREAK)
                               : nullptr;
    // At this point e is still linked to the elements after it, so freeing it takes the
    // unprocessed rest, while head holds the branches finished so far.
    if (!branch || !label || (branch_kind == KIND_CASE && next && !end_break)) {
      free_block(branch);
      free_block(label);
      free_list(e);
      free_list(head);
      return nullptr;
    }
    e->next = nullptr;
    if (next) next->back = nullptr;
    if (end_break) join(e, end_break);
    set_child(label, branch, label_role);
    set_child(e, branch, ROLE_BRANCH_BODY);
    append(branch);
    e = next;
  }
  if (head) head->back = nullptr;
  return head;
}

// Turns a flat chain into nested ifs. Branches A and B with an otherwise body X become: if A, else
// a list holding if B, whose else list is X. Both lists are read before anything is rebuilt, so a
// read failure only has to free them.
void convert_condition_chain(Construct* construct, WindowRef window, TextStream* stream,
                             std::uint16_t flags) {
  Construct* branches = read_list(window, stream, flags);
  if (!ok(stream)) {
    free_list(branches);
    return;
  }
  Construct* otherwise = read_list(window, stream, flags);
  if (!ok(stream)) {
    free_list(branches);
    free_list(otherwise);
    return;
  }
  branches = wrap_in_branches(branches, KIND_ON_CONDITION_BRANCH);
  if (!branches) {
    free_list(otherwise);
    // A chain without a branch (or without memory for one) leaves a placeholder.
    if (ok(stream)) become_placeholder(construct, 0, 0);
    return;
  }
  // The else list of the last if: the otherwise branch's body, with anything after it.
  Construct* tail = otherwise;
  // The otherwise part may be wrapped in a branch of its own. Its body is taken out and its
  // condition dropped, since an else has none; the elements behind it are cut off first so that
  // free_list spares them.
  if (otherwise && otherwise->kind == KIND_ON_CONDITION_BRANCH) {
    Construct* rest = otherwise->next;
    otherwise->next = nullptr;
    if (rest) rest->back = nullptr;
    Construct* body = get_child(otherwise, ROLE_BRANCH_BODY);
    set_child(nullptr, otherwise, ROLE_BRANCH_BODY);
    free_list(otherwise);  // its record and its condition list
    tail = join(body, rest);
  }
  // Each branch becomes an if whose else list is the next one; both kinds keep their
  // condition list and header text in the same place.
  for (Construct* b = branches; b;) {
    // The next branch is remembered before the link is cleared, because it is about to move from
    // sibling to else list. The lists are taken out under the old kind and put back under the
    // roles of an if.
    Construct* next = b->next;
    Construct* condition = get_child(b, ROLE_CONDITION);
    Construct* body = get_child(b, ROLE_BRANCH_BODY);
    set_child(nullptr, b, ROLE_CONDITION);
    set_child(nullptr, b, ROLE_BRANCH_BODY);
    b->kind = KIND_IF;
    b->next = nullptr;
    set_child(condition, b, ROLE_CONDITION);
    set_child(body, b, ROLE_THEN);
    set_child(next ? next : tail, b, ROLE_ELSE);
    b = next;
  }
  // The first if takes the chain's place in its list.
  Construct* first = branches;
  // The construct is already the one the reader will link, so the first if is copied into it and
  // its own block dropped. The loop below then points each child list back at its new owner.
  construct->kind = first->kind;
  construct->line = first->line;
  construct->payload = first->payload;
  KindSlots slots = kind_child_roles(KIND_IF);
  for (int i = 0; i < slots.count; ++i)
    if (Construct* list = get_child(construct, slots.roles[i])) list->back = construct;
  // The construct now owns the child lists and text, so the emptied block is released without
  // them.
  first->payload = ConstructPayload{};
  first->kind = KIND_NONE;
  free_block(first);
}

// A frame's three lists become one block body in their stored order, under a placeholder title.
// Lists that are lone placeholders are dropped when there is other content; if all three are, one
// placeholder remains as the body.
void convert_frame_to_block(Construct* construct, WindowRef window, TextStream* stream,
                            std::uint16_t flags) {
  construct->kind = KIND_BLOCK;
  set_child(new_placeholder(KIND_BLOCK, ROLE_HEADER), construct, ROLE_HEADER);
  if (!ok(stream)) return;
  Construct* lists[3] = {};
  for (Construct*& list : lists) {
    list = read_list(window, stream, flags);
    if (!ok(stream)) {
      // The lists are not attached yet, so they must be freed here. Entries not reached are still
      // null.
      for (Construct* l : lists) free_list(l);
      return;
    }
  }
  Construct* header = lists[0];
  Construct* body = lists[1];
  Construct* trailing = lists[2];
  Construct* joined;
  if (is_lone_placeholder(header)) {
    free_list(header);
    joined = body;
  } else if (is_lone_placeholder(body)) {
    free_list(body);
    joined = header;
  } else {
    joined = join(header, body);
  }
  if (!trailing || is_lone_placeholder(trailing)) {
    free_list(trailing);
  } else if (!joined || is_lone_placeholder(joined)) {
    free_list(joined);
    joined = trailing;
  } else {
    join(joined, trailing);
  }
  set_child(joined, construct, ROLE_BODY);
}

}  // namespace zent

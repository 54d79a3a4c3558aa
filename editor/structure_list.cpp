// The Structure list's rows: texts, the refill, the construct of a row, opening and printing.
#include "editor/structure_list.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/formats/segment_bodies.h"
#include "core/platform/texts.h"
#include "core/settings/settings.h"
#include "core/source/source_scanner.h"
#include "editor/edit_commands.h"
#include "editor/mouse_modes.h"
#include "editor/selection.h"
#include "editor/undo.h"
#include "editor/view_commands.h"
#include "render/keywords.h"

namespace zent {

namespace {

constexpr unsigned kTopSegmentText = 26;     // "Top"
constexpr unsigned kHeaderLeftText = 71;     // page header, left part
constexpr unsigned kHeaderRightText = 72;    // its right part
constexpr unsigned kPrintTitleText = 73;     // "Structure - "
constexpr std::size_t kHeaderTemplateLength = 255;

ListPrintEngine g_engine;

// Appends at most what still fits a row.
void append_bounded(std::string* row, const std::string& part) {
  if (row->size() >= kStructureRowLength) return;
  row->append(part, 0, kStructureRowLength - row->size());
}

void copy_row(const std::string& row, char* buffer) {
  const std::size_t n = std::min(row.size(), kStructureRowLength);
  std::memcpy(buffer, row.data(), n);
  buffer[n] = '\0';
}

// The header text of a class or function: its first header element's text with every line
// break made one blank, or the placeholder's "<...>" form when it has none.
std::string header_text(const Construct* c) {
  const Construct* header = get_child(c, ROLE_HEADER);
  const char* text = header && header->kind == KIND_STATEMENT ? get_construct_text(header) : nullptr;
  if (!text || !*text) return header ? placeholder_text(header, 0) : std::string();
  std::string out;
  // A header longer than a row shows only its start.
  for (const char* p = text; *p && out.size() < kStructureRowLength; ++p) {
    if (p[0] == '\r' && p[1] == '\n') {
      out += ' ';
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

using NameFinder = std::size_t (*)(const char*, std::size_t*);

// The part of `text` that the finder names into `part`; false when it finds nothing.
bool find_part(const std::string& text, NameFinder finder, std::string* part) {
  std::size_t offset = 0;
  const std::size_t length = text.empty() ? 0 : finder(text.c_str(), &offset);
  if (length == 0 || offset + length > text.size()) return false;
  *part = text.substr(offset, length);
  return true;
}

// The name the finder finds, or the whole text when it finds none.
std::string found_part(const std::string& text, NameFinder finder) {
  std::string part;
  return find_part(text, finder, &part) ? part : text;
}

std::string class_name(const Construct* c) { return found_part(header_text(c), find_class_name); }

// What a row needs of a construct's surroundings: whether a segment encloses it and that
// segment's dotted number, and the classes around it, innermost first. The refill's walk
// carries it down; a single row finds it by walking up.
struct RowPlace {
  bool enclosed = false;
  std::string enclosing_number;  // "" for the top
  std::vector<const Construct*> classes;
};

RowPlace place_of(const Construct* c) {
  RowPlace place;
  const Construct* enclosing = get_enclosing_segment(c);
  place.enclosed = enclosing != nullptr;
  if (enclosing) {
    char number[kSegmentNameSize];
    place.enclosing_number = format_segment_number(number, enclosing);
  }
  for (const Construct* owner = get_owner(c, nullptr); owner; owner = get_owner(owner, nullptr))
    if (owner->kind == KIND_CLASS) place.classes.push_back(owner);
  return place;
}

// The enclosing classes' names, outermost first, each followed by "::"; three or more show
// the outermost, "::...::" and the innermost.
std::string enclosing_class_prefix(const std::vector<const Construct*>& classes) {
  if (classes.empty()) return std::string();
  if (classes.size() == 1) return class_name(classes[0]) + "::";
  if (classes.size() == 2) return class_name(classes[1]) + "::" + class_name(classes[0]) + "::";
  return class_name(classes.back()) + "::...::" + class_name(classes.front()) + "::";
}

// The dotted number of a segment in `place`.
std::string segment_number_at(const Construct* segment, const RowPlace& place) {
  char number[kSegmentNameSize];
  return format_segment_number_below(number, segment, place.enclosed ? place.enclosing_number.c_str() : nullptr);
}

std::string segment_row(const Construct* segment, const RowPlace& place) {
  if (!place.enclosed) return text(kTopSegmentText);
  std::string row = segment_number_at(segment, place);
  row += ' ';
  const Construct* title = get_child(segment, ROLE_HEADER);
  const char* title_text = title ? get_construct_text(title) : nullptr;
  if (title_text) {
    const std::size_t line = std::strcspn(title_text, "\r\n");
    append_bounded(&row, std::string(title_text, line));
  }
  return row;
}

std::string structure_row(const Construct* c, const RowPlace& place) {
  std::string row;
  switch (c->kind) {
    case KIND_SEGMENT:
      row = segment_row(c, place);
      break;
    case KIND_CLASS: {
      const std::string header = header_text(c);
      std::string name, keyword;
      row = enclosing_class_prefix(place.classes);
      if (find_part(header, find_class_name, &name)) {
        find_part(header, find_class_keyword, &keyword);
        append_bounded(&row, keyword.empty() ? name : keyword + " " + name);
      } else {
        append_bounded(&row, header);
      }
      break;
    }
    case KIND_FUNCTION:
      row = enclosing_class_prefix(place.classes);
      append_bounded(&row, found_part(header_text(c), find_function_name));
      break;
    default:
      break;
  }
  return row;
}

// The walk of the refill: constructs in list order, depth first, child lists in the kind's
// order, segment bodies through their skeletons. `visit(c, place)` is called for each listed
// construct with the place the walk carried down to it, and answers false to stop the walk.
template <typename Visit>
bool walk_listed(Construct* list, std::uint16_t kind, RowPlace& place, Visit& visit);

template <typename Visit>
bool walk_construct(Construct* c, std::uint16_t kind, RowPlace& place, Visit& visit) {
  if (c->kind == KIND_SEGMENT) {
    // A segment whose skeleton cannot be read is left out with everything inside it.
    if (!load_segment_skeleton(c)) return true;
    if (kind == KIND_SEGMENT && !visit(c, place)) return false;
    RowPlace inside;
    inside.enclosed = true;
    inside.enclosing_number = segment_number_at(c, place);
    std::swap(inside.classes, place.classes);
    const bool go_on = walk_listed(segment_body(c), kind, inside, visit);
    std::swap(inside.classes, place.classes);
    return go_on;
  }
  if (c->kind == kind && !visit(c, place)) return false;
  const bool is_class = c->kind == KIND_CLASS;
  if (is_class) place.classes.insert(place.classes.begin(), c);
  bool go_on = true;
  for_each_child_list(1, c, [&](Construct* child) {
    go_on = walk_listed(child, kind, place, visit);
    return go_on ? 0 : 1;
  });
  if (is_class) place.classes.erase(place.classes.begin());
  return go_on;
}

template <typename Visit>
bool walk_listed(Construct* list, std::uint16_t kind, RowPlace& place, Visit& visit) {
  for (Construct* c = list; c; c = c->next)
    if (!walk_construct(c, kind, place, visit)) return false;
  return true;
}

// The walk from `root`, which finds its own place once.
template <typename Visit>
void walk_from(Construct* root, std::uint16_t kind, Visit& visit) {
  RowPlace place = place_of(root);
  walk_construct(root, kind, place, visit);
}

// Puts `row` at `index`: a row there with that text stays; otherwise it and every row after
// it go and `row` is appended. True when the rows changed.
bool update_row_at(StructureRows* rows, int index, const char* row) {
  if (index < rows->count()) {
    char old[kStructureRowSize];
    rows->text(index, old, sizeof old);
    if (std::strcmp(old, row) == 0) return false;
    rows->delete_from(index);
  }
  rows->append(row);
  return true;
}

}  // namespace

std::uint16_t levellist_kind(int type) {
  switch (type) {
    case LEVELLIST_CLASSES:
      return KIND_CLASS;
    case LEVELLIST_FUNCTIONS:
      return KIND_FUNCTION;
    default:
      return KIND_SEGMENT;
  }
}

bool levellist_type_text(int type, bool java_mode, char* buffer, std::size_t size) {
  if (!buffer || size == 0) return false;
  buffer[0] = '\0';
  if (type < 0 || type >= kMaxLevellistTypes) return false;
  std::string t = text(kFirstLevellistTypeText + static_cast<unsigned>(type));
  if (t.empty()) return false;
  if (!java_mode) t = t.substr(0, t.find('/'));
  const std::size_t n = std::min(t.size(), size - 1);
  std::memcpy(buffer, t.data(), n);
  buffer[n] = '\0';
  return true;
}

char* format_structure_row(const Construct* c, char* buffer) {
  if (!buffer) return buffer;
  buffer[0] = '\0';
  if (!c) return buffer;
  copy_row(structure_row(c, place_of(c)), buffer);
  return buffer;
}

StructureRefill refill_structure_rows(StructureRows* rows, Construct* root, std::uint16_t kind,
                                      const ViewWindow* view, bool incremental) {
  StructureRefill result;
  if (!rows) return result;
  rows->set_redraw(false);
  const Construct* selected = view && view->selection_first &&
                                      view->selection_first == view->selection_last
                                  ? view->selection_first
                                  : nullptr;
  const Construct* nearest = view && view->selection_first && kind != KIND_SEGMENT
                                 ? find_owner_of_kind(view->selection_first, kind)
                                 : nullptr;
  const Construct* shown = view ? view->shown_segment : nullptr;
  int counter = 0;
  char row[kStructureRowSize];
  auto visit = [&](Construct* c, const RowPlace& place) {
    if (!incremental) {
      copy_row(structure_row(c, place), row);
      if (update_row_at(rows, counter, row)) result.changed = true;
    }
    const bool is_selected = kind == KIND_SEGMENT ? c == shown : (c == selected || c == nearest);
    if (is_selected) result.select_row = counter;
    ++counter;
    return true;
  };
  if (root) walk_from(root, kind, visit);
  if (counter < rows->count()) {
    rows->delete_from(counter);
    result.changed = true;
  }
  result.counted = counter;
  rows->set_redraw(true);
  if (rows->current() != result.select_row || result.changed) rows->set_current(result.select_row);
  return result;
}

bool add_segment_list_row(StructureRows* rows, int index, const Construct* segment,
                          const char* prefix) {
  if (!rows || !segment || index < 0) return false;
  std::string whole = prefix ? prefix : "";
  const std::size_t prefix_length = whole.size();
  whole += structure_row(segment, place_of(segment));
  char row[kStructureRowSize];
  copy_row(whole, row);
  const bool changed = update_row_at(rows, index, row);
  // A row that did not reach `index` (too few rows before it) was appended at the end.
  const int at = changed ? rows->count() - 1 : index;
  rows->set_item_data(at, static_cast<std::intptr_t>(prefix_length));
  return changed;
}

Construct* find_listed_construct(Construct* root, std::uint16_t kind, int index) {
  if (!root || index < 0) return nullptr;
  Construct* found = nullptr;
  int counter = 0;
  auto visit = [&](Construct* c, const RowPlace&) {
    if (counter++ == index) {
      found = c;
      return false;
    }
    return true;
  };
  walk_from(root, kind, visit);
  return found;
}

namespace {

// The dotted number of a segment row: its text up to the first blank.
std::string row_segment_number(const char* row_text) {
  std::string number = row_text ? row_text : "";
  return number.substr(0, number.find(' '));
}

}  // namespace

bool structure_row_is_shown(const char* row_text, std::uint16_t kind, const ViewWindow* view) {
  if (kind != KIND_SEGMENT || !row_text || !view || !view->shown_segment) return false;
  char shown[kStructureRowSize];
  format_structure_row(view->shown_segment, shown);
  return row_segment_number(shown) == row_segment_number(row_text);
}

int open_structure_list_item(WindowRef frame, const char* row_text, int row, std::uint16_t kind,
                             bool allow_new_window) {
  const EditCommandPlatform& platform = edit_command_platform();
  if (platform.end_inplace_edit && !platform.end_inplace_edit()) return 0;
  Construct* root = diagram_root();
  if (!root || !current_view) return 0;
  if (platform.show_cursor) platform.show_cursor(EditCursor::busy, nullptr);
  std::string dotted;
  bool found = true;
  if (kind == KIND_SEGMENT) {
    dotted = row_segment_number(row_text);
  } else {
    Construct* listed = find_listed_construct(root, kind, row);
    char number[kSegmentNameSize] = "";
    if (listed) format_segment_number(number, get_enclosing_segment(listed));
    dotted = number;
    found = listed != nullptr;
  }
  int done = 0;
  if (found) {
    const bool separate = allow_new_window && use_separate_window_for_segments();
    JumpSelection select;
    if (kind != KIND_SEGMENT)
      select = [root, kind, row](ViewWindow*) { return find_listed_construct(root, kind, row); };
    done = jump_to_segment(frame, dotted.c_str(), separate, select);
  } else {
    discard_clean_segments(root);
  }
  if (platform.show_cursor) platform.show_cursor(EditCursor::arrow, nullptr);
  return done;
}

// --- Printing ------------------------------------------------------------------------------

void set_list_print_engine(const ListPrintEngine& engine) { g_engine = engine; }

bool list_print_engine_ready() {
  const ListPrintEngine& e = g_engine;
  return e.set_page_header && e.begin_list_print && e.set_page_counter && e.print_list_title &&
         e.print_wrapped_text && e.list_new_line && e.end_list_print && e.text_width &&
         e.text_left && e.text_right && e.average_char_width;
}

int print_structure_list_rows(WindowRef owner, const StructureRows* rows, bool with_header,
                              unsigned start_page, int type) {
  if (!rows || rows->count() == 0 || !list_print_engine_ready()) return 0;
  const ListPrintEngine& e = g_engine;
  if (with_header) {
    std::string header = text(kHeaderLeftText) + text(kHeaderRightText);
    if (header.size() > kHeaderTemplateLength) header.resize(kHeaderTemplateLength);
    e.set_page_header(true, header.c_str());
  } else {
    e.set_page_header(false, "");
  }
  if (!e.begin_list_print(owner)) return 0;
  char type_text[kStructureRowSize];
  levellist_type_text(type, settings.java_mode != 0, type_text, sizeof type_text);
  const std::string title = text(kPrintTitleText) + type_text;
  bool ok = title.empty() || e.print_list_title(title.c_str());
  e.set_page_counter(start_page);
  const int left = e.text_left();
  const int half_width = std::max(0, (e.text_right() - left) / 2);
  const bool segments = levellist_kind(type) == KIND_SEGMENT;
  char row[kStructureRowSize];
  for (int i = 0; ok && i < rows->count(); ++i) {
    rows->text(i, row, sizeof row);
    int indent = 4 * e.average_char_width();
    if (segments) {
      const char* blank = std::strchr(row, ' ');
      const std::size_t n = blank ? static_cast<std::size_t>(blank - row) + 1 : std::strlen(row);
      indent = e.text_width(row, n);
    }
    indent = std::min(indent, half_width);
    ok = e.print_wrapped_text(row, left, indent) && e.list_new_line();
  }
  const int ended = e.end_list_print();
  return ok && ended ? 1 : 0;
}

}  // namespace zent

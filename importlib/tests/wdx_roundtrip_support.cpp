// Export and import through the real paths: environment, library binding, random diagrams and the tree description of the round-trip tests.
#include "importlib/tests/wdx_roundtrip_support.h"

#if defined(_WIN32)
#include <windows.h>
#endif

#include <cstring>
#include <filesystem>

#include "core/document/document.h"
#include "core/document/interchange_import.h"
#include "core/formats/diagram_file.h"
#include "core/formats/element_stream.h"
#include "core/formats/segment_bodies.h"
#include "core/formats/text_stream.h"
#include "core/formats/wdx_writer.h"
#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/platform/dos_file.h"
#include "core/platform/helpers.h"
#include "core/tests/tree_support.h"
#include "importlib/portable_parser_entry.h"

namespace zent {
namespace test {
namespace {

// The host callbacks that set_up installs capture nothing and find the current environment through
// this pointer. It must be set before one of them runs, and only one environment can be active at
// a time.
ImportEnvironment* g_environment = nullptr;
// Counts on across environments and is not reset, so two temporary files of one run never get the
// same name: I1.TMP, I2.TMP and so on.
int g_temp_counter = 0;

// Keeps everything up to and including the last separator, so C:\t\a.exe gives C:\t\. A path
// without a separator gives an empty text, because npos + 1 is 0. Outside Windows the answer comes
// from g_environment, which must be set by then.
std::string program_folder() {
#if defined(_WIN32)
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, n);
  return folder.substr(0, folder.find_last_of("\\/") + 1);
#else
  return g_environment->dir().dir() + "/";
#endif
}

void install_library() {
#if defined(_WIN32)
  // The real library, bound as the program binds it: by path and by the exported spelling.
  ParserLibraryHost host;
  host.load_library = [](const char* path, WindowRef) -> void* {
    return reinterpret_cast<void*>(LoadLibraryA(path));
  };
  host.bind_entry = [](void* library) -> ZentParseProc {
    return reinterpret_cast<ZentParseProc>(
        reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), "ZENT_PARSE")));
  };
  host.free_library = [](void* library) { FreeLibrary(static_cast<HMODULE>(library)); };
  // The program's streams use small integer handles while the library reads through a system
  // handle, so the number is translated here.
  host.file_handle = [](int dos_handle) { return reinterpret_cast<void*>(dos_system_handle(dos_handle)); };
  set_parser_library_host(host);
#else
  install_portable_parser_library();
#endif
}

// Under Windows this is a message-only window (HWND_MESSAGE), so nothing appears on the screen.
// The caller owns it and gives it back to destroy_window.
void* make_window() {
#if defined(_WIN32)
  // The library reads the program's texts through its host window's instance.
  return CreateWindowExA(0, "STATIC", "import host", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
#else
  return nullptr;
#endif
}

void destroy_window(void* window) {
#if defined(_WIN32)
  if (window) DestroyWindow(static_cast<HWND>(window));
#else
  (void)window;
#endif
}

// Goes down the whole tree and reads in each segment body that is not loaded yet. The load comes
// before the walk over the children, since the walk would otherwise miss what the body holds.
void load_all(Construct* list) {
  for (Construct* c = list; c; c = c->next) {
    if (c->kind == KIND_SEGMENT && !(segment_flags(c) & SEGMENT_BODY_LOADED)) load_segment_body(c);
    for_each_child_list(1, c, [](Construct* child) {
      load_all(child);
      return 0;
    });
  }
}

void dump_into(std::string& out, Construct* list) {
  out += '[';
  for (Construct* c = list; c; c = c->next) {
    if (c != list) out += ", ";
    out += construct_kind_name(c->kind) + 5;  // without "KIND_"
    out += '@' + std::to_string(c->line);
    // A placeholder is told apart by the place it fills, so one that came back under another owner
    // or role shows up as a difference.
    if (c->kind == KIND_PLACEHOLDER)
      out += "(" + std::to_string(placeholder_owner_kind(c)) + "," + std::to_string(placeholder_role(c)) + ")";
    if (c->kind == KIND_SEGMENT && segment_info(c)) out += "#" + std::to_string(segment_info(c)->segment_id);
    // Some kinds keep their text as a header text and others as the construct's own, so the kind
    // of storage is asked first.
    const char* text = has_header_text(c) ? get_header_text(c) : get_construct_text(c);
    if (text && *text) out += "\"" + normalized_line_ends(text) + "\"";
    for_each_child_slot(1, c, [&](Construct* child, ChildRole role) {
      out += ' ';
      out += child_role_name(role) + 5;  // without "ROLE_"
      out += ':';
      dump_into(out, child);
      return 0;
    });
  }
  out += ']';
}

}  // namespace

// --- The environment ----------------------------------------------------------------------------

bool ImportEnvironment::set_up() {
  // Comes first because the callbacks below and, outside Windows, program_folder go through this
  // pointer.
  g_environment = this;
  if (!documents_.set_up(dir_.path("zent.ini"))) return false;
  // The temporary name callback only builds a name inside this folder and creates nothing, so the
  // folder must exist beforehand.
  std::filesystem::create_directories(dir_.path("work"));
  DocumentHost host;
  host.make_temp_file_name = [](char* buffer) {
    const std::string name = g_environment->dir().path("work/I" + std::to_string(++g_temp_counter) + ".TMP");
    // The callback gets no size with its buffer, so 260 characters are taken as its capacity.
    copy_bounded(buffer, name.c_str(), 260);
  };
  host.program_directory = [](char* buffer, std::size_t size) {
    copy_bounded(buffer, program_folder().c_str(), size);
    return true;
  };
  set_document_host(host);
  install_library();
  window_ = make_window();
  // The pointer itself is put aside, not a copy of the text. With the global set to null,
  // set_header_values and tear_down free only what the test allocated and never the text that was
  // there before.
  saved_short_info_ = short_info;
  short_info = nullptr;
  saved_last_modification_ = last_modification;
  last_modification = nullptr;
  for (int option = 0; option < 3; ++option) saved_options_[option] = display_option(option);
  saved_screen_font_ = screen_font;
  saved_printer_font_ = printer_font;
  return true;
}

void ImportEnvironment::tear_down() {
  // The test's own block is freed before the saved pointer goes back. In the other order the saved
  // text would be freed and the test's block lost.
  free_block(short_info);
  short_info = saved_short_info_;
  free_block(last_modification);
  last_modification = saved_last_modification_;
  for (int option = 0; option < 3; ++option) set_display_option(option, saved_options_[option]);
  screen_font = saved_screen_font_;
  printer_font = saved_printer_font_;
  destroy_window(window_);
  window_ = nullptr;
  // The hosts are emptied before g_environment becomes null, because their callbacks would
  // otherwise go through a null pointer.
  set_parser_library_host({});
  set_document_host({});
  documents_.tear_down();
  g_environment = nullptr;
}

bool ImportEnvironment::export_file(const std::string& path, Construct* tree) {
  TextStream* stream = open_wdx_stream(path.c_str());
  if (!stream) return false;
  // This flag is shared program state, so it is set again before each export and the writer does
  // not start with what an earlier one left.
  write_ok = 1;
  const bool written = write_wdx_file(stream, tree);
  // The close stands on the left of && so that it runs even when writing failed. Success needs
  // both: a tree fully written and a close that returned 0.
  return stream_close(stream) == 0 && written;
}

Construct* ImportEnvironment::import_file(const std::string& path, std::uint16_t purpose,
                                          std::uint16_t flags) {
  DocumentFile file{};
  copy_bounded(file.path, path.c_str(), sizeof file.path);
  // Other openers may still read the file but not write to it while the import is running.
  file.stream = stream_open(file.path, nullptr, DOS_OPEN_READ | DOS_SHARE_DENY_WRITE, 0);
  if (!file.stream) return nullptr;
  Construct* tree = read_interchange_file(purpose, window_, flags, &file);
  // The import gets the record by address and may leave its stream null, so only a stream that is
  // still there is closed.
  if (file.stream) stream_close(file.stream);
  return tree;
}

// --- Header values ------------------------------------------------------------------------------

HeaderValues current_header_values() {
  HeaderValues v;
  // A missing short info is given as an empty text, and set_header_values turns an empty text back
  // into null, so a value survives being read and set again.
  v.short_info = short_info ? short_info : "";
  for (int option = 0; option < 3; ++option) v.options[option] = display_option(option);
  char text[kFontSpecTextSize];
  // One buffer serves both fonts, which works because each text is copied into its string before
  // the next call overwrites it.
  font_to_text(&screen_font, text, sizeof text);
  v.screen_font = text;
  font_to_text(&printer_font, text, sizeof text);
  v.printer_font = text;
  v.last_level_id = last_level_id;
  return v;
}

void set_header_values(const HeaderValues& v) {
  // Frees whatever the global points to, so that must be null or a block the pool may free. After
  // set_up it is null.
  free_block(short_info);
  short_info = v.short_info.empty() ? nullptr : pool_strdup(v.short_info.c_str());
  for (int option = 0; option < 3; ++option) set_display_option(option, v.options[option]);
  // Each font starts again from its default state, so a field that the text does not fill cannot
  // keep its earlier value.
  screen_font = FontSpec();
  font_from_text(&screen_font, v.screen_font.c_str());
  printer_font = FontSpec();
  font_from_text(&printer_font, v.printer_font.c_str());
  last_level_id = v.last_level_id;
}

// --- Describing trees ---------------------------------------------------------------------------

std::string normalized_line_ends(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      // Takes CR CR LF as one line end; without this test the first CR and the following CR LF
      // would count as two. In "a\r\r\nb" the match is at 1, i moves to 3 and the loop goes on at
      // 4. A CR at the very end is fine too, since compare stops at the end of the text.
      if (text.compare(i, 3, "\r\r\n") == 0) i += 2;
      else if (text.compare(i, 2, "\r\n") == 0) i += 1;
      out += "\r\n";
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string dump(Construct* list) {
  // Loading changes the tree that was passed in, but makes the description independent of which
  // bodies happened to be in memory.
  load_all(list);
  std::string out;
  dump_into(out, list);
  return out;
}

// --- Random diagrams ----------------------------------------------------------------------------

std::string DiagramGenerator::text(bool multi_line) {
  // Letters that every code page keeps, and a few that ANSI and OEM both have.
  static const char* const kWords[] = {"x", "count", "total", "i", "run()", "n > 0", "\xE4\xF6\xFC", "caf\xE9", "a = b;", "{", "}"};
  static const char* const kEnds[] = {"\r\n", "\r\r\n", "\r", "\n"};
  std::string out;
  // One to four lines, or exactly one. Each pick moves the generator on, so a pick added or
  // removed here changes all later choices for the same seed.
  const int lines = multi_line ? 1 + pick(4) : 1;
  for (int l = 0; l < lines; ++l) {
    if (l) out += kEnds[pick(4)];
    const int words = 1 + pick(4);
    for (int w = 0; w < words; ++w) {
      if (w) out += ' ';
      out += kWords[pick(static_cast<int>(sizeof kWords / sizeof *kWords))];
    }
  }
  // Now and then a text as long as a tree string holds.
  if (!multi_line && pick(40) == 0) out = std::string(kTreeTextMaxLength, 'L');
  // The long text replaces what was built before. It is tried for single-line texts only, about
  // once in forty.
  return out;
}

// Gives 0 in a quarter of the cases, 32768 to 65534 in another quarter, which a signed 16-bit
// number could not hold, and 1 to 2000 in the other half.
std::uint16_t DiagramGenerator::line() {
  switch (pick(4)) {
    case 0: return 0;
    case 1: return static_cast<std::uint16_t>(32768 + pick(32767));
    default: return static_cast<std::uint16_t>(1 + pick(2000));
  }
}

// The owner and role matter only for the placeholder, which is made once in three times when an
// empty list is allowed. Otherwise the list is a single statement, with a multi-line text one time
// in three.
Construct* DiagramGenerator::header_list(std::uint16_t owner, std::uint16_t role, bool may_be_empty) {
  if (may_be_empty && pick(3) == 0) return tree::placeholder(owner, role);
  Construct* s = tree::statement(text(pick(3) == 0).c_str());
  if (s) s->line = line();
  return s;
}

Construct* DiagramGenerator::level(int depth) {
  Construct* title = pick(4) == 0 ? tree::placeholder(KIND_SEGMENT, ROLE_HEADER) : header_list(KIND_SEGMENT, ROLE_HEADER, false);
  // The body may come back here for nested segments. Each takes its own ++next_id_, so the ids
  // stay unique in whatever order the arguments are evaluated. Counting starts after 65530, so the
  // sixth segment gets 65536, the first id beyond 16 bits.
  Construct* s = tree::segment(0, title, body_list(depth - 1, KIND_SEGMENT, ROLE_BODY), SEGMENT_BODY_LOADED, ++next_id_);
  if (s) s->line = line();
  return s;
}

Construct* DiagramGenerator::element(int depth) {
  using namespace tree;
  // At depth 0 or below only choices 0 to 3 remain, and these have no children. That ends the
  // recursion, as each nested body is asked for with a smaller depth. Deeper down 15 choices are
  // open, and 13 and 14 fall through to a nested segment.
  const int choice = depth <= 0 ? pick(4) : pick(15);
  Construct* c = nullptr;
  switch (choice) {
    case 0: case 1: c = statement(text(pick(2) == 0).c_str()); break;
    case 2: c = make(KIND_BREAK); break;
    case 3: c = make(KIND_CONTINUE); break;
    case 4:
      c = make_with_header_text(KIND_IF, text(pick(3) == 0).c_str(),
                                {pick(5) == 0 ? level(depth - 1) : placeholder(KIND_IF, ROLE_CONDITION),
                                 body_list(depth - 1, KIND_IF, ROLE_THEN), body_list(depth - 1, KIND_IF, ROLE_ELSE)});
      break;
    case 5:
      c = make_with_header_text(KIND_WHILE, text(false).c_str(),
                                {placeholder(KIND_WHILE, ROLE_CONDITION), body_list(depth - 1, KIND_WHILE, ROLE_BODY)});
      break;
    case 6:
      c = make(KIND_FOR, {header_list(KIND_FOR, ROLE_HEADER, false), body_list(depth - 1, KIND_FOR, ROLE_BODY)});
      break;
    case 7:
      c = make(KIND_DO_WHILE, {body_list(depth - 1, KIND_DO_WHILE, ROLE_BODY), header_list(KIND_DO_WHILE, ROLE_CONDITION, false)});
      break;
    case 8: {
      // Cases, and now and then a default last.
      Construct* first = nullptr;
      Construct* last = nullptr;
      // One to three branches.
      const int n = 1 + pick(2) + (pick(2) ? 1 : 0);
      for (int i = 0; i < n; ++i) {
        // Only the last branch can be a default, and only when there is another one before it, so
        // no switch consists of a default alone. With n = 3 the question is asked just for i = 2.
        const bool is_default = i == n - 1 && n > 1 && pick(2);
        Construct* b = is_default ? make(KIND_DEFAULT, {body_list(depth - 1, KIND_DEFAULT, ROLE_BRANCH_BODY)})
                                  : make(KIND_CASE, {header_list(KIND_CASE, ROLE_HEADER, false),
                                                     body_list(depth - 1, KIND_CASE, ROLE_BRANCH_BODY)});
        if (!b) continue;
        b->line = line();
        if (!first) {
          first = b;
        } else {
          // Branches are linked by hand in both directions, since next and back have to agree.
          last->next = b;
          b->back = last;
        }
        last = b;
      }
      c = make(KIND_SWITCH, {header_list(KIND_SWITCH, ROLE_HEADER, false), first});
      break;
    }
    case 9: c = make(KIND_RETURN, {header_list(KIND_RETURN, ROLE_HEADER, true)}); break;
    case 10:
      c = make_with_header_text(KIND_BLOCK, text(false).c_str(),
                                {header_list(KIND_BLOCK, ROLE_HEADER, true), body_list(depth - 1, KIND_BLOCK, ROLE_BODY)});
      break;
    case 11:
      c = make(KIND_FUNCTION, {header_list(KIND_FUNCTION, ROLE_HEADER, false), body_list(depth - 1, KIND_FUNCTION, ROLE_BODY)});
      break;
    case 12: {
      Construct* members = chain({make(KIND_PRIVATE), statement("int a;"), make(KIND_PUBLIC),
                                  make(KIND_FUNCTION, {statement("void f()"), body_list(depth - 1, KIND_FUNCTION, ROLE_BODY)}),
                                  make(KIND_PROTECTED)});
      // The members need their lines here, because the assignment after the switch reaches only
      // the class itself.
      for (Construct* m = members; m; m = m->next) m->line = line();
      c = make(KIND_CLASS, {header_list(KIND_CLASS, ROLE_HEADER, false), members, placeholder(KIND_CLASS, ROLE_TRAILING_DECLARATIONS)});
      break;
    }
    default: c = level(depth); break;
  }
  // A segment already got its line in level. Setting it again would replace that line and use up
  // further random numbers.
  if (c && c->kind != KIND_SEGMENT) c->line = line();
  return c;
}

// Makes up to three elements and never returns null: with none made, a placeholder for the owner
// and role stands for the empty body.
Construct* DiagramGenerator::body_list(int depth, std::uint16_t owner, std::uint16_t role) {
  const int n = pick(4);
  if (n == 0) return tree::placeholder(owner, role);
  Construct* first = nullptr;
  Construct* last = nullptr;
  for (int i = 0; i < n; ++i) {
    Construct* c = element(depth);
    if (!c) continue;
    if (!first) {
      first = c;
    } else {
      last->next = c;
      c->back = last;
    }
    last = c;
  }
  return first ? first : tree::placeholder(owner, role);
}

Construct* DiagramGenerator::diagram(int depth) {
  Construct* title = header_list(KIND_SEGMENT, ROLE_HEADER, false);
  // The body gets the full depth, whereas level passes on one less, so the top segment does not
  // count as a level of nesting.
  Construct* top = tree::segment(0, title, body_list(depth, KIND_SEGMENT, ROLE_BODY), SEGMENT_BODY_LOADED, ++next_id_);
  if (top) top->line = 1;
  return top;
}

Construct* sized_diagram(std::size_t constructs) {
  using namespace tree;
  Construct* first = nullptr;
  Construct* last = nullptr;
  // Counts only the four constructs at the top of each group, not the five inside the IF and the
  // WHILE. Asking for 10 gives three groups, for i = 0, 4 and 8, and so 12 constructs in the
  // body's own list.
  for (std::size_t i = 0; i < constructs; i += 4) {
    // The remainder keeps the line within 16 bits: it runs from 2 to 59998 and starts again at 2
    // when i reaches 60000.
    const std::uint16_t line = static_cast<std::uint16_t>(i % 60000 + 2);
    Construct* group = chain({statement("x = x + 1;\r\ny = y * 2;"),
                              make_with_header_text(KIND_IF, "x > 0", {placeholder(KIND_IF, ROLE_CONDITION),
                                                                       statement("z++;"), placeholder(KIND_IF, ROLE_ELSE)}),
                              make_with_header_text(KIND_WHILE, "i < n", {placeholder(KIND_WHILE, ROLE_CONDITION), statement("i++;")}),
                              make(KIND_BREAK)});
    if (!group) break;
    if (last) {
      last->next = group;
      group->back = last;
    } else {
      first = group;
    }
    // Besides setting the lines, this leaves last at the end of the group. The next group is
    // joined there without walking the whole list, so the time grows in step with the size.
    for (Construct* c = group; c; c = c->next) {
      c->line = line;
      last = c;
    }
  }
  return segment(0, statement("main()"), first, SEGMENT_BODY_LOADED, 1);
}

}  // namespace test
}  // namespace zent

// Diagrams with source lines for the line search tests and the go-to-line benchmark: small
// trees with lines, generated large ones, and diagrams whose segment bodies lie on file as a
// document load leaves them (the tree is written as a segment file into memory and its top
// list read back with lines kept, so that every body below the top is read only when
// something walks into it).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/formats/diagram_file.h"
#include "core/formats/element_stream.h"
#include "core/formats/segment_bodies.h"
#include "core/formats/text_stream.h"
#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/model/tree_fixup.h"
#include "core/platform/global_memory.h"
#include "editor/selection.h"
#include "editor/view.h"
#include "render/tests/layout_support.h"

namespace zent {
namespace test {

// --- Small trees with lines ----------------------------------------------------------------------

inline Construct* at(Construct* c, std::uint16_t line) {
  if (c) c->line = line;
  return c;
}
// A segment at `line` whose title is a statement at the same line.
inline Construct* titled(const char* title, std::uint16_t line, Construct* body) {
  Construct* s = wrap_in_segment(body, false);
  if (!s) return nullptr;
  set_child(stmt(title, line), s, ROLE_HEADER);
  set_back_links(get_child(s, ROLE_HEADER), s);
  return at(s, line);
}
inline std::string text_of(const Construct* c) {
  const char* t = c ? get_construct_text(c) : nullptr;
  return t ? t : "<none>";
}

// Every window record lets go of the diagram, which is then freed.
inline void free_shown_diagram() {
  Construct* root = diagram_root();
  ViewWindow* ring = view_ring();
  for (ViewWindow* v = ring; v;) {
    v->shown_segment = nullptr;
    clear_view_selection(v);
    v = v->next == ring ? nullptr : v->next;
  }
  set_diagram_root(nullptr);
  free_construct_list(nullptr, root);
}

class OnFileDiagram {
 public:
  // Writes `tree` (which it frees) and reads its top list back. root() is null when either
  // failed.
  explicit OnFileDiagram(Construct* tree) {
    std::memcpy(saved_edition_, file_edition, 4);
    std::memcpy(saved_version_, file_version, 4);
    saved_subversion_ = file_format_subversion;
    install_segment_body_manager();
    std::vector<std::uint8_t> bytes = write(tree);
    free_construct_list(nullptr, tree);
    if (bytes.empty()) return;
    block_ = global_alloc(GLOBAL_MOVEABLE, static_cast<std::uint32_t>(bytes.size()));
    if (!block_) return;
    std::memcpy(global_lock(block_), bytes.data(), bytes.size());
    global_unlock(block_);
    stream_ = stream_open_memory(block_, static_cast<std::uint32_t>(bytes.size()), MEMORY_STREAM_RAW, 0);
    if (!stream_) return;
    doc_ = DocumentFile{};
    std::memcpy(doc_.edition, "JAV", 4);
    std::memcpy(doc_.version, "6.0", 4);
    doc_.format_subversion = kTreeFormatSubversion;
    doc_.stream = stream_;
    segment_file = &doc_;
    std::memcpy(file_edition, "JAV", 4);
    std::memcpy(file_version, "6.0", 4);
    file_format_subversion = kTreeFormatSubversion;
    stream_seek(stream_, 8);
    load_ok = 1;
    Construct* list = read_construct_list(nullptr, stream_, READ_KEEP_LINES);
    if (load_ok != 1 || !list) return;
    root_ = complete_loaded_tree(nullptr, nullptr, list);
  }
  ~OnFileDiagram() {
    // The tree is the caller's (it frees it while the segment file is still open).
    if (segment_file == &doc_) segment_file = nullptr;
    if (stream_) stream_close(stream_);
    if (block_) global_free(block_);
    std::memcpy(file_edition, saved_edition_, 4);
    std::memcpy(file_version, saved_version_, 4);
    file_format_subversion = saved_subversion_;
    tree_writer_flags = 0;
    remove_segment_body_manager();
  }
  OnFileDiagram(const OnFileDiagram&) = delete;
  OnFileDiagram& operator=(const OnFileDiagram&) = delete;

  // The top segment, every body on file. Owned by the caller from here on.
  Construct* root() const { return root_; }

 private:
  static std::vector<std::uint8_t> write(Construct* tree) {
    GlobalHandle block = global_alloc(GLOBAL_MOVEABLE | GLOBAL_ZEROINIT, 16);
    TextStream* out = block ? stream_open_memory(block, 0, MEMORY_STREAM_RAW, 0) : nullptr;
    std::vector<std::uint8_t> bytes;
    if (out) {
      char header[8] = {'J', 'A', 'V', 0, '6', '.', '0', 0};
      stream_write(out, header, 8);
      write_ok = 1;
      tree_writer_flags = 0;
      write_tree_list(nullptr, tree, nullptr, out);
      stream_flush(out, true);
      if (write_ok == 1) bytes.assign(out->block, out->block + out->used);
      block = out->global_handle;  // the stream may have moved its block
      stream_close(out);
    }
    if (block) global_free(block);
    return bytes;
  }

  char saved_edition_[4];
  char saved_version_[4];
  std::uint16_t saved_subversion_;
  GlobalHandle block_ = nullptr;
  TextStream* stream_ = nullptr;
  DocumentFile doc_{};
  Construct* root_ = nullptr;
};

// A generated diagram with a line on every construct, as a source file numbers them: each
// body holds `statements` statements, `per_line` of them on one line, with `fanout` nested
// segments spread among them, `depth` levels deep; every segment begins and ends on a line of
// its own. `probes` gets a line of each body and the number of segments from the top to it;
// `constructs` counts what was made.
struct LineProbe {
  std::uint16_t line;
  int depth;
};
class LineDiagramGenerator {
 public:
  LineDiagramGenerator(int statements, int fanout, int depth, int per_line = 1)
      : statements_(statements), fanout_(fanout), depth_(depth), per_line_(per_line < 1 ? 1 : per_line) {}
  // The top segment, or null when memory ran out.
  Construct* build() {
    line_ = 1;
    constructs_ = 0;
    probes_.clear();
    Construct* top = segment_at(0);
    if (top) set_back_links(top, nullptr);
    return top;
  }
  long constructs() const { return constructs_; }
  std::uint16_t last_line() const { return line_; }
  const std::vector<LineProbe>& probes() const { return probes_; }

 private:
  void next_line() {
    if (line_ < 32767) ++line_;
  }
  Construct* segment_at(int level) {
    next_line();
    const std::uint16_t at = line_;
    char text[40];
    std::snprintf(text, sizeof text, "segment %u", static_cast<unsigned>(at));
    Construct* title = new_statement(text);
    if (!title) return nullptr;
    title->line = at;
    Construct* body = body_at(level);
    Construct* s = body ? wrap_in_segment(body, false) : nullptr;
    if (!s) {
      free_construct_list(nullptr, title);
      free_construct_list(nullptr, body);
      return nullptr;
    }
    s->line = at;
    set_child(title, s, ROLE_HEADER);
    constructs_ += 2;
    next_line();
    return s;
  }
  Construct* body_at(int level) {
    next_line();
    Construct* first = nullptr;
    Construct* end = nullptr;
    auto append = [&](Construct* c) {
      if (!first) first = c;
      else end->next = c;
      end = c;
    };
    const int every = statements_ / (fanout_ + 1) + 1;
    for (int i = 0; i < statements_; ++i) {
      char text[32];
      std::snprintf(text, sizeof text, "x = %d;", i);
      Construct* c = new_statement(text);
      if (!c) break;
      c->line = line_;
      ++constructs_;
      if (i == statements_ / 2) probes_.push_back({c->line, level});
      append(c);
      const bool segment_follows = level < depth_ && (i + 1) % every == 0;
      if ((i + 1) % per_line_ == 0 || segment_follows) next_line();
      if (segment_follows) {
        Construct* inner = segment_at(level + 1);
        if (inner) append(inner);
      }
    }
    return first;
  }
  int statements_;
  int fanout_;
  int depth_;
  int per_line_;
  std::uint16_t line_ = 1;
  long constructs_ = 0;
  std::vector<LineProbe> probes_;
};
}  // namespace test
}  // namespace zent

// The project-browser library's searches, result lists and row access over the access kit.
#include "browser/pv_library.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "browser/pv_kit.h"
#include "browser/pv_texts.h"
#include "core/platform/global_memory.h"
#include "core/platform/helpers.h"
#include "core/platform/text_fit.h"

namespace zent {

// --- Counted blocks ---------------------------------------------------------------------------

namespace {

// Counts the blocks handed out by alloc_memory and not yet freed. It is shared by the whole
// process, so the check in ~PvLibrary also counts blocks that no result list holds.
int g_allocated_blocks = 0;

// The handle sits in front of the block, in a header that keeps the block aligned.
constexpr std::size_t kBlockHeader = alignof(std::max_align_t) > sizeof(GlobalHandle)
                                         ? alignof(std::max_align_t)
                                         : sizeof(GlobalHandle);

}  // namespace

// Answers a zero-filled block that stays locked until free_memory, so its address holds for its
// whole life. The handle is stored in front of the address handed out, so callers keep nothing but
// the pointer. Null when n plus the header would overflow 32 bits or when memory runs out.
void* alloc_memory(std::uint32_t n) {
  if (n > UINT32_MAX - kBlockHeader) return nullptr;
  GlobalHandle handle = global_alloc(GLOBAL_MOVEABLE | GLOBAL_ZEROINIT, std::uint32_t(n + kBlockHeader));
  if (!handle) return nullptr;
  auto* base = static_cast<unsigned char*>(global_lock(handle));
  if (!base) {
    global_free(handle);
    return nullptr;
  }
  std::memcpy(base, &handle, sizeof handle);
  ++g_allocated_blocks;
  return base + kBlockHeader;
}

// Takes only addresses that came from alloc_memory, since it reads the handle from the bytes in
// front of them. The handle is copied out first because the header disappears with the block. Null
// is ignored, so callers may free fields that were never filled.
void free_memory(void* block) {
  if (!block) return;
  GlobalHandle handle;
  std::memcpy(&handle, static_cast<unsigned char*>(block) - kBlockHeader, sizeof handle);
  global_unlock(handle);
  global_free(handle);
  --g_allocated_blocks;
}

int allocated_memory_blocks() { return g_allocated_blocks; }

namespace {

// The copy belongs to the caller and goes back through free_memory. The length check keeps length
// + 1 within the 32-bit size that alloc_memory takes.
char* copy_counted(const char* text) {
  std::size_t length = std::strlen(text);
  if (length >= UINT32_MAX) return nullptr;
  auto* copy = static_cast<char*>(alloc_memory(std::uint32_t(length + 1)));
  if (copy) std::memcpy(copy, text, length + 1);
  return copy;
}

// The kinds and identities of the rows a reference search has listed: an open-addressing
// table in counted blocks, so that every check and insertion takes constant time.
class ResultKeySet {
 public:
  ResultKeySet() = default;
  ResultKeySet(const ResultKeySet&) = delete;
  ResultKeySet& operator=(const ResultKeySet&) = delete;
  ~ResultKeySet() { free_memory(slots_); }

  // The probe ends at the key or at an empty slot. It cannot run forever because insert keeps at
  // least half of the slots empty. Before the first insert there is no table, so the null test
  // must come before start().
  bool contains(std::uint16_t kind, std::uint16_t identity) const {
    if (!slots_) return false;
    const std::uint64_t wanted = slot_of(kind, identity);
    for (std::size_t i = start(wanted);; i = (i + 1) & (capacity_ - 1)) {
      if (slots_[i] == wanted) return true;
      if (slots_[i] == 0) return false;
    }
  }

  // False when the table cannot grow (out of memory); the key is not listed then.
  bool insert(std::uint16_t kind, std::uint16_t identity) {
    // Grows before the table would be more than half full: with 64 slots, the 33rd key gives 66 >
    // 64 and doubles it to 128. Duplicates are not looked for here; search_references asks
    // contains first.
    if ((count_ + 1) * 2 > capacity_ && !grow()) return false;
    place(slot_of(kind, identity));
    ++count_;
    return true;
  }

 private:
  // Bit 32 is set in every key, so even kind 0 with identity 0 differs from the 0 that marks an
  // empty slot. Kind 'F' (0x46) with identity 7 gives 0x100460007.
  static std::uint64_t slot_of(std::uint16_t kind, std::uint16_t identity) {
    return (std::uint64_t(1) << 32) | (std::uint64_t(kind) << 16) | identity;
  }
  // Multiplicative hashing: the top bits_ bits of the product choose the slot. This needs
  // capacity_ to be 2 to the power bits_, which grow keeps true.
  std::size_t start(std::uint64_t slot) const {
    return std::size_t((slot * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
  }
  void place(std::uint64_t slot) {
    std::size_t i = start(slot);
    while (slots_[i] != 0) i = (i + 1) & (capacity_ - 1);
    slots_[i] = slot;
  }
  // On failure the old table is left untouched and usable. The new one relies on alloc_memory's
  // zero fill to begin with empty slots only.
  bool grow() {
    std::size_t capacity = capacity_ ? capacity_ * 2 : 64;
    auto* slots = static_cast<std::uint64_t*>(alloc_memory(std::uint32_t(capacity * sizeof(std::uint64_t))));
    if (!slots) return false;
    std::uint64_t* old = slots_;
    std::size_t old_capacity = capacity_;
    // The members must describe the new table before the loop runs, because place reads slots_,
    // capacity_ and bits_. Each key is placed anew, since its slot depends on the table size.
    slots_ = slots;
    capacity_ = capacity;
    ++bits_;
    for (std::size_t i = 0; i < old_capacity; ++i)
      if (old[i]) place(old[i]);
    free_memory(old);
    return true;
  }

  std::uint64_t* slots_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t count_ = 0;
  // Starts at 5 so that the first grow, which makes 64 slots, raises it to the matching 6.
  unsigned bits_ = 5;
};

// The selector for PVFindObjByName: kind in the low word, identity in the high word, both
// wildcards, which makes 0xFFFF003F.
const std::uint32_t kAnyObject = std::uint32_t(kPvAnyKind) | (std::uint32_t(kPvAnyIdentity) << 16);
// Every class bit except 0x0040. A reference whose class is 0x0040 alone is left out, while one of
// class 0x0041 is still found through its lowest bit.
constexpr std::uint16_t kAllButClass40 = 0xFFBF;

const char kCheckInitBrowserText[] =
    "PVInit (lpBrowserData->lpszBrowser, ((short)'E' << 8) | OM_REF | OM_FIX) == _OK";
const char kCheckSearchKindText[] =
    "lpBrowserData->eDefRef == search_ref || lpBrowserData->eDefRef == search_def";
const char kCheckReopenText[] = "PVInit (lpListElem->lpszPrjFile, ((short)'E' << 8) | OM_REF | OM_FIX) == _OK";
const char kCheckSelectText[] = "PVSelectObj (*lpSelObj) == _OK";

struct KindText {
  char kind;
  unsigned id;
};
// Letters are matched by exact case: 'F' and 'f' have different texts, as do 'D' and 'd'. A kind
// missing from this table gets an empty text from object_kind_text.
const KindText kKindTexts[] = {
    {'?', IDS_PV_KIND_UNKNOWN},          {'P', IDS_PV_KIND_PROJECT},
    {'S', IDS_PV_KIND_SUBSYSTEM},        {'M', IDS_PV_KIND_SOURCE_FILE},
    {'F', IDS_PV_KIND_SUBROUTINE},       {'f', IDS_PV_KIND_LOCAL_SUBROUTINE},
    {'D', IDS_PV_KIND_GLOBAL_VARIABLE},  {'d', IDS_PV_KIND_LOCAL_VARIABLE},
    {'T', IDS_PV_KIND_DATA_TYPE},        {'L', IDS_PV_KIND_LIBRARY_ROUTINE},
    {'X', IDS_PV_KIND_MACRO},            {'I', IDS_PV_KIND_INCLUDE_FILE},
    {'C', IDS_PV_KIND_CLASS},
};

// The conversions of a printf format in order ("s", "lu", ...), "%%" skipped; empty for
// a format with a flag, width or precision, which the texts never need.
std::string conversions_of(const char* format) {
  // The result is a comma-separated list to compare with the arguments a caller will pass:
  // "%s\t%s\tline: %lu" gives "s,s,lu".
  std::string found;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    std::string one;
    while (*p == 'l' || *p == 'h') one += *p++;
    // A lone '%' at the end also stops here, before the loop could step past the terminator. "?"
    // equals none of the lists the callers expect, so they fall back to their built-in format.
    if (!*p || !std::strchr("sdiuxXc", *p)) return "?";
    one += *p;
    found += found.empty() ? one : "," + one;
  }
  return found;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

}  // namespace

// --- The library --------------------------------------------------------------------------------

void free_results(ListElem& node) {
  for (ResultElem* row = node.first; row;) {
    ResultElem* next = row->next;
    free_memory(row->path);
    free_memory(row);
    row = next;
  }
  node.first = nullptr;
  node.last = nullptr;
  node.current = nullptr;
}

// PVInit compares a file's first line with this text, so it has to be loaded before any project is
// opened. It is terminated beforehand in case the load writes nothing; 10 is the size of the
// array.
PvLibrary::PvLibrary(PvLibraryHost& host) : host_(host) {
  pv_version_text[0] = '\0';
  host_.load_string(nullptr, kPvVersionTextId, pv_version_text, 10);
}

// Rows and path are freed before the node that points to them. Once the chain is gone the block
// count should be zero, and anything left is reported to the host.
PvLibrary::~PvLibrary() {
  while (ListElem* node = chain_) {
    chain_ = node->next;
    free_results(*node);
    free_memory(node->lpszPrjFile);
    free_memory(node);
  }
  if (allocated_memory_blocks() != 0) host_.consistency_check("!nAllocMem", kCheckBlocksLeft);
}

ListElem* PvLibrary::find_list_elem(void* instance) const {
  for (ListElem* node = chain_; node; node = node->next)
    if (node->instance == instance) return node;
  return nullptr;
}

// There is one node per instance. A known instance keeps its node and its place in the chain but
// loses its old path and rows; a new one is linked in at the head. If the path copy fails, the
// node stays linked with a null path, which close and the destructor can free.
ListElem* PvLibrary::get_list_elem(const BrowseRequest& request) {
  void* instance = host_.instance_of(request.window);
  ListElem* node = find_list_elem(instance);
  if (node) {
    free_memory(node->lpszPrjFile);
    node->lpszPrjFile = nullptr;
    free_results(*node);
  } else {
    node = static_cast<ListElem*>(alloc_memory(sizeof(ListElem)));
    if (!node) return nullptr;
    node = new (node) ListElem{};
    node->instance = instance;
    node->next = chain_;
    if (chain_) chain_->previous = node;
    chain_ = node;
  }
  node->window = request.window;
  node->procedures = request.procedures;
  // Without its own copy of the path a later reopen would have nothing to open.
  node->lpszPrjFile = copy_counted(request.lpszBrowser ? request.lpszBrowser : "");
  if (!node->lpszPrjFile) return nullptr;
  return node;
}

// Adds the row at the tail, so rows keep the order of the kit's chain. The path is made before the
// row is linked, so a failure leaves the list as it was. A null source gives a row with a null
// path, which get_row shows as an empty text.
bool PvLibrary::append_row(ListElem& node, std::uint16_t kind, const char* source, std::uint32_t line,
                           std::uint16_t identity, std::uint16_t extra) {
  auto* row = static_cast<ResultElem*>(alloc_memory(sizeof(ResultElem)));
  if (!row) return false;
  row = new (row) ResultElem{};
  if (source) {
    row->path = make_source_path(node, source);
    if (!row->path) {
      free_memory(row);
      return false;
    }
  }
  row->kind = kind;
  row->line = line;
  row->identity = identity;
  row->extra = extra;
  row->previous = node.last;
  if (node.last) node.last->next = row;
  else node.first = row;
  node.last = row;
  return true;
}

// Needs an open project and replaces the node's rows by one row for each object found. Members are
// found too, so "draw" also lists "Shape::draw". If memory runs out, no partial list remains.
std::uint16_t PvLibrary::search_definitions(ListElem& node, SelObj& selection) {
  free_results(node);
  PVObj* chain = PVFindObjByName(kAnyObject, selection.name, selection.extra, kPvFindMembers);
  if (!chain) return PTK_NOT_FOUND;
  // A single match settles the selection here, so search_references can go on without asking the
  // user.
  if (!chain->next) {
    selection.kind = chain->kind;
    selection.identity = chain->identity;
    selection.extra = 0xFFFF;
  }
  for (PVObj* e = chain; e; e = e->next) {
    PVSrc source{};
    bool ok;
    // source.file is only valid until the next PVGetObjSrc, which the next pass makes; append_row
    // therefore stores its own copy.
    if (PVGetObjSrc(e->kind, e->identity, e->word1, e->word2, e->further, &source) == _OK && source.file) {
      ok = append_row(node, e->kind, source.file, source.line, e->identity, 0xFFFF);
    } else {
      // The identity stays, so that a definition without source can still be selected.
      ok = append_row(node, e->kind, nullptr, 0, e->identity, 0);
    }
    if (!ok) {
      free_results(node);
      return PTK_NO_MEMORY;
    }
  }
  return PTK_OK;
}

// Works in two stages: find the definitions, with a choice when there are several, then replace
// them by the objects that refer to the chosen one. project_open tells browse whether it still has
// a project to close.
std::uint16_t PvLibrary::search_references(ListElem& node, SelObj& selection, bool& project_open) {
  std::uint16_t result = search_definitions(node, selection);
  if (result != PTK_OK) return result;
  if (node.first != node.last) {
    // The project is closed while the host asks, and the flag is cleared at once, so that each
    // early return below leaves browse nothing to close. The rows survive this because they hold
    // copies.
    PVEnd();
    project_open = false;
    node.current = nullptr;
    if (host_.choose_definition(node) != 1 || !node.current) {
      free_results(node);
      return PTK_CANCELLED;
    }
    // Opens the node's own copy of the path again, because PVSelectObj and PVObjRef need an open
    // project.
    if (PVInit(node.lpszPrjFile, kPvOpenRequest) != _OK) {
      host_.consistency_check(kCheckReopenText, kCheckReopen);
      free_results(node);
      return PTK_CANNOT_OPEN;
    }
    project_open = true;
    // Copied out before free_results below, which frees the row that current points to.
    selection.kind = node.current->kind;
    selection.identity = node.current->identity;
    selection.extra = node.current->extra;
  }
  free_results(node);
  if (PVSelectObj(selection.kind, selection.identity, selection.name, selection.extra) != _OK) {
    host_.consistency_check(kCheckSelectText, kCheckSelect);
    return PTK_NOT_FOUND;
  }
  PVObj* chain = PVObjRef(kAllButClass40);
  if (!chain) return PTK_NOT_FOUND;
  // Remembers which objects already have a row, so an object that refers to the symbol five times
  // is listed once, at its first usable reference.
  ResultKeySet listed;
  for (PVObj* e = chain; e; e = e->next) {
    PVSrc source{};
    // A reference without a file or line is passed over without being entered in the set, so a
    // later reference from the same object can still give it a row.
    if (PVGetObjSrc(e->kind, e->identity, e->word1, e->word2, e->further, &source) != _OK || !source.file ||
        source.line == 0 || listed.contains(e->kind, e->identity))
      continue;
    if (!listed.insert(e->kind, e->identity) ||
        !append_row(node, e->kind, source.file, source.line, e->identity, e->further)) {
      free_results(node);
      return PTK_NO_MEMORY;
    }
  }
  return node.first ? PTK_OK : PTK_NOT_FOUND;
}

// A full PVInit is the test, so a file with a bad line anywhere is refused too. No project may be
// open at this point, or PVInit answers PV_ERR_BUSY; browse gets here only after its own PVInit
// failed.
bool PvLibrary::test_project_file(const char* path) {
  if (PVInit(path, kPvOpenRequest) != _OK) return false;
  PVEnd();
  return true;
}

std::uint16_t PvLibrary::get_db_name(BrowseRequest& request) {
  // A request that arrives while a dialog of another one runs its own message loop leaves the
  // running request's rows and project alone.
  if (busy_) return PTK_CANCELLED;
  RequestGuard guard(busy_);
  return ask_db_name(request);
}

// Makes no busy check itself; get_db_name and browse do that first. It repeats the dialog until
// the user picks a real project or cancels, and writes to lpszBrowser only on success. The project
// is closed again when it returns.
std::uint16_t PvLibrary::ask_db_name(BrowseRequest& request) {
  if (!request.lpszBrowser || request.size == 0) return PTK_NO_MEMORY;
  auto* paths = static_cast<char*>(alloc_memory(3 * kPvPathMax));
  auto* texts = static_cast<char*>(alloc_memory(512));
  // Either allocation may have failed alone, so both are released; free_memory ignores the null
  // one.
  if (!paths || !texts) {
    free_memory(paths);
    free_memory(texts);
    return PTK_NO_MEMORY;
  }
  char* start_directory = paths + kPvPathMax;
  char* file_name = paths + 2 * kPvPathMax;
  // The 512 bytes are shared out as 384 for the message and 128 for the caption, the same sizes
  // passed further down.
  char* message = texts;
  char* caption = texts + 384;
  split_project_path(request.lpszBrowser, start_directory, kPvPathMax, file_name, kPvPathMax);
  const std::size_t limit = request.size < kPvPathMax ? request.size : kPvPathMax;

  std::uint16_t result = PTK_CANCELLED;
  while (host_.ask_project_file(request, start_directory, file_name, limit)) {
    file_name[kPvPathMax - 1] = '\0';
    void* cursor = host_.begin_wait();
    bool is_project = test_project_file(file_name);
    host_.end_wait(cursor);
    if (is_project) {
      // The terminator needs room as well: a size of 13 takes a name of at most 12 characters. A
      // longer one is answered as PTK_NO_MEMORY rather than cut.
      if (std::strlen(file_name) >= request.size) {
        result = PTK_NO_MEMORY;
      } else {
        std::memcpy(request.lpszBrowser, file_name, std::strlen(file_name) + 1);
        result = PTK_OK;
      }
      break;
    }
    char format[128];
    host_.load_string(request.window, IDS_PV_NOT_A_PROJECT, format, sizeof format);
    format_not_a_project(format, file_name, message, 384);
    host_.load_string(request.window, IDS_PV_CAPTION, caption, 128);
    host_.show_warning(request, message, caption, kPvHelpNotAProject);
    // split_project_path writes into file_name, so it must read from a separate copy. The next
    // dialog then starts in the folder of the refused file, with its name filled in.
    char chosen[kPvPathMax];
    std::memcpy(chosen, file_name, kPvPathMax);
    split_project_path(chosen, start_directory, kPvPathMax, file_name, kPvPathMax);
  }
  free_memory(paths);
  free_memory(texts);
  return result;
}

// Opens the project, asking for another file if that fails, then runs the wanted search and closes
// it again. The wait cursor must be ended on each way out. Rows stay in the instance's node, where
// get_row reads them after the project is closed.
std::uint16_t PvLibrary::browse(BrowseRequest& request) {
  if (busy_) return PTK_CANCELLED;
  RequestGuard guard(busy_);
  // Whatever this request answers, the rows of the previous one are not read as its own.
  if (ListElem* earlier = find_list_elem(host_.instance_of(request.window))) free_results(*earlier);
  void* cursor = host_.begin_wait();
  if (PVInit(request.lpszBrowser, kPvOpenRequest) != _OK) {
    std::uint16_t chosen = ask_db_name(request);
    if (chosen != PTK_OK) {
      host_.end_wait(cursor);
      return chosen == PTK_NO_MEMORY ? PTK_NO_MEMORY : PTK_CANCELLED;
    }
    // ask_db_name has put the chosen path into lpszBrowser but closed the file after testing it,
    // so it is opened anew here.
    if (PVInit(request.lpszBrowser, kPvOpenRequest) != _OK) {
      host_.consistency_check(kCheckInitBrowserText, kCheckInitBrowser);
      host_.end_wait(cursor);
      return PTK_CANNOT_OPEN;
    }
  }
  bool project_open = true;
  std::uint16_t result;
  // Comes after the opening so that the node copies the path actually in use, which the dialog may
  // have replaced.
  ListElem* node = get_list_elem(request);
  if (!node) {
    result = PTK_NO_MEMORY;
  } else {
    SelObj selection{kPvAnyKind, kPvAnyIdentity, request.symbol, 0};
    if (request.eDefRef == search_def) {
      result = search_definitions(*node, selection);
    } else if (request.eDefRef == search_ref) {
      result = search_references(*node, selection, project_open);
    } else {
      host_.consistency_check(kCheckSearchKindText, kCheckSearchKind);
      result = PTK_NOT_FOUND;
    }
  }
  // A reference search may have closed the project for its choice and not opened it again.
  if (project_open) PVEnd();
  host_.end_wait(cursor);
  return result;
}

// Steps through the stored rows without opening the project. With no current row, Next begins at
// the first and Previous at the last.
std::uint16_t PvLibrary::get_row(RowStep step, void* window, char* kind, std::uint16_t kind_size, char* file,
                                 std::uint16_t file_size, std::uint32_t* line) {
  ListElem* node = find_list_elem(host_.instance_of(window));
  if (!node) return PTK_NO_RESULTS;
  if (!node->first) return PTK_NOT_FOUND;
  ResultElem* row = nullptr;
  switch (step) {
    case RowStep::First: row = node->first; break;
    case RowStep::Next: row = node->current ? node->current->next : node->first; break;
    case RowStep::Previous: row = node->current ? node->current->previous : node->last; break;
    case RowStep::Last: row = node->last; break;
  }
  // current moves only when a row exists: Next on the last row answers PTK_NOT_FOUND and stays
  // there, so Previous then gives the last row but one. The output buffers are not written in that
  // case.
  if (!row) return PTK_NOT_FOUND;
  node->current = row;
  object_kind_text(window, row->kind, kind, kind_size);
  copy_string_limited(file, row->path, file_size);
  if (line) *line = row->line;
  return PTK_OK;
}

std::uint16_t PvLibrary::close(void* window) {
  // The rows of a running request are in use by its dialog.
  if (busy_) return PTK_OK;
  ListElem* node = find_list_elem(host_.instance_of(window));
  if (!node) return PTK_OK;
  free_results(*node);
  free_memory(node->lpszPrjFile);
  // A node without a previous one is the head, so chain_ itself must move on to the next node.
  if (node->previous) node->previous->next = node->next;
  else chain_ = node->next;
  if (node->next) node->next->previous = node->previous;
  free_memory(node);
  return PTK_OK;
}

void PvLibrary::object_kind_text(void* language_window, std::uint16_t kind, char* buffer, std::size_t size) {
  if (kind == 0) host_.consistency_check("wObjType", kCheckKind);
  // The buffer is emptied first, so a kind that is not in the table leaves an empty text. This
  // call also reports a size of 0 to the host.
  copy_string_limited(buffer, "", size);
  if (!buffer || size == 0) return;
  for (const KindText& k : kKindTexts) {
    if (std::uint16_t(static_cast<unsigned char>(k.kind)) != kind) continue;
    // load_string takes its room as an int, so larger sizes are capped at 32767.
    int room = size > 0x7FFF ? 0x7FFF : int(size);
    if (host_.load_string(language_window, k.id, buffer, room) <= 0) buffer[0] = '\0';
    return;
  }
}

// A null text counts as empty, which get_row relies on for rows without a source. A size of 0 is
// reported and nothing is written.
void PvLibrary::copy_string_limited(char* buffer, const char* text, std::size_t size) {
  if (size == 0) {
    host_.consistency_check("n > 0", kCheckCopySize);
    return;
  }
  copy_bounded(buffer, text ? text : "", size);
}

// --- Paths ------------------------------------------------------------------------------------

namespace {

// "C:" of a path, or the empty text.
std::string drive_of(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
  return std::string();
}

// The folder of a path with its trailing separator ("D:\PRJ\"), "" when it has none.
std::string folder_of(const std::string& path) {
  std::size_t end = path.find_last_of("\\/");
  // The separator is kept, so "D:\PRJ\A.PVX" gives "D:\PRJ\". With no separator only the drive is
  // left: "D:A.PVX" gives "D:".
  if (end != std::string::npos) return path.substr(0, end + 1);
  return drive_of(path);
}

// The root an absolute folder begins with: "D:", "\\server\share", or "" for a folder that
// begins with its separator alone.
std::string root_of(const std::string& folder) {
  if (!is_unc_path(folder.c_str())) return drive_of(folder);
  // The search starts behind the two leading separators, so the first hit ends the server name and
  // the next ends the share. Without a second hit the whole folder is the root.
  std::size_t server_end = folder.find_first_of("\\/", 2);
  if (server_end == std::string::npos) return folder;
  std::size_t share_end = folder.find_first_of("\\/", server_end + 1);
  return folder.substr(0, share_end);
}

// Joins an absolute folder and a relative name and resolves "." and ".." (never above the
// root the folder begins with).
std::string join_resolved(const std::string& folder, const std::string& name) {
  const std::string root = root_of(folder);
  char separator = '\\';
  if (root.size() < folder.size() && folder[root.size()] == '/') separator = '/';
  // A doubled separator does no harm, since empty parts are dropped. "D:\PRJ\" with "..\SRC\X.C"
  // gives the parts PRJ, "..", SRC, X.C; ".." removes PRJ and the result is "D:\SRC\X.C".
  const std::string all = folder.substr(root.size()) + separator + name;
  std::vector<std::string> parts;
  for (std::size_t i = 0; i <= all.size();) {
    std::size_t end = all.find_first_of("\\/", i);
    if (end == std::string::npos) end = all.size();
    std::string part = all.substr(i, end - i);
    i = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // With no part left, ".." is ignored, which is what keeps the result from climbing above the
      // root.
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(std::move(part));
  }
  std::string out = root;
  for (const std::string& part : parts) out += separator + part;
  // A bare root gets its separator, "D:\" rather than "D:"; other results end without one.
  if (parts.empty()) out += separator;
  return out;
}

bool get_current_directory(std::string* out) {
  char buffer[kPathBufferSize];
  if (!get_current_dir(buffer, sizeof buffer)) return false;
  *out = buffer;
  return true;
}

}  // namespace

// Turns a source name from the project into a full path where it can. With project "D:\PRJ\A.PVX",
// "SRC\X.C" becomes "D:\PRJ\SRC\X.C" and "\INC\X.H" becomes "D:\INC\X.H"; absolute names stay as
// they are. False means no output buffer, no name or a name of kPvPathMax characters or more. out
// must hold kPvPathMax bytes.
bool resolve_source_path(const char* project_path, const char* name, char* out) {
  if (!out) return false;
  out[0] = '\0';
  if (!name || std::strlen(name) >= kPvPathMax) return false;
  std::string result = name;
  std::string project = project_path ? project_path : "";
  const std::string n = name;
  const bool name_rooted = !n.empty() && is_separator(n[0]);
  const std::string name_drive = drive_of(n);
  const bool name_absolute = is_unc_path(n.c_str()) || (!name_drive.empty() && n.size() > 2 && is_separator(n[2]));
  if (!project.empty() && !name_absolute) {
    std::string folder = folder_of(project);
    const bool folder_absolute = is_unc_path(folder.c_str()) || (folder.size() >= 3 && folder[1] == ':' && is_separator(folder[2])) ||
                                 (!folder.empty() && is_separator(folder[0]) && drive_of(folder).empty());
    if (!folder_absolute) {
      // A relative project path counts from the current directory, which is only read.
      std::string current;
      if (get_current_directory(&current)) {
        if (!drive_of(folder).empty()) folder = folder.substr(2);
        // join_resolved ends without a separator, but folder_of's form has one, so it is put back.
        // From current directory "C:\WORK", the folder "PRJ\" becomes "C:\WORK\PRJ\".
        folder = join_resolved(current, folder) + '\\';
      } else {
        // Without a current directory there is nothing to join to, and the name is answered as
        // given.
        folder.clear();
      }
    }
    if (!folder.empty()) {
      std::string joined;
      // Setting bit 0x20 makes 'D' and 'd' compare equal. A name on another drive leaves joined
      // empty and so stays as given.
      if (!name_drive.empty()) {
        // "D:SRC\X.C": relative to the folder when it is the project's drive.
        if (drive_of(folder).size() == 2 && (name_drive[0] | 0x20) == (folder[0] | 0x20))
          joined = join_resolved(folder, n.substr(2));
      } else if (name_rooted) {
        joined = join_resolved(root_of(folder) + '\\', n);
      } else {
        joined = join_resolved(folder, n);
      }
      // A joined path that would not fit is dropped whole in favour of the original name, never
      // cut short.
      if (!joined.empty() && joined.size() < kPvPathMax) result = joined;
    }
  }
  copy_bounded(out, result.c_str(), kPvPathMax);
  return true;
}

// The caller owns the answer and frees it with free_memory. Null stands for an unresolvable name
// as well as for lack of memory, and append_row treats both as a failure.
char* make_source_path(const ListElem& node, const char* name) {
  char full[kPvPathMax];
  if (!resolve_source_path(node.lpszPrjFile, name, full)) return nullptr;
  return copy_counted(full);
}

// Splits at the last separator of either sort: "C:\PRJ\A.PVX" gives "C:\PRJ" and "A.PVX". Without
// one, the whole text is the file name and the directory is empty. path must not overlap the
// output buffers, since it is still read after directory is written.
void split_project_path(const char* path, char* directory, std::size_t directory_size, char* file_name,
                        std::size_t file_name_size) {
  const char* p = path ? path : "";
  const char* last = std::strrchr(p, '\\');
  if (const char* slash = std::strrchr(p, '/'); slash && (!last || slash > last)) last = slash;
  if (!last) {
    copy_bounded(directory, "", directory_size);
    copy_bounded(file_name, p, file_name_size);
    return;
  }
  std::size_t keep = std::size_t(last - p);
  // A root keeps its separator: "\" and "C:\".
  if (keep == 0 || (keep == 2 && p[1] == ':')) ++keep;
  std::string folder(p, keep);
  copy_bounded(directory, folder.c_str(), directory_size);
  copy_bounded(file_name, last + 1, file_name_size);
}

// --- Texts ------------------------------------------------------------------------------------

std::size_t make_open_filter(char* filter) {
  if (!filter) return 0;
  std::size_t length = std::strlen(filter);
  if (length == 0) return 0;
  // The filter's last character names its own separator: "Projects|*.PVX|" has each '|' turned
  // into a null character. The last of these and the string's terminator form the double null that
  // ends the list. The length returned is the original one, which strlen can no longer find.
  const char separator = filter[length - 1];
  for (std::size_t i = 0; i < length; ++i)
    if (filter[i] == separator) filter[i] = '\0';
  return length;
}

void format_not_a_project(const char* format, const char* path, char* out, std::size_t size) {
  if (!out || size == 0) return;
  // The format is loaded text, so its conversions are checked before use; one that does not take
  // exactly one string would make snprintf read arguments that are not there.
  if (!format || conversions_of(format) != "s") format = "%s is not a ProVista project.";
  std::snprintf(out, size, format, path ? path : "");
}

void format_definition_row(const char* format, const char* kind_text, const char* path, std::uint32_t line,
                           char* out, std::size_t size) {
  if (!out || size == 0) return;
  if (!format || conversions_of(format) != "s,s,lu") format = "%s\t%s\tline: %lu";
  const char* kind = kind_text ? kind_text : "";
  const char* file = path ? path : "";
  // %lu needs an unsigned long, whose width may differ from that of uint32_t.
  const unsigned long number = line;
  // Whole first, so that the line column is cut at its own TAB even when the row is too long.
  int length = std::snprintf(nullptr, 0, format, kind, file, number);
  std::string row(length > 0 ? std::size_t(length) : 0, '\0');
  if (length > 0) std::snprintf(&row[0], row.size() + 1, format, kind, file, number);
  if (line == 0) {
    std::size_t tab = row.rfind('\t');
    if (tab != std::string::npos) row.erase(tab);
  }
  copy_bounded(out, row.c_str(), size);
}

// Derives two tab positions and two column widths from the list's width. Width 300 with base unit
// 4 gives p = 101 / 4 + 1 = 26 and q = 151 / 4 + 1 = 38, so the tabs are 104 and 256 and the
// widths 92 and 142. A base unit below 1 counts as 1, which avoids dividing by zero.
DefinitionColumns definition_columns(int list_width, int base_unit) {
  const int b = base_unit > 0 ? base_unit : 1;
  const int w = list_width > 0 ? list_width : 0;
  const int p = (w / 3 + 1) / b + 1;
  const int q = (w / 2 + 1) / b + 1;
  return DefinitionColumns{{4 * p, 4 * p + 4 * q}, w / 3 - 2 * b, w / 2 - 2 * b};
}

}  // namespace zent

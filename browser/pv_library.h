// The project-browser library's portable core: definition and reference searches over the access kit, result lists per caller instance, row access, counted blocks and the texts it formats.
//
// The library's exports (PTK_GETDBNAME, PTK_BROWSE, the four row accessors, PTK_CLOSE) are the
// members of PvLibrary; the Win32 side maps its request record onto BrowseRequest and answers
// the few things only the system can do through PvLibraryHost (dialogs, message boxes, the
// wait cursor, the caller's instance and language). The project is open only inside
// get_db_name's test of a chosen file and inside browse, and browse closes it exactly once
// for every time it opened it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zent {

// Results of get_db_name, browse and the row accessors.
enum : std::uint16_t {
  PTK_OK = 0,           // a project was chosen / results found / a row was copied
  PTK_CANCELLED = 1,    // the user cancelled
  PTK_NOT_FOUND = 2,    // nothing found, the search failed, no (further) row
  PTK_NO_RESULTS = 3,   // row access: no result list for the window's instance
  PTK_NO_MEMORY = 4,    // out of memory (no partial rows are left)
  PTK_CANNOT_OPEN = 5,  // the project cannot be opened
};

// Kinds of search of a request.
enum : std::uint16_t { search_def = 0, search_ref = 1 };

constexpr std::size_t kPvPathMax = 260;

// Help ids of the interactive pieces.
constexpr std::uint16_t kPvHelpOpenDialog = 11010;
constexpr std::uint16_t kPvHelpNotAProject = 10450;
constexpr std::uint16_t kPvHelpChoiceDialog = 11011;

// The caller's help and modeless procedures, kept for the dialogs; only the Win32 side
// knows their types.
struct CallerProcedures {
  void* set_context = nullptr;
  void* restore_context = nullptr;
  void* modeless = nullptr;
};

// One request of the caller.
struct BrowseRequest {
  void* window = nullptr;            // owner of dialogs and boxes; its instance keys the results
  CallerProcedures procedures;
  char* lpszBrowser = nullptr;       // project path: input, and output of get_db_name
  std::uint32_t size = 0;            // size of the lpszBrowser buffer
  const char* symbol = nullptr;      // the name to look up (browse)
  std::uint16_t eDefRef = search_def;
};

// One result row.
struct ResultElem {
  std::uint16_t kind;       // object kind letter
  char* path;               // own copy of the full source path, null when unknown
  std::uint32_t line;       // 0 when unknown
  std::uint16_t identity;   // the object's identity word
  std::uint16_t extra;      // further word (0xFFFF for definitions with a source)
  ResultElem* previous;
  ResultElem* next;
};

// The result list of one caller instance.
struct ListElem {
  void* instance;
  void* window;             // owner window of the last browse
  CallerProcedures procedures;
  char* lpszPrjFile;        // own copy of the project path
  ResultElem* current;      // the row last handed out, null = none
  ResultElem* first;
  ResultElem* last;         // kept so that rows are appended in constant time
  ListElem* previous;
  ListElem* next;
};

// The search record handed to the kit.
struct SelObj {
  std::uint16_t kind;
  std::uint16_t identity;
  const char* name;
  std::uint16_t extra;
};

// --- Counted blocks ---------------------------------------------------------------------------

// A zero-filled block of n bytes from moveable global memory, locked for its life; the handle
// sits in a header before the address answered. Null when either step fails.
void* alloc_memory(std::uint32_t n);
// Unlocks and frees a block of alloc_memory; null does nothing.
void free_memory(void* block);
// Blocks of alloc_memory not yet freed (0 when the process starts).
int allocated_memory_blocks();

// --- What only the system can do ------------------------------------------------------------

class PvLibraryHost {
 public:
  virtual ~PvLibraryHost() = default;

  // The application instance `window` belongs to: the key of its result list. Null for no
  // window. Called by every export.
  virtual void* instance_of(void* window) = 0;

  // Text `id` of the library in the language of the program `language_window` belongs to
  // (id + its code, else id + 44; id 100 as it stands), copied into buffer (at most size - 1
  // characters, terminated). Answers its length, 0 with an empty buffer when there is none.
  virtual int load_string(void* language_window, unsigned id, char* buffer, int size) = 0;

  // The wait cursor around opening and searching: begin answers what end restores.
  virtual void* begin_wait() = 0;
  virtual void end_wait(void* previous) = 0;

  // The open dialog of get_db_name (help id kPvHelpOpenDialog, the request's procedures around
  // it), starting in `start_directory` with `file_name` (kPvPathMax bytes) preset; at most
  // `limit` characters may be chosen. True with the chosen full path in file_name; false when
  // cancelled or the dialog fails. The current drive and directory are as before afterwards.
  virtual bool ask_project_file(const BrowseRequest& request, const char* start_directory,
                                char* file_name, std::size_t limit) = 0;

  // A warning box owned by the request's window, with the help context around it.
  virtual void show_warning(const BrowseRequest& request, const char* text, const char* caption,
                            std::uint16_t help_id) = 0;

  // The choice among several definitions (dialog 100 over node's rows, help id
  // kPvHelpChoiceDialog, owner node.window): 1 with node.current the chosen row (OK with a row
  // selected), 0 with node.current null (Cancel). Runs while the project is closed.
  virtual int choose_definition(ListElem& node) = 0;

  // A failed consistency check of the library: the condition's text and its line number.
  virtual void consistency_check(const char* condition, int line) = 0;
};

// Line numbers the consistency checks show.
enum : int {
  kCheckInitBrowser = 356,
  kCheckSearchKind = 394,
  kCheckReopen = 808,
  kCheckSelect = 826,
  kCheckLineBuffer = 1104,
  kCheckKind = 1277,
  kCheckCopySize = 1707,
  kCheckBlocksLeft = 1769,
};

enum class RowStep { First, Next, Previous, Last };

class PvLibrary {
 public:
  // Loading: the version text for the kit comes from string 100.
  explicit PvLibrary(PvLibraryHost& host);
  // Unloading: frees every result list; blocks left over then fail the check "!nAllocMem".
  ~PvLibrary();
  PvLibrary(const PvLibrary&) = delete;
  PvLibrary& operator=(const PvLibrary&) = delete;

  // Asks for a project file until the user picks a project (PTK_OK, its path copied into
  // lpszBrowser) or cancels (PTK_CANCELLED); PTK_NO_MEMORY when a buffer cannot be had or the
  // request has no room for a path. PTK_CANCELLED at once while another request runs.
  std::uint16_t get_db_name(BrowseRequest& request);

  // Opens the project (asking for one when it cannot be opened), searches the definitions or
  // references of request.symbol into the result list of the window's instance and closes
  // the project again. The instance's earlier rows are dropped first, whatever the result;
  // PTK_NO_MEMORY also when the project dialog had no memory. A request made while another
  // one runs (from inside its dialogs) answers PTK_CANCELLED and touches nothing.
  std::uint16_t browse(BrowseRequest& request);

  // Copies a row of the window's instance (which becomes its current row): the kind text
  // into kind (at most kind_size), the path into file (at most file_size - 1 characters,
  // empty when unknown) and the line. PTK_OK, PTK_NOT_FOUND (no such row), PTK_NO_RESULTS.
  std::uint16_t get_row(RowStep step, void* window, char* kind, std::uint16_t kind_size, char* file,
                        std::uint16_t file_size, std::uint32_t* line);

  // Frees the result list of the window's instance; nothing while a request runs, whose
  // dialog shows those rows. Always PTK_OK.
  std::uint16_t close(void* window);

  // The result list of an instance, null when none.
  ListElem* find_list_elem(void* instance) const;

  // The text of an object kind (strings 1000 to 2200 by letter) in the language of
  // `language_window`, copied as copy_string_limited does; empty for a letter outside the
  // table (kind 0 also fails the check "wObjType").
  void object_kind_text(void* language_window, std::uint16_t kind, char* buffer, std::size_t size);

  // At most size - 1 characters of text (null: empty), always terminated; size 0 copies
  // nothing and fails the check "n > 0".
  void copy_string_limited(char* buffer, const char* text, std::size_t size);

 private:
  ListElem* get_list_elem(const BrowseRequest& request);
  std::uint16_t search_definitions(ListElem& node, SelObj& selection);
  std::uint16_t search_references(ListElem& node, SelObj& selection, bool& project_open);
  bool append_row(ListElem& node, std::uint16_t kind, const char* source, std::uint32_t line,
                  std::uint16_t identity, std::uint16_t extra);
  bool test_project_file(const char* path);

  // Sets the flag for the life of one request.
  class RequestGuard {
   public:
    explicit RequestGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~RequestGuard() { flag_ = false; }
    RequestGuard(const RequestGuard&) = delete;
    RequestGuard& operator=(const RequestGuard&) = delete;

   private:
    bool& flag_;
  };
  std::uint16_t ask_db_name(BrowseRequest& request);

  PvLibraryHost& host_;
  ListElem* chain_ = nullptr;
  // A request (browse or get_db_name) is running: its dialogs serve messages, and a request
  // made meanwhile answers PTK_CANCELLED and touches nothing; close leaves the rows alone.
  bool busy_ = false;
};

// Frees a node's rows and clears first, last and current.
void free_results(ListElem& node);

// --- Paths ------------------------------------------------------------------------------------

// The source name made absolute against the folder of project_path (itself made absolute
// against the current directory when it is relative), with "." and ".." resolved, into out
// (kPvPathMax bytes); the current directory is only read. A name with a drive and root, a
// UNC name, no project path, or a result too long gives the name as it stands. So
// D:\PRJ\APP.PVX and SRC\MAIN.C give D:\PRJ\SRC\MAIN.C. False (out empty) for a null name
// or one of kPvPathMax characters or more.
bool resolve_source_path(const char* project_path, const char* name, char* out);

// A counted copy of the resolved source path of node's project; null when it cannot be had.
char* make_source_path(const ListElem& node, const char* name);

// The open dialog's start: the directory up to the path's last '\' or '/' (a root keeps its
// separator, as does a drive's root "C:\") and the file name after it; a path without
// separator is all file name. Both cut to their sizes and always terminated.
void split_project_path(const char* path, char* directory, std::size_t directory_size,
                        char* file_name, std::size_t file_name_size);

// --- Texts ------------------------------------------------------------------------------------

// The open dialog's filter from string 200: every occurrence of its last character ('|')
// becomes NUL. Answers the length of the whole filter.
std::size_t make_open_filter(char* filter);

// Message 600 with the path, within size bytes (a long path is cut, never overrun). A format
// that does not take exactly one text is not used: the English text is.
void format_not_a_project(const char* format, const char* path, char* out, std::size_t size);

// A row of the choice dialog: format 500 with the kind text, path (null: empty) and line,
// within size bytes; with line 0 cut at its last TAB. A format that does not take two texts
// and a number is not used: the English text is.
void format_definition_row(const char* format, const char* kind_text, const char* path,
                           std::uint32_t line, char* out, std::size_t size);

// The choice dialog's columns over a list of `list_width` pixels and the horizontal dialog
// base unit: the two tab stops in dialog units, and the pixel widths that the kind text and
// the path are shortened to.
struct DefinitionColumns {
  int tab_stops[2];
  int kind_width;
  int path_width;
};
DefinitionColumns definition_columns(int list_width, int base_unit);

}  // namespace zent

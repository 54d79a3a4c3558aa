// The project-browser library's host on Win32: instances and languages of the caller's windows, the wait cursor, the project open dialog, warning boxes and the consistency-check box.
#include "browser/pv_library_win.h"

#include <commdlg.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "browser/pv_dialogs_win.h"
#include "browser/pv_texts.h"
#include "transfer/langres.h"

namespace zent {
namespace {

// Passed to both set and restore in run_with_dialog_context, so the two calls around a dialog
// carry the same flags.
constexpr WORD kDialogContextFlags = 0x22;
constexpr WORD kBoxContextFlags = 6;
constexpr DWORD kBoxButtonsContext = 10104;
constexpr WORD kBoxButtonsFlags = 1;
constexpr DWORD kProjectOpenFlags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;

// Set by start_pv_library and left as it is by stop_pv_library; the library's strings are loaded
// from this module.
HINSTANCE g_module = nullptr;

// The procedures travel as plain pointers so that the portable core needs no Win32 types. Each
// cast back must name the type that browse_request_of put in.
PvSetContextProc set_context_of(const CallerProcedures& p) {
  return reinterpret_cast<PvSetContextProc>(p.set_context);
}
PvRestoreContextProc restore_context_of(const CallerProcedures& p) {
  return reinterpret_cast<PvRestoreContextProc>(p.restore_context);
}
PvEnableModelessProc modeless_of(const CallerProcedures& p) {
  return reinterpret_cast<PvEnableModelessProc>(p.modeless);
}

// Has the shape load_localized_string_with expects of its loader. String ids are 16-bit numbers,
// so a larger one counts as missing before the system is asked.
int load_module_string(void* module, unsigned id, char* buffer, int size) {
  if (id > 0xFFFF) return 0;
  return LoadStringA(static_cast<HINSTANCE>(module), id, buffer, size);
}

class Win32PvHost : public PvLibraryHost {
 public:
  // While the library is being unloaded the loader lock is held: no box then.
  bool unloading = false;

  // A null or already destroyed window gives null. Two windows created by the same program give
  // the same instance and so share one result list.
  void* instance_of(void* window) override {
    if (!window || !IsWindow(static_cast<HWND>(window))) return nullptr;
    return reinterpret_cast<void*>(GetWindowLongPtrA(static_cast<HWND>(window), GWLP_HINSTANCE));
  }

  int load_string(void* language_window, unsigned id, char* buffer, int size) override {
    return load_pv_string(static_cast<HWND>(language_window), id, buffer, size);
  }

  // SetCursor answers the cursor it replaced, which is what end_wait needs to put it back.
  void* begin_wait() override { return SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT))); }
  void end_wait(void* previous) override { SetCursor(static_cast<HCURSOR>(previous)); }

  bool ask_project_file(const BrowseRequest& request, const char* start_directory, char* file_name,
                        std::size_t limit) override {
    HWND owner = static_cast<HWND>(request.window);
    char filter[512] = "";
    char title[128] = "";
    // One byte is held back: at most 510 characters and their NUL fill indexes 0 to 510, and index
    // 511 stays free for the second NUL.
    load_pv_string(owner, IDS_PV_OPEN_FILTER, filter, sizeof filter - 1);
    filter[std::strlen(filter) + 1] = '\0';  // the list ends in two NULs
    // Has to come after the second NUL is placed, since the separators become NULs here and strlen
    // would then stop at the first of them.
    make_open_filter(filter);
    load_pv_string(owner, IDS_PV_OPEN_TITLE, title, sizeof title);

    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner && IsWindow(owner) ? owner : nullptr;
    dialog.lpstrFilter = filter[0] ? filter : nullptr;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file_name;
    // Capped at the size of file_name, which holds the preset name and receives the choice: a
    // limit of 400 becomes 260, one of 80 stays 80.
    dialog.nMaxFile = DWORD(limit < kPvPathMax ? limit : kPvPathMax);
    dialog.lpstrInitialDir = start_directory && start_directory[0] ? start_directory : nullptr;
    dialog.lpstrTitle = title[0] ? title : nullptr;
    dialog.Flags = kProjectOpenFlags;

    // The dialog may change the current directory; the caller's stays as it was.
    char current[MAX_PATH + 1] = "";
    // The answer is 0 on failure and the size needed when the buffer is too small. The directory
    // is therefore set back only for a value between those two cases.
    const DWORD kept = GetCurrentDirectoryA(sizeof current, current);
    const INT_PTR chosen = run_with_dialog_context(request.procedures, kPvHelpOpenDialog,
                                                   [&] { return INT_PTR(GetOpenFileNameA(&dialog)); });
    if (kept > 0 && kept < sizeof current) SetCurrentDirectoryA(current);
    // GetOpenFileNameA answers zero for a cancelled dialog and for a failed one alike.
    return chosen != 0;
  }

  void show_warning(const BrowseRequest& request, const char* text, const char* caption,
                    std::uint16_t help_id) override {
    PvSetContextProc set = set_context_of(request.procedures);
    PvRestoreContextProc restore = restore_context_of(request.procedures);
    // Both procedures and a help id are needed, because a context that was set must also be
    // restored.
    const bool help = set && restore && help_id;
    if (help) {
      set(help_id, kBoxContextFlags);
      set(kBoxButtonsContext, kBoxButtonsFlags);
    }
    HWND owner = static_cast<HWND>(request.window);
    // The box blocks until it is closed, so both contexts set above stay in force while it is
    // shown. A window that no longer exists is replaced by no owner.
    MessageBoxA(owner && IsWindow(owner) ? owner : nullptr, text, caption, MB_OK | MB_ICONEXCLAMATION);
    if (help) {
      restore(kBoxContextFlags);
      restore(kBoxButtonsFlags);
    }
  }

  int choose_definition(ListElem& node) override { return choose_definition_dialog(node); }

  void consistency_check(const char* condition, int line) override {
    char text[1024];
    std::snprintf(text, sizeof text, "Error in module: %s line: %d\r\ncondition: \"%s\"\r\n", "zent-pv", line,
                  condition ? condition : "");
    // The flag is raised by stop_pv_library before the library is destroyed, so a check failing in
    // the destructor ends up here.
    if (unloading) {
      OutputDebugStringA(text);
      return;
    }
    // Abort ends the process with exit code 3; Retry and Ignore both return to the code whose
    // check failed.
    if (MessageBoxA(nullptr, text, nullptr, MB_ABORTRETRYIGNORE | MB_ICONSTOP | MB_TASKMODAL) == IDABORT)
      ExitProcess(3);
  }
};

// Made at loading, so that no export runs without it; the host outlives the library.
Win32PvHost* g_host = nullptr;
PvLibrary* g_library = nullptr;

}  // namespace

// The module must be stored first: the PvLibrary constructor loads string 100 through the host,
// which reads g_module. A repeated call updates the module and keeps the existing library.
void start_pv_library(HINSTANCE module) {
  g_module = module;
  if (g_library) return;
  g_host = new Win32PvHost;
  g_library = new PvLibrary(*g_host);
}

// The order matters: the destructor of PvLibrary may still report through the host, so the host is
// marked as unloading first and deleted last. Without a started library this does nothing.
void stop_pv_library() {
  if (!g_library) return;
  g_host->unloading = true;
  delete g_library;
  g_library = nullptr;
  delete g_host;
  g_host = nullptr;
}

PvLibrary* pv_library() { return g_library; }
HINSTANCE pv_library_module() { return g_module; }

// Does nothing before start_pv_library and after stop_pv_library, when there is no host.
void pv_consistency_check(const char* condition, int line) {
  if (g_host) g_host->consistency_check(condition, line);
}

// Reads the resource from the program that owns the window, not from the library's module.
// Whichever step fails, the answer is English, so callers need no error path.
std::uint16_t pv_language_code(HWND window) {
  if (!window || !IsWindow(window)) return kLanguageEnglish;
  auto program = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
  if (!program) return kLanguageEnglish;
  // Type 10 is RT_RCDATA, raw data that the system does not interpret. What LockResource answers
  // needs no freeing.
  HRSRC found = FindResourceA(program, MAKEINTRESOURCEA(kLanguageResourceId), MAKEINTRESOURCEA(10));
  HGLOBAL loaded = found ? LoadResource(program, found) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return kLanguageEnglish;
  return language_code_of_resource(data, SizeofResource(program, found));
}

int load_pv_string(HWND language_window, unsigned id, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Cleared first, so that a failed load leaves an empty text and not what was in the buffer.
  buffer[0] = '\0';
  // The version text bypasses the language lookup, so its id gets no language code added.
  if (id == kPvVersionTextId) return load_module_string(g_module, id, buffer, size);
  return load_localized_string_with(load_module_string, g_module, id, pv_language_code(language_window), buffer,
                                    size);
}

// The strings are passed on by pointer, so the caller's record and buffers must outlive the
// request. A path written to lpszBrowser lands directly in the caller's buffer.
BrowseRequest browse_request_of(BrowserData& data) {
  BrowseRequest request;
  request.window = data.owner;
  request.procedures.set_context = reinterpret_cast<void*>(data.set_context);
  request.procedures.restore_context = reinterpret_cast<void*>(data.restore_context);
  request.procedures.modeless = reinterpret_cast<void*>(data.enable_modeless);
  request.lpszBrowser = data.lpszBrowser;
  request.size = data.size;
  request.symbol = data.symbol;
  request.eDefRef = data.eDefRef;
  return request;
}

INT_PTR run_with_dialog_context(const CallerProcedures& procedures, std::uint16_t help_id,
                                const std::function<INT_PTR()>& dialog) {
  PvSetContextProc set = set_context_of(procedures);
  PvRestoreContextProc restore = restore_context_of(procedures);
  PvEnableModelessProc modeless = modeless_of(procedures);
  const bool help = set && restore;
  // Both modeless calls get this same array, so what the first one stores there is at hand for the
  // second; it has to live across the dialog.
  std::uint32_t states[4] = {};
  if (modeless) modeless(0, states);
  if (help) set(help_id, kDialogContextFlags);
  // The calls nest around the dialog: the help context is set last and restored first, inside the
  // modeless pair.
  const INT_PTR result = dialog();
  if (help) restore(kDialogContextFlags);
  if (modeless) modeless(1, states);
  return result;
}

}  // namespace zent

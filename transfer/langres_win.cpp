// Language resources through the system: RCDATA 1000 of the main program, string and dialog resources of the library.
#include "transfer/langres_win.h"

namespace zent {
namespace {

// Connects the language logic to Win32 through two module handles, one for the library's texts and
// one for the program that carries the language code. Each localized lookup reads the code afresh
// and passes it, with the small probes below, to the portable functions that choose the id. Only
// the library's own handle is treated this way; for other modules, or before that handle is set,
// ids are used as given.
HINSTANCE g_library = nullptr;
HINSTANCE g_main_program = nullptr;

int load_string(void* module, unsigned id, char* buf, int size) {
  if (id > 0xFFFF) return 0;
  return LoadStringA(static_cast<HINSTANCE>(module), id, buf, size);
}

bool dialog_exists(void* module, unsigned id) {
  // MAKEINTRESOURCE keeps only 16 bits: dialog 700 in German would be 70049 and would be looked up
  // as 4513, so larger ids count as absent.
  return id <= 0xFFFF &&
         FindResourceA(static_cast<HINSTANCE>(module), MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5)) != nullptr;
}

// The template of a dialog of this library in the caller's language.
LPCSTR localized_template(HINSTANCE instance, LPCSTR dialog) {
  // A template given by name has no number to compute with and passes through unchanged.
  if (!IS_INTRESOURCE(dialog) || instance != g_library || !g_library) return dialog;
  const unsigned n = static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(dialog));
  return MAKEINTRESOURCEA(localized_dialog_id(dialog_exists, instance, n, get_language_code()));
}

}  // namespace

void set_language_library_instance(HINSTANCE library) { g_library = library; }
HINSTANCE language_library_instance() { return g_library; }
void set_language_main_program(HINSTANCE program) { g_main_program = program; }

std::uint16_t get_language_code() {
  // Code 0 makes the lookups skip the localized id and go directly to the English one.
  if (!g_main_program) return 0;
  HRSRC found = FindResourceA(g_main_program, MAKEINTRESOURCEA(kLanguageResourceId), MAKEINTRESOURCEA(10));
  if (!found) return kLanguageEnglish;
  HGLOBAL loaded = LoadResource(g_main_program, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return kLanguageEnglish;
  return language_code_of_resource(data, SizeofResource(g_main_program, found));
}

int load_localized_string(HINSTANCE instance, unsigned id, char* buf, int size) {
  if (instance != g_library || !g_library) return load_string(instance, id, buf, size);
  return load_localized_string_with(load_string, instance, id, get_language_code(), buf, size);
}

INT_PTR localized_dialog_box(HINSTANCE instance, LPCSTR dialog, HWND owner, DLGPROC procedure) {
  return DialogBoxParamA(instance, localized_template(instance, dialog), owner, procedure, 0);
}

INT_PTR localized_dialog_box_param(HINSTANCE instance, LPCSTR dialog, HWND owner, DLGPROC procedure,
                                   LPARAM parameter) {
  return DialogBoxParamA(instance, localized_template(instance, dialog), owner, procedure, parameter);
}

int is_task_running(HANDLE process) {
  DWORD code = 0;
  if (!process || !GetExitCodeProcess(process, &code)) return 0;
  return code == STILL_ACTIVE ? 1 : 0;
}

char* get_current_directory(char* buf, unsigned size) {
  if (!buf || size == 0) return buf;
  DWORD n = GetCurrentDirectoryA(size, buf);
  // When the buffer is too small the system returns the size it needs, so n >= size means no
  // usable path, and the caller gets an empty string.
  if (n == 0 || n >= size) buf[0] = '\0';
  return buf;
}

int transfer_message_box(unsigned first_id, const char* inserted, unsigned second_id, UINT type,
                         const char* caption, std::uint16_t help_id, const TransferContext* context) {
  char first[kTransferMessageMax + 1] = "";
  char second[kTransferMessageMax + 1] = "";
  if (first_id) load_localized_string(g_library, first_id, first, sizeof first);
  if (second_id) load_localized_string(g_library, second_id, second, sizeof second);
  const std::string text = compose_transfer_message(first, inserted, second);
  const UINT style = transfer_message_box_style(type);
  // The box opens inside the callback so that the help context stays set for as long as it is
  // shown. It has no owner window; the task-modal style is what blocks the thread's other
  // top-level windows meanwhile.
  return with_transfer_help_context(context, help_id, [&] {
    return MessageBoxA(nullptr, text.c_str(), caption, style);
  });
}

}  // namespace zent

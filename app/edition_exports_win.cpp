// Procedures that other editions' code of the family looks up by name in this program.
// This edition has none of those features: each answers at once with a fixed result.
// Their names are fixed by app/zent-cpp.def, which the program and its tests link.
#include <windows.h>

namespace zent {
extern "C" {
// Dialog procedures of the host-language editions that take no arguments.
int WINAPI BETRIEBSMITTEL_PROC() { return 1; }
int WINAPI BMDATEI_PROC() { return 1; }
int WINAPI BMJV_PROC() { return 1; }
int WINAPI BMPOOL_PROC() { return 1; }
int WINAPI PROGRAMMAUFRUF_PROC() { return 1; }
int WINAPI PROGRAMMDATEI_PROC() { return 1; }
int WINAPI PROGRAMMODUL_PROC() { return 1; }
int WINAPI PROGRAMMPHASE_PROC() { return 1; }
int WINAPI ENTRY_OR_PASS_DIALOG_BOX_PROC() { return 1; }

// Dialog procedures of the host-language editions.
INT_PTR CALLBACK PROZEDUR_PROC(HWND, UINT, WPARAM, LPARAM) { return 1; }
INT_PTR CALLBACK STAPEL_PROC(HWND, UINT, WPARAM, LPARAM) { return 1; }
INT_PTR CALLBACK VARIABLE_PROC(HWND, UINT, WPARAM, LPARAM) { return 1; }
INT_PTR CALLBACK VARIANTE_PROC(HWND, UINT, WPARAM, LPARAM) { return 1; }
INT_PTR CALLBACK KOMMANDO_STATEMENT_PROC(HWND, UINT, WPARAM, LPARAM) { return 1; }
INT_PTR CALLBACK ALTERNATIVE_PROC(HWND, UINT, WPARAM, LPARAM) { return 1; }
INT_PTR CALLBACK ALTERLISTE_PROC(HWND, UINT, WPARAM, LPARAM) { return 1; }
INT_PTR CALLBACK EDIT_ALTERNATE_PROC(HWND, UINT, WPARAM, LPARAM) { return 1; }
INT_PTR CALLBACK GET_BEDINGUNG_PROC(HWND, UINT, WPARAM, LPARAM) { return 1; }
INT_PTR CALLBACK BEDDATEI_PROC(HWND, UINT, WPARAM, LPARAM) { return 1; }
INT_PTR CALLBACK BEDJVHAUPT_PROC(HWND, UINT, WPARAM, LPARAM) { return 1; }
INT_PTR CALLBACK BEDJV_PROC(HWND, UINT, WPARAM, LPARAM) { return 1; }
INT_PTR CALLBACK BEDJV1_PROC(HWND, UINT, WPARAM, LPARAM) { return 1; }
INT_PTR CALLBACK BEDVAR_PROC(HWND, UINT, WPARAM, LPARAM) { return 1; }
INT_PTR CALLBACK BEDJV2_PROC(HWND, UINT, WPARAM, LPARAM) { return 1; }
INT_PTR CALLBACK BEDJVC_PROC(HWND, UINT, WPARAM, LPARAM) { return 1; }
INT_PTR CALLBACK BEDJVX_PROC(HWND, UINT, WPARAM, LPARAM) { return 1; }
INT_PTR CALLBACK BEDPOOL_PROC(HWND, UINT, WPARAM, LPARAM) { return 1; }
INT_PTR CALLBACK BEDPS_PROC(HWND, UINT, WPARAM, LPARAM) { return 1; }
INT_PTR CALLBACK BEDUS_PROC(HWND, UINT, WPARAM, LPARAM) { return 1; }
INT_PTR CALLBACK PRIVILEGE_PROC(HWND, UINT, WPARAM, LPARAM) { return 1; }

// Dialog procedures of the host-language editions that answer 0.
INT_PTR CALLBACK KOMMANDO_PROC(HWND, UINT, WPARAM, LPARAM) { return 0; }
INT_PTR CALLBACK UNTER_LISTE_PROC(HWND, UINT, WPARAM, LPARAM) { return 0; }

// Subclass procedures of the host-language editions' edit fields and lists.
LRESULT CALLBACK TQ6DBLCLKEDITPROC(HWND, UINT, WPARAM, LPARAM) { return 0; }
LRESULT CALLBACK TQ6DBLCLKLBPROC(HWND, UINT, WPARAM, LPARAM) { return 0; }

// Window procedure of another edition's generate window.
LRESULT CALLBACK GENERATEWINDOWPROC(HWND, UINT, WPARAM, LPARAM) { return 1; }

// Callbacks that do nothing.
void CALLBACK HOOK_CONFIG_PROC(HWND, UINT, WPARAM, LPARAM) {}
void CALLBACK TQ6FILENAMEPROC(HWND, UINT, WPARAM, LPARAM) {}

// Notification callback of the host-language editions; start-up makes its procedure
// instance, nothing calls it.
void CALLBACK EXVRKNOTIFY(WORD, WORD, WORD, WORD) {}

// Server, document and object callbacks of an embedding server. No server is registered
// with the system, so nothing reaches them.
int WINAPI SERVERCREATE() { return 0; }
int WINAPI SERVERCREATEFROMTEMPLATE() { return 0; }
int WINAPI SERVEREDIT() { return 0; }
int WINAPI SERVEREXECUTE() { return 0; }
int WINAPI SERVEREXIT() { return 0; }
int WINAPI SERVEROPEN() { return 0; }
int WINAPI SERVERRELEASE() { return 0; }
int WINAPI DOCCLOSE() { return 0; }
int WINAPI DOCGETOBJECT() { return 0; }
int WINAPI DOCEXECUTE() { return 0; }
int WINAPI DOCRELEASE() { return 0; }
int WINAPI DOCSAVE() { return 0; }
int WINAPI DOCSETCOLORSCHEME() { return 0; }
int WINAPI DOCSETDOCDIMENSIONS() { return 0; }
int WINAPI DOCSETHOSTNAMES() { return 0; }
int WINAPI OBJDOVERB() { return 0; }
int WINAPI OBJENUMFORMATS() { return 0; }
int WINAPI OBJGETDATA() { return 0; }
int WINAPI OBJRELEASE() { return 0; }
int WINAPI OBJSETBOUNDS() { return 0; }
int WINAPI OBJSETCOLORSCHEME() { return 0; }
int WINAPI OBJSETDATA() { return 0; }
int WINAPI OBJSETTARGETDEVICE() { return 0; }
int WINAPI OBJSHOW() { return 0; }

// Protocol query of the embedding server: no protocol.
void* WINAPI OBJQUERYPROTOCOL() { return nullptr; }

}  // extern "C"
}  // namespace zent

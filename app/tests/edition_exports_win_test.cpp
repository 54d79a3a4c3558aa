// Every procedure that the other editions look up in the program resolves by its exact
// name and gives its fixed result.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace zent {
namespace {

// The library that app/CMakeLists.txt links from app/zent-cpp.def beside this test.
std::string exports_library_path() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // Built from the returned length, which does not count the terminating null.
  std::string s(path, n);
  return s.substr(0, s.find_last_of("\\/") + 1) + "zent-cpp-exports.dll";
}

// Selects the signature a procedure is called through. It has to match the real one: under the
// 32-bit WINAPI and CALLBACK convention the callee removes its arguments, so a wrong parameter
// list would unbalance the stack.
enum class Family { no_arguments, window_procedure, no_result, four_words, object_pointer };

// The result is wide enough for both int and LRESULT. It is compared for no_arguments and
// window_procedure only; the other families have nothing to return or are checked against a null
// pointer.
struct Export {
  const char* name;
  Family family;
  long long result;
};

// GetProcAddress is case-sensitive, so the spelling here must equal the exported name letter for
// letter. Similar names can differ in result: KOMMANDO_STATEMENT_PROC gives 1, KOMMANDO_PROC gives
// 0.
const Export kExports[] = {
    {"BETRIEBSMITTEL_PROC", Family::no_arguments, 1},
    {"BMDATEI_PROC", Family::no_arguments, 1},
    {"BMJV_PROC", Family::no_arguments, 1},
    {"BMPOOL_PROC", Family::no_arguments, 1},
    {"PROGRAMMAUFRUF_PROC", Family::no_arguments, 1},
    {"PROGRAMMDATEI_PROC", Family::no_arguments, 1},
    {"PROGRAMMODUL_PROC", Family::no_arguments, 1},
    {"PROGRAMMPHASE_PROC", Family::no_arguments, 1},
    {"ENTRY_OR_PASS_DIALOG_BOX_PROC", Family::no_arguments, 1},
    {"PROZEDUR_PROC", Family::window_procedure, 1},
    {"STAPEL_PROC", Family::window_procedure, 1},
    {"VARIABLE_PROC", Family::window_procedure, 1},
    {"VARIANTE_PROC", Family::window_procedure, 1},
    {"KOMMANDO_STATEMENT_PROC", Family::window_procedure, 1},
    {"ALTERNATIVE_PROC", Family::window_procedure, 1},
    {"ALTERLISTE_PROC", Family::window_procedure, 1},
    {"EDIT_ALTERNATE_PROC", Family::window_procedure, 1},
    {"GET_BEDINGUNG_PROC", Family::window_procedure, 1},
    {"BEDDATEI_PROC", Family::window_procedure, 1},
    {"BEDJVHAUPT_PROC", Family::window_procedure, 1},
    {"BEDJV_PROC", Family::window_procedure, 1},
    {"BEDJV1_PROC", Family::window_procedure, 1},
    {"BEDVAR_PROC", Family::window_procedure, 1},
    {"BEDJV2_PROC", Family::window_procedure, 1},
    {"BEDJVC_PROC", Family::window_procedure, 1},
    {"BEDJVX_PROC", Family::window_procedure, 1},
    {"BEDPOOL_PROC", Family::window_procedure, 1},
    {"BEDPS_PROC", Family::window_procedure, 1},
    {"BEDUS_PROC", Family::window_procedure, 1},
    {"PRIVILEGE_PROC", Family::window_procedure, 1},
    {"KOMMANDO_PROC", Family::window_procedure, 0},
    {"UNTER_LISTE_PROC", Family::window_procedure, 0},
    {"TQ6DBLCLKEDITPROC", Family::window_procedure, 0},
    {"TQ6DBLCLKLBPROC", Family::window_procedure, 0},
    {"GENERATEWINDOWPROC", Family::window_procedure, 1},
    {"HOOK_CONFIG_PROC", Family::no_result, 0},
    {"TQ6FILENAMEPROC", Family::no_result, 0},
    {"EXVRKNOTIFY", Family::four_words, 0},
    {"SERVERCREATE", Family::no_arguments, 0},
    {"SERVERCREATEFROMTEMPLATE", Family::no_arguments, 0},
    {"SERVEREDIT", Family::no_arguments, 0},
    {"SERVEREXECUTE", Family::no_arguments, 0},
    {"SERVEREXIT", Family::no_arguments, 0},
    {"SERVEROPEN", Family::no_arguments, 0},
    {"SERVERRELEASE", Family::no_arguments, 0},
    {"DOCCLOSE", Family::no_arguments, 0},
    {"DOCGETOBJECT", Family::no_arguments, 0},
    {"DOCEXECUTE", Family::no_arguments, 0},
    {"DOCRELEASE", Family::no_arguments, 0},
    {"DOCSAVE", Family::no_arguments, 0},
    {"DOCSETCOLORSCHEME", Family::no_arguments, 0},
    {"DOCSETDOCDIMENSIONS", Family::no_arguments, 0},
    {"DOCSETHOSTNAMES", Family::no_arguments, 0},
    {"OBJDOVERB", Family::no_arguments, 0},
    {"OBJENUMFORMATS", Family::no_arguments, 0},
    {"OBJGETDATA", Family::no_arguments, 0},
    {"OBJRELEASE", Family::no_arguments, 0},
    {"OBJSETBOUNDS", Family::no_arguments, 0},
    {"OBJSETCOLORSCHEME", Family::no_arguments, 0},
    {"OBJSETDATA", Family::no_arguments, 0},
    {"OBJSETTARGETDEVICE", Family::no_arguments, 0},
    {"OBJSHOW", Family::no_arguments, 0},
    {"OBJQUERYPROTOCOL", Family::object_pointer, 0},
};

class EditionExports : public ::testing::Test {
 protected:
  void SetUp() override {
    // The full path makes Windows load the library beside this test, not one of the same name
    // found along the search path.
    module_ = LoadLibraryA(exports_library_path().c_str());
    ASSERT_NE(module_, nullptr) << exports_library_path() << " error " << GetLastError();
  }
  void TearDown() override {
    // TearDown also runs when the assertion in SetUp has failed, and then there is no module to
    // free. Addresses taken from the module are invalid after this call, so they must not outlive
    // the test body.
    if (module_) FreeLibrary(module_);
  }
  HMODULE module_ = nullptr;
};

TEST_F(EditionExports, EveryNameResolvesAndGivesItsFixedResult) {
  for (const Export& e : kExports) {
    FARPROC proc = GetProcAddress(module_, e.name);
    // Stops the whole test at the first missing name, because the code below would otherwise call
    // through a null address. A wrong result only marks its row as failed and the loop goes on.
    ASSERT_NE(proc, nullptr) << e.name;
    // One untyped address that each case below casts to the signature of its family.
    void* address = reinterpret_cast<void*>(proc);
    switch (e.family) {
      case Family::no_arguments:
        EXPECT_EQ(reinterpret_cast<int(WINAPI*)()>(address)(), e.result) << e.name;
        break;
      case Family::window_procedure: {
        auto call = reinterpret_cast<LRESULT(CALLBACK*)(HWND, UINT, WPARAM, LPARAM)>(address);
        // Two different messages must give the same answer, which shows that the result does not
        // depend on the message. The window is null, so a procedure has to answer without using
        // it.
        EXPECT_EQ(call(nullptr, WM_INITDIALOG, 0, 0), e.result) << e.name;
        EXPECT_EQ(call(nullptr, WM_COMMAND, IDOK, 0), e.result) << e.name;
        break;
      }
      case Family::no_result:
        // There is no value to compare here; the case checks that the name resolves and that the
        // call returns when given a message and nonzero parameters.
        reinterpret_cast<void(CALLBACK*)(HWND, UINT, WPARAM, LPARAM)>(address)(nullptr, WM_USER,
                                                                              1, 2);
        break;
      case Family::four_words:
        // Takes four 16-bit words instead of window-message parameters and, like the case above,
        // only has to return.
        reinterpret_cast<void(CALLBACK*)(WORD, WORD, WORD, WORD)>(address)(1, 2, 3, 4);
        break;
      case Family::object_pointer:
        // Compares the returned pointer with null directly, so the zero in the table row is not
        // read.
        EXPECT_EQ(reinterpret_cast<void*(WINAPI*)()>(address)(), nullptr) << e.name;
        break;
    }
  }
}

}  // namespace
}  // namespace zent

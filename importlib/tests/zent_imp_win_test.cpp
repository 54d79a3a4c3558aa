// Tests of the built ZENT-IMP.DLL: loaded by path, its three exports, its grammar resource, a whole parse through its entry, and German lines for a German host.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/formats/parser_interface.h"
#include "importlib/grammar.h"
#include "importlib/tests/import_support.h"

namespace zent {
namespace {

using test::describe;
using test::ImportRun;

// The folder with its closing separator. Both libraries are loaded by a full path built from it,
// so the search order of Windows plays no part.
std::wstring program_folder() {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, n);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

// A missing name gives null through both casts, so callers check the result before they call it.
template <typename Proc>
Proc proc(HMODULE module, const char* name) {
  return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Holds the module for one test, null when loading failed. The tests declare it first, so it is
// destroyed last, after the windows and files that were used with it.
struct Library {
  HMODULE module = LoadLibraryW((program_folder() + L"ZENT-IMP.DLL").c_str());
  ~Library() {
    if (module) FreeLibrary(module);
  }
};

std::vector<std::string> export_names(HMODULE module) {
  // A module handle is the address where the image is mapped, so each relative address in the
  // headers becomes a pointer by adding it to this base.
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  std::vector<std::string> names;
  // A library without an export directory gives an empty list.
  if (!dir.Size) return names;
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  const auto* name_rvas = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i)
    names.push_back(reinterpret_cast<const char*>(base + name_rvas[i]));
  // More functions than names would mean an entry exported by number alone, which the list of
  // names could not show.
  EXPECT_EQ(exports->NumberOfFunctions, exports->NumberOfNames);
  std::sort(names.begin(), names.end());
  return names;
}

// A file holding `prefix` and then `text`, opened for reading at the start of `text`.
struct OpenFile {
  std::wstring path;
  HANDLE handle = INVALID_HANDLE_VALUE;
  // GetTempFileNameW with 0 creates an empty file to reserve the name, and CREATE_ALWAYS then
  // writes over it. The writing handle shares nothing, so it is closed before the file is opened
  // again for reading.
  OpenFile(const std::string& prefix, const std::string& text) {
    wchar_t dir[MAX_PATH], name[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    GetTempFileNameW(dir, L"wdx", 0, name);
    path = name;
    HANDLE out = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    const std::string all = prefix + text;
    WriteFile(out, all.data(), static_cast<DWORD>(all.size()), &written, nullptr);
    CloseHandle(out);
    handle = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // Leaves the handle just behind the prefix; for the 37 bytes that parse_through puts in front,
    // reading starts at offset 37.
    SetFilePointer(handle, static_cast<LONG>(prefix.size()), nullptr, FILE_BEGIN);
  }
  ~OpenFile() {
    // The handle does not share deletion, so it has to be closed before DeleteFileW can succeed.
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    DeleteFileW(path.c_str());
  }
};

// A window of the given module, as the host window of a parse.
struct HostWindow {
  // The module given as the window's instance decides whose texts the library finds, and so the
  // language of its messages.
  HWND hwnd;
  explicit HostWindow(HINSTANCE module)
      : hwnd(CreateWindowExA(0, "STATIC", "host", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, module, nullptr)) {}
  ~HostWindow() {
    if (hwnd) DestroyWindow(hwnd);
  }
};

ImportRun parse_through(HMODULE library, HWND host, const std::string& text, std::uint16_t oem_flag = 0) {
  // The program asks for the lower-case name; Windows looks exports up by exact name.
  auto parse = proc<ZentParseProc>(library, "ZENT_PARSE");
  ImportRun run;
  EXPECT_NE(parse, nullptr);
  // The check above only records the failure, so this return keeps a null entry from being called
  // and hands back an empty run.
  if (!parse) return run;
  // The prefix is no interchange text, so a parser that went back to the start of the file would
  // report errors.
  OpenFile file("garbage before the interchange text\r\n", text);
  ParserInterface record;
  // Four bytes: the three letters and the closing zero.
  std::memcpy(record.edition, "JAV", 4);
  record.host_window = host;
  record.file_handle = file.handle;
  record.oem_flag = oem_flag;
  test::Recording recording(run, record);
  run.result = parse(&record);
  return run;
}

TEST(ZentImpDll, ExportsExactlyItsThreeEntries) {
  Library lib;
  ASSERT_NE(lib.module, nullptr) << GetLastError();
  // The names come sorted, so the expected list must stay in alphabetical order.
  EXPECT_EQ(export_names(lib.module), (std::vector<std::string>{"LIBMAIN", "WEP", "ZENT_PARSE"}));
  using Start = int (*)(HINSTANCE, WORD, WORD, LPSTR);
  using Exit = int (*)(int);
  auto start = proc<Start>(lib.module, "LIBMAIN");
  auto exit = proc<Exit>(lib.module, "WEP");
  ASSERT_TRUE(start && exit);
  // Win32 does not call exports by these names when it loads or frees a library, so the test calls
  // them itself.
  EXPECT_EQ(start(lib.module, 0, 0, nullptr), 1);
  EXPECT_EQ(exit(0), 1);
}

TEST(ZentImpDll, CarriesTheGrammarTable) {
  Library lib;
  ASSERT_NE(lib.module, nullptr);
  HRSRC found = FindResourceA(lib.module, MAKEINTRESOURCEA(1000), MAKEINTRESOURCEA(10));
  ASSERT_NE(found, nullptr);
  // The size is asserted first because the comparison below reads that many bytes from the
  // resource.
  ASSERT_EQ(SizeofResource(lib.module, found), kGrammarResourceSize);
  // The memory belongs to the module: it needs no release and stays valid as long as lib is
  // loaded.
  const void* data = LockResource(LoadResource(lib.module, found));
  unsigned char expected[kGrammarResourceSize];
  grammar_resource_image(expected);
  EXPECT_EQ(std::memcmp(data, expected, kGrammarResourceSize), 0);
}

TEST(ZentImpDll, ParsesTheFileOfEveryKindFromTheHandlesPosition) {
  Library lib;
  ASSERT_NE(lib.module, nullptr);
  HostWindow host(GetModuleHandleW(nullptr));
  ASSERT_NE(host.hwnd, nullptr);
  const ImportRun run = parse_through(lib.module, host.hwnd, test::read_test_file("all_kinds.wdx"));
  EXPECT_EQ(run.result, PARSE_OK);
  EXPECT_EQ(describe(run.events), test::all_kinds_order());
}

TEST(ZentImpDll, LinesInTheLanguageOfTheHost) {
  Library lib;
  ASSERT_NE(lib.module, nullptr);
  HMODULE german = LoadLibraryW((program_folder() + L"zent-imp-german-host.dll").c_str());
  ASSERT_NE(german, nullptr);
  const std::string bad = "Zentavir=JAV V6.0\r\nShortInfo;\r\nEndShortInfo;\r\nOptions;\r\nEndOptions;\r\nLevel=1\r\nBad:\r\n";
  {
    // The inner block destroys the window before the German module, which is its instance, is
    // freed at the end.
    HostWindow host(german);
    const ImportRun run = parse_through(lib.module, host.hwnd, bad);
    EXPECT_EQ(run.result, PARSE_ERRORS);
    EXPECT_EQ(run.messages(), (std::vector<std::string>{"Zeile 7: Fehler: Schluesselwort fehlerhaft.",
                                                        "Zeile 8: Fehler: Unerwartetes Dateiende."}));
  }
  {
    // The test program has no LanguageResource: English.
    HostWindow host(GetModuleHandleW(nullptr));
    const ImportRun run = parse_through(lib.module, host.hwnd, bad);
    EXPECT_EQ(run.messages(), (std::vector<std::string>{"Line 7: Error: Invalid keyword.",
                                                        "Line 8: Error: Unexpected end of file."}));
  }
  FreeLibrary(german);
}

TEST(ZentImpDll, ConvertsOemFilesBySystem) {
  Library lib;
  ASSERT_NE(lib.module, nullptr);
  HostWindow host(GetModuleHandleW(nullptr));
  // The hex escape ends before the n, which is no hex digit. Byte 0x81 is a small u with umlaut in
  // OEM code pages 437 and 850, and 0xFC is the same letter in ANSI code page 1252, so the result
  // depends on the system's code pages.
  const std::string file = "Zentavir=JAV V6.0\r\nShortInfo;\r\nLine=gr\x81n\r\nEndShortInfo;\r\nOptions;\r\nEndOptions;\r\n";
  const ImportRun run = parse_through(lib.module, host.hwnd, file, 1);
  // Stops the test here when nothing was read, since the next line takes the first element.
  ASSERT_FALSE(run.elements().empty());
  EXPECT_EQ(run.elements()[0].text, "gr\xFCn");
}

}  // namespace
}  // namespace zent

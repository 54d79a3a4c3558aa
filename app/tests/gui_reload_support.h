// Program tests: the open document's file is put back to given bytes and the program reloads
// it, as after another program's change. A successful save clears the undo history, so a
// test that saved to look at the document comes back to its start this way.
#pragma once

#include <windows.h>

#include <string>

#include "app/tests/gui_support.h"

namespace zent {
namespace gui {

// Writes `bytes` to `path` (the program's document) with a modification time that no save
// of this run gave it, activates the frame and answers the reload question with Yes. False
// when the question did not come or stayed.
inline bool reload_document_from(const Program& program, const std::wstring& path,
                                 const std::string& bytes) {
  static unsigned long long later_seconds = 120;
  later_seconds += 2;
  if (!write_file(path, bytes)) return false;
  HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
  t.QuadPart += later_seconds * 10000000ull;
  FILETIME stamp{t.LowPart, t.HighPart};
  const bool stamped = SetFileTime(file, nullptr, nullptr, &stamp) != 0;
  CloseHandle(file);
  if (!stamped) return false;
  SendMessageTimeoutW(program.frame(), WM_ACTIVATEAPP, TRUE, 0, SMTO_NORMAL, 5000, nullptr);
  // "Reload file?" unmodified, "... and reload file?" with changes.
  HWND box = program.wait_box(L"eload file?");
  return box && program.answer(box, IDYES);
}

}  // namespace gui
}  // namespace zent

// What the test printer received (see print_output.h).
#ifdef _WIN32

#include "app/tests/print_output.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/tests/gui_support.h"

namespace zent {
namespace gui {

namespace {

// A Windows path as the Unix path it stands for (Wine tells it; the root drive by hand
// when that fails).
std::string unix_path(const std::wstring& path) {
  using ToUnix = char*(CDECL*)(LPCWSTR);
  static const auto to_unix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (to_unix != nullptr) {
    if (char* name = to_unix(path.c_str())) {
      std::string text = name;
      HeapFree(GetProcessHeap(), 0, name);
      return text;
    }
  }
  std::string text = narrow(path);
  if (text.size() >= 2 && (text[0] == 'Z' || text[0] == 'z') && text[1] == ':') text.erase(0, 2);
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  return text;
}

// A Unix shell word for `text` (which holds no single quote).
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Runs the interpreter with `arguments` (shell words) and waits for it; true when it ended
// with 0. Wine does not wait for a Unix program it starts, so a shell runs it and leaves
// its exit code in a marker file, which is awaited.
bool run_renderer(const std::string& arguments) {
  TempFolder scratch(L"zent-ps-run");
  const std::wstring marker = scratch.at(L"done");
  const std::string script =
      "gs " + arguments + "; echo $? > " + quoted(unix_path(marker) + ".tmp") + "; mv " +
      quoted(unix_path(marker) + ".tmp") + " " + quoted(unix_path(marker));
  std::wstring command = L"Z:\\bin\\sh -c \"" + widen(script) + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (!wait_until([&] { return file_exists(marker); }, 120000)) return false;
  return read_file(marker).compare(0, 1, "0") == 0;
}

// The value after `key` on the first line that starts with it, up to the line end.
std::string dsc_value(const std::string& postscript, const char* key) {
  std::size_t at = 0;
  const std::string wanted = std::string("\n") + key;
  if (postscript.compare(0, wanted.size() - 1, key) == 0) {
    at = wanted.size() - 1;
  } else {
    at = postscript.find(wanted);
    if (at == std::string::npos) return "";
    at += wanted.size();
  }
  while (at < postscript.size() && postscript[at] == ' ') ++at;
  std::size_t end = postscript.find_first_of("\r\n", at);
  return postscript.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The text of a page from the interpreter's character listing: the characters in drawing
// order, a line break wherever a character does not start where the one before it ended.
std::string drawn_text(const std::string& listing) {
  std::string text;
  double end_x = 0, end_y = 0;
  bool first = true;
  for (std::size_t at = listing.find("<char bbox=\""); at != std::string::npos;
       at = listing.find("<char bbox=\"", at + 1)) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (std::sscanf(listing.c_str() + at + 12, "%lf %lf %lf %lf", &x0, &y0, &x1, &y1) != 4) continue;
    const std::size_t value = listing.find("c=\"", at);
    if (value == std::string::npos) break;
    std::size_t end = listing.find("\"/>", value + 3);
    if (end == std::string::npos) break;
    std::string c = listing.substr(value + 3, end - value - 3);
    static const char* const kEntities[][2] = {
        {"&quot;", "\""}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
    for (const auto& entity : kEntities) {
      if (c == entity[0]) c = entity[1];
    }
    if (!first && (std::fabs(x0 - end_x) > 2 || std::fabs(y0 - end_y) > 2)) text += '\n';
    text += c;
    end_x = x1;
    end_y = y1;
    first = false;
  }
  return text;
}

}  // namespace

std::wstring print_jobs_folder() {
  const char* folder = std::getenv("ZENT_PRINT_JOBS");
  if (folder == nullptr || *folder == 0) return L"";
  std::wstring path = L"Z:" + widen(folder);
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  if (path.back() != L'\\') path += L'\\';
  return path;
}

bool expect_test_printer(const char* test_function) {
  if (!print_jobs_folder().empty()) return true;
  ADD_FAILURE() << test_function
                << ": no test printer runs (ZENT_PRINT_JOBS is not set). Run the tests through "
                   "./test.sh, or start it with: source scripts/common.sh; "
                   "zent_start_test_printer <build folder>";
  return false;
}

std::vector<std::wstring> print_job_files() {
  std::vector<std::wstring> names;
  const std::wstring folder = print_jobs_folder();
  if (folder.empty()) return names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"job-*.ps").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

std::wstring wait_print_job(const std::vector<std::wstring>& before, const std::string& title_part,
                            unsigned timeout_ms) {
  const std::wstring folder = print_jobs_folder();
  std::wstring result;
  wait_until(
      [&] {
        for (const std::wstring& name : print_job_files()) {
          bool old = false;
          for (const std::wstring& seen : before) old = old || seen == name;
          if (old) continue;
          // The backend renames a job into place only when it is complete.
          const std::string postscript = read_file(folder + name);
          if (job_title(postscript).find(title_part) != std::string::npos) {
            result = folder + name;
            return true;
          }
        }
        return false;
      },
      timeout_ms);
  return result;
}

int job_page_count(const std::string& postscript) {
  int pages = 0;
  for (std::size_t at = postscript.find("%%Page:"); at != std::string::npos;
       at = postscript.find("%%Page:", at + 1)) {
    if (at == 0 || postscript[at - 1] == '\n' || postscript[at - 1] == '\r') ++pages;
  }
  return pages;
}

std::string job_orientation(const std::string& postscript) {
  return dsc_value(postscript, "%%Orientation:");
}

std::string job_title(const std::string& postscript) { return dsc_value(postscript, "%%Title:"); }

std::vector<std::wstring> render_job_pages(const std::wstring& job, const std::wstring& name,
                                           int dpi) {
  std::vector<std::wstring> pages;
  const auto page_file = [&](int page) {
    return screenshot_folder() + name + L"-" + std::to_wstring(page) + L".png";
  };
  // Pages an earlier, longer job left under this name would be counted as this job's.
  for (int page = 1; DeleteFileW(page_file(page).c_str()); ++page) {
  }
  const std::wstring pattern = screenshot_folder() + name + L"-%d.png";
  const std::string arguments = "-q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=png16m -r" +
                                std::to_string(dpi) + " " +
                                quoted("-sOutputFile=" + unix_path(pattern)) + " " +
                                quoted(unix_path(job));
  if (!run_renderer(arguments)) return pages;
  for (int page = 1;; ++page) {
    const std::wstring png = page_file(page);
    if (!file_exists(png)) break;
    pages.push_back(png);
  }
  return pages;
}

std::vector<std::string> job_page_texts(const std::wstring& job) {
  std::vector<std::string> texts;
  TempFolder scratch(L"zent-ps-text");
  const std::wstring pattern = scratch.at(L"page-%d.txt");
  // The character form lists every drawn character with its baseline in drawing order,
  // so rotated (landscape) pages read as they were drawn.
  const std::string arguments = "-q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=txtwrite -dTextFormat=0 " +
                                quoted("-sOutputFile=" + unix_path(pattern)) + " " +
                                quoted(unix_path(job));
  if (!run_renderer(arguments)) return texts;
  for (int page = 1;; ++page) {
    bool exists = false;
    const std::string listing =
        read_file(scratch.at(L"page-" + std::to_wstring(page) + L".txt"), &exists);
    if (!exists) break;
    texts.push_back(drawn_text(listing));
  }
  return texts;
}

}  // namespace gui
}  // namespace zent

#endif  // _WIN32

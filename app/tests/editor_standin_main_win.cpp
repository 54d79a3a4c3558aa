// Stand-in outside editor of the external-editor program tests: changes the file named by
// its last argument as the options before it say, or ends at once without any.
//
//   --replace=OLD   with --with=NEW: the first OLD in the file becomes NEW
//   --with=NEW      (\t in NEW stands for a tab)
//   --write=N       the file becomes N bytes of 'x' (no line end)
//   --sleep=MS      waits this long before it ends (after the change)
//   --log=FILE      appends its whole command line and a line end to FILE
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string read_all(const std::string& path) {
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
    std::fclose(f);
  }
  return bytes;
}

bool write_all(const std::string& path, const std::string& bytes, const char* mode = "wb") {
  FILE* f = std::fopen(path.c_str(), mode);
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

std::string with_tabs(std::string text) {
  for (std::size_t at = text.find("\\t"); at != std::string::npos; at = text.find("\\t", at + 1))
    text.replace(at, 2, "\t");
  return text;
}

bool option(const std::string& arg, const char* name, std::string& value) {
  const std::string prefix = std::string("--") + name + "=";
  if (arg.compare(0, prefix.size(), prefix) != 0) return false;
  value = arg.substr(prefix.size());
  return true;
}

}  // namespace

// A windows program without a window: nothing of it shows while it runs.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  std::vector<std::string> args(__argv + 1, __argv + __argc);
  if (args.empty()) return 0;
  const std::string file = args.back();
  std::string replace, with, write, sleep, log;
  bool has_replace = false, has_write = false;
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    std::string value;
    if (option(args[i], "replace", value)) replace = value, has_replace = true;
    else if (option(args[i], "with", value)) with = with_tabs(value);
    else if (option(args[i], "write", value)) write = value, has_write = true;
    else if (option(args[i], "sleep", value)) sleep = value;
    else if (option(args[i], "log", value)) log = value;
  }
  if (!log.empty()) write_all(log, std::string(GetCommandLineA()) + "\r\n", "ab");
  std::string text = read_all(file);
  bool changed = false;
  if (has_replace) {
    const std::size_t at = text.find(replace);
    if (at != std::string::npos) {
      text.replace(at, replace.size(), with);
      changed = true;
    }
  }
  if (has_write) {
    text.assign(static_cast<std::size_t>(std::strtoul(write.c_str(), nullptr, 10)), 'x');
    changed = true;
  }
  if (changed && !write_all(file, text)) return 2;
  if (!sleep.empty()) Sleep(static_cast<DWORD>(std::strtoul(sleep.c_str(), nullptr, 10)));
  return 0;
}

// ~ASK.COM: the question of a DOS command file — shows its argument, reads one key and ends with that key's character code, which the batch tests with "if errorlevel".
//
// The key comes from the console; when standard input is no console (a pipe or a file, as in
// the tests and unattended runs) its first byte is the answer. Letters are answered in lower
// case, so that a "N" stops the run as an "n" does; an input that ends without a key counts
// as "n", so a run whose question nobody can answer stops instead of going on.
#include <windows.h>

#include <string>

namespace {

// The command line after the program's own name, without the blanks around it and without
// the double quotes around the whole question.
std::string question_text() {
  const char* p = GetCommandLineA();
  if (*p == '"') {
    ++p;
    while (*p && *p != '"') ++p;
    if (*p) ++p;
  } else {
    while (*p && *p != ' ' && *p != '\t') ++p;
  }
  std::string text = p;
  const std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::string();
  text = text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return text;
}

void write_out(const std::string& text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// The character of the next key pressed; 0 when the console gives none. The input records
// come whatever the console's mode, so the mode stays as it is: the console is shared with
// the interpreter and the DOS programs that the command file runs after the question.
int read_console_key(HANDLE input) {
  for (;;) {
    INPUT_RECORD record;
    DWORD read = 0;
    if (!ReadConsoleInputA(input, &record, 1, &read) || read == 0) return 0;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown && record.Event.KeyEvent.uChar.AsciiChar)
      return static_cast<unsigned char>(record.Event.KeyEvent.uChar.AsciiChar);
  }
}

// The first byte of a redirected input; 0 at its end.
int read_redirected_key(HANDLE input) {
  unsigned char byte = 0;
  DWORD read = 0;
  return ReadFile(input, &byte, 1, &read, nullptr) && read == 1 ? byte : 0;
}

}  // namespace

int main() {
  write_out(question_text() + " ");
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  int key = GetConsoleMode(input, &mode) ? read_console_key(input) : read_redirected_key(input);
  if (key == 0) key = 'n';
  if (key >= 'A' && key <= 'Z') key = key - 'A' + 'a';
  write_out(std::string(1, static_cast<char>(key)) + "\r\n");
  return key;
}

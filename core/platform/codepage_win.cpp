// ANSI/OEM conversion, casing and collation by the system's own functions.
#include "core/platform/codepage.h"

#include <windows.h>

namespace zent {
namespace {

// The system calls count in DWORDs; a larger buffer goes through in slices.
constexpr std::size_t kSlice = 0x40000000;

}  // namespace

void ansi_to_oem_buff(const char* src, char* dst, std::size_t n) {
  if (!src || !dst) return;
  while (n > 0) {
    DWORD part = static_cast<DWORD>(n < kSlice ? n : kSlice);
    CharToOemBuffA(src, dst, part);
    src += part;
    dst += part;
    n -= part;
  }
}

void oem_to_ansi_buff(const char* src, char* dst, std::size_t n) {
  if (!src || !dst) return;
  while (n > 0) {
    DWORD part = static_cast<DWORD>(n < kSlice ? n : kSlice);
    OemToCharBuffA(src, dst, part);
    src += part;
    dst += part;
    n -= part;
  }
}

void ansi_to_oem(const char* src, char* dst) {
  if (!src || !dst) return;
  CharToOemA(src, dst);
}

void oem_to_ansi(const char* src, char* dst) {
  if (!src || !dst) return;
  OemToCharA(src, dst);
}

void ansi_upper(char* text) {
  if (text) CharUpperA(text);
}

void ansi_lower(char* text) {
  if (text) CharLowerA(text);
}

// A pointer value below 0x10000 asks the system to case one character and hand it back.
char ansi_upper_char(char c) {
  UINT_PTR ch = static_cast<unsigned char>(c);
  return static_cast<char>(static_cast<unsigned char>(
      reinterpret_cast<UINT_PTR>(CharUpperA(reinterpret_cast<LPSTR>(ch)))));
}

char ansi_lower_char(char c) {
  UINT_PTR ch = static_cast<unsigned char>(c);
  return static_cast<char>(static_cast<unsigned char>(
      reinterpret_cast<UINT_PTR>(CharLowerA(reinterpret_cast<LPSTR>(ch)))));
}

int ansi_compare(const char* a, const char* b) { return lstrcmpA(a ? a : "", b ? b : ""); }

}  // namespace zent

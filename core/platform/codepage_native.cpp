// Native ANSI/OEM conversion, casing and collation: our own tables for the ANSI code page 1252
// and the OEM code page 437, giving the bytes that the system's conversion gives.
#include "core/platform/codepage.h"

#include "core/platform/codepage_internal.h"

#include <cstring>
#include <vector>

namespace zent {
namespace {

// Both code pages are ASCII below 0x80, so the tables hold only the upper half.

// ANSI 1252 -> OEM 437 from 0x80 on. A character without an OEM form takes the best-fit
// replacement (accented capitals without an OEM form lose their accent, typographic quotes
// become plain ones, the bullet becomes OEM 07, the double dagger OEM D8); the euro sign and
// the unassigned bytes become '?'.
const unsigned char kAnsiToOem[128] = {
    0x3F, 0x3F, 0x2C, 0x9F, 0x2C, 0x2E, 0x2B, 0xD8, 0x5E, 0x25, 0x53, 0x3C, 0x4F, 0x3F, 0x5A, 0x3F,  // 80
    0x3F, 0x60, 0x27, 0x22, 0x22, 0x07, 0x2D, 0x2D, 0x7E, 0x54, 0x73, 0x3E, 0x6F, 0x3F, 0x7A, 0x59,  // 90
    0xFF, 0xAD, 0x9B, 0x9C, 0x0F, 0x9D, 0xDD, 0x15, 0x22, 0x63, 0xA6, 0xAE, 0xAA, 0x2D, 0x72, 0x5F,  // A0
    0xF8, 0xF1, 0xFD, 0x33, 0x27, 0xE6, 0x14, 0xFA, 0x2C, 0x31, 0xA7, 0xAF, 0xAC, 0xAB, 0x5F, 0xA8,  // B0
    0x41, 0x41, 0x41, 0x41, 0x8E, 0x8F, 0x92, 0x80, 0x45, 0x90, 0x45, 0x45, 0x49, 0x49, 0x49, 0x49,  // C0
    0x44, 0xA5, 0x4F, 0x4F, 0x4F, 0x4F, 0x99, 0x78, 0x4F, 0x55, 0x55, 0x55, 0x9A, 0x59, 0x5F, 0xE1,  // D0
    0x85, 0xA0, 0x83, 0x61, 0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,  // E0
    0x64, 0xA4, 0x95, 0xA2, 0x93, 0x6F, 0x94, 0xF6, 0x6F, 0x97, 0xA3, 0x96, 0x81, 0x79, 0x5F, 0x98,  // F0
};

// OEM 437 -> ANSI 1252 from 0x80 on. Line-drawing and block characters become '+', '-',
// '\xA6' (broken bar) or '_'; Greek and mathematical letters become their nearest Latin letter or sign.
// OEM 01-1F and 7F stay control characters, as the system reads them without glyphs.
const unsigned char kOemToAnsi[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,  // 80
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 0x50, 0x83,  // 90
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0xAC, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,  // A0
    0xA6, 0xA6, 0xA6, 0xA6, 0xA6, 0xA6, 0xA6, 0x2B, 0x2B, 0xA6, 0xA6, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B,  // B0
    0x2B, 0x2D, 0x2D, 0x2B, 0x2D, 0x2B, 0xA6, 0xA6, 0x2B, 0x2B, 0x2D, 0x2D, 0xA6, 0x2D, 0x2B, 0x2D,  // C0
    0x2D, 0x2D, 0x2D, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0xA6, 0x5F, 0xA6, 0xA6, 0xAF,  // D0
    0x61, 0xDF, 0x47, 0x70, 0x53, 0x73, 0xB5, 0x74, 0x46, 0x54, 0x4F, 0x64, 0x38, 0x66, 0x65, 0x6E,  // E0
    0x3D, 0xB1, 0x3D, 0x3D, 0x28, 0x29, 0xF7, 0x98, 0xB0, 0xB7, 0xB7, 0x76, 0x6E, 0xB2, 0xA6, 0xA0,  // F0
};

unsigned char upper_of(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
  switch (c) {
    case 0x9A: return 0x8A;  // s caron
    case 0x9C: return 0x8C;  // oe
    case 0x9E: return 0x8E;  // z caron
    case 0xFF: return 0x9F;  // y diaeresis
    default: return c;
  }
}

unsigned char lower_of(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
  switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
  }
}

// The base letter ('A'..'Z') of an ANSI letter, 0 for anything else. Ligatures and letters
// without a Latin base sort with their first letter.
char base_letter(unsigned char c) {
  c = upper_of(c);
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c);
  static const char kUpperBase[] = "AAAAAAACEEEEIIIIDNOOOOO\0OUUUUYTS";  // C0..DF
  if (c >= 0xC0 && c <= 0xDF) return kUpperBase[c - 0xC0] == '\0' ? 0 : kUpperBase[c - 0xC0];
  switch (c) {
    case 0x83: return 'F';
    case 0x8A: return 'S';
    case 0x8C: return 'O';
    case 0x8E: return 'Z';
    case 0x9F: return 'Y';
    default: return 0;
  }
}

struct SortWeight {
  int primary;
  int accent;
  int upper;
};

// Hyphens and apostrophes take no part in the first comparisons (so "coop" and "co-op" sort
// together); they decide only when everything else is equal.
std::vector<SortWeight> sort_weights(const char* text) {
  std::vector<SortWeight> w;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    unsigned char c = *p;
    if (c == '-' || c == '\'') continue;
    char base = base_letter(c);
    if (base) {
      bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      w.push_back({0x300 + (base - 'A'), plain ? 0 : upper_of(c), lower_of(c) != c ? 1 : 0});
    } else if (c >= '0' && c <= '9') {
      w.push_back({0x200 + (c - '0'), 0, 0});
    } else {
      w.push_back({c, 0, 0});
    }
  }
  return w;
}

int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

template <typename Key>
int compare_by(const std::vector<SortWeight>& a, const std::vector<SortWeight>& b, Key key) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i)
    if (key(a[i]) != key(b[i])) return sign(key(a[i]) - key(b[i]));
  return sign(static_cast<int>(a.size()) - static_cast<int>(b.size()));
}

}  // namespace

void ansi_to_oem_buff(const char* src, char* dst, std::size_t n) { codepage_detail::convert_upper_half(kAnsiToOem, src, dst, n); }

void oem_to_ansi_buff(const char* src, char* dst, std::size_t n) { codepage_detail::convert_upper_half(kOemToAnsi, src, dst, n); }

void ansi_to_oem(const char* src, char* dst) {
  if (src && dst) ansi_to_oem_buff(src, dst, std::strlen(src) + 1);
}

void oem_to_ansi(const char* src, char* dst) {
  if (src && dst) oem_to_ansi_buff(src, dst, std::strlen(src) + 1);
}

char ansi_upper_char(char c) { return static_cast<char>(upper_of(static_cast<unsigned char>(c))); }
char ansi_lower_char(char c) { return static_cast<char>(lower_of(static_cast<unsigned char>(c))); }

void ansi_upper(char* text) {
  if (!text) return;
  for (; *text; ++text) *text = ansi_upper_char(*text);
}

void ansi_lower(char* text) {
  if (!text) return;
  for (; *text; ++text) *text = ansi_lower_char(*text);
}

int ansi_compare(const char* a, const char* b) {
  if (!a) a = "";
  if (!b) b = "";
  std::vector<SortWeight> wa = sort_weights(a), wb = sort_weights(b);
  if (int r = compare_by(wa, wb, [](const SortWeight& w) { return w.primary; })) return r;
  if (int r = compare_by(wa, wb, [](const SortWeight& w) { return w.accent; })) return r;
  if (int r = compare_by(wa, wb, [](const SortWeight& w) { return w.upper; })) return r;
  std::size_t la = std::strlen(a), lb = std::strlen(b);
  if (la != lb) return la < lb ? -1 : 1;
  return sign(std::memcmp(a, b, la));
}

}  // namespace zent

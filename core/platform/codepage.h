// ANSI (code page 1252) and OEM (code page 437) character conversion, ANSI casing and collation.
//
// Texts live in memory as ANSI; they are turned into OEM only where a DOS program, an OEM
// font, the OEM clipboard format or a file declared OEM needs it. The Windows build asks the
// system (CharToOemBuffA, OemToCharBuffA, CharUpperA, CharLowerA, lstrcmpA); the native build
// carries its own tables, which give the same bytes as the system's conversion with the
// ANSI code page 1252 and the OEM code page 437: a character without an OEM form takes the
// system's best-fit replacement (for example 'À' becomes 'A', '€' becomes '?'), and OEM
// line-drawing characters come back as '+', '-' or '¦'.
//
// Users' files held in the OEM set (sources, interchange files, OEM clipboard text) go
// through a second pair, the same on both builds: it keeps every OEM character that has an
// ANSI twin as that twin (as the system does) and gives each of the others one of the ANSI
// codes that no OEM character maps to, so that reading and writing a file changes no byte.
// Texts for DOS programs (parameter and command files, paths) keep the system's conversion.
//
// Every function accepts null pointers and then does nothing (or returns 0).
#pragma once

#include <cstddef>

namespace zent {

// Converts n bytes (NUL bytes included, they stay NUL); src may equal dst.
void ansi_to_oem_buff(const char* src, char* dst, std::size_t n);
void oem_to_ansi_buff(const char* src, char* dst, std::size_t n);

// The round-trip pair for users' files: inverse permutations of the bytes 0x80-0xFF, ASCII
// unchanged. n bytes (NUL bytes included); src may equal dst.
void file_ansi_to_oem_buff(const char* src, char* dst, std::size_t n);
void file_oem_to_ansi_buff(const char* src, char* dst, std::size_t n);

// Converts a NUL-terminated text and its terminator; src may equal dst.
void ansi_to_oem(const char* src, char* dst);
void oem_to_ansi(const char* src, char* dst);

// The system's ANSI upper- and lower-casing, in place. Letters without a single-letter
// counterpart in code page 1252 ('ß', 'µ') stay as they are.
void ansi_upper(char* text);
char ansi_upper_char(char c);
void ansi_lower(char* text);
char ansi_lower_char(char c);

// The system's ANSI collation of two texts, case-sensitive (the order of lstrcmp: words
// compare by their letters first, a lower-case letter sorts before its upper-case form, and
// "a" < "B"): negative, 0 or positive. The native build follows the same rules for letters,
// digits, case and accents; punctuation sorts there by its byte value. Null counts as an
// empty text.
int ansi_compare(const char* a, const char* b);

}  // namespace zent

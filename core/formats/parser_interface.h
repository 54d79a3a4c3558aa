// The record that the editor hands the interchange import library (ZENT-IMP) for one parse, its seven callbacks and the library's results.
//
// Both modules are ours, so the record is an ordinary C++ record declared here once and
// included by both sides: handles and the user value are pointer-sized, the callbacks are
// plain function pointers. The library reads the interchange file from the current position
// of `file_handle` (a Win32 file handle; in the portable tests a byte source of the test).
#pragma once

#include <cstdint>

namespace zent {

// The interface version the editor passes; the library accepts 2 to 6.
constexpr std::uint16_t kParserInterfaceVersion = 6;
constexpr std::uint16_t kParserInterfaceMinVersion = 2;

// One element of the current child list. `number` is the element's source line, `wdx_line` the
// interchange line of its keyword for hosts that want it (else 0); the reserved arguments are
// 0 and null. Element types are construct kinds, 1000 to 1007 the file's header data.
using ParserWriteElement = int (*)(void* user, std::uint16_t number, std::uint16_t type,
                                   std::uint16_t reserved1, std::uint16_t wdx_line, const char* text,
                                   std::uint32_t reserved2, const void* reserved3,
                                   std::uint32_t reserved4, const void* reserved5,
                                   std::uint16_t param1, std::uint16_t param2);
// A level (segment) begins; the callee stores a position through `position`, which comes back
// unchanged in the matching ParserWriteLevelEnd.
using ParserWriteLevelStart = int (*)(void* user, std::uint16_t level_line, std::uint16_t offset,
                                      std::uint16_t text_number, const char* title,
                                      std::uint32_t* position, std::uint32_t level_id,
                                      std::uint32_t reserved, const char* entry_name);
using ParserWriteLevelEnd = int (*)(void* user, std::uint32_t position, std::uint32_t source_position,
                                    std::uint32_t source_length, std::uint16_t wdx_line);
// A child list of an element of kind `owner_kind` in role `role` begins / the last one ends.
using ParserWriteTreeStart = int (*)(void* user, std::uint16_t owner_kind, std::uint16_t role);
using ParserWriteTreeEnd = int (*)(void* user);
// One finished message line; `continues` is 0 when this message ends the parse.
using ParserParseError = int (*)(std::uint16_t line, const char* text, std::uint16_t continues);
using ParserWriteDebug = int (*)(const char* text);

struct ParserInterface {
  std::uint16_t version = kParserInterfaceVersion;
  void* host_window = nullptr;   // HWND of the host; its instance supplies texts and language
  char edition[4] = {};          // the host's edition code, three characters and NUL
  void* file_handle = nullptr;   // HANDLE of the open interchange file
  void* user_value = nullptr;    // first argument of the five construction callbacks
  char program_directory[260] = {};
  char settings_file[260] = {};
  ParserWriteElement write_element = nullptr;
  ParserWriteLevelStart write_level_start = nullptr;
  ParserWriteLevelEnd write_level_end = nullptr;
  ParserWriteTreeStart write_tree_start = nullptr;
  ParserWriteTreeEnd write_tree_end = nullptr;
  ParserParseError parse_error = nullptr;
  ParserWriteDebug write_debug = nullptr;  // never called by the library
  char* host_buffer = nullptr;             // not used by the library
  std::uint16_t* host_word = nullptr;      // not used by the library
  std::uint16_t* error_count = nullptr;    // set to 0, then one per error line (saturating)
  std::uint16_t* warning_count = nullptr;  // set to 0, then one per warning line (saturating)
  char reserved_text[260] = {};
  std::uint16_t oem_flag = 0;              // nonzero: the file is OEM text
};

// Results of the library's entry `zent_parse`.
enum ParseResult : std::uint16_t {
  PARSE_OK = 0,
  PARSE_WARNINGS = 1,
  PARSE_ERRORS = 2,
  PARSE_STACK_OVERFLOW = 10,  // lists nested deeper than the element stream allows
  PARSE_BUSY = 11,
  PARSE_NO_MEMORY = 18,
};

// The library's entry, bound by the name "zent_parse" (exported as ZENT_PARSE).
using ZentParseProc = std::uint16_t (*)(ParserInterface* record);

}  // namespace zent

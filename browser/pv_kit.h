// The project database access kit: opens a text project file (*.PVX) and answers searches for objects by name, their source places and the references to them.
//
// The project-browser library reaches the kit only through the six calls below. One project
// is open at a time, from a successful PVInit to PVEnd.
//
// Project file format (text, one record per line, fields separated by one TAB; a line may
// end in CR LF or LF; empty lines and lines beginning with '#' are skipped):
//
//   V2.50
//   O <kind> <identity> <word 1> <word 2> <further> <name> <source> <line>
//   R <referred identity> <referring identity> <file> <line> <class>
//
//   - The first line is the version: it must equal pv_version_text, the text the library
//     loaded from its string 100 ("V2.50").
//   - O: an object. kind is one character (a letter such as 'F' for a subroutine);
//     identity 0..65534, unique in the file (65535 means "any" in a search); the two words
//     0..65535 and the further word 0..32767 belong to the object and are handed on unchanged;
//     name is not empty ("draw_box", "Shape::draw"); source is the object's file relative to
//     the project's folder (or absolute), "-" for none; line is the object's line there.
//   - R: a reference from the object `referring identity` to the object `referred identity`
//     (both defined by O lines, before or after), at a line of a file ("-": none), with a
//     16-bit class; PVObjRef's mask picks the references whose class shares a bit with it.
//   - Numbers are decimal, or hexadecimal with a leading 0x.
//   Any other line is bad: PVInit then fails with PV_ERR_FORMAT and opens nothing
//   (pv_kit_testing.h tells the line and why).
//
// Chains: PVFindObjByName and PVObjRef answer a chain of elements that stays the kit's and
// valid until the next PVFindObjByName, PVObjRef or PVEnd. A definition element carries the
// object's kind, identity, words and further word; a reference element carries the
// referring object's kind and identity, the reference's number (from 0, in file order) in
// its two words (low word first) and kPvReferenceMarker as further word, so that
// PVGetObjSrc with its words gives the place of the reference.
#pragma once

#include <cstdint>

namespace zent {

// Results of the calls that answer a code.
enum : int {
  _OK = 0,
  PV_ERR_REQUEST = 1,   // PVInit with another request than kPvOpenRequest
  PV_ERR_OPEN = 2,      // the file cannot be read
  PV_ERR_VERSION = 3,   // the version line is missing or not pv_version_text
  PV_ERR_FORMAT = 4,    // a bad line
  PV_ERR_MEMORY = 5,    // out of memory while reading
  PV_ERR_BUSY = 6,      // PVInit while a project is open
  PV_ERR_NOT_OPEN = 7,  // a call that needs an open project
  PV_ERR_NOT_FOUND = 8, // no such object, or it has no source
};

// Open modes of PVInit; the library opens with kPvOpenRequest and the kit accepts nothing else.
constexpr std::uint16_t OM_REF = 0x0002;
constexpr std::uint16_t OM_FIX = 0x0001;
constexpr std::uint16_t kPvOpenRequest = (std::uint16_t('E') << 8) | OM_REF | OM_FIX;  // 0x4503

// PVFindObjByName: selector wildcards and the flag that also finds class members.
constexpr std::uint16_t kPvAnyKind = '?';
constexpr std::uint16_t kPvAnyIdentity = 0xFFFF;
constexpr std::uint16_t kPvFindMembers = 1;

// The further word of reference elements (object lines cannot have it).
constexpr std::uint16_t kPvReferenceMarker = 0x8000;

// One element of a chain.
struct PVObj {
  PVObj* next;
  std::uint16_t kind;
  std::uint16_t identity;
  std::uint16_t word1;
  std::uint16_t word2;
  std::uint16_t further;
};

// PVGetObjSrc's answer: the source name as the project gives it (valid until the next
// PVGetObjSrc or PVEnd) and the line.
struct PVSrc {
  const char* file;
  std::uint32_t line;
};

// The version text project files must carry, set by the library before it opens one.
extern char pv_version_text[10];

// Opens the project file for the following calls. _OK, or one of the PV_ERR_ codes (then
// nothing is open).
int PVInit(const char* project_path, std::uint16_t request);

// Closes the open project and drops its chains; PV_ERR_NOT_OPEN when none is open.
int PVEnd();

// The objects named `name`, in file order, whose kind is the selector's low word ('?' any)
// and whose identity is its high word (0xFFFF any). With flag kPvFindMembers a name without
// "::" that does not begin with '*' also finds every "<class>::name". Null when none
// matches, no project is open or the name is null.
PVObj* PVFindObjByName(std::uint32_t selector, const char* name, std::uint16_t extra,
                       std::uint16_t flags);

// The source place of a chain element given by its words: _OK and *result filled, or
// PV_ERR_NOT_FOUND (also for an object or reference without source) / PV_ERR_NOT_OPEN.
int PVGetObjSrc(std::uint16_t kind, std::uint16_t identity, std::uint16_t word1,
                std::uint16_t word2, std::uint16_t further, PVSrc* result);

// Selects the object of this kind and identity for PVObjRef (name and extra are not
// needed to find it). _OK, PV_ERR_NOT_FOUND or PV_ERR_NOT_OPEN.
int PVSelectObj(std::uint16_t kind, std::uint16_t identity, const char* name, std::uint16_t extra);

// The references to the selected object whose class shares a bit with `class_mask`, in
// file order; null when none, nothing is selected or no project is open.
PVObj* PVObjRef(std::uint16_t class_mask);

}  // namespace zent

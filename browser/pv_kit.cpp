// The project database access kit over text project files, with its call log and armed failures for tests.
#include "browser/pv_kit.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "browser/pv_kit_testing.h"

namespace zent {

// The first line of a project file must equal this text in full; there is room for nine characters
// and the closing NUL.
char pv_version_text[10] = "";

namespace {

// An object is found by identity, which is unique in a project; word1, word2 and further are only
// stored and compared, to confirm that a caller's element belongs to it.
struct KitObject {
  std::uint16_t kind, identity, word1, word2, further;
  std::string name, source;  // source empty: none
  std::uint32_t line;
};

// The object referring points at the object referred, both by identity. cls is a set of bits,
// tested against the mask given to PVObjRef.
struct KitReference {
  std::uint16_t referred, referring;
  std::string file;  // empty: none
  std::uint32_t line;
  std::uint16_t cls;
};

// The indexes hold positions in objects and references, so neither vector may be reordered once
// they are filled. by_identity has 0x10000 entries, which lets any 16-bit identity index it
// without a range check.
struct Project {
  std::vector<KitObject> objects;
  std::vector<std::int32_t> by_identity;  // identity -> index in objects, -1 none
  std::unordered_multimap<std::string, std::size_t> by_name;
  std::unordered_multimap<std::string, std::size_t> by_member;  // the part after the last "::"
  std::vector<KitReference> references;
  std::vector<std::vector<std::size_t>> references_to;  // per object index
};

// One state for the whole process, hence one open project at a time. Answers handed to callers
// point into it, which limits how long they stay valid.
struct KitState {
  bool open = false;
  Project project;
  // Elements of the latest search. The next PVFindObjByName or PVObjRef, or closing the project,
  // makes an earlier chain invalid.
  std::vector<PVObj> chain;
  std::string source_answer;
  std::int32_t selected = -1;
  bool logging = false;
  std::vector<PvLoggedCall> log;
  // Calls left until the armed failure, indexed by PvCall; 0 means not armed.
  std::size_t fail_at[6] = {};
  std::string last_error;
};

KitState& kit() {
  static KitState state;
  return state;
}

// Counts the call down towards its armed failure: true when this call is to fail.
bool failure_due(PvCall call) {
  std::size_t& n = kit().fail_at[static_cast<int>(call)];
  if (n == 0) return false;
  // Armed with 3, the count goes to 2, 1 and 0: the third call fails, and the 0 left behind
  // disarms it, so later calls run normally.
  return --n == 0;
}

// Passes the result through, so an entry point can log and return in one statement; the entry is
// made after the work is done.
int logged(PvCall call, int result) {
  if (kit().logging) kit().log.push_back({call, result});
  return result;
}

PVObj* logged_chain(PvCall call, PVObj* chain) {
  // A chain is logged only as 1 for found or 0 for none, not by its length.
  if (kit().logging) kit().log.push_back({call, chain ? 1 : 0});
  return chain;
}

// A number of at most `max`: decimal, or hexadecimal after 0x.
bool parse_number(const std::string& text, std::uint32_t max, std::uint32_t* value) {
  if (text.empty()) return false;
  std::size_t i = 0;
  unsigned base = 10;
  // More than two characters are required, so a bare "0x" is read as decimal and rejected at the
  // x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    i = 2;
  }
  // 64 bits, because v is at most max before each step and v * base + digit can exceed 32 bits.
  std::uint64_t v = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    unsigned digit;
    if (c >= '0' && c <= '9') digit = unsigned(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f') digit = unsigned(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F') digit = unsigned(c - 'A' + 10);
    else return false;
    v = v * base + digit;
    // Checked after every digit, so long input cannot overflow: with max 65535, "65536" reaches
    // 6553 and then 65536, and is refused. *value is left alone on failure.
    if (v > max) return false;
  }
  *value = std::uint32_t(v);
  return true;
}

// Keeps empty fields, so "a", two tabs and "b" give three. Even an empty line gives one field,
// which is why read_record may look at f[0] unchecked.
std::vector<std::string> split_fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// Both "-" and an empty field mean that there is no file.
std::string source_field(const std::string& field) { return field == "-" ? std::string() : field; }

// Reads one O or R line into the project; false with *why set for a bad line.
bool read_record(const std::string& line, Project& p, std::string* why) {
  std::vector<std::string> f = split_fields(line);
  std::uint32_t n[6] = {};
  if (f[0] == "O") {
    if (f.size() != 9) {
      *why = "an object line has 9 fields, this one " + std::to_string(f.size());
      return false;
    }
    // The cast to unsigned char lets characters above 127 pass as kinds; blanks and control
    // characters are refused.
    if (f[1].size() != 1 || static_cast<unsigned char>(f[1][0]) <= ' ') {
      *why = "the kind must be one character";
      return false;
    }
    if (!parse_number(f[2], 0xFFFE, &n[0])) {
      *why = "bad identity '" + f[2] + "' (0 to 65534)";
      return false;
    }
    if (!parse_number(f[3], 0xFFFF, &n[1]) || !parse_number(f[4], 0xFFFF, &n[2])) {
      *why = "bad object word (0 to 65535)";
      return false;
    }
    // Staying below kPvReferenceMarker keeps an object's own further word from being taken for a
    // reference element in get_source.
    if (!parse_number(f[5], kPvReferenceMarker - 1, &n[3])) {
      *why = "bad further word '" + f[5] + "' (0 to 32767)";
      return false;
    }
    if (f[6].empty()) {
      *why = "the name is empty";
      return false;
    }
    if (!parse_number(f[8], 0xFFFFFFFFu, &n[4])) {
      *why = "bad line number '" + f[8] + "'";
      return false;
    }
    // by_identity holds one index per identity, so a second object would hide the first.
    if (p.by_identity[n[0]] >= 0) {
      *why = "identity " + f[2] + " is defined twice";
      return false;
    }
    KitObject o{static_cast<std::uint16_t>(static_cast<unsigned char>(f[1][0])),
                std::uint16_t(n[0]), std::uint16_t(n[1]), std::uint16_t(n[2]), std::uint16_t(n[3]),
                f[6], source_field(f[7]), n[4]};
    // The position the object will get; the indexes are filled first because the push_back below
    // moves o away.
    std::size_t index = p.objects.size();
    p.by_identity[o.identity] = std::int32_t(index);
    p.by_name.emplace(o.name, index);
    // The last "::" counts: "A::B::f" is indexed as member "f". A name without "::" gets no member
    // entry.
    std::size_t member = o.name.rfind("::");
    if (member != std::string::npos) p.by_member.emplace(o.name.substr(member + 2), index);
    p.objects.push_back(std::move(o));
    return true;
  }
  if (f[0] == "R") {
    if (f.size() != 6) {
      *why = "a reference line has 6 fields, this one " + std::to_string(f.size());
      return false;
    }
    // Only the range is checked here. Whether the objects exist is settled after the last line, so
    // a reference may come before the objects it names.
    if (!parse_number(f[1], 0xFFFE, &n[0]) || !parse_number(f[2], 0xFFFE, &n[1])) {
      *why = "bad object identity in a reference";
      return false;
    }
    if (!parse_number(f[4], 0xFFFFFFFFu, &n[2])) {
      *why = "bad line number '" + f[4] + "'";
      return false;
    }
    if (!parse_number(f[5], 0xFFFF, &n[3])) {
      *why = "bad class '" + f[5] + "' (0 to 0xFFFF)";
      return false;
    }
    p.references.push_back({std::uint16_t(n[0]), std::uint16_t(n[1]), source_field(f[3]), n[2],
                            std::uint16_t(n[3])});
    return true;
  }
  *why = "a line begins with O or R";
  return false;
}

// Reads the whole file; _OK or a PV_ERR_ code with kit().last_error saying why.
int read_project(const char* path, Project& p) {
  // An alias of kit().last_error, so each failure below leaves its reason there.
  std::string& why = kit().last_error;
  std::FILE* file = std::fopen(path, "rb");
  if (!file) {
    why = std::string("cannot read ") + path;
    return PV_ERR_OPEN;
  }
  std::string text;
  char block[8192];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, got);
  // fread ends the loop alike at the end of the file and on an error; only ferror tells them
  // apart, and it must be asked before fclose.
  bool read_error = std::ferror(file) != 0;
  std::fclose(file);
  if (read_error) {
    why = std::string("cannot read ") + path;
    return PV_ERR_OPEN;
  }
  // Names and files travel as C strings, which a NUL would cut short.
  if (std::memchr(text.data(), '\0', text.size())) {
    why = "the file holds a NUL byte";
    return PV_ERR_FORMAT;
  }

  p.by_identity.assign(0x10000, -1);
  std::size_t line_number = 0;
  bool have_version = false;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    // A last line without a newline still counts; start then passes the end of the text and the
    // loop stops.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Comes before the skipping of blank and # lines, so the version has to be the very first line
    // of the file.
    if (!have_version) {
      if (line != pv_version_text || line.empty()) {
        why = "line 1: version '" + line.substr(0, 20) + "' is not '" + pv_version_text + "'";
        return PV_ERR_VERSION;
      }
      have_version = true;
      continue;
    }
    // Skipped lines have already been counted, so the numbers in error messages match the file.
    if (line.empty() || line[0] == '#') continue;
    std::string record_why;
    if (!read_record(line, p, &record_why)) {
      why = "line " + std::to_string(line_number) + ": " + record_why;
      return PV_ERR_FORMAT;
    }
  }
  if (!have_version) {
    why = "the file is empty: no version line";
    return PV_ERR_VERSION;
  }
  // Possible only now that all objects are known; the table runs parallel to objects.
  p.references_to.assign(p.objects.size(), {});
  for (std::size_t i = 0; i < p.references.size(); ++i) {
    const KitReference& r = p.references[i];
    if (p.by_identity[r.referred] < 0 || p.by_identity[r.referring] < 0) {
      // The number is the reference's position among the R lines, counted from 0, not a line of
      // the file.
      why = "reference " + std::to_string(i) + " names an object that is not defined";
      return PV_ERR_FORMAT;
    }
    p.references_to[std::size_t(p.by_identity[r.referred])].push_back(i);
  }
  why.clear();
  return _OK;
}

PVObj element_of(const KitObject& o) {
  return PVObj{nullptr, o.kind, o.identity, o.word1, o.word2, o.further};
}

// Links the elements collected in kit().chain and answers its head.
PVObj* link_chain() {
  std::vector<PVObj>& c = kit().chain;
  if (c.empty()) return nullptr;
  // Linked only after the last push_back, because a growing vector moves its elements and would
  // leave earlier next pointers dangling.
  for (std::size_t i = 0; i + 1 < c.size(); ++i) c[i].next = &c[i + 1];
  c.back().next = nullptr;
  return &c.front();
}

int init(const char* project_path, std::uint16_t request) {
  KitState& k = kit();
  // The refusal leaves the open project and its answers untouched.
  if (k.open) {
    k.last_error = "a project is open already";
    return PV_ERR_BUSY;
  }
  if (request != kPvOpenRequest) {
    k.last_error = "unknown open request";
    return PV_ERR_REQUEST;
  }
  if (!project_path || !*project_path) {
    k.last_error = "no project path";
    return PV_ERR_OPEN;
  }
  try {
    // Read into a local and moved over only on success, so a bad file leaves no half-filled
    // project in the state.
    Project p;
    int result = read_project(project_path, p);
    if (result != _OK) return result;
    k.project = std::move(p);
  } catch (const std::bad_alloc&) {
    k.last_error = "out of memory";
    return PV_ERR_MEMORY;
  }
  k.open = true;
  k.selected = -1;
  k.chain.clear();
  return _OK;
}

// Gives the project's memory back and ends the life of every chain and file name handed out. The
// log, the armed failures and last_error survive.
void close_project() {
  KitState& k = kit();
  k.open = false;
  k.project = Project();
  k.chain.clear();
  k.chain.shrink_to_fit();
  k.source_answer.clear();
  k.selected = -1;
}

bool kind_matches(std::uint16_t wanted, std::uint16_t kind) { return wanted == kPvAnyKind || wanted == kind; }

PVObj* find_by_name(std::uint32_t selector, const char* name, std::uint16_t flags) {
  KitState& k = kit();
  // The previous chain goes even when this search finds nothing or no project is open.
  k.chain.clear();
  if (!k.open || !name) return nullptr;
  // The selector packs two filters: 0x00050046 asks for kind 0x46, the letter F, with identity 5.
  const std::uint16_t kind = std::uint16_t(selector & 0xFFFF);
  const std::uint16_t identity = std::uint16_t(selector >> 16);
  const Project& p = k.project;
  std::vector<std::size_t> hits;
  auto range = p.by_name.equal_range(name);
  for (auto it = range.first; it != range.second; ++it) hits.push_back(it->second);
  // With the flag, "Run" also finds "A::Run". A name that holds "::" or begins with * is matched
  // only as a whole.
  if ((flags & kPvFindMembers) && name[0] != '*' && !std::strstr(name, "::")) {
    auto members = p.by_member.equal_range(name);
    for (auto it = members.first; it != members.second; ++it) hits.push_back(it->second);
  }
  // File order: both indexes keep it only per name.
  std::vector<bool> taken(p.objects.size(), false);
  for (std::size_t i : hits) taken[i] = true;
  // Walks all objects, so a search costs time in proportion to the project's size however few hits
  // there are.
  for (std::size_t i = 0; i < taken.size(); ++i) {
    if (!taken[i]) continue;
    const KitObject& o = p.objects[i];
    if (kind_matches(kind, o.kind) && (identity == kPvAnyIdentity || identity == o.identity))
      k.chain.push_back(element_of(o));
  }
  return link_chain();
}

// Answers for two sorts of element: one from PVFindObjByName gives the object's own source, one
// from PVObjRef gives the place of the reference. The further word decides which.
int get_source(std::uint16_t kind, std::uint16_t identity, std::uint16_t word1, std::uint16_t word2,
               std::uint16_t further, PVSrc* result) {
  KitState& k = kit();
  if (!k.open) return PV_ERR_NOT_OPEN;
  const Project& p = k.project;
  std::int32_t index = p.by_identity[identity];
  if (index < 0 || !result) return PV_ERR_NOT_FOUND;
  const KitObject& o = p.objects[std::size_t(index)];
  if (o.kind != kind) return PV_ERR_NOT_FOUND;
  const std::string* file;
  std::uint32_t line;
  if (further == kPvReferenceMarker) {
    // Puts together the number that references_of_selected split: reference 70000 travels as word1
    // 4464 and word2 1.
    std::uint32_t number = std::uint32_t(word1) | (std::uint32_t(word2) << 16);
    // The reference must also come from the object asked about, so mixed-up words are refused and
    // do not give another object's place.
    if (number >= p.references.size() || p.references[number].referring != identity) return PV_ERR_NOT_FOUND;
    file = &p.references[number].file;
    line = p.references[number].line;
  } else {
    if (o.word1 != word1 || o.word2 != word2 || o.further != further) return PV_ERR_NOT_FOUND;
    file = &o.source;
    line = o.line;
  }
  if (file->empty()) return PV_ERR_NOT_FOUND;
  // Copied into the state, so the pointer in result holds until the next successful lookup or
  // until the project is closed.
  k.source_answer = *file;
  result->file = k.source_answer.c_str();
  result->line = line;
  return _OK;
}

int select_object(std::uint16_t kind, std::uint16_t identity) {
  KitState& k = kit();
  if (!k.open) return PV_ERR_NOT_OPEN;
  // Cleared before the lookup, so after a failed selection PVObjRef answers null instead of the
  // previous object's references.
  k.selected = -1;
  std::int32_t index = k.project.by_identity[identity];
  if (index < 0 || k.project.objects[std::size_t(index)].kind != kind) return PV_ERR_NOT_FOUND;
  k.selected = index;
  return _OK;
}

PVObj* references_of_selected(std::uint16_t class_mask) {
  KitState& k = kit();
  k.chain.clear();
  if (!k.open || k.selected < 0) return nullptr;
  const Project& p = k.project;
  for (std::size_t number : p.references_to[std::size_t(k.selected)]) {
    const KitReference& r = p.references[number];
    // One shared bit is enough; a reference of class 0 matches no mask.
    if (!(r.cls & class_mask)) continue;
    const KitObject& from = p.objects[std::size_t(p.by_identity[r.referring])];
    // The element names the referring object, but its words carry the reference's number for
    // PVGetObjSrc. An object that refers twice therefore appears twice.
    k.chain.push_back(PVObj{nullptr, from.kind, from.identity, std::uint16_t(number & 0xFFFF),
                            std::uint16_t(number >> 16), kPvReferenceMarker});
  }
  return link_chain();
}

}  // namespace

int PVInit(const char* project_path, std::uint16_t request) {
  // An armed failure returns before any work, so neither the state nor last_error changes.
  if (failure_due(PvCall::Init)) return logged(PvCall::Init, PV_ERR_OPEN);
  return logged(PvCall::Init, init(project_path, request));
}

int PVEnd() {
  // The project stays open after an armed failure, so a later PVEnd can still close it.
  if (failure_due(PvCall::End)) return logged(PvCall::End, PV_ERR_NOT_OPEN);
  if (!kit().open) return logged(PvCall::End, PV_ERR_NOT_OPEN);
  close_project();
  return logged(PvCall::End, _OK);
}

PVObj* PVFindObjByName(std::uint32_t selector, const char* name, std::uint16_t extra, std::uint16_t flags) {
  if (failure_due(PvCall::FindObjByName)) {
    // An armed failure drops the old chain as a real search without hits would.
    kit().chain.clear();
    return logged_chain(PvCall::FindObjByName, nullptr);
  }
  try {
    return logged_chain(PvCall::FindObjByName, find_by_name(selector, name, flags));
  } catch (const std::bad_alloc&) {
    // Memory may run out halfway through, so the partly built chain is discarded and the caller
    // sees no result.
    kit().chain.clear();
    return logged_chain(PvCall::FindObjByName, nullptr);
  }
}

int PVGetObjSrc(std::uint16_t kind, std::uint16_t identity, std::uint16_t word1, std::uint16_t word2,
                std::uint16_t further, PVSrc* result) {
  if (failure_due(PvCall::GetObjSrc)) return logged(PvCall::GetObjSrc, PV_ERR_NOT_FOUND);
  // Copying the file name can run out of memory; no exception of that sort leaves the kit.
  try {
    return logged(PvCall::GetObjSrc, get_source(kind, identity, word1, word2, further, result));
  } catch (const std::bad_alloc&) {
    return logged(PvCall::GetObjSrc, PV_ERR_MEMORY);
  }
}

int PVSelectObj(std::uint16_t kind, std::uint16_t identity, const char* name, std::uint16_t extra) {
  if (failure_due(PvCall::SelectObj)) return logged(PvCall::SelectObj, PV_ERR_NOT_FOUND);
  return logged(PvCall::SelectObj, select_object(kind, identity));
}

PVObj* PVObjRef(std::uint16_t class_mask) {
  if (failure_due(PvCall::ObjRef)) {
    kit().chain.clear();
    return logged_chain(PvCall::ObjRef, nullptr);
  }
  try {
    return logged_chain(PvCall::ObjRef, references_of_selected(class_mask));
  } catch (const std::bad_alloc&) {
    kit().chain.clear();
    return logged_chain(PvCall::ObjRef, nullptr);
  }
}

const char* pv_call_name(PvCall call) {
  // The order must follow PvCall, whose value is the index here and in fail_at.
  static const char* const names[] = {"PVInit", "PVEnd", "PVFindObjByName", "PVGetObjSrc", "PVSelectObj", "PVObjRef"};
  return names[static_cast<int>(call)];
}

const std::vector<PvLoggedCall>& pv_kit_log() { return kit().log; }
// Also switches logging on: calls made before the first reset are not recorded.
void pv_kit_reset_log() {
  kit().log.clear();
  kit().logging = true;
}

// Counts only calls logged since the last reset, armed failures included.
std::size_t pv_kit_count(PvCall call) {
  std::size_t n = 0;
  for (const PvLoggedCall& c : kit().log) n += c.call == call;
  return n;
}

// Counts from the next call, so 1 fails that one; 0 disarms, and a new number replaces the one
// still running.
void pv_kit_fail_at(PvCall call, std::size_t nth) { kit().fail_at[static_cast<int>(call)] = nth; }
void pv_kit_clear_failures() {
  for (std::size_t& n : kit().fail_at) n = 0;
}

// Says why the last PVInit that did its work failed, and is empty after one that succeeded;
// searches and lookups do not set it.
const std::string& pv_kit_last_error() { return kit().last_error; }
bool pv_kit_is_open() { return kit().open; }

}  // namespace zent

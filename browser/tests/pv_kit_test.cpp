// The access kit over project files: opening, refusing bad files line by line, searches by name, source places, references, and its log and armed failures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/pv_kit.h"
#include "browser/pv_kit_testing.h"
#include "browser/tests/pv_library_support.h"

namespace zent {
namespace {

using test::ProjectFolder;
using test::project_text;
using test::shapes_project;

// The kit keeps its open project, selection, log and armed failures outside the fixture, so each
// test starts by resetting what an earlier one may have left. The project file is written but not
// opened; each test calls PVInit itself.
class PvKit : public ::testing::Test {
 protected:
  void SetUp() override {
    // These tests call the kit without a PvLibrary, which would otherwise supply the version text
    // that PVInit compares with a file's first line.
    std::strcpy(pv_version_text, "V2.50");
    pv_kit_clear_failures();
    pv_kit_reset_log();
    project_ = folder_.write("APP.PVX", project_text(shapes_project()));
  }
  void TearDown() override {
    // One project can be open at a time, so one left open by a test that stopped early would make
    // the next PVInit answer PV_ERR_BUSY.
    if (pv_kit_is_open()) PVEnd();
    pv_kit_clear_failures();
  }

  struct Element {
    char kind;
    int identity;
    // Compares kind and identity and leaves out the object's words, which the tests check
    // separately where they matter.
    bool operator==(const Element& o) const { return kind == o.kind && identity == o.identity; }
  };
  // Keeps the order of the chain, so comparisons also check the order of the results. A null chain
  // gives an empty vector, which is how "nothing found" is expected below.
  static std::vector<Element> elements(const PVObj* chain) {
    std::vector<Element> out;
    for (; chain; chain = chain->next) out.push_back({char(chain->kind), chain->identity});
    return out;
  }

  ProjectFolder folder_;
  std::string project_;
};

// Kind in the low word, identity in the high one: selector('F', 3) is 0x00030046. The tests use
// '?' for any kind and 0xFFFF for any identity, together 0xFFFF003F. The identity is widened
// before the shift, since 0xFFFF shifted by 16 does not fit a signed int.
std::uint32_t selector(std::uint16_t kind, std::uint16_t identity) { return kind | (std::uint32_t(identity) << 16); }

TEST_F(PvKit, OpensOnlyAProjectOfItsVersionWithTheOpenRequest) {
  struct Case {
    const char* name;
    std::string file_text;
    std::uint16_t request;
    int result;
  };
  const std::string good = project_text(shapes_project());
  // The version line must match exactly: a trailing blank is refused just like V2.40, while LF and
  // CRLF line ends are both accepted. A good file opened with another request code fails on the
  // request.
  const std::vector<Case> cases = {
      {"project", good, kPvOpenRequest, _OK},
      {"LF line ends", "V2.50\nO\tF\t1\t0\t0\t0\tf\t-\t0\n", kPvOpenRequest, _OK},
      {"other request", good, 0x4501, PV_ERR_REQUEST},
      {"older version", project_text(shapes_project(), "V2.40"), kPvOpenRequest, PV_ERR_VERSION},
      {"version with a blank", project_text(shapes_project(), "V2.50 "), kPvOpenRequest, PV_ERR_VERSION},
      {"empty file", "", kPvOpenRequest, PV_ERR_VERSION},
      {"a diagram, not a project", "Level=1\r\nBad:\r\n", kPvOpenRequest, PV_ERR_VERSION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = folder_.write("CASE.PVX", c.file_text);
    EXPECT_EQ(PVInit(path.c_str(), c.request), c.result);
    EXPECT_EQ(pv_kit_is_open(), c.result == _OK);
    // Each successful case must be closed again, or the next PVInit would be refused as busy
    // whatever its file holds.
    if (c.result == _OK) {
      EXPECT_EQ(PVEnd(), _OK);
    }
  }
  EXPECT_EQ(PVInit(folder_.path("MISSING.PVX").c_str(), kPvOpenRequest), PV_ERR_OPEN);
  EXPECT_EQ(PVInit(nullptr, kPvOpenRequest), PV_ERR_OPEN);
  EXPECT_FALSE(pv_kit_is_open());
}

TEST_F(PvKit, ABadLineRefusesTheWholeFileAndSaysWhere) {
  struct Case {
    const char* name;
    std::string line;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"unknown record", "X\t1", "line 3: a line begins with O or R"},
      {"object lacks a field", "O\tF\t5\t0\t0\t0\tname\t-", "line 3: an object line has 9 fields, this one 8"},
      {"two-letter kind", "O\tFF\t5\t0\t0\t0\tname\t-\t0", "line 3: the kind must be one character"},
      {"identity meaning any", "O\tF\t65535\t0\t0\t0\tname\t-\t0", "line 3: bad identity '65535' (0 to 65534)"},
      {"identity twice", "O\tF\t1\t0\t0\t0\tname\t-\t0", "line 3: identity 1 is defined twice"},
      {"number with letters", "O\tF\t5\t0\t0\t0\tname\t-\t12a", "line 3: bad line number '12a'"},
      {"negative word", "O\tF\t5\t-1\t0\t0\tname\t-\t0", "line 3: bad object word (0 to 65535)"},
      {"further word of references", "O\tF\t5\t0\t0\t0x8000\tname\t-\t0", "line 3: bad further word '0x8000' (0 to 32767)"},
      {"empty name", "O\tF\t5\t0\t0\t0\t\t-\t0", "line 3: the name is empty"},
      {"line beyond 32 bits", "O\tF\t5\t0\t0\t0\tname\t-\t4294967296", "line 3: bad line number '4294967296'"},
      {"reference lacks a field", "R\t1\t1\tA.C\t3", "line 3: a reference line has 6 fields, this one 5"},
      {"class beyond 16 bits", "R\t1\t1\tA.C\t3\t0x10000", "line 3: bad class '0x10000' (0 to 0xFFFF)"},
      {"reference to nothing", "R\t1\t99\tA.C\t3\t1", "reference 0 names an object that is not defined"},
      {"NUL byte", std::string("O\tF\t5\t0\t0\t0\tna\0me\t-\t0", 21), "the file holds a NUL byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "V2.50\r\nO\tF\t1\t0\t0\t0\tfirst\tA.C\t1\r\n" + c.line + "\r\n";
    std::string path = folder_.write("BAD.PVX", text);
    EXPECT_EQ(PVInit(path.c_str(), kPvOpenRequest), PV_ERR_FORMAT);
    EXPECT_EQ(pv_kit_last_error(), c.why);
    EXPECT_FALSE(pv_kit_is_open());
    EXPECT_EQ(PVFindObjByName(selector('?', 0xFFFF), "first", 0, 0), nullptr);
  }
}

TEST_F(PvKit, FindsByNameKindAndIdentityAndClassMembersOnlyWithTheFlag) {
  struct Case {
    const char* name;
    std::uint32_t selector;
    std::uint16_t flags;
    std::vector<Element> found;
  };
  // Flag 1 adds class members: "paint" gives 10, 11 and 12 with it, but 10 and 12 without. Kinds
  // and names are case-sensitive, so 'f' picks object 12 alone and DRAW_BOX finds nothing. A
  // qualified name must name the right class, and a leading '*' is no wildcard.
  const std::vector<Case> cases = {
      {"draw_box", selector('?', 0xFFFF), 1, {{'F', 1}}},
      {"draw", selector('?', 0xFFFF), 1, {{'F', 3}}},
      {"draw", selector('?', 0xFFFF), 0, {}},
      {"paint", selector('?', 0xFFFF), 1, {{'F', 10}, {'F', 11}, {'f', 12}}},
      {"paint", selector('?', 0xFFFF), 0, {{'F', 10}, {'f', 12}}},
      {"paint", selector('f', 0xFFFF), 1, {{'f', 12}}},
      {"paint", selector('?', 11), 1, {{'F', 11}}},
      {"paint", selector('C', 0xFFFF), 1, {}},
      {"Shape::draw", selector('?', 0xFFFF), 1, {{'F', 3}}},
      {"Window::draw", selector('?', 0xFFFF), 1, {}},
      {"*draw", selector('?', 0xFFFF), 1, {}},
      {"Shape", selector('?', 0xFFFF), 1, {{'C', 2}}},
      {"DRAW_BOX", selector('?', 0xFFFF), 1, {}},
  };
  ASSERT_EQ(PVInit(project_.c_str(), kPvOpenRequest), _OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " flags " + std::to_string(c.flags));
    EXPECT_EQ(elements(PVFindObjByName(c.selector, c.name, 0, c.flags)), c.found);
  }
  // The three words checked here are those PVGetObjSrc must be given to find this object's source.
  PVObj* chain = PVFindObjByName(selector('?', 0xFFFF), "draw", 0, 1);
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->word1, 7);
  EXPECT_EQ(chain->word2, 9);
  EXPECT_EQ(chain->further, 5);
  EXPECT_EQ(PVFindObjByName(selector('?', 0xFFFF), nullptr, 0, 1), nullptr);
}

TEST_F(PvKit, SourcePlacesOfObjectsAndReferences) {
  ASSERT_EQ(PVInit(project_.c_str(), kPvOpenRequest), _OK);
  PVSrc src{};
  // The place is found when kind, identity and all three words agree with the object; the calls
  // after it change some of these and get PV_ERR_NOT_FOUND.
  ASSERT_EQ(PVGetObjSrc('F', 3, 7, 9, 5, &src), _OK);
  EXPECT_STREQ(src.file, "SRC\\SHAPE.C");
  EXPECT_EQ(src.line, 40u);
  // Words that are not the object's, another kind, an object without source.
  EXPECT_EQ(PVGetObjSrc('F', 3, 0, 0, 0, &src), PV_ERR_NOT_FOUND);
  EXPECT_EQ(PVGetObjSrc('C', 3, 7, 9, 5, &src), PV_ERR_NOT_FOUND);
  EXPECT_EQ(PVGetObjSrc('f', 12, 0, 0, 0, &src), PV_ERR_NOT_FOUND);
  EXPECT_EQ(PVGetObjSrc('F', 999, 0, 0, 0, &src), PV_ERR_NOT_FOUND);

  ASSERT_EQ(PVSelectObj('F', 1, "draw_box", 0xFFFF), _OK);
  // PVObjRef works on the object selected just before. The mask has every bit but 0x40: 0x40 &
  // 0xFFBF is 0, so that reference drops out, while 0x41 & 0xFFBF is 1 and stays.
  PVObj* refs = PVObjRef(0xFFBF);
  // The reference of class 0x40 alone is left out, 0x41 is not; file order.
  EXPECT_EQ(elements(refs), (std::vector<Element>{{'F', 4}, {'F', 4}, {'F', 20}, {'F', 3}}));
  struct Place {
    std::string file;
    std::uint32_t line;
    bool operator==(const Place& o) const { return file == o.file && line == o.line; }
  };
  std::vector<Place> places;
  for (PVObj* e = refs; e; e = e->next) {
    ASSERT_EQ(PVGetObjSrc(e->kind, e->identity, e->word1, e->word2, e->further, &src), _OK);
    // The file name is copied into a string because src is filled anew on each pass.
    places.push_back({src.file, src.line});
  }
  EXPECT_EQ(places, (std::vector<Place>{{"MAIN.C", 7}, {"MAIN.C", 9}, {"SRC\\INIT.C", 0}, {"SRC\\SHAPE.C", 44}}));
  // A reference's words given with another referring object lead nowhere.
  EXPECT_EQ(PVGetObjSrc('F', 1, refs->word1, refs->word2, refs->further, &src), PV_ERR_NOT_FOUND);

  // Object 3 is in this list and in the one above, as class 0x41 has a bit in both masks.
  EXPECT_EQ(elements(PVObjRef(0x0040)), (std::vector<Element>{{'F', 21}, {'F', 3}}));
  // An object without references can be selected; its reference chain is then null.
  ASSERT_EQ(PVSelectObj('D', 22, "counter", 0xFFFF), _OK);
  EXPECT_EQ(PVObjRef(0xFFBF), nullptr);
  // Name and identity are right here, but draw_box is of kind 'F', so the selection fails.
  EXPECT_EQ(PVSelectObj('C', 1, "draw_box", 0xFFFF), PV_ERR_NOT_FOUND);
  EXPECT_EQ(PVObjRef(0xFFBF), nullptr);
}

TEST_F(PvKit, CallsNeedAnOpenProjectAndOneProjectIsOpenAtATime) {
  PVSrc src{};
  EXPECT_EQ(PVEnd(), PV_ERR_NOT_OPEN);
  EXPECT_EQ(PVGetObjSrc('F', 1, 0, 0, 0, &src), PV_ERR_NOT_OPEN);
  EXPECT_EQ(PVSelectObj('F', 1, "draw_box", 0), PV_ERR_NOT_OPEN);
  // This call answers a pointer, so a closed project looks the same as a name that was not found.
  EXPECT_EQ(PVFindObjByName(selector('?', 0xFFFF), "draw_box", 0, 1), nullptr);
  ASSERT_EQ(PVInit(project_.c_str(), kPvOpenRequest), _OK);
  // The refused second opening leaves the first project usable, as the selection after it shows.
  EXPECT_EQ(PVInit(project_.c_str(), kPvOpenRequest), PV_ERR_BUSY);
  // Object 1 does have references under the mask used below, so a null chain after reopening can
  // come only from the lost selection.
  ASSERT_EQ(PVSelectObj('F', 1, "draw_box", 0), _OK);
  EXPECT_EQ(PVEnd(), _OK);
  // Closing forgets the selection.
  ASSERT_EQ(PVInit(project_.c_str(), kPvOpenRequest), _OK);
  EXPECT_EQ(PVObjRef(0xFFBF), nullptr);
}

TEST_F(PvKit, ArmedFailuresAndTheLog) {
  // The number counts calls from the moment of arming: the first PVInit passes and the second,
  // near the end of the test, fails.
  pv_kit_fail_at(PvCall::Init, 2);
  EXPECT_EQ(PVInit(project_.c_str(), kPvOpenRequest), _OK);
  EXPECT_EQ(PVFindObjByName(selector('?', 0xFFFF), "draw_box", 0, 1) != nullptr, true);
  // One search was already made, yet 1 means the next call, so earlier calls do not count.
  pv_kit_fail_at(PvCall::FindObjByName, 1);
  EXPECT_EQ(PVFindObjByName(selector('?', 0xFFFF), "draw_box", 0, 1), nullptr);
  pv_kit_fail_at(PvCall::End, 1);
  EXPECT_EQ(PVEnd(), PV_ERR_NOT_OPEN);
  // An armed failure of PVEnd leaves the project open, and it strikes once: the second PVEnd
  // closes it.
  EXPECT_TRUE(pv_kit_is_open());
  EXPECT_EQ(PVEnd(), _OK);
  EXPECT_EQ(PVInit(project_.c_str(), kPvOpenRequest), PV_ERR_OPEN);
  EXPECT_FALSE(pv_kit_is_open());

  std::vector<std::string> log;
  for (const PvLoggedCall& c : pv_kit_log()) log.push_back(std::string(pv_call_name(c.call)) + "=" + std::to_string(c.result));
  // Failed calls are logged too: 7 is PV_ERR_NOT_OPEN and 2 is PV_ERR_OPEN. A search has no result
  // code, so it is logged as 1 when something was found and 0 when not.
  EXPECT_EQ(log, (std::vector<std::string>{"PVInit=0", "PVFindObjByName=1", "PVFindObjByName=0", "PVEnd=7",
                                           "PVEnd=0", "PVInit=2"}));
}

}  // namespace
}  // namespace zent

// Shell registration against a recording registry: the texts, the quoted commands, what a
// normal start and a forced one write, and the older format sharing the current class.
#include "app/shell_registration.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/model/work_buffers.h"

namespace zent {
namespace {

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char above 127 can have.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The classes registry and the [Extensions] section as a test sees them. Key names compare
// without regard to case, as the registry's and the profile's do.
class RecordingStore : public RegistrationStore {
 public:
  // A key counts as existing even when its value is empty.
  bool key_exists(const std::string& key) override { return keys.count(lower(key)) != 0; }
  // A refused key returns false before anything is recorded, so `writes` lists only keys that were
  // really set, in order and as the caller spelled them.
  bool set_key_value(const std::string& key, const std::string& value) override {
    if (refused.count(lower(key))) return false;
    keys[lower(key)] = value;
    writes.push_back(key);
    return true;
  }
  // An absent entry and an empty one both read as "", so code using this interface cannot tell
  // them apart.
  std::string extension_entry(const std::string& key) override {
    auto it = extensions.find(lower(key));
    return it == extensions.end() ? std::string() : it->second;
  }
  bool set_extension_entry(const std::string& key, const std::string& value) override {
    extensions[lower(key)] = value;
    return true;
  }
  // For the checks only: "(missing)" keeps an absent key distinct from one holding an empty value.
  std::string value(const std::string& key) const {
    auto it = keys.find(lower(key));
    return it == keys.end() ? "(missing)" : it->second;
  }

  // Indexed by the lower-case name. A test that fills the maps directly must use lower-case keys,
  // or the lookups will not find them.
  std::map<std::string, std::string> keys;
  std::map<std::string, std::string> extensions;
  // Entries must be inserted in lower case, since they are compared with the lowered key.
  std::set<std::string> refused;  // keys that cannot be created
  std::vector<std::string> writes;
};

// The path contains blanks, so a command that failed to quote it would show in the comparisons.
const char* const kProgram = "C:\\Program Files\\Zent Tools\\ZENT-CPP.EXE";

// Each test gets a fresh empty store and its own texts, which it may change before calling run().
class ShellRegistrationTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running with no texts.
  void SetUp() override {
    strings_ = load_string_list(kFirstRegistrationStringId, kRegistrationStringCount);
    ASSERT_NE(strings_, nullptr);
    texts_ = registration_texts(strings_);
  }
  // Freed with the same count it was loaded with; the pointer is replaced by what the call
  // returns.
  void TearDown() override { strings_ = free_string_list(strings_, kRegistrationStringCount); }
  // The trailing flag is the one that makes existing entries be rewritten.
  int run(bool force, const std::string& extension = ".JAV") {
    return register_file_types(store_, texts_, kProgram, extension, force);
  }

  char** strings_ = nullptr;
  RegistrationTexts texts_;
  RecordingStore store_;
};

// Both formats name the class rivudid here, which is why later tests expect one set of keys for
// the two. A null list gives empty texts instead of failing.
TEST_F(ShellRegistrationTest, TextsComeFromTheRegistrationList) {
  EXPECT_EQ(texts_.file_class, "rivudid");
  EXPECT_EQ(texts_.old_file_class, "rivudid");
  EXPECT_EQ(texts_.old_extension, ".jav");
  EXPECT_EQ(verb_command_key(texts_, "rivudid", texts_.open), "rivudid\\shell\\open\\command");
  EXPECT_EQ(verb_command_key(texts_, "rivudid", texts_.print), "rivudid\\shell\\print\\command");
  EXPECT_EQ(own_format_description(texts_), "Zentavir(JAV) Structure Diagram");
  EXPECT_EQ(old_format_description(texts_), "Zentavir(JAV) Structure Diagram (old format)");
  EXPECT_TRUE(registration_texts(nullptr).file_class.empty());
}

TEST_F(ShellRegistrationTest, TheOlderDescriptionNamesTheOlderExtension) {
  struct Case {
    const char* title;
    const char* old_extension;
    const char* description;
  } cases[] = {
      {"Zentavir(C)", ".jav", "Zentavir(JAV) Structure Diagram (old format)"},
      {"Zentavir(VR)", ".vrx", "Zentavir(VRX) Structure Diagram (old format)"},
      {"A(B(C)", ".x", "A(X) Structure Diagram (old format)"},
      {"Zentavir", ".jav", "Zentavir Structure Diagram (old format)"},
      {"Zentavir(", "jav", "Zentavir(JAV) Structure Diagram (old format)"},
  };
  // The title is cut at its first parenthesis and the older extension put in, in capitals and
  // without its dot: "A(B(C)" with ".x" gives "A(X)". A title with no parenthesis is kept whole
  // and gets no extension. The texts are copied for each case, so no case affects the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    RegistrationTexts t = texts_;
    t.title = c.title;
    t.old_extension = c.old_extension;
    EXPECT_EQ(old_format_description(t), c.description);
  }
}

// Program and file are quoted separately in the two commands. The [Extensions] entry differs: its
// key drops the dot, and its value holds the path unquoted, followed by a caret and the extension.
TEST_F(ShellRegistrationTest, CommandsQuoteTheProgramAndTheFile) {
  EXPECT_EQ(open_command(kProgram), "\"C:\\Program Files\\Zent Tools\\ZENT-CPP.EXE\" \"%1\"");
  EXPECT_EQ(print_command(kProgram), "\"C:\\Program Files\\Zent Tools\\ZENT-CPP.EXE\" /p \"%1\"");
  EXPECT_EQ(extensions_key(".JAV"), "JAV");
  EXPECT_EQ(extensions_value(kProgram, ".JAV"),
            "C:\\Program Files\\Zent Tools\\ZENT-CPP.EXE ^.JAV");
}

TEST_F(ShellRegistrationTest, AFreshStartRegistersTheCurrentClass) {
  EXPECT_EQ(run(false), 1);
  EXPECT_EQ(store_.value("rivudid"), "Zentavir(JAV) Structure Diagram")
      << "the current class is never described as the older format";
  EXPECT_EQ(store_.value(".JAV"), "rivudid");
  EXPECT_EQ(store_.value("rivudid\\shell\\open\\command"), open_command(kProgram));
  EXPECT_EQ(store_.value("rivudid\\shell\\print\\command"), print_command(kProgram));
  EXPECT_EQ(store_.keys.size(), 4u) << "the older extension is the same key as .JAV";
  EXPECT_EQ(store_.extension_entry("JAV"), extensions_value(kProgram, ".JAV"));
}

TEST_F(ShellRegistrationTest, ANormalStartKeepsWhatIsThereAndInitializeRewritesIt) {
  const char* const preset_keys[] = {"rivudid", ".jav", "rivudid\\shell\\open\\command",
                                     "rivudid\\shell\\print\\command"};
  // Written straight into the map, bypassing set_key_value, so `writes` stays empty until the code
  // under test adds to it.
  for (const char* key : preset_keys) store_.keys[lower(key)] = "preset";
  store_.extensions["jav"] = "preset ^.JAV";

  // Returns 1 although nothing needed writing.
  EXPECT_EQ(run(false), 1);
  for (const char* key : preset_keys) EXPECT_EQ(store_.value(key), "preset") << key;
  EXPECT_EQ(store_.extension_entry("JAV"), "preset ^.JAV");
  // Comparing values alone would miss a key rewritten with the same text; the empty list excludes
  // that.
  EXPECT_TRUE(store_.writes.empty());

  // With force, all four keys and the [Extensions] entry are replaced.
  EXPECT_EQ(run(true), 1);
  EXPECT_EQ(store_.value("rivudid"), "Zentavir(JAV) Structure Diagram");
  EXPECT_EQ(store_.value(".JAV"), "rivudid");
  EXPECT_EQ(store_.value("rivudid\\shell\\open\\command"), open_command(kProgram));
  EXPECT_EQ(store_.value("rivudid\\shell\\print\\command"), print_command(kProgram));
  EXPECT_EQ(store_.extension_entry("JAV"), extensions_value(kProgram, ".JAV"));
}

// An entry that is present but empty is treated like a missing one.
TEST_F(ShellRegistrationTest, AnEmptyExtensionsEntryIsFilledWithoutForce) {
  store_.extensions["jav"] = "";
  run(false);
  EXPECT_EQ(store_.extension_entry("JAV"), extensions_value(kProgram, ".JAV"));
}

TEST_F(ShellRegistrationTest, AnotherOlderClassIsDescribedAsTheOlderFormat) {
  texts_.old_file_class = "olddiag";
  EXPECT_EQ(run(false, ".ZEN"), 1);
  EXPECT_EQ(store_.value("olddiag"), "Zentavir(JAV) Structure Diagram (old format)");
  EXPECT_EQ(store_.value("olddiag\\shell\\open\\command"), open_command(kProgram));
  EXPECT_EQ(store_.value(".jav"), "rivudid") << "the older extension opens as the current class";
  EXPECT_EQ(store_.value("rivudid"), "Zentavir(JAV) Structure Diagram");
  EXPECT_EQ(store_.value(".ZEN"), "rivudid");
  EXPECT_EQ(store_.extension_entry("ZEN"), extensions_value(kProgram, ".ZEN"));
}

TEST_F(ShellRegistrationTest, AKeyThatCannotBeWrittenLeavesOnlyItselfMissing) {
  store_.refused.insert("rivudid\\shell\\print\\command");
  EXPECT_EQ(run(true), 1) << "registration failures do not fail the start";
  EXPECT_EQ(store_.value("rivudid\\shell\\print\\command"), "(missing)");
  EXPECT_EQ(store_.value("rivudid\\shell\\open\\command"), open_command(kProgram));
  // The key is the two parts joined, here the refused one, so the result is 0.
  EXPECT_EQ(set_class_value(store_, "rivudid\\shell\\print", "\\command", "x", true), 0);
  // An existing key without force counts as success and keeps its value; the next check shows that
  // "x" was not stored.
  EXPECT_EQ(set_class_value(store_, "rivudid\\shell\\open", "\\command", "x", false), 1);
  EXPECT_EQ(store_.value("rivudid\\shell\\open\\command"), open_command(kProgram));
}

// An empty class name returns 0 and an empty program path returns 1, yet neither writes a key or
// an entry, even with force.
TEST_F(ShellRegistrationTest, NothingIsWrittenWithoutTheClassNameOrTheProgram) {
  RegistrationTexts missing = registration_texts(nullptr);
  EXPECT_EQ(register_file_types(store_, missing, kProgram, ".JAV", true), 0);
  EXPECT_EQ(register_file_types(store_, texts_, "", ".JAV", true), 1);
  EXPECT_TRUE(store_.keys.empty());
  EXPECT_TRUE(store_.extensions.empty());
}

}  // namespace
}  // namespace zent

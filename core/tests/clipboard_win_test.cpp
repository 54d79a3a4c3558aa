// Tests of the clipboard calls of Paste: the private diagram format and the text formats on the system's clipboard.
#include "core/formats/clipboard_block.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/model/copy_free.h"
#include "core/document/document.h"
#include "core/model/factory.h"
#include "core/platform/global_memory.h"
#include "core/platform/helpers.h"
#include "core/model/pool.h"
#include "core/formats/segment_bodies.h"
#include "core/settings/settings.h"
#include "core/tests/message_box_support.h"
#include "core/tests/tree_support.h"
#include "core/model/work_buffers.h"

namespace zent {
namespace {

using namespace tree;

// A text as a moveable global block, its NUL included.
HGLOBAL text_block(const std::string& text) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  return block;
}

class ClipboardWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    if (!window_) GTEST_SKIP() << "no window can be made here (the clipboard needs a display)";
    ASSERT_EQ(alloc_editor_buffers(), 1);
    ASSERT_EQ(alloc_document_files(), 1);
    install_segment_body_manager();
    install_document_hooks();
  }
  void TearDown() override {
    if (!window_) return;
    put({});
    free_document_files();
    remove_segment_body_manager();
    set_segment_file_host({});
    set_factory_sources({});
    free_editor_buffers();
    DestroyWindow(window_);
  }

  struct Entry {
    UINT format;
    HGLOBAL data;
  };
  // Empties the clipboard and puts the entries on it (the clipboard owns them then).
  void put(std::initializer_list<Entry> entries) {
    ASSERT_TRUE(OpenClipboard(window_));
    EmptyClipboard();
    for (const Entry& e : entries) ASSERT_NE(SetClipboardData(e.format, e.data), nullptr);
    CloseClipboard();
  }

  // The diagram block that Copy puts on the clipboard for the list.
  static HGLOBAL diagram_block(Construct* list) {
    Construct* wrapper = wrap_in_segment(list, false);
    GlobalHandle block = render_clipboard_diagram(nullptr, wrapper, wrapper);
    free_construct_list(nullptr, wrapper);
    return static_cast<HGLOBAL>(block);
  }

  HWND window_ = nullptr;
  ScopedRecordingHost boxes;
};

TEST_F(ClipboardWinTest, PrivateFormatCarriesTheDiagramPart) {
  char name[64] = "";
  GetClipboardFormatNameA(private_clipboard_format(), name, sizeof name);
  EXPECT_STREQ(name, "Zentavir(JAV)");

  put({});
  EXPECT_FALSE(has_clipboard_diagram());
  EXPECT_EQ(get_clipboard_diagram(window_), nullptr);

  put({{private_clipboard_format(), diagram_block(chain({statement("a;"), statement("b;")}))}});
  EXPECT_TRUE(has_clipboard_diagram());
  EXPECT_EQ(get_clipboard_diagram(nullptr), nullptr);
  for (int paste = 0; paste < 2; ++paste) {  // the block stays on the clipboard
    TreeGuard part(get_clipboard_diagram(window_));
    EXPECT_EQ(describe(part.root), "STATEMENT\"a;\", STATEMENT\"b;\"");
  }

  // Paste through the factory takes the diagram part when the private format is there.
  FactorySources sources = {};
  fill_clipboard_factory_sources(&sources);
  set_factory_sources(sources);
  int failed = 1;
  TreeGuard pasted(create_insert_content(window_, FACTORY_PASTE, &failed));
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(describe(pasted.root), "STATEMENT\"a;\", STATEMENT\"b;\"");
  EXPECT_TRUE(boxes.host.boxes.empty());
}

TEST_F(ClipboardWinTest, TextPasteTakesAnsiBeforeOemAndExpandsTabs) {
  struct Case {
    const char* what;
    const char* ansi;  // null: not on the clipboard
    const char* oem;
    const char* pasted;  // null: nothing pasted
  };
  const Case cases[] = {
      {"ANSI text with a tab", "a\tb", nullptr, "a       b"},
      {"OEM text only", nullptr,
       "\x81"
       "ber",
       "\xFC"
       "ber"},
      {"both", "ansi", "oem", "ansi"},
      {"empty text", "", nullptr, nullptr},
      {"no text", nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.ansi && c.oem)
      put({{CF_TEXT, text_block(c.ansi)}, {CF_OEMTEXT, text_block(c.oem)}});
    else if (c.ansi)
      put({{CF_TEXT, text_block(c.ansi)}});
    else if (c.oem)
      put({{CF_OEMTEXT, text_block(c.oem)}});
    else
      put({});
    char* text = paste_clipboard_text(window_);
    if (!c.pasted) {
      EXPECT_EQ(text, nullptr);
    } else {
      ASSERT_NE(text, nullptr);
      EXPECT_STREQ(text, c.pasted);
    }
    free_block(text);
  }
  put({{CF_TEXT, text_block("x")}});
  EXPECT_EQ(paste_clipboard_text(nullptr), nullptr);
}

}  // namespace
}  // namespace zent

// The program's side of the project browser, as far as it needs no window: what a Definition
// or References command does with the library's answer, where a chosen result is opened,
// the rows the result list keeps for its items, and the list dialog's sizes.
// app/browser_client_win.h loads the library and runs the commands and the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zent {

// Messages of the browse commands.
enum BrowserMessage : std::uint16_t {
  BROWSER_MSG_NONE = 0,
  BROWSER_MSG_OUT_OF_MEMORY = 20044,          // "Out of memory."
  BROWSER_MSG_UNABLE_TO_OPEN = 20045,         // "Unable to open %s." with the project path
  BROWSER_MSG_NO_DEFINITION = 20647,          // "No definition found for '%s'." with the symbol
  BROWSER_MSG_NO_REFERENCES = 20648,          // "No references found for '%s'." with the symbol
};

// What a browse does after PTK_Browse answered `result` (0 found, 1 cancelled, 2 nothing
// found, 4 out of memory, 5 project cannot be opened; any other value counts as cancelled).
struct BrowseReaction {
  bool show_list = false;         // the result list (586 or 587) runs
  std::uint16_t message = BROWSER_MSG_NONE;
  // The message takes the symbol (20647/20648) or the project path (20045).
  bool message_takes_symbol = false;
  bool message_takes_project = false;
};
BrowseReaction browse_reaction(unsigned result, bool references);

// The list dialog of a search kind: 586 for definitions, 587 for references.
unsigned browse_list_dialog(bool references);

// Where a chosen result opens.
enum class BrowseTarget {
  nothing,           // no file (a result without a source): nothing opens, the document stays
  current_document,  // the current document's file (compared without regard to case): its line
  new_instance,      // another file with the new-window decision: a second instance at the line
  replace_document,  // another file: it replaces the current document, when that may go
};
BrowseTarget browse_target(const char* chosen_file, const char* current_file, bool new_window);

// The rows of one result list, numbered from 1 in the order the library gave them; the list
// box keeps each item's number as its data, so that a sorted list still opens the row chosen.
class BrowseRows {
 public:
  struct Row {
    unsigned number;
    std::uint32_t line;
    std::string file;
  };
  // The new row's number; 0 when there is no memory for the row.
  unsigned add(const char* file, std::uint32_t line) noexcept;
  // The row of `number`; null for a number no row has (also LB_ERR's -1 taken as unsigned).
  const Row* find(unsigned number) const;
  std::size_t size() const { return rows_.size(); }
  void clear() { rows_.clear(); }

 private:
  std::vector<Row> rows_;
};

// The chosen result's file (at most 259 characters are kept) and line.
struct BrowseChoice {
  char file[260] = "";
  std::uint32_t line = 0;
};
void set_browse_choice(BrowseChoice& choice, const char* file, std::uint32_t line);

// The size of a list row's text buffer; rows are formatted and cut within it.
constexpr std::size_t kBrowseRowSize = 250;
// The size of the kind text buffer handed to the library's row access.
constexpr std::size_t kBrowseKindSize = 50;

// The list dialog's tracking sizes in pixels: its width stays as made; it may be no lower
// than it is without the list plus the list's top down to the Cancel button's bottom, and
// no higher than the screen.
struct BrowseListLimits {
  int min_width, max_width, min_height, max_height;
};
// `window_width` and `window_height` are the dialog's; `list_top`, `list_height` and
// `cancel_bottom` are in the dialog's client coordinates.
BrowseListLimits browse_list_limits(int window_width, int window_height, int list_top,
                                    int list_height, int cancel_bottom, int screen_height);

// The list's new height when the client area's height changed from `old_client_height`
// to `new_client_height`: its bottom follows the change, never above its top.
int browse_list_height(int list_height, int old_client_height, int new_client_height);

}  // namespace zent

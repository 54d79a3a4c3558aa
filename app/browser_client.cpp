/*
 * Turns the outcome of a symbol query into a message or a list, holds the rows of that list, and
 * decides where a chosen file opens. It also works out the size limits of the list window and the
 * list's height when that window is resized.
 */
#include "app/browser_client.h"

#include <cctype>
#include <cstring>
#include <new>

#include "app/resources/browser_ids.h"

namespace zent {

BrowseReaction browse_reaction(unsigned result, bool references) {
  BrowseReaction reaction;
  switch (result) {
    case 0:
      reaction.show_list = true;
      break;
    case 2:
      reaction.message = references ? BROWSER_MSG_NO_REFERENCES : BROWSER_MSG_NO_DEFINITION;
      reaction.message_takes_symbol = true;
      break;
    case 4:
      reaction.message = BROWSER_MSG_OUT_OF_MEMORY;
      break;
    case 5:
      reaction.message = BROWSER_MSG_UNABLE_TO_OPEN;
      reaction.message_takes_project = true;
      break;
    // No list and no message are set here, so an unknown code ends the query quietly.
    default:  // cancelled, and whatever else a library answers
      break;
  }
  return reaction;
}

unsigned browse_list_dialog(bool references) {
  return references ? IDD_BROWSE_REFERENCES : IDD_BROWSE_DEFINITIONS;
}

namespace {

bool same_ignoring_case(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const int x = std::tolower(static_cast<unsigned char>(*a));
    const int y = std::tolower(static_cast<unsigned char>(*b));
    if (x != y) return false;
    if (x == 0) return true;
  }
}

}  // namespace

BrowseTarget browse_target(const char* chosen_file, const char* current_file, bool new_window) {
  if (!chosen_file || !*chosen_file) return BrowseTarget::nothing;
  // Tested before new_window, so choosing the open file stays in this document even when a new
  // instance was asked for. Only letter case is ignored: two spellings of one path count as
  // different files.
  if (chosen_file && current_file && *current_file && same_ignoring_case(chosen_file, current_file))
    return BrowseTarget::current_document;
  return new_window ? BrowseTarget::new_instance : BrowseTarget::replace_document;
}

unsigned BrowseRows::add(const char* file, std::uint32_t line) noexcept {
  // Numbers start at 1, which leaves 0 free to report that memory ran out; find turns the number
  // back into an index.
  const unsigned number = static_cast<unsigned>(rows_.size()) + 1;
  try {
    rows_.push_back(Row{number, line, file ? file : ""});
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return number;
}

const BrowseRows::Row* BrowseRows::find(unsigned number) const {
  if (number == 0 || number > rows_.size()) return nullptr;
  return &rows_[number - 1];
}

void set_browse_choice(BrowseChoice& choice, const char* file, std::uint32_t line) {
  // The length stops one short of the buffer to leave room for the terminator: a longer path is
  // cut, and a null file gives an empty string.
  const std::size_t length = file ? strnlen(file, sizeof choice.file - 1) : 0;
  if (length) std::memcpy(choice.file, file, length);
  choice.file[length] = '\0';
  choice.line = line;
}

BrowseListLimits browse_list_limits(int window_width, int window_height, int list_top,
                                    int list_height, int cancel_bottom, int screen_height) {
  BrowseListLimits limits;
  limits.min_width = limits.max_width = window_width;
  // At the minimum the list reaches just from its top to the bottom of Cancel: window 400, list
  // 200, top 30 and Cancel bottom 80 give 400 - 200 + 50 = 250.
  limits.min_height = window_height - list_height + (cancel_bottom - list_top);
  limits.max_height = screen_height > limits.min_height ? screen_height : limits.min_height;
  return limits;
}

int browse_list_height(int list_height, int old_client_height, int new_client_height) {
  // The list takes the whole change in client height: 200 with a client going from 300 to 250
  // becomes 150.
  const int height = list_height + (new_client_height - old_client_height);
  return height > 0 ? height : 0;
}

}  // namespace zent

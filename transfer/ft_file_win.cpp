// Transfer-list files on Win32: the hourglass around reading and writing, and the library's messages for a file it refuses.
#include "transfer/ft_file_win.h"

#include <string>

#include "transfer/langres_win.h"

namespace zent {
namespace {

// The hourglass for the lifetime of the object; the cursor before it comes back.
class Hourglass {
 public:
  Hourglass() : previous_(SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)))) {}
  ~Hourglass() { SetCursor(previous_); }
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;

 private:
  HCURSOR previous_;
};

}  // namespace

FtReadResult load_transfer_list_reporting(const char* path, const TransferContext* context,
                                          const char* caption, char* pre_processing,
                                          char* post_processing, std::size_t buffer_size) {
  FtReadResult result;
  {
    Hourglass busy;
    result = load_transfer_list_file(path, pre_processing, post_processing, buffer_size);
  }
  if (result.status != kFtBadFormat && result.status != kFtUnsupportedVersion) return result;
  char current[MAX_PATH] = "";
  get_current_directory(current, sizeof current);
  std::string name = shorten_to_current_directory(path, current);
  if (result.status == kFtBadFormat) {
    transfer_message_box(400, name.c_str(), 2500, 0, caption, 10408, context);
  } else {
    // "File " name " has FT format " version ". This format is not supported!"
    char middle[256] = "";
    load_localized_string(language_library_instance(), 2300, middle, sizeof middle);
    const std::string inserted = name + middle + result.version;
    transfer_message_box(400, inserted.c_str(), 2400, 0, caption, 10407, context);
  }
  return result;
}

int store_transfer_list_with_cursor(GlobalHandle first, const char* path,
                                    const char* pre_processing, const char* post_processing) {
  Hourglass busy;
  return store_transfer_list_file(path, first, pre_processing, post_processing) == kFtWriteOk ? 1 : 0;
}

}  // namespace zent

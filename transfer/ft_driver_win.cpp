// What the Win32 transfer drivers share: the copy of the options, the command-file writer and its seam, the refusal message.
#include "transfer/ft_driver_win.h"

#include "transfer/langres_win.h"

namespace zent {
namespace {

CommandFileWriter g_writer = nullptr;

// WriteFile takes a 32-bit count, so larger data goes out in pieces of at most 0x10000000 bytes. A
// short write counts as a failure; size 0 succeeds without a call.
bool write_all(HANDLE file, const char* data, std::size_t size) {
  while (size > 0) {
    const DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(file, data, chunk, &written, nullptr) || written != chunk) return false;
    data += written;
    size -= written;
  }
  return true;
}

}  // namespace

bool copy_transfer_options(GlobalHandle options, TransferOptions* out) {
  LockedBlock<TransferOptions> locked(options);
  // On failure *out keeps its old values.
  if (!locked) return false;
  *out = *locked.get();
  return true;
}

bool write_command_bytes(HANDLE file, const std::string& bytes) {
  return g_writer ? g_writer(file, bytes.data(), bytes.size()) : write_all(file, bytes.data(), bytes.size());
}

// The writer is one plain global for all drivers, and stays until it is set again; null brings
// WriteFile back.
void set_command_file_writer(CommandFileWriter writer) { g_writer = writer; }

void show_transfer_refusal(std::size_t number, const char* local_file, FieldProblem problem, bool in_options,
                           const char* caption, const TransferContext* context) {
  // Number 3 with "C:\A.TXT" gives "3 (C:\A.TXT)". Number 0 means that no single transfer is at
  // fault: the name stays empty, and only then does in_options choose the string.
  const std::string name = number ? std::to_string(number) + " (" + (local_file ? local_file : "") + ")" : "";
  const unsigned place = number ? 4200 : in_options ? 4800 : 4600;
  transfer_message_box(place, name.c_str(), field_problem_string_id(problem), 0, caption, 0, context);
}

}  // namespace zent

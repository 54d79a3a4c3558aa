// libFuzzer target: transfer-list files of any bytes, read; a list that is read is written again and must read back the same, and every entry made is freed again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "transfer/ft_file.h"
#include "transfer/transfer_list.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

class MemorySource : public zent::FtByteSource {
 public:
  MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::size_t read(void* buffer, std::size_t n) override {
    if (n > size_ - at_) n = size_ - at_;
    if (n) std::memcpy(buffer, data_ + at_, n);
    at_ += n;
    return n;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

bool same_entries(zent::GlobalHandle a, zent::GlobalHandle b) {
  while (a && b) {
    zent::LockedBlock<zent::TransferEntry> x(a);
    zent::LockedBlock<zent::TransferEntry> y(b);
    if (!x || !y || std::memcmp(x.get(), y.get(), offsetof(zent::TransferEntry, selected)) != 0)
      return false;
    a = x->next;
    b = y->next;
  }
  return !a && !b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t alive = zent::transfer_entries_alive();
  char pre[129], post[129];
  std::memset(pre, 'x', sizeof pre);
  std::memset(post, 'x', sizeof post);
  MemorySource source(data, size);
  zent::FtReadResult first = zent::read_transfer_list(source, pre, post, sizeof pre);
  check(std::memchr(pre, 0, sizeof pre) || pre[0] == 'x');
  check(first.version[4] == '\0');
  check(first.status == zent::kFtReadOk || !first.first);
  if (first.status == zent::kFtReadOk) {
    const bool header = std::strcmp(first.version, "3.2") >= 0;
    std::string bytes;
    const zent::FtWriteStatus formatted =
        zent::format_transfer_list(first.first, header ? pre : "", header ? post : "", &bytes);
    // Every list that is read can be written again.
    check(formatted == zent::kFtWriteOk);
    {
      char pre2[129], post2[129];
      MemorySource again(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      zent::FtReadResult second = zent::read_transfer_list(again, pre2, post2, sizeof pre2);
      check(second.status == zent::kFtReadOk);
      check(std::strcmp(second.version, "6.01") == 0);
      // What an older version lacks is read as empty or as the other direction's command,
      // and is written as such: the lists agree field by field.
      check(same_entries(first.first, second.first));
      if (header) check(std::strcmp(pre, pre2) == 0 && std::strcmp(post, post2) == 0);
      zent::free_list_of_transfers(second.first);
    }
    zent::free_list_of_transfers(first.first);
  }
  check(zent::transfer_entries_alive() == alive);
  return 0;
}

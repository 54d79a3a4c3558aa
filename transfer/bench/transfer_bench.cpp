// Benchmark of transfer lists of 1,000 to 100,000 entries: a list file loaded, a list copied, a list stored.
//
// Each reports the time per entry with a complexity fit over the sizes, which should come out
// linear (every walk of a chain is one pass with a kept tail).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "transfer/ft_file.h"
#include "transfer/transfer_list.h"

namespace {

// A list of n sends with every text filled in.
zent::GlobalHandle make_list(std::size_t n) {
  // The caller owns the returned list and frees it with free_list_of_transfers. n must be at least
  // 1, because the address of nodes[0] is taken.
  zent::GlobalHandle options = zent::init_transfer_options();
  {
    // The inner braces end the lock before the handle goes to create_list_of_transfers and is
    // freed.
    zent::LockedBlock<zent::TransferOptions> o(options);
    std::snprintf(o->partner, sizeof o->partner, "HOSTA");
    std::snprintf(o->user_id, sizeof o->user_id, "USER01");
    std::snprintf(o->logon_password, sizeof o->logon_password, "secret!");
    std::snprintf(o->remote_success_send, sizeof o->remote_success_send, "PRINT DONE");
  }
  // Created at full size, so the next pointers into it stay valid while the chain is linked. The
  // nodes die with this function, so they serve only as input for building the list.
  std::vector<zent::TransferFileNode> nodes(n);
  for (std::size_t i = 0; i < n; ++i) {
    nodes[i].include = 1;
    std::snprintf(nodes[i].name, sizeof nodes[i].name, "SOURCE%06zu.CPP", i);
    // The last node gets a null next, which ends the chain.
    nodes[i].next = i + 1 < n ? &nodes[i + 1] : nullptr;
  }
  zent::GlobalHandle list = zent::create_list_of_transfers(options, &nodes[0], "C:\\WORK\\");
  zent::global_free(options);
  return list;
}

// The process id keeps benchmark runs at the same time apart, and what keeps the benchmarks of one
// run apart.
std::string bench_file(const char* what) {
  return "/tmp/zent-transfer-bench-" + std::to_string(getpid()) + "-" + what + ".FT";
}

// The file is stored once, before the timing, and the list behind it is freed at once. Each pass
// frees what it loaded, so the time measured covers loading and freeing, and memory does not grow
// with the iterations.
void BM_LoadList(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  zent::GlobalHandle list = make_list(n);
  const std::string path = bench_file("load");
  if (zent::store_transfer_list_file(path.c_str(), list, "PRE", "POST") != zent::kFtWriteOk)
    state.SkipWithError("the list could not be stored");
  zent::free_list_of_transfers(list);
  char pre[129], post[129];
  for (auto _ : state) {
    // One size is passed for both buffers, so pre and post must stay equally long.
    zent::FtReadResult r = zent::load_transfer_list_file(path.c_str(), pre, post, sizeof pre);
    benchmark::DoNotOptimize(r.first);
    zent::free_list_of_transfers(r.first);
  }
  std::remove(path.c_str());
  state.SetComplexityN(state.range(0));
  // Counts entries, not passes: 50 iterations over 1000 entries make 50000 items, which gives a
  // rate that can be compared between sizes.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The source list is built once; each copy is freed within the timed loop, so the figure includes
// freeing it.
void BM_CopyList(benchmark::State& state) {
  zent::GlobalHandle list = make_list(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    zent::GlobalHandle copy = zent::copy_transfer_list(list);
    benchmark::DoNotOptimize(copy);
    zent::free_list_of_transfers(copy);
  }
  zent::free_list_of_transfers(list);
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Every pass writes to the same path, so after the first one the file already exists. It is
// removed after the loop.
void BM_StoreList(benchmark::State& state) {
  zent::GlobalHandle list = make_list(static_cast<std::size_t>(state.range(0)));
  const std::string path = bench_file("store");
  for (auto _ : state) {
    if (zent::store_transfer_list_file(path.c_str(), list, "PRE", "POST") != zent::kFtWriteOk)
      state.SkipWithError("the list could not be stored");
  }
  std::remove(path.c_str());
  zent::free_list_of_transfers(list);
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Complexity() without an argument lets the library choose the best fitting curve, so the report
// itself tells whether the growth is linear.
BENCHMARK(BM_LoadList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_CopyList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_StoreList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();

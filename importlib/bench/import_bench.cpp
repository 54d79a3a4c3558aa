// Benchmark of the interchange import: whole parses of generated files of 1,000 to 100,000 constructs.
//
// Reports bytes_per_second, the time per construct (with a complexity fit over the sizes,
// which should come out linear), and the allocations made while the file is read: host_allocs
// counts the library's own requests (the keyword pool once per parse) and heap_allocs every
// operator new and malloc through the host, which stays 0.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/formats/parser_interface.h"
#include "importlib/bench/wdx_generator.h"
#include "importlib/memory_import_host.h"

namespace {

std::atomic<long> g_new_calls{0};
std::atomic<long> g_host_allocs{0};

int element(void*, std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t, const char*, std::uint32_t,
            const void*, std::uint32_t, const void*, std::uint16_t, std::uint16_t) {
  return 0;
}
int level_start(void*, std::uint16_t, std::uint16_t, std::uint16_t, const char*, std::uint32_t* position,
                std::uint32_t, std::uint32_t, const char*) {
  *position = 0;
  return 0;
}
int level_end(void*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint16_t) { return 0; }
int tree_start(void*, std::uint16_t, std::uint16_t) { return 0; }
int tree_end(void*) { return 0; }
int parse_error(std::uint16_t, const char*, std::uint16_t) { return 0; }

void* counted_alloc(std::size_t n) {
  ++g_host_allocs;
  return std::malloc(n);
}

void BM_ParseGenerated(benchmark::State& state) {
  const std::string text = zent::generate_wdx(static_cast<std::size_t>(state.range(0)));
  zent::ImportHost host = zent::memory_import_host();
  host.alloc = counted_alloc;
  zent::MemoryHostModule module;
  long host_allocs = 0, heap_allocs = 0;
  for (auto _ : state) {
    zent::MemorySource source{text.data(), text.size()};
    zent::ParserInterface record;
    std::memcpy(record.edition, "JAV", 4);
    record.host_window = &module;
    record.file_handle = &source;
    record.write_element = element;
    record.write_level_start = level_start;
    record.write_level_end = level_end;
    record.write_tree_start = tree_start;
    record.write_tree_end = tree_end;
    record.parse_error = parse_error;
    const long new_before = g_new_calls, host_before = g_host_allocs;
    const std::uint16_t result = zent::zent_parse_with(&record, host);
    heap_allocs += g_new_calls - new_before;
    host_allocs += g_host_allocs - host_before;
    if (result != zent::PARSE_OK) state.SkipWithError("the generated file did not parse cleanly");
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.SetComplexityN(state.range(0));
  state.counters["host_allocs"] = benchmark::Counter(static_cast<double>(host_allocs), benchmark::Counter::kAvgIterations);
  state.counters["heap_allocs"] = benchmark::Counter(static_cast<double>(heap_allocs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ParseGenerated)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

}  // namespace

// Every heap request of the process, so that a parse can show it makes none.
void* operator new(std::size_t n) {
  ++g_new_calls;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

BENCHMARK_MAIN();

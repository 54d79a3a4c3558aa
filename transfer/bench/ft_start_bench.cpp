// Speed of building the command files and job files of long transfer lists: the time must grow linearly with the entries.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "transfer/ft_jobs.h"
#include "transfer/ft_start.h"
#include "transfer/transfer_dialog.h"

namespace zent {
namespace {

// A few distinct entries; the long list names them in turn (the builders read, never keep them).
struct BenchList {
  // entries points into pool, so pool must keep its size once entries is filled, and a copied
  // BenchList would still point into the original.
  std::vector<TransferEntry> pool;
  std::vector<const TransferEntry*> entries;
  TransferOptions options{};

  explicit BenchList(std::size_t count) : pool(64) {
    put_text(options.partner, "HOST");
    put_text(options.user_id, "USER");
    put_text(options.account, "ACCT");
    // The % and & have a meaning in batch files, so the builders meet characters that need care.
    put_text(options.logon_password, "a%b&c");
    put_text(options.vnx_command, "VNX");
    for (std::size_t i = 0; i < pool.size(); ++i) {
      TransferEntry& e = pool[i];
      char local[64];
      std::snprintf(local, sizeof local, "C:\\PROJECT\\SRC\\MODULE%02u.CPP", static_cast<unsigned>(i));
      put_text(e.local_file, local);
      put_text(e.remote_file, "%LOCNAME%.SRC");
      // Odd entries name the same host as options.partner, even ones another. As 64 is even, the
      // alternation carries on across the wrap from pool[63] to pool[0].
      put_text(e.host, i % 2 ? "HOST" : "OTHER");
      put_text(e.user_id, "USER");
      put_text(e.account, "ACCT");
      put_text(e.remote_success_send, "del %REMFILE%.OLD");
      put_text(e.local_success_send, "copy %LOCFULLNAME% %LOCDRIVE%\\BAK");
      put_text(e.vnx_command, "VNX");
      e.send = 1;
      e.text = 1;
      e.overwrite = 1;
      e.selected = 1;
    }
    entries.reserve(count);
    // With 1000 entries, the last one, i = 999, points to pool[39], since 999 - 15 * 64 = 39.
    for (std::size_t i = 0; i < count; ++i) entries.push_back(&pool[i % pool.size()]);
  }
};

// The list and the environment are set up outside the loop, so only the building is timed. input
// points to list.options, which makes list the object that must live longer.
void command_file(benchmark::State& state, TransferProduct product) {
  const BenchList list(static_cast<std::size_t>(state.range(0)));
  DosBatchEnvironment env;
  env.ft_bat = "C:\\TEMP\\~FT.BAT";
  env.ft1_bat = "C:\\TEMP\\~FT1.BAT";
  env.library_ask = "C:\\ZENT\\~ASK.COM";
  env.temp_ask = "C:\\TEMP\\~ASK.COM";
  DosBatchInput input;
  input.product = product;
  input.options = &list.options;
  input.entries = list.entries;
  for (auto _ : state) {
    const DosCommandFiles files = build_dos_command_files(input, env);
    if (!files.ok) state.SkipWithError("command file refused");
    // Keeps the compiler from dropping a build whose result nobody reads.
    benchmark::DoNotOptimize(files.ft_bat.data());
  }
  // Gives the entry count to the complexity fit requested at registration.
  state.SetComplexityN(state.range(0));
}

void BM_DurmexCommandFile(benchmark::State& state) { command_file(state, TransferProduct::durmex); }
void BM_ExcelanScript(benchmark::State& state) { command_file(state, TransferProduct::lan_excelan); }

// One LOG-FT job file text and one job record per entry, as the job drivers make them.
void BM_JobFiles(benchmark::State& state) {
  const BenchList list(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::size_t bytes = 0;
    std::string text;
    // text and job are declared outside the entry loop and reused, so each entry overwrites the
    // result of the one before.
    TorvanJob job;
    FieldProblem problem = FieldProblem::none;
    for (const TransferEntry* e : list.entries) {
      // The record is filled only if the text was accepted; a refusal by either ends the walk over
      // the entries.
      if (!logft_job_text(*e, list.options, false, &text, &problem) || !fill_torvan_job(*e, list.options, &job, &problem)) {
        state.SkipWithError("job refused");
        break;
      }
      // The sum depends on both results, so neither call can be optimized away.
      bytes += text.size() + job.version;
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetComplexityN(state.range(0));
}

// The multiplier of 10 gives the sizes 1000, 10000 and 100000. oN fixes the fit to a straight
// line, so growth faster than linear shows up as a larger RMS error, not as another formula.
BENCHMARK(BM_DurmexCommandFile)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);
BENCHMARK(BM_ExcelanScript)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);
BENCHMARK(BM_JobFiles)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

}  // namespace
}  // namespace zent

BENCHMARK_MAIN();

// Benchmark of reading and writing sources: scan, parse and write over generated files of 1,000 to 100,000 lines and over real files.
//
//   source_bench [benchmark options] [--source=PATH ...]
//
// Steps: scan (every token), parse (text to element stream to loaded tree), write (the tree
// back with markers and the work file, into streams that only count), parse_marked (the
// written file read again), open and save (the same through files, as a document does).
// Real files: sources and large headers found on this machine, a Java source out of the
// JDK's source archive when there is one, and every --source given.
//
// Every case reports its throughput over the source bytes (bytes_per_second), the time per
// line, and the peak memory of one whole run of the step: peak_MB is the heap's peak over
// what was live before the run, and mem_per_byte that peak over the source size, which
// stays flat while memory is linear.
// The generated families also ask the library for a complexity fit over their sizes.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/bench/source_generator.h"
#include "core/model/copy_free.h"
#include "core/formats/diagram_file.h"
#include "core/document/document.h"
#include "core/platform/dos_file.h"
#include "core/formats/element_stream.h"
#include "core/platform/global_memory.h"
#include "core/model/pool.h"
#include "core/platform/profile.h"
#include "core/settings/settings.h"
#include "core/source/source_header.h"
#include "core/source/source_parser.h"
#include "core/source/source_scanner.h"
#include "core/source/source_writer.h"
#include "core/formats/text_stream.h"

namespace zent {
namespace {

// --- Inputs --------------------------------------------------------------------------------------

struct Source {
  std::string name;
  std::string text;  // as it is on disk
  bool java = false;
};

// A global memory block holding a copy of the text and a stream reading it with the source
// flags, as a file is read.
class TextReader {
 public:
  explicit TextReader(const std::string& text) {
    block_ = global_alloc(GLOBAL_MOVEABLE, static_cast<std::uint32_t>(text.size() + 1));
    if (!block_) return;
    std::memcpy(global_lock(block_), text.data(), text.size());
    global_unlock(block_);
    stream = stream_open_memory(block_, static_cast<std::uint32_t>(text.size()), MEMORY_STREAM_RAW,
                                source_stream_flags());
  }
  ~TextReader() {
    if (stream) stream_close(stream);
    global_free(block_);
  }
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  TextStream* stream = nullptr;

 private:
  GlobalHandle block_ = nullptr;
};

// A memory stream that collects what is written; with `count_only` nothing is kept and
// the stream only measures.
class TextWriter {
 public:
  explicit TextWriter(bool count_only) {
    if (count_only) {
      stream = stream_open_memory(nullptr, 0, MEMORY_STREAM_NEW | MEMORY_STREAM_RAW, 0);
    } else {
      block_ = global_alloc(GLOBAL_MOVEABLE | GLOBAL_ZEROINIT, 4096);
      stream = stream_open_memory(block_, 0, MEMORY_STREAM_RAW, 0);
    }
  }
  ~TextWriter() {
    GlobalHandle block = stream && stream->global_handle ? stream->global_handle : block_;
    if (stream) stream_close(stream);
    if (block) global_free(block);
  }
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  std::string text() {
    stream_flush(stream, true);
    if (!stream->block) return std::string();
    return std::string(reinterpret_cast<const char*>(stream->block), stream->used);
  }
  std::uint32_t size() {
    stream_flush(stream, true);
    return stream->used;
  }
  TextStream* stream = nullptr;

 private:
  GlobalHandle block_ = nullptr;
};

void use_language(bool java) {
  settings.java_mode = java ? 1 : 0;
}

// --- The steps -----------------------------------------------------------------------------------

// Scans the whole text; the number of tokens.
std::size_t scan_all(const std::string& text) {
  SourceHeaderValues header;
  Scanner scanner(scanner_options_from_settings(), nullptr, &header);
  TextReader reader(text);
  std::size_t tokens = 0;
  if (scanner.load(reader.stream)) {
    while (scanner.scan_token().kind != TOKEN_END) ++tokens;
  }
  header.release();
  return tokens;
}

// Reads the text into an element stream; false when the parse had errors.
bool parse_only(const std::string& text, ParseResult* result) {
  SourceHeaderValues header;
  Scanner scanner(scanner_options_from_settings(), nullptr, &header);
  TextReader reader(text);
  if (!scanner.load(reader.stream)) {
    header.release();
    return false;
  }
  parse_driver(scanner, 0, ParseSettings(), 0, result);
  header.release();
  return result->ok();
}

// Reads the text into a construct tree, as opening a file does: null when it had errors.
Construct* parse_to_tree(const std::string& text, ParseResult* result = nullptr) {
  ParseResult local;
  ParseResult* r = result ? result : &local;
  if (!parse_only(text, r)) return nullptr;
  return load_parse_result(nullptr, *r, 0);
}

// Writes the tree as a save does (markers, and the work file in the same pass).
std::uint32_t write_tree(Construct* root, TextWriter& out, TextWriter& work) {
  write_ok = 1;
  write_source_file(nullptr, root, out.stream, SOURCE_WRITE_MARKERS | SOURCE_WRITE_WORK_FILE, 0,
                    work.stream);
  return out.size();
}

// --- Peak memory ---------------------------------------------------------------------------------
//
// Every heap block of the process is counted by its usable size (the pool's chunks come from
// calloc, the texts and vectors from operator new), so the peak of one run of a step is
// known to the byte. Under AddressSanitizer, which owns malloc itself, the growth of the
// resident set in a child process stands in.

#if defined(__SANITIZE_ADDRESS__)
#define ZENT_BENCH_RSS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZENT_BENCH_RSS 1
#endif
#endif

#ifndef ZENT_BENCH_RSS
std::atomic<long long> heap_live{0};
std::atomic<long long> heap_peak{0};

void* counted(void* p) {
  if (p) {
    const long long now = heap_live.fetch_add(static_cast<long long>(malloc_usable_size(p)),
                                              std::memory_order_relaxed) +
                          static_cast<long long>(malloc_usable_size(p));
    long long peak = heap_peak.load(std::memory_order_relaxed);
    while (now > peak && !heap_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
  }
  return p;
}
void uncount(void* p) {
  if (p) heap_live.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
}

// The growth of the heap's peak over what was live before, while `work` runs once.
long peak_growth_kb(const std::function<void()>& work) {
  const long long before = heap_live.load();
  heap_peak.store(before);
  work();
  return static_cast<long>((heap_peak.load() - before + 1023) / 1024);
}
#else
long resident_kb() {
  long pages = 0, resident = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The growth of the resident set while `work` runs once, in a child process so that the
// heap the benchmark already holds does not hide it; -1 when it cannot be measured.
long peak_growth_kb(const std::function<void()>& work) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return -1;
  }
  if (pid == 0) {
    close(fds[0]);
    malloc_trim(0);
    const long base = resident_kb();
    work();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long growth = usage.ru_maxrss - base;
    ssize_t ignored = write(fds[1], &growth, sizeof growth);
    (void)ignored;
    _exit(0);
  }
  close(fds[1]);
  long growth = -1;
  if (read(fds[0], &growth, sizeof growth) != static_cast<ssize_t>(sizeof growth)) growth = -1;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return growth;
}
#endif

// Measured once per case: the benchmark runs each function several times.
long cached_peak_kb(const std::string& key, const std::function<void()>& work) {
  static std::map<std::string, long> peaks;
  auto it = peaks.find(key);
  if (it != peaks.end()) return it->second;
  const long kb = peak_growth_kb(work);
  peaks.emplace(key, kb);
  return kb;
}

void report(benchmark::State& state, const Source& source, std::size_t lines, long peak_kb) {
  const auto bytes = static_cast<std::int64_t>(source.text.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["per_line"] = benchmark::Counter(static_cast<double>(lines),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
  if (peak_kb >= 0) {
    state.counters["peak_MB"] = static_cast<double>(peak_kb) / 1024.0;
    state.counters["mem_per_byte"] = static_cast<double>(peak_kb) * 1024.0 / static_cast<double>(bytes);
  }
}

std::size_t count_lines(const std::string& text) {
  std::size_t n = 0;
  for (char c : text)
    if (c == '\n') ++n;
  return n;
}

// --- Cases ---------------------------------------------------------------------------------------

enum class Step { SCAN, PARSE, WRITE, PARSE_MARKED, OPEN, SAVE };

const char* step_name(Step step) {
  switch (step) {
    case Step::SCAN: return "scan";
    case Step::PARSE: return "parse";
    case Step::WRITE: return "write";
    case Step::PARSE_MARKED: return "parse_marked";
    case Step::OPEN: return "open";
    case Step::SAVE: return "save";
  }
  return "?";
}

// --- Files on disk ---------------------------------------------------------------------------------
// OPEN and SAVE go the way of a document: the source read from a file through the
// temporary diagram file, and the save written to a source file and a work file.

class BenchFolder {
 public:
  BenchFolder() {
    char pattern[] = "/tmp/source_bench.XXXXXX";
    if (mkdtemp(pattern)) path_ = pattern;
  }
  ~BenchFolder() {
    for (const std::string& f : files_) unlink(f.c_str());
    if (!path_.empty()) rmdir(path_.c_str());
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  bool ok() const { return !path_.empty(); }
  // A file of the folder, removed at the end (with its error file).
  std::string file(const std::string& name) {
    const std::string full = path_ + "/" + name;
    files_.push_back(full);
    const std::string::size_type dot = full.rfind('.');
    files_.push_back((dot == std::string::npos ? full : full.substr(0, dot)) + ".ERR");
    return full;
  }

 private:
  std::string path_;
  std::vector<std::string> files_;
};

BenchFolder& folder() {
  static BenchFolder f;
  return f;
}

// The source as a file of the folder, written once per case.
std::string source_file(const Source& source, const std::string& key) {
  static std::map<std::string, std::string> written;
  auto it = written.find(key);
  if (it != written.end()) return it->second;
  const std::string path =
      folder().file("source" + std::to_string(written.size()) + (source.java ? ".java" : ".cpp"));
  std::ofstream out(path, std::ios::binary);
  out.write(source.text.data(), static_cast<std::streamsize>(source.text.size()));
  out.close();
  written.emplace(key, out ? path : std::string());
  return out ? path : std::string();
}

// Opens the file as a document does; the tree, or null when it had errors.
Construct* open_file(const std::string& path) {
  DocumentFile doc{};
  std::snprintf(doc.path, sizeof doc.path, "%s", path.c_str());
  doc.stream = stream_open(path.c_str(), nullptr, DOS_OPEN_READ, 0);
  if (!doc.stream) return nullptr;
  Construct* tree = parse_source_file(LOAD_OPEN, 0, &doc, nullptr);
  stream_close(doc.stream);
  return tree;
}

// Saves the tree as a document does: the source with markers and the work file.
bool save_file(Construct* tree, const std::string& path, const std::string& work_path) {
  TextStream* out = stream_open(path.c_str(), nullptr, DOS_OPEN_CREATE | DOS_OPEN_WRITE, 0);
  TextStream* work = stream_open(work_path.c_str(), nullptr, DOS_OPEN_CREATE | DOS_OPEN_WRITE, 0);
  bool ok = out && work;
  if (ok) {
    write_ok = 1;
    write_source_file(nullptr, tree, out, SOURCE_WRITE_MARKERS | SOURCE_WRITE_WORK_FILE, 0, work);
    ok = write_ok != 0;
  }
  if (out && stream_close(out) != 0) ok = false;
  if (work && stream_close(work) != 0) ok = false;
  return ok;
}

// The file as the writer gives it back (markers in), the input of PARSE_MARKED.
std::string marked_text(const Source& plain) {
  use_language(plain.java);
  Construct* tree = parse_to_tree(plain.text);
  if (!tree) return std::string();
  TextWriter out(false), work(true);
  write_tree(tree, out, work);
  std::string text = out.text();
  free_construct_list(nullptr, tree);
  return write_ok ? text : std::string();
}

// A generated case that cannot run is a fault of the generator or the reader, not a
// result; the library cannot fit a complexity over a skipped run either.
[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "source_bench: %s\n", why.c_str());
  std::exit(2);
}

void run_step(benchmark::State& state, Step step, const Source& source, const std::string& key,
              bool real) {
  use_language(source.java);
  const std::size_t lines = count_lines(source.text);
  switch (step) {
    case Step::SCAN: {
      std::size_t tokens = 0;
      const long peak = cached_peak_kb(key, [&] { scan_all(source.text); });
      for (auto _ : state) {
        tokens = scan_all(source.text);
        benchmark::DoNotOptimize(tokens);
      }
      report(state, source, lines, peak);
      state.counters["tokens_per_line"] = static_cast<double>(tokens) / static_cast<double>(lines);
      break;
    }
    case Step::PARSE:
    case Step::PARSE_MARKED: {
      ParseResult first;
      Construct* probe = parse_to_tree(source.text, &first);
      if (!probe) {
        const std::string why = source.name + ": parse failed, " + std::to_string(first.errors) +
                                " errors, first at line " + std::to_string(first.first_error_line);
        if (!real) fail(why);  // a generated file must parse
        state.SkipWithError(why.c_str());
        return;
      }
      const int pool_blocks = pool_live_allocations();
      free_construct_list(nullptr, probe);
      const long peak = cached_peak_kb(key, [&] {
        Construct* tree = parse_to_tree(source.text);
        free_construct_list(nullptr, tree);
      });
      for (auto _ : state) {
        Construct* tree = parse_to_tree(source.text);
        benchmark::DoNotOptimize(tree);
        free_construct_list(nullptr, tree);
      }
      report(state, source, lines, peak);
      state.counters["stream_per_byte"] =
          static_cast<double>(first.tree.size()) / static_cast<double>(source.text.size());
      state.counters["pool_blocks"] = pool_blocks;
      break;
    }
    case Step::WRITE: {
      Construct* tree = parse_to_tree(source.text);
      if (!tree) {
        if (!real) fail(source.name + ": parse failed");
        state.SkipWithError("parse failed");
        return;
      }
      const long peak = cached_peak_kb(key, [&] {
        TextWriter out(true), work(true);
        write_tree(tree, out, work);
      });
      std::uint32_t written = 0;
      for (auto _ : state) {
        TextWriter out(true), work(true);
        written = write_tree(tree, out, work);
        benchmark::DoNotOptimize(written);
      }
      const bool ok = write_ok != 0;
      free_construct_list(nullptr, tree);
      if (!ok) {
        if (!real) fail(source.name + ": write failed");
        state.SkipWithError("write failed");
        return;
      }
      report(state, source, lines, peak);
      state.counters["out_per_in"] = static_cast<double>(written) / static_cast<double>(source.text.size());
      break;
    }
    case Step::OPEN: {
      const std::string path = folder().ok() ? source_file(source, key) : std::string();
      if (path.empty()) {
        state.SkipWithError("cannot write the source file");
        return;
      }
      Construct* probe = open_file(path);
      if (!probe) {
        if (!real) fail(source.name + ": open failed");
        state.SkipWithError("open failed");
        return;
      }
      free_construct_list(nullptr, probe);
      const long peak = cached_peak_kb(key, [&] { free_construct_list(nullptr, open_file(path)); });
      for (auto _ : state) {
        Construct* tree = open_file(path);
        benchmark::DoNotOptimize(tree);
        free_construct_list(nullptr, tree);
      }
      report(state, source, lines, peak);
      break;
    }
    case Step::SAVE: {
      Construct* tree = parse_to_tree(source.text);
      if (!tree || !folder().ok()) {
        if (!real) fail(source.name + ": parse failed");
        state.SkipWithError("parse failed");
        free_construct_list(nullptr, tree);
        return;
      }
      static const std::string saved = folder().file("saved.src");
      static const std::string work = folder().file("saved.wrk");
      const long peak = cached_peak_kb(key, [&] { save_file(tree, saved, work); });
      bool ok = true;
      for (auto _ : state) ok = save_file(tree, saved, work) && ok;
      free_construct_list(nullptr, tree);
      if (!ok) {
        if (!real) fail(source.name + ": save failed");
        state.SkipWithError("save failed");
        return;
      }
      report(state, source, lines, peak);
      break;
    }
  }
}

// Generated texts, made once.
const Source& generated(GeneratedLanguage language, GeneratedShape shape, std::size_t lines, bool marked) {
  static std::map<std::string, std::unique_ptr<Source>> made;
  std::string key = std::string(generated_language_name(language)) + "/" + generated_shape_name(shape) +
                    "/" + std::to_string(lines) + (marked ? "/marked" : "");
  auto it = made.find(key);
  if (it != made.end()) return *it->second;
  auto source = std::make_unique<Source>();
  source->name = key;
  source->java = language == GeneratedLanguage::JAVA;
  if (marked) {
    source->text = marked_text(generated(language, shape, lines, false));
  } else {
    GeneratedSourceOptions options;
    options.language = language;
    options.shape = shape;
    options.lines = lines;
    options.crlf = false;  // as a file written on this system; the reader makes CR LF
    source->text = generate_source(options).text;
  }
  return *made.emplace(key, std::move(source)).first->second;
}

void register_generated() {
  struct Family {
    GeneratedLanguage language;
    GeneratedShape shape;
  };
  const Family families[] = {
      {GeneratedLanguage::C, GeneratedShape::MANY_FUNCTIONS},
      {GeneratedLanguage::CPP, GeneratedShape::MANY_FUNCTIONS},
      {GeneratedLanguage::JAVA, GeneratedShape::MANY_FUNCTIONS},
      {GeneratedLanguage::C, GeneratedShape::ONE_FUNCTION},
      {GeneratedLanguage::CPP, GeneratedShape::ONE_CLASS},
      {GeneratedLanguage::JAVA, GeneratedShape::ONE_CLASS},
      {GeneratedLanguage::C, GeneratedShape::STATEMENT_RUN},
      {GeneratedLanguage::C, GeneratedShape::DEFINITIONS},
      {GeneratedLanguage::JAVA, GeneratedShape::DEFINITIONS},
  };
  const Step steps[] = {Step::SCAN, Step::PARSE, Step::WRITE, Step::PARSE_MARKED, Step::OPEN, Step::SAVE};
  for (Step step : steps) {
    for (const Family& f : families) {
      const std::string family = std::string(step_name(step)) + "/" + generated_language_name(f.language) + "/" +
                                 generated_shape_name(f.shape);
      benchmark::RegisterBenchmark(family.c_str(),
                                   [=](benchmark::State& state) {
                                     const auto lines = static_cast<std::size_t>(state.range(0));
                                     const Source& source =
                                         generated(f.language, f.shape, lines, step == Step::PARSE_MARKED);
                                     run_step(state, step, source, family + "/" + std::to_string(lines), false);
                                     state.SetComplexityN(state.range(0));
                                   })
          ->Arg(1000)
          ->Arg(10000)
          ->Arg(100000)
          ->Complexity(benchmark::oAuto)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

// --- Real files ----------------------------------------------------------------------------------

bool read_file(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *text = s.str();
  return !text->empty();
}

// A Java source out of the JDK's source archive, when there is one.
bool read_jdk_source(const char* entry, std::string* text) {
  static const char* const archives[] = {
      "/usr/lib/jvm/java-17-openjdk-amd64/lib/src.zip",
      "/usr/lib/jvm/openjdk-17/lib/src.zip",
  };
  for (const char* archive : archives) {
    if (access(archive, R_OK) != 0 || access("/usr/bin/unzip", X_OK) != 0) continue;
    const std::string command = std::string("/usr/bin/unzip -p ") + archive + " " + entry + " 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) continue;
    std::string out;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    if (!out.empty()) {
      *text = std::move(out);
      return true;
    }
  }
  return false;
}

std::vector<Source>& real_sources() {
  static std::vector<Source> sources;
  return sources;
}

void add_real_file(const std::string& path) {
  Source s;
  if (!read_file(path, &s.text)) return;
  s.name = path;
  const std::string::size_type dot = path.rfind('.');
  s.java = dot != std::string::npos && path.substr(dot) == ".java";
  real_sources().push_back(std::move(s));
}

void register_real_files(const std::vector<std::string>& extra) {
  static const char* const defaults[] = {
      "/usr/src/googletest/googletest/src/gtest.cc",
      "/usr/src/googletest/googletest/src/gtest-port.cc",
      "/usr/include/sqlite3.h",
      "/usr/include/xcb/xproto.h",
      "/usr/include/linux/nl80211.h",
      "/usr/include/GL/glext.h",
      "/usr/include/z3_api.h",
      "/usr/include/curses.h",
      "/usr/include/elf.h",
  };
  for (const char* path : defaults) add_real_file(path);
  for (const std::string& path : extra) add_real_file(path);
  static const char* const jdk_entries[] = {
      "java.base/java/util/concurrent/ConcurrentHashMap.java",
      "java.base/java/util/HashMap.java",
  };
  for (const char* entry : jdk_entries) {
    Source s;
    if (!read_jdk_source(entry, &s.text)) continue;
    s.name = std::string("jdk:") + entry;
    s.java = true;
    real_sources().push_back(std::move(s));
  }
  for (std::size_t i = 0; i < real_sources().size(); ++i) {
    for (Step step : {Step::SCAN, Step::PARSE, Step::WRITE, Step::OPEN, Step::SAVE}) {
      const std::string name = std::string(step_name(step)) + "/file:" + real_sources()[i].name;
      benchmark::RegisterBenchmark(name.c_str(),
                                   [=](benchmark::State& state) {
                                     run_step(state, step, real_sources()[i], name, true);
                                   })
          ->Unit(benchmark::kMillisecond);
    }
  }
}

}  // namespace
}  // namespace zent

#ifndef ZENT_BENCH_RSS
// The C library's own allocator under the counting one.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);

void* malloc(std::size_t size) { return zent::counted(__libc_malloc(size)); }
void* calloc(std::size_t count, std::size_t size) { return zent::counted(__libc_calloc(count, size)); }
void free(void* p) {
  zent::uncount(p);
  __libc_free(p);
}
void* realloc(void* p, std::size_t size) {
  if (!p) return malloc(size);
  const std::size_t old = malloc_usable_size(p);
  void* q = __libc_realloc(p, size);
  if (q || size == 0) {
    zent::heap_live.fetch_sub(static_cast<long long>(old), std::memory_order_relaxed);
    zent::counted(q);
  }
  return q;
}
void* memalign(std::size_t alignment, std::size_t size) {
  return zent::counted(__libc_memalign(alignment, size));
}
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  void* p = memalign(alignment, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void* valloc(std::size_t size) { return memalign(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), size); }
void* pvalloc(std::size_t size) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return memalign(page, (size + page - 1) / page * page);
}
}
#endif

int main(int argc, char** argv) {
  // Our own option first; the rest goes to the library.
  std::vector<std::string> extra;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strncmp(argv[i], "--source=", 9) == 0)
      extra.emplace_back(argv[i] + 9);
    else
      rest.push_back(argv[i]);
  }
  int rest_count = static_cast<int>(rest.size());
  zent::set_marker_words("", "");
  // The settings of a first start: no settings file yet.
  if (zent::folder().ok())
    std::snprintf(zent::settings_file_name, sizeof zent::settings_file_name, "%s",
                  zent::folder().file("settings.ini").c_str());
  zent::register_generated();
  zent::register_real_files(extra);
  benchmark::Initialize(&rest_count, rest.data());
  if (benchmark::ReportUnrecognizedArguments(rest_count, rest.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// Writes a generated source of at least LINES lines (C, C++ or Java, many functions) to a
// file, the same text for the same arguments: input for the start-up benchmark.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/bench/source_generator.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: zent_make_source c|cpp|java LINES OUT\n");
    return 2;
  }
  zent::GeneratedSourceOptions options;
  const std::string language = argv[1];
  if (language == "c") {
    options.language = zent::GeneratedLanguage::C;
  } else if (language == "cpp") {
    options.language = zent::GeneratedLanguage::CPP;
  } else if (language == "java") {
    options.language = zent::GeneratedLanguage::JAVA;
  } else {
    std::fprintf(stderr, "unknown language %s\n", argv[1]);
    return 2;
  }
  options.lines = static_cast<std::size_t>(std::strtoul(argv[2], nullptr, 10));
  const zent::GeneratedSource source = zent::generate_source(options);
  std::FILE* out = std::fopen(argv[3], "wb");
  if (!out || std::fwrite(source.text.data(), 1, source.text.size(), out) != source.text.size() ||
      std::fclose(out) != 0) {
    std::fprintf(stderr, "cannot write %s\n", argv[3]);
    return 1;
  }
  std::printf("%zu lines, %zu functions, %zu classes, %zu constructs\n", source.lines,
              source.functions, source.classes, source.constructs);
  return 0;
}

// Printing a full 80x30 text screen on the 16-colour page.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/headless/headless_backend.hpp"
#include "platform/platform.hpp"

namespace {

void BM_PrintFullTextScreen(benchmark::State& state) {
  fleet::HeadlessBackend backend;
  fleet::Platform platform(backend, FLEET_DATA_DIR);
  std::string line(80, ' ');
  for (int i = 0; i < 80; ++i) line[i] = static_cast<char>(32 + (i * 7) % 224);
  for (auto _ : state) {
    for (int row = 1; row <= 30; ++row) {
      platform.set_text_cursor(row, 1);
      platform.set_text_colour(row % 16);
      platform.print_text(line, false);
    }
    benchmark::DoNotOptimize(platform.page().index.data());
  }
  state.SetItemsProcessed(state.iterations() * 80 * 30);
}
BENCHMARK(BM_PrintFullTextScreen);

// The same screen printed as lines that scroll: every line ends with a new
// line, so each one past row 29 moves the whole print area.
void BM_PrintScrollingLines(benchmark::State& state) {
  fleet::HeadlessBackend backend;
  fleet::Platform platform(backend, FLEET_DATA_DIR);
  const std::string line(79, 'x');
  platform.set_text_cursor(29, 1);
  for (auto _ : state) {
    for (int i = 0; i < 30; ++i) platform.print_text(line, true);
    benchmark::DoNotOptimize(platform.page().index.data());
  }
  state.SetItemsProcessed(state.iterations() * 30);
}
BENCHMARK(BM_PrintScrollingLines);

}  // namespace

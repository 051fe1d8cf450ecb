// Flood fills of the size the game makes: the whole star-map window with its
// grid, and the inside of the enemy outline of the ambush picture.
#include <benchmark/benchmark.h>

#include "platform/page.hpp"
#include "platform/raster.hpp"

namespace {

using namespace fleet;

// The star-map window (x 167..473, y 1..356) framed in colour 15, with a
// grid of colour 1 lines 22 and 21 pixels apart and a scatter of stars; a
// fill bounded by colour 15 runs through the grid and covers the window.
Page star_map_page() {
  Page page = Page::sixteen_colour();
  raster::box(page, 167, 1, 473, 356, 15);
  uint32_t state = 327680;
  for (int i = 0; i < 500; ++i) {
    state = (state * 16598013u + 12820163u) & 0xFFFFFFu;
    const int x = 168 + int(state % 305);
    const int y = 2 + int((state >> 9) % 354);
    raster::set_pixel(page, x, y, 1 + int(state % 14));
  }
  for (int i = 1; i <= 14; ++i) {
    raster::line(page, 168, 22 * i + 1, 472, 22 * i + 1, 1);
    raster::line(page, 21 * i + 167, 2, 21 * i + 167, 355, 1);
  }
  return page;
}

void BM_FloodFillStarMapArea(benchmark::State& state) {
  Page page = star_map_page();
  int fill = 2;
  for (auto _ : state) {
    raster::flood_fill(page, 170, 5, fill, 15);
    fill = fill == 2 ? 3 : 2;  // a fresh colour every time, so every fill does the full work
    benchmark::DoNotOptimize(page.index.data());
  }
  state.SetItemsProcessed(state.iterations() * 305 * 354);
}
BENCHMARK(BM_FloodFillStarMapArea)->Unit(benchmark::kMicrosecond);

void BM_FloodFillEnemyOutline(benchmark::State& state) {
  Page page = star_map_page();
  page.pen_x = 300;
  page.pen_y = 180;
  raster::path(page, "s40 C8 e2 r3 f2 d1 g2 d2 f1 d1 g2 l h2 u e1 u2 h2 u br3");
  int fill = 0;
  for (auto _ : state) {
    raster::flood_fill(page, 310, 180, fill, 8);
    fill = fill == 0 ? 4 : 0;
    benchmark::DoNotOptimize(page.index.data());
  }
}
BENCHMARK(BM_FloodFillEnemyOutline)->Unit(benchmark::kMicrosecond);

}  // namespace

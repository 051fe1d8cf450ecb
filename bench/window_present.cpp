// Presenting a page on the desktop: the conversion of the 16-colour page
// through its palette (no OpenGL needed), the backend's present with its
// unchanged-page check, and the texture upload when a display is there.
#include <GL/glew.h>
// glew.h first: it must come before any other OpenGL header.
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/page.hpp"
#include "platform/window/frame.hpp"
#include "platform/window/window_backend.hpp"

namespace fleet {
namespace {

Page busy_page() {
  Page page = Page::sixteen_colour();
  for (std::size_t i = 0; i < page.index.size(); ++i) page.index[i] = uint8_t((i * 7 + i / 640) % 16);
  page.palette[5] = 0xFFA200;
  return page;
}

void BM_ConvertSixteenColourPage(benchmark::State& state) {
  const Page page = busy_page();
  std::vector<uint32_t> frame;
  for (auto _ : state) {
    page_to_frame(page, frame);
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetItemsProcessed(state.iterations() * kFrameWidth * kFrameHeight);
}
BENCHMARK(BM_ConvertSixteenColourPage);

void BM_ConvertPicturePage(benchmark::State& state) {
  Page page = Page::picture(kScreenWidth, kScreenHeight);
  for (std::size_t i = 0; i < page.argb.size(); ++i) page.argb[i] = uint32_t(i * 2654435761u);
  std::vector<uint32_t> frame;
  for (auto _ : state) {
    page_to_frame(page, frame);
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetItemsProcessed(state.iterations() * kFrameWidth * kFrameHeight);
}
BENCHMARK(BM_ConvertPicturePage);

// A page that changed: compared, converted and handed to the window.
void BM_PresentChangedPage(benchmark::State& state) {
  WindowBackend backend(std::make_unique<SilentAudio>());
  Page page = busy_page();
  uint8_t colour = 0;
  for (auto _ : state) {
    page.index[1000] = colour++ & 15;
    ++page.version;
    backend.present(page);
  }
}
BENCHMARK(BM_PresentChangedPage);

// A menu redrawn the same on every pass: only the comparison is paid.
void BM_PresentRedrawnUnchangedPage(benchmark::State& state) {
  WindowBackend backend(std::make_unique<SilentAudio>());
  Page page = busy_page();
  backend.present(page);
  for (auto _ : state) {
    ++page.version;
    backend.present(page);
  }
}
BENCHMARK(BM_PresentRedrawnUnchangedPage);

// The window thread's part: upload of the frame into the texture. Needs a
// display (DISPLAY set, for example an Xvfb); skipped without one.
void BM_UploadFrameTexture(benchmark::State& state) {
  static bool ready = false;
  static GLuint texture = 0;
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display: set DISPLAY to measure the upload");
    return;
  }
  if (!ready) {
    int argc = 1;
    char name[] = "bench";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    glutInitWindowSize(kFrameWidth, kFrameHeight);
    glutCreateWindow("bench");
    glewInit();
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kFrameWidth, kFrameHeight, 0, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    ready = true;
  }
  const Page page = busy_page();
  std::vector<uint32_t> frame;
  page_to_frame(page, frame);
  for (auto _ : state) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kFrameWidth, kFrameHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                    frame.data());
    glFinish();
  }
}
BENCHMARK(BM_UploadFrameTexture)->UseRealTime();

}  // namespace
}  // namespace fleet

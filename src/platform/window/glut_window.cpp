// The window thread: freeglut, OpenGL through GLEW, and the game's thread.
#include <GL/glew.h>
// glew.h first: it must come before any other OpenGL header.
#include <GL/freeglut.h>
#include <GL/glxew.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/window/audio_openal.hpp"
#include "platform/window/frame.hpp"
#include "platform/window/window_backend.hpp"

namespace fleet {

namespace {

// How often the window looks for a new frame by itself: every frame when
// the game cannot wake it, else only now and then, in case a wake got lost.
constexpr unsigned kTickMs = 16;
constexpr unsigned kSafetyTickMs = 250;
// A held Alt+Enter repeats; only a fresh press switches the mode.
constexpr auto kToggleRepeatGap = std::chrono::milliseconds(150);
// How long a closed window waits for the game to notice. The game ends at
// its next call into the backend, which is at once unless it is inside a
// long step of its own.
constexpr auto kGameEndGrace = std::chrono::milliseconds(500);

class ExposeWaker;

struct Session {
  WindowBackend* backend = nullptr;
  ExposeWaker* waker = nullptr;
  std::atomic<bool> game_done{false};
  int exit_code = 0;
  std::mutex done_mutex;
  std::condition_variable done;

  GLuint texture = 0;
  int texture_width = kFrameWidth;
  int texture_height = kFrameHeight;
  uint64_t shown_serial = 0;
  bool full_screen = false;
  std::chrono::steady_clock::time_point last_alt_enter{};
};

// GLUT's callbacks carry no user data; this is the one session running.
Session* g_session = nullptr;

// Wakes the window's event loop from the game thread: a synthetic Expose
// sent through a connection of its own makes freeglut redraw, and the
// redraw takes the new frame. Without it the loop would have to look every
// frame, waking a sleeping program sixty times a second.
class ExposeWaker {
 public:
  ExposeWaker() {
    Display* glut_display = glXGetCurrentDisplay();
    window_ = glXGetCurrentDrawable();
    if (glut_display && window_) display_ = XOpenDisplay(DisplayString(glut_display));
  }
  ~ExposeWaker() {
    if (display_) XCloseDisplay(display_);
  }
  ExposeWaker(const ExposeWaker&) = delete;
  ExposeWaker& operator=(const ExposeWaker&) = delete;
  bool ok() const { return display_ != nullptr; }

  // Called from the game thread only: the connection is used by no other.
  void wake() {
    std::lock_guard lock(mutex_);
    if (!enabled_) return;
    XEvent ev{};
    ev.xexpose.type = Expose;
    ev.xexpose.window = window_;
    ev.xexpose.width = 1;
    ev.xexpose.height = 1;
    ev.xexpose.count = 0;
    XSendEvent(display_, window_, False, NoEventMask, &ev);
    XFlush(display_);
  }

  // Before the window goes: an event sent to a window that no longer exists
  // is an X error, and Xlib ends the program on one.
  void disable() {
    std::lock_guard lock(mutex_);
    enabled_ = false;
  }

 private:
  Display* display_ = nullptr;
  GLXDrawable window_ = 0;
  std::mutex mutex_;
  bool enabled_ = true;
};

// What the game thread may have asked for since the window last looked.
void look_at_requests(Session& s);

void create_texture(Session& s) {
  // Older drivers take only power-of-two sizes; the frame then fills the
  // top-left corner of a larger texture.
  const bool npot = glewIsSupported("GL_VERSION_2_0") || glewIsSupported("GL_ARB_texture_non_power_of_two");
  if (!npot) {
    s.texture_width = 1024;
    s.texture_height = 512;
  }
  glGenTextures(1, &s.texture);
  glBindTexture(GL_TEXTURE_2D, s.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  const std::vector<uint32_t> black(std::size_t(s.texture_width) * std::size_t(s.texture_height),
                                    0xFF000000u);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s.texture_width, s.texture_height, 0, GL_BGRA,
               GL_UNSIGNED_INT_8_8_8_8_REV, black.data());
}

void display() {
  Session& s = *g_session;
  s.backend->window_woken();
  look_at_requests(s);
  if (s.game_done) return;
  glBindTexture(GL_TEXTURE_2D, s.texture);
  s.backend->take_frame(s.shown_serial, [](const uint32_t* pixels) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kFrameWidth, kFrameHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                    pixels);
  });

  const int w = glutGet(GLUT_WINDOW_WIDTH);
  const int h = glutGet(GLUT_WINDOW_HEIGHT);
  glViewport(0, 0, w, h);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);

  const Viewport v = letterbox(w, h);
  glViewport(v.x, v.y, v.width, v.height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const float u = float(kFrameWidth) / float(s.texture_width);
  const float t = float(kFrameHeight) / float(s.texture_height);
  glEnable(GL_TEXTURE_2D);
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 0.0f);
  glVertex2f(-1.0f, 1.0f);
  glTexCoord2f(u, 0.0f);
  glVertex2f(1.0f, 1.0f);
  glTexCoord2f(u, t);
  glVertex2f(1.0f, -1.0f);
  glTexCoord2f(0.0f, t);
  glVertex2f(-1.0f, -1.0f);
  glEnd();
  glDisable(GL_TEXTURE_2D);
  glutSwapBuffers();
}

void reshape(int, int) { glutPostRedisplay(); }

void toggle_full_screen(Session& s) {
  if (s.full_screen)
    glutLeaveFullScreen();
  else
    glutFullScreen();
  s.full_screen = !s.full_screen;
}

void keyboard(unsigned char key, int, int) {
  Session& s = *g_session;
  if (key == 13 && (glutGetModifiers() & GLUT_ACTIVE_ALT)) {
    const auto now = std::chrono::steady_clock::now();
    if (now - s.last_alt_enter >= kToggleRepeatGap) toggle_full_screen(s);
    s.last_alt_enter = now;
    return;
  }
  if (auto k = key_from_character(key)) s.backend->key_pressed(*k);
}

void special(int key, int, int) {
  if (auto k = key_from_special(key)) g_session->backend->key_pressed(*k);
}

void closed() {
  if (g_session->waker) g_session->waker->disable();
  g_session->backend->window_closed();
}

void look_at_requests(Session& s) {
  if (s.game_done) {
    if (s.waker) s.waker->disable();
    glutLeaveMainLoop();
    return;
  }
  if (s.backend->take_full_screen_request() && !s.full_screen) toggle_full_screen(s);
}

void tick(int interval_ms) {
  Session& s = *g_session;
  look_at_requests(s);
  if (s.game_done) return;
  if (s.backend->frame_serial() != s.shown_serial) glutPostRedisplay();
  glutTimerFunc(unsigned(interval_ms), tick, interval_ms);
}

}  // namespace

int run_desktop(int argc, char** argv, const std::function<int(Backend&)>& game) {
  WindowBackend backend(std::make_unique<OpenAlAudio>());
  Session session;
  session.backend = &backend;

  glutInit(&argc, argv);
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
  glutInitWindowSize(kFrameWidth, kFrameHeight);
  glutCreateWindow("The Last Fleet");
  if (GLenum err = glewInit(); err != GLEW_OK)
    std::cerr << "last-fleet: GLEW: " << reinterpret_cast<const char*>(glewGetErrorString(err)) << '\n';

  g_session = &session;
  create_texture(session);
  glutDisplayFunc(display);
  glutReshapeFunc(reshape);
  glutKeyboardFunc(keyboard);
  glutSpecialFunc(special);
  glutCloseFunc(closed);

  ExposeWaker waker;
  if (waker.ok()) {
    session.waker = &waker;
    backend.set_window_waker([&waker] { waker.wake(); });
  }
  const unsigned tick_ms = waker.ok() ? kSafetyTickMs : kTickMs;
  glutTimerFunc(tick_ms, tick, int(tick_ms));

  std::thread game_thread([&] {
    int code = 1;
    try {
      code = game(backend);
    } catch (const ProgramEnded& ended) {
      code = ended.exit_code;
    } catch (const std::exception& e) {
      std::cerr << "last-fleet: " << e.what() << '\n';
    }
    {
      std::lock_guard lock(session.done_mutex);
      session.exit_code = code;
      session.game_done = true;
    }
    session.done.notify_all();
    backend.wake_window();
  });

  glutMainLoop();
  // Left by the game's end or by the window closing; in the second case the
  // game ends at its next call into the backend.
  waker.disable();
  backend.window_closed();
  {
    std::unique_lock lock(session.done_mutex);
    if (!session.done.wait_for(lock, kGameEndGrace, [&] { return session.game_done.load(); })) {
      // The player closed the window and the game is still busy: the program
      // ends now rather than when the game looks up. A save is written to a
      // temporary file and renamed over the slot, so nothing is lost; the
      // game thread is still running, so no destructor may run either.
      std::fflush(nullptr);
      std::_Exit(0);
    }
  }
  game_thread.join();
  g_session = nullptr;
  return session.exit_code;
}

}  // namespace fleet

// The window thread: freeglut, OpenGL through GLEW, and the game's thread.
#include <GL/glew.h>
// glew.h first: it must come before any other OpenGL header.
#include <GL/freeglut.h>
#include <GL/glxew.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/temporary_file.hpp"
#include "platform/window/audio_openal.hpp"
#include "platform/window/expose_waker.hpp"
#include "platform/window/frame.hpp"
#include "platform/window/window_backend.hpp"
#include "platform/window/window_loop.hpp"

namespace fleet {

namespace {

// How often the window looks for a new frame by itself: every frame when
// the game cannot wake it, else only now and then, in case a wake got lost.
constexpr unsigned kTickMs = 16;
constexpr unsigned kSafetyTickMs = 250;
// How long a closed window waits for the game to notice. The game ends at
// its next call into the backend, which is at once unless it is inside a
// long step of its own.
constexpr auto kGameEndGrace = std::chrono::milliseconds(500);

void tick(int);

// The window system behind the loop: freeglut, OpenGL and the waker.
class GlutSystem : public WindowSystem {
 public:
  explicit GlutSystem(WindowBackend& backend) : backend_(backend) {}

  void create_texture();
  void set_waker(ExposeWaker* waker) { waker_ = waker; }

  void set_full_screen(bool on) override {
    if (on)
      glutFullScreen();
    else
      glutLeaveFullScreen();
  }
  void post_redisplay() override { glutPostRedisplay(); }
  void arm_timer(unsigned ms) override { glutTimerFunc(ms, tick, 0); }
  void draw(uint64_t& shown) override;
  void leave_loop() override { glutLeaveMainLoop(); }
  void stop_wakes() override {
    if (waker_) waker_->disable();
  }

 private:
  WindowBackend& backend_;
  ExposeWaker* waker_ = nullptr;
  GLuint texture_ = 0;
  int texture_width_ = kFrameWidth;
  int texture_height_ = kFrameHeight;
};

void GlutSystem::create_texture() {
  // Older drivers take only power-of-two sizes; the frame then fills the
  // top-left corner of a larger texture.
  const bool npot = glewIsSupported("GL_VERSION_2_0") || glewIsSupported("GL_ARB_texture_non_power_of_two");
  if (!npot) {
    texture_width_ = 1024;
    texture_height_ = 512;
  }
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  const std::vector<uint32_t> black(std::size_t(texture_width_) * std::size_t(texture_height_), 0xFF000000u);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture_width_, texture_height_, 0, GL_BGRA,
               GL_UNSIGNED_INT_8_8_8_8_REV, black.data());
}

void GlutSystem::draw(uint64_t& shown) {
  glBindTexture(GL_TEXTURE_2D, texture_);
  backend_.take_frame(shown, [](const uint32_t* pixels) {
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
  const float u = float(kFrameWidth) / float(texture_width_);
  const float t = float(kFrameHeight) / float(texture_height_);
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

struct Session {
  WindowBackend* backend = nullptr;
  WindowLoop* loop = nullptr;
  OpenAlAudio* audio = nullptr;
  std::chrono::milliseconds longest_save_wait{kLongestSaveWait};
  std::atomic<pid_t> game_thread{0};
  std::atomic<bool> game_done{false};
  int exit_code = 0;
  std::mutex done_mutex;
  std::condition_variable done;
};

// GLUT's callbacks carry no user data; this is the one session running.
Session* g_session = nullptr;
// The same session for Xlib's handler of a lost display, which may run on
// any thread that talks to the server.
std::atomic<Session*> g_ending_session{nullptr};
// The game's code once it has ended and its session is gone.
std::atomic<int> g_ended_with{1};
const char* g_program_name = "last-fleet";

void display() { g_session->loop->on_display(); }

void reshape(int, int) { g_session->loop->on_reshape(); }

void tick(int) { g_session->loop->on_tick(); }

void keyboard(unsigned char key, int, int) {
  Session& s = *g_session;
  if (key == 13 && (glutGetModifiers() & GLUT_ACTIVE_ALT)) {
    s.loop->on_alt_enter(std::chrono::steady_clock::now());
    return;
  }
  if (auto k = key_from_character(key)) s.backend->key_pressed(*k);
}

void special(int key, int, int) {
  if (auto k = key_from_special(key)) g_session->backend->key_pressed(*k);
}

void closed() { g_session->loop->on_closed(); }

// freeglut ends the program with exit(1) on an error of its own. The game's
// thread, the sound feeder and the decoders are still running then, and
// exit's clean-up pulls OpenAL away from under them: the same line and
// status, without the clean-up.
void freeglut_error(const char* format, va_list args) {
  std::fprintf(stderr, "freeglut (%s): ", g_program_name);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  std::fflush(nullptr);
  std::_Exit(1);
}

// How long a thread has waited for a processor, from the kernel's count
// (nanoseconds); -1 when the kernel does not say.
long long time_waiting_for_a_processor(pid_t thread) {
  if (thread <= 0) return -1;
  const std::string path = "/proc/self/task/" + std::to_string(thread) + "/schedstat";
  std::FILE* f = std::fopen(path.c_str(), "re");
  if (!f) return -1;
  unsigned long long running = 0, waiting = 0;
  const bool read = std::fscanf(f, "%llu %llu", &running, &waiting) == 2;
  std::fclose(f);
  return read ? static_cast<long long>(waiting) : -1;
}

// Waits for the game to end after the window went at `closed_at`. The game
// gets kGameEndGrace of its own time: what passes while its thread waits
// for a processor does not count, so a starved game still reaches the save
// that a key pressed before the close starts. Never longer than the longest
// save wait in all.
bool wait_for_the_game(Session& s, std::chrono::steady_clock::time_point closed_at) {
  using namespace std::chrono;
  const pid_t thread = s.game_thread.load();
  const long long waited_at_close = time_waiting_for_a_processor(thread);
  std::unique_lock lock(s.done_mutex);
  for (;;) {
    if (s.done.wait_for(lock, milliseconds(20), [&] { return s.game_done.load(); })) return true;
    const auto now = steady_clock::now();
    if (now - closed_at >= s.longest_save_wait) return false;
    const long long waited = time_waiting_for_a_processor(thread);
    const auto starved = nanoseconds(waited >= 0 && waited_at_close >= 0 ? waited - waited_at_close : 0);
    if (now - closed_at - starved >= kGameEndGrace) return false;
  }
}

// The window has gone (`why`: closed, or the display lost) and the game did
// not end in time: what a save under way came to, said in one line when it
// is not simply made, and the program's status.
int status_after_writes(Session& s, std::chrono::steady_clock::time_point closed_at, const char* why) {
  const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(s.longest_save_wait).count();
  switch (wait_for_writes_under_way(closed_at + s.longest_save_wait)) {
    case WritesLeft::Finished: return 0;
    case WritesLeft::NotSynced:
      std::cerr << "last-fleet: the game is saved in its slot but may not yet be on the disk" << std::endl;
      return 0;
    case WritesLeft::GivenUp:
      std::cerr << "last-fleet: a save was still being written " << seconds << " s after " << why
                << "; the program ends without it" << std::endl;
      return 1;
    case WritesLeft::Undecided:
      std::cerr << "last-fleet: a save was still being put in its slot " << seconds << " s after " << why
                << "; the slot holds either that game or the one before" << std::endl;
      return 1;
  }
  return 1;
}

// Both ends of the window, the close and the lost display: the sound stops,
// the game ends at its next call into the backend once it has handled the
// keys pressed before, and a save under way is finished within the bound.
// Returns true when the game ended by itself (its code is in the session);
// otherwise `status` is the program's, which must end at once: the game's
// thread still runs, so no destructor may.
bool end_after_window(Session& s, const char* why, int& status) {
  const auto gone_at = std::chrono::steady_clock::now();
  if (s.audio) s.audio->silence();
  s.backend->window_closed();
  const bool on_game_thread = s.game_thread.load() == gettid();
  if (!on_game_thread && wait_for_the_game(s, gone_at)) return true;
  status = status_after_writes(s, gone_at, why);
  return false;
}

// Xlib calls this when a connection to the server breaks (the server ended,
// a log-out), then exit() unless it never returns. exit() would run while
// the game's threads do, and lose a save under way: this ends the program
// the way a close does instead, on whichever thread met the break first.
int on_lost_display(Display* display) {
  static std::atomic<bool> taken{false};
  if (taken.exchange(true)) {
    // Another thread is ending the program already.
    for (;;) pause();
  }
  std::fprintf(stderr, "last-fleet: the X display %s was lost\n", display ? DisplayString(display) : "");
  std::fflush(stderr);
  int status = g_ended_with.load();
  if (Session* s = g_ending_session.load()) {
    if (s->game_done.load()) {
      status = s->exit_code;
    } else if (end_after_window(*s, "the display was lost", status)) {
      std::lock_guard lock(s->done_mutex);
      status = s->exit_code;
    }
  }
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace

int run_desktop(int argc, char** argv, const std::function<int(Backend&)>& game,
                std::chrono::milliseconds longest_save_wait) {
  if (argc > 0 && argv[0]) g_program_name = argv[0];
  // Before glutInit, which opens the display, and before the sound device:
  // with no display there is freeglut's line and status 1, nothing more.
  glutInitErrorFunc(freeglut_error);
  XSetIOErrorHandler(on_lost_display);
  glutInit(&argc, argv);
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
  glutInitWindowSize(kFrameWidth, kFrameHeight);
  glutCreateWindow("The Last Fleet");
  if (GLenum err = glewInit(); err != GLEW_OK)
    std::cerr << "last-fleet: GLEW: " << reinterpret_cast<const char*>(glewGetErrorString(err)) << '\n';

  auto audio = std::make_unique<OpenAlAudio>();
  Session session;
  // Goes after the waker, whose connection may still find the display lost.
  struct Forget {
    Session& session;
    ~Forget() {
      g_ended_with = session.exit_code;
      g_ending_session = nullptr;
    }
  } forget{session};
  session.audio = audio.get();
  session.longest_save_wait = longest_save_wait;
  WindowBackend backend(std::move(audio));
  session.backend = &backend;

  GlutSystem system(backend);
  system.create_texture();
  Display* glut_display = glXGetCurrentDisplay();
  ExposeWaker waker(glut_display ? DisplayString(glut_display) : "",
                    glut_display ? glXGetCurrentDrawable() : 0);
  if (waker.ok()) {
    system.set_waker(&waker);
    backend.set_window_waker([&waker] { waker.wake(); });
  }
  WindowLoop loop(backend, system, session.game_done, waker.ok() ? kSafetyTickMs : kTickMs);
  session.loop = &loop;
  g_session = &session;
  g_ending_session = &session;
  glutDisplayFunc(display);
  glutReshapeFunc(reshape);
  glutKeyboardFunc(keyboard);
  glutSpecialFunc(special);
  glutCloseFunc(closed);
  loop.start();

  std::thread game_thread([&] {
    session.game_thread = gettid();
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
  // game ends at its next call into the backend that finds no key left from
  // before the close.
  waker.disable();
  if (!session.game_done) {
    int status = 0;
    if (!end_after_window(session, "the window closed", status)) {
      // The game is still busy: the program ends now rather than when the
      // game looks up, once a save under way is renamed over its slot (the
      // player asked for it). A disk that no longer answers does not hold
      // the program for ever; then the slot keeps the previous game.
      std::fflush(nullptr);
      std::_Exit(status);
    }
  }
  backend.window_closed();
  game_thread.join();
  g_session = nullptr;
  return session.exit_code;
}

}  // namespace fleet

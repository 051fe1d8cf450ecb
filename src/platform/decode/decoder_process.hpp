// The decoders run in a process of their own. libvorbis, libpng,
// libjpeg-turbo and stb_image are large C decoders fed files the game did
// not write: whatever fault is left in them must cost a file, never the
// game. So every check and decode of a data file's picture or sound is
// asked of a decoder child, which gets the file's bytes over a socket and
// sends back plain data, and whose death, hang or nonsense only refuses
// that file.
//
// A child is this same program started again (/proc/self/exe with a marker
// argument); a constructor in this file sees the marker, serves, and ends
// before main() runs, so every program that links the platform is its own
// decoder. The child closes every descriptor but its socket and standard
// error, cannot dump core, is bounded in address space and processor time,
// and is confined by seccomp to computing, reading and writing its socket.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fleet {

// What a child is asked to do. The platform serves the first two itself;
// the others are served by functions registered for them (the desktop's
// sound decodes, which need its resampler; tests' own misbehaving kinds).
enum class DecodeKind : uint32_t {
  Picture = 1,      // bytes: a picture file; reply: encode_picture
  SoundCheck = 2,   // bytes: a sound file; reply: encode_sound_check
  SoundWhole = 3,   // bytes: a sound file, arg the output rate
  SoundStream = 4,  // bytes: a sound file, arg the output rate and looping
};

// The most a child is let spend on one request. Processor time is the
// child's own clock, so a loaded machine does not refuse a good file; the
// wall time catches a child that stops without using any.
struct DecoderLimits {
  double processor_seconds = 2.0;
  double wall_seconds = 12.0;
};
// A whole picture or sound: the costliest file the header checks take
// decodes in well under a second.
constexpr DecoderLimits kWholeDecodeLimits{2.0, 12.0};
// Reading a sound's headers: the costliest header the check takes is read
// in a few hundredths of a second.
constexpr DecoderLimits kCheckLimits{0.5, 6.0};

// ---- plain data both sides write and read ----

class ByteWriter {
 public:
  void u32(uint32_t v) { put(&v, sizeof v); }
  void i64(int64_t v) { put(&v, sizeof v); }
  void text(const std::string& s) {
    u32(uint32_t(s.size()));
    put(s.data(), s.size());
  }
  void put(const void* data, std::size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
  }
  std::vector<uint8_t> bytes;
};

// Reads what a ByteWriter wrote; every read past the end fails and leaves
// ok() false, so a short or long reply is caught once, at the end.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint32_t u32() { return get<uint32_t>(); }
  int64_t i64() { return get<int64_t>(); }
  std::string text() {
    const uint32_t size = u32();
    if (!take(size)) return {};
    return std::string(reinterpret_cast<const char*>(bytes_.data() + at_ - size), size);
  }
  // `count` items of T, or none when fewer are left.
  template <class T>
  bool array(T* out, std::size_t count) {
    if (count > (bytes_.size() - at_) / sizeof(T) || !take(count * sizeof(T))) return false;
    std::memcpy(out, bytes_.data() + at_ - count * sizeof(T), count * sizeof(T));
    return true;
  }
  std::size_t left() const { return bytes_.size() - at_; }
  bool ok() const { return ok_; }
  bool whole() const { return ok_ && at_ == bytes_.size(); }

 private:
  template <class T>
  T get() {
    T v{};
    if (take(sizeof v)) std::memcpy(&v, bytes_.data() + at_ - sizeof v, sizeof v);
    return v;
  }
  bool take(std::size_t size) {
    if (!ok_ || size > bytes_.size() - at_) return ok_ = false;
    at_ += size;
    return true;
  }
  std::span<const uint8_t> bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// ---- the child's side ----

// How a service answers: one message for a request, or many in a row for a
// stream (an empty one marks its end). False once the game has gone.
class ChildReply {
 public:
  explicit ChildReply(int fd) : fd_(fd) {}
  bool send(std::span<const uint8_t> message);
  bool end() { return send({}); }

 private:
  int fd_;
};

using DecoderService = void (*)(int64_t arg, std::span<const uint8_t> bytes, ChildReply& reply);

// Registers the service of a kind the platform does not serve itself. Call
// it from a constructor of priority 101 to 199, which runs before the
// child starts serving.
void register_decoder_service(uint32_t kind, DecoderService service);

// ---- the game's side ----

// What came back: a message to check, or why the file is refused ("its
// decoder ended on it (SIGFPE)").
struct DecoderAnswer {
  std::optional<std::vector<uint8_t>> reply;
  std::string failure;
};

// Sends one request to a child of the pool (starting one when none is
// idle) and waits for its one reply within `limits`. A child that fails is
// killed and reaped; the next request gets a new one. Safe from any
// thread; a thread that asks should live as long as its children are of
// use, as a child ends with the thread that started it. `cancel`, when
// set while waiting, ends the wait at once with a failure.
DecoderAnswer ask_decoder(uint32_t kind, int64_t arg, std::span<const uint8_t> bytes, DecoderLimits limits,
                          const std::atomic<bool>* cancel = nullptr);
inline DecoderAnswer ask_decoder(DecodeKind kind, int64_t arg, std::span<const uint8_t> bytes,
                                 DecoderLimits limits, const std::atomic<bool>* cancel = nullptr) {
  return ask_decoder(uint32_t(kind), arg, bytes, limits, cancel);
}

// The reply was not the shape asked for.
inline const char* const kUnaskedAnswer = "its decoder answered what was not asked";
// The game had no room for the answer (or the child none for the decode).
inline const char* const kOutOfMemoryDecoding = "out of memory while decoding it";

// Starts a child ahead of the first request, without waiting for it: a
// program that shows its first screen after its window opens has it ready
// by then. Unused, it ends as any idle child does.
void prepare_decoder();

// Ends the idle children now, rather than when they time out: once
// start-up has decoded every sound, nothing needs them.
void end_idle_decoders();

// A child of its own that sends a run of messages (a sound decoded ahead
// of playback), read without blocking. The child is killed and reaped when
// the stream is destroyed.
class DecoderStream {
 public:
  // Null when no child could be started or the bytes could not be handed
  // over; `failure` then says why.
  static std::unique_ptr<DecoderStream> start(uint32_t kind, int64_t arg, std::span<const uint8_t> bytes,
                                              std::string* failure);
  ~DecoderStream();
  DecoderStream(const DecoderStream&) = delete;
  DecoderStream& operator=(const DecoderStream&) = delete;

  enum class Next { Message, Waiting, Ended, Failed };
  // Takes the next whole message into `message` when it has arrived.
  // Never blocks. Ended after the child's end mark; Failed when the child
  // died or sent what no message is (failure() says how).
  Next next(std::vector<uint8_t>& message);
  const std::string& failure() const { return failure_; }
  // Kills the child and names why, for a stream that fell behind.
  void fail(const std::string& why);
  pid_t pid() const;
  // The child's processor seconds so far.
  double processor() const;

  struct Child;  // a child process and its socket, shared with the pool

 private:
  explicit DecoderStream(std::unique_ptr<Child> child);
  std::unique_ptr<Child> child_;
  std::vector<uint8_t> partial_;  // of the message on its way
  std::string failure_;
  bool over_ = false;
};

}  // namespace fleet

#include "platform/decode/ogg_vorbis.hpp"

#include "platform/decode/vorbis_headers.hpp"

// The header's own static callback tables would be unused here.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace fleet {

namespace {

// The file's bytes as libvorbisfile's data source.
struct MemorySource {
  std::span<const uint8_t> bytes;
  std::size_t at = 0;
};

size_t read_bytes(void* into, size_t size, size_t count, void* source) {
  auto& f = *static_cast<MemorySource*>(source);
  if (size == 0) return 0;
  const size_t n = std::min(count, (f.bytes.size() - f.at) / size);
  if (n > 0) std::memcpy(into, f.bytes.data() + f.at, n * size);
  f.at += n * size;
  return n;
}

int seek_bytes(void* source, ogg_int64_t offset, int whence) {
  auto& f = *static_cast<MemorySource*>(source);
  const auto size = ogg_int64_t(f.bytes.size());
  const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(f.at) : size;
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
  if (offset < -base || offset > size - base) return -1;
  f.at = std::size_t(base + offset);
  return 0;
}

long tell_bytes(void* source) { return long(static_cast<MemorySource*>(source)->at); }

std::string open_problem(int result) {
  switch (result) {
    case OV_EBADHEADER: return "its Vorbis headers are damaged";
    case OV_EVERSION: return "it is of a Vorbis version this game does not know";
    default: return "not an Ogg Vorbis sound";
  }
}

// libvorbisfile reads the headers of every link of a chained stream when it
// opens one, and keeps them while it is open: eight megabytes of tiny links
// held 60 MB and took a quarter of a second to open. No sound has a reason
// to be a longer chain than this; the rest of one is left unread.
constexpr int kMostLinks = 16;

// The bytes up to the page that starts link kMostLinks + 1.
std::span<const uint8_t> first_links(std::span<const uint8_t> bytes) {
  int links = 0;
  for (std::optional<std::size_t> at = next_stream_start(bytes, 0); at;
       at = next_stream_start(bytes, *at + 5))
    if (++links > kMostLinks) return bytes.first(*at);
  return bytes;
}

int16_t to_sample(float value) {
  // As libvorbisfile's own 16-bit output: scaled, rounded, clipped. A
  // damaged stream may decode to anything, NaN included.
  const float scaled = value * 32768.0f;
  if (!(scaled == scaled)) return 0;
  return int16_t(std::lrint(std::clamp(scaled, -32768.0f, 32767.0f)));
}

}  // namespace

// The data source and the decoder over it. libvorbisfile keeps pointers into
// the OggVorbis_File, so it never moves once opened.
struct OggVorbisReader::File {
  MemorySource source;
  OggVorbis_File vorbis{};
  bool opened = false;
  int file_channels = 0;  // before mixing down
  int link = 0;           // the link of a chained stream being decoded
  bool ended = false;
  ~File() {
    if (opened) ov_clear(&vorbis);
  }
};

OggVorbisReader::OggVorbisReader(std::unique_ptr<File> file) : file_(std::move(file)) {}
OggVorbisReader::~OggVorbisReader() = default;

std::unique_ptr<OggVorbisReader> OggVorbisReader::open(std::span<const uint8_t> bytes, std::string* problem) {
  const auto refuse = [&](std::string why) -> std::unique_ptr<OggVorbisReader> {
    if (problem) *problem = std::move(why);
    return nullptr;
  };
  if (bytes.empty()) return refuse("not an Ogg Vorbis sound");
  auto file = std::make_unique<File>();
  file->source.bytes = first_links(bytes);
  // libvorbis believes the setup headers it reads; ours are read first.
  if (std::string why = vorbis_stream_problem(file->source.bytes); !why.empty())
    return refuse(std::move(why));
  const ov_callbacks callbacks{read_bytes, seek_bytes, nullptr, tell_bytes};
  if (const int result = ov_open_callbacks(&file->source, &file->vorbis, nullptr, 0, callbacks); result < 0)
    return refuse(open_problem(result));
  file->opened = true;

  const vorbis_info* first = ov_info(&file->vorbis, 0);
  if (!first || first->channels < 1) return refuse("it declares no channels");
  if (first->rate < kLowestSoundRate || first->rate > kHighestSoundRate)
    return refuse("it declares " + std::to_string(first->rate) + " samples a second, outside " +
                  std::to_string(kLowestSoundRate) + " to " + std::to_string(kHighestSoundRate));
  // The decoder's work goes with the samples of every channel; the sound
  // is only ever mixed down to two.
  if (const int64_t per_second = int64_t(first->channels) * first->rate;
      per_second > kVorbisBounds.samples_per_second)
    return refuse("it declares " + std::to_string(first->channels) + " channels at " +
                  std::to_string(first->rate) + " samples a second, " + std::to_string(per_second) +
                  " samples a second to decode, more than " +
                  std::to_string(kVorbisBounds.samples_per_second));
  OggVorbisInfo info;
  info.channels = first->channels > 2 ? 1 : first->channels;
  info.rate = first->rate;
  const int links = int(std::min<long>(ov_streams(&file->vorbis), kMostLinks));
  for (int link = 0; link < links; ++link) {
    const vorbis_info* vi = ov_info(&file->vorbis, link);
    if (!vi || vi->channels != first->channels || vi->rate != first->rate) break;
    const ogg_int64_t frames = ov_pcm_total(&file->vorbis, link);
    if (frames > 0) info.frames += std::min(frames, std::numeric_limits<int64_t>::max() - info.frames);
  }
  file->file_channels = first->channels;

  auto reader = std::unique_ptr<OggVorbisReader>(new OggVorbisReader(std::move(file)));
  reader->info_ = info;
  // Opening a chained stream leaves libvorbisfile in its last link.
  if (links > 1) reader->rewind();
  return reader;
}

std::size_t OggVorbisReader::read(int16_t* out, std::size_t frames) {
  File& f = *file_;
  const auto channels = std::size_t(info_.channels);
  std::size_t done = 0;
  while (done < frames && !f.ended) {
    float** pcm = nullptr;
    int link = 0;
    const int want = int(std::min<std::size_t>(frames - done, 4096));
    const long got = ov_read_float(&f.vorbis, &pcm, want, &link);
    if (got == OV_HOLE) continue;  // a damaged stretch skipped; the sound goes on after it
    if (got <= 0 || got > want) {
      f.ended = true;
      break;
    }
    if (link != f.link) {
      const vorbis_info* vi = ov_info(&f.vorbis, link);
      if (!vi || vi->channels != f.file_channels || vi->rate != info_.rate) {
        f.ended = true;  // a link that changes the sound's shape ends it
        break;
      }
      f.link = link;
    }
    int16_t* into = out + done * channels;
    if (f.file_channels <= 2) {
      for (long i = 0; i < got; ++i)
        for (std::size_t c = 0; c < channels; ++c) into[std::size_t(i) * channels + c] = to_sample(pcm[c][i]);
    } else {
      // OpenAL takes mono or stereo only.
      for (long i = 0; i < got; ++i) {
        float sum = 0.0f;
        for (int c = 0; c < f.file_channels; ++c) sum += pcm[c][i];
        into[i] = to_sample(sum / float(f.file_channels));
      }
    }
    done += std::size_t(got);
  }
  return done;
}

bool OggVorbisReader::rewind() {
  File& f = *file_;
  f.link = 0;
  // Back to the first byte rather than to sample 0: the search for a sample
  // goes by the pages' granule positions, and a damaged file's sent libogg
  // past the end of its buffers.
  f.ended = ov_raw_seek(&f.vorbis, 0) != 0;
  return !f.ended;
}

std::size_t frames_in(double seconds, long rate) {
  const double frames = std::floor(std::max(0.0, seconds) * double(std::max(0L, rate)));
  // Far more than any sound decoded whole, and a size OpenAL can take.
  constexpr std::size_t kMost = std::numeric_limits<int32_t>::max() / 4;
  return frames < double(kMost) ? std::size_t(frames) : kMost;
}

std::vector<int16_t> read_whole(const std::function<std::size_t(int16_t*, std::size_t)>& read,
                                std::size_t channels, std::size_t expected, std::size_t cap) {
  // The headers' length is a good guess, never a promise.
  std::vector<int16_t> samples(std::min(cap, expected) * channels);
  std::size_t frames = 0;
  while (frames < cap) {
    if (samples.size() < (frames + 1) * channels)
      samples.resize(std::min(cap, frames + std::max<std::size_t>(frames / 2, 4096)) * channels);
    const std::size_t room = samples.size() / channels - frames;
    const std::size_t got = read(samples.data() + frames * channels, room);
    frames += got;
    if (got < room) break;
  }
  samples.resize(frames * channels);
  samples.shrink_to_fit();
  return samples;
}

DecodedSound decode_ogg_vorbis_native(std::span<const uint8_t> bytes, double max_seconds) {
  DecodedSound sound;
  const auto reader = OggVorbisReader::open(bytes);
  if (!reader) return sound;
  const OggVorbisInfo& info = reader->info();
  sound.samples =
      read_whole([&](int16_t* out, std::size_t frames) { return reader->read(out, frames); },
                 std::size_t(info.channels), std::size_t(info.frames), frames_in(max_seconds, info.rate));
  if (!sound.samples.empty()) {
    sound.channels = info.channels;
    sound.rate = int(info.rate);
  }
  return sound;
}

OggVorbisCheck check_ogg_vorbis(std::span<const uint8_t> bytes) {
  OggVorbisCheck check;
  if (const auto reader = OggVorbisReader::open(bytes, &check.problem)) check.info = reader->info();
  return check;
}

}  // namespace fleet

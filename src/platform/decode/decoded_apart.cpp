/*
 * Runs the picture decode and the sound check in a decoder child and checks their answers in the
 * game. In the child, serve_picture and serve_sound_check write a flag, the reason texts and, if
 * there is a result, its fields into one reply. The game's side reads those fields back in the
 * same order and refuses any reply that is out of range, inconsistent or has bytes left over.
 */
#include "platform/decode/decoded_apart.hpp"

#include <new>

#include "platform/decode/decoder_process.hpp"

namespace fleet {

namespace {

void serve_picture(int64_t, std::span<const uint8_t> bytes, ChildReply& reply) {
  ByteWriter out;
  DecodedPicture picture;
  try {
    picture = decode_picture(bytes);
  } catch (const std::bad_alloc&) {
    // A decode that runs out of memory still answers, with the reason and no page.
    picture = {{}, kOutOfMemoryDecoding, {}};
  }
  out.u32(picture.page ? 1 : 0);
  out.text(picture.problem);
  out.text(picture.damage);
  if (picture.page) {
    out.u32(uint32_t(picture.page->width));
    out.u32(uint32_t(picture.page->height));
    // The pixels go last, after the width and height that tell the game how many to read.
    out.put(picture.page->argb.data(), picture.page->argb.size() * sizeof(uint32_t));
  }
  reply.send(out.bytes);
}

void serve_sound_check(int64_t, std::span<const uint8_t> bytes, ChildReply& reply) {
  const OggVorbisCheck check = check_ogg_vorbis(bytes);
  ByteWriter out;
  out.u32(check.info ? 1 : 0);
  out.text(check.problem);
  if (check.info) {
    out.i64(check.info->channels);
    out.i64(check.info->rate);
    out.i64(check.info->frames);
  }
  reply.send(out.bytes);
}

// Priority 101 runs this before the unprioritised constructor that turns the process into a
// decoder child, so both services are registered before any request arrives.
__attribute__((constructor(101))) void register_services() {
  register_decoder_service(uint32_t(DecodeKind::Picture), serve_picture);
  register_decoder_service(uint32_t(DecodeKind::SoundCheck), serve_sound_check);
}

}  // namespace

DecodedPicture decode_picture_apart(std::span<const uint8_t> bytes, const std::atomic<bool>* cancel) {
  DecoderAnswer answer = ask_decoder(DecodeKind::Picture, 0, bytes, kWholeDecodeLimits, cancel);
  if (!answer.reply) return {{}, answer.failure, {}};
  ByteReader in(*answer.reply);
  const bool has_page = in.u32() == 1;
  // The two texts are read as serve_picture wrote them: problem first, then damage.
  DecodedPicture picture{{}, in.text(), in.text()};
  if (has_page) {
    // No more than the part of the page the game shows.
    const uint32_t width = in.u32(), height = in.u32();
    // Also bounds the page allocated below, whatever the child claims.
    if (width < 1 || height < 1 || width > uint32_t(kKeptPictureWidth) ||
        height > uint32_t(kKeptPictureHeight))
      return {{}, kUnaskedAnswer, {}};
    try {
      Page page = Page::picture(int(width), int(height));
      if (!in.array(page.argb.data(), page.argb.size())) return {{}, kUnaskedAnswer, {}};
      picture.page = std::move(page);
    } catch (const std::bad_alloc&) {
      return {{}, kOutOfMemoryDecoding, {}};
    }
  } else if (picture.problem.empty()) {
    // Neither a page nor a reason is no answer at all.
    return {{}, kUnaskedAnswer, {}};
  }
  // Trailing bytes mean the reply was not the one asked for.
  if (!in.whole()) return {{}, kUnaskedAnswer, {}};
  return picture;
}

OggVorbisCheck check_ogg_vorbis_apart(std::span<const uint8_t> bytes, const std::atomic<bool>* cancel) {
  DecoderAnswer answer = ask_decoder(DecodeKind::SoundCheck, 0, bytes, kCheckLimits, cancel);
  if (!answer.reply) return {{}, answer.failure};
  ByteReader in(*answer.reply);
  const bool has_info = in.u32() == 1;
  OggVorbisCheck check{{}, in.text()};
  if (has_info) {
    const int64_t channels = in.i64(), rate = in.i64(), frames = in.i64();
    if (channels < 1 || channels > 2 || rate < kLowestSoundRate || rate > kHighestSoundRate || frames < 0)
      return {{}, kUnaskedAnswer};
    check.info = OggVorbisInfo{int(channels), long(rate), frames};
  } else if (check.problem.empty()) {
    return {{}, kUnaskedAnswer};
  }
  if (!in.whole()) return {{}, kUnaskedAnswer};
  return check;
}

}  // namespace fleet

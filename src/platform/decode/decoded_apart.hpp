// The picture decode and the sound check as the game makes them: in a
// decoder child (decoder_process.hpp), their answers checked before use.
// The in-process functions they wrap stay for the fuzzers and the
// decoders' own tests.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "platform/decode/ogg_vorbis.hpp"
#include "platform/decode/picture_decode.hpp"

namespace fleet {

// As decode_picture; a child that fails refuses the picture with the reason.
DecodedPicture decode_picture_apart(std::span<const uint8_t> bytes,
                                    const std::atomic<bool>* cancel = nullptr);

// As check_ogg_vorbis; a child that fails refuses the sound with the reason.
OggVorbisCheck check_ogg_vorbis_apart(std::span<const uint8_t> bytes,
                                      const std::atomic<bool>* cancel = nullptr);

}  // namespace fleet

// Sound files a player's data folder might hold instead of the game's, made
// from one real sound: those neither backend may take, each with the reason
// the player is told, and damaged ones that still play.
#pragma once

#include <string>
#include <vector>

#include "ogg_pages.hpp"

namespace fleet::testing {

struct SoundCase {
  const char* what;
  std::vector<uint8_t> bytes;
  std::string problem;  // empty when the sound is taken
};

// `good` is a small Ogg Vorbis file of one stream with at least one comment.
inline std::vector<SoundCase> sound_cases(const std::vector<uint8_t>& good) {
  const auto cut = [&](std::size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + size); };
  const std::vector<OggPage> pages = ogg_pages(good);
  const std::size_t count_at = comment_count_offset(good);
  const std::string damaged = "its Vorbis headers are damaged";
  const std::string not_ogg = "not an Ogg Vorbis sound";
  return {
      {"the sound itself", good, ""},
      {"text", {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'}, not_ogg},
      {"a wave file's start",
       {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '},
       not_ogg},
      {"cut inside its first page", cut(40), not_ogg},
      {"cut inside its setup header", cut(pages.at(1).at + 1000), not_ogg},
      {"a vendor string 0xFFFFFFFE bytes long", with_page_field(good, 1, kCommentVendorLength, 0xFFFFFFFEu),
       damaged},
      {"0xFFFFFFFE comments", with_page_field(good, 1, count_at, 0xFFFFFFFEu), damaged},
      // Few enough that a table for them can be allocated.
      {"0x10000000 comments", with_page_field(good, 1, count_at, 0x10000000u), damaged},
      {"a comment 0xFFFFFFFE bytes long", with_page_field(good, 1, count_at + 4, 0xFFFFFFFEu), damaged},
      {"no channels", with_page_field(good, 0, kIdChannels, 0, 1), damaged},
      {"a rate of 0", with_page_field(good, 0, kIdRate, 0), damaged},
      {"a rate of 400000", with_page_field(good, 0, kIdRate, 400000),
       "it declares 400000 samples a second, outside 1 to 384000"},
      {"a rate of 0x7FFFFFFF", with_page_field(good, 0, kIdRate, 0x7FFFFFFF),
       "it declares 2147483647 samples a second, outside 1 to 384000"},
      // What decoded is kept; a sound cut before its first page of sound
      // is silence.
      {"cut inside its sound", cut(good.size() - 100), ""},
      {"cut after its headers", cut(pages.at(2).at), ""},
  };
}

}  // namespace fleet::testing

// Writes the crafted seeds of the sound fuzzer into a folder: streams whose
// headers no encoder writes, each once costly to the game (gigabytes for a
// few kilobytes of codebooks, a codebook that overflowed a decoding
// thread's stack, silence in 255 channels at 384000 samples a second,
// played whole or streamed), and the costliest shapes the game still takes.
// Usage: make_sound_seeds FOLDER (the seeds in tests/fuzz/corpus/sound
// were made so).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "hostile_sounds.hpp"

using fleet::testing::crafted_ogg_vorbis;
using fleet::testing::CraftedBook;
using fleet::testing::CraftedStream;

namespace {

void write(const std::string& folder, const char* name, const std::vector<uint8_t>& bytes) {
  std::ofstream(folder + "/" + name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sound_seeds FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const CraftedBook huge{8388607, 1};

  CraftedStream many_huge;
  many_huge.books.assign(256, huge);
  write(folder, "huge_codebooks.ogg", crafted_ogg_vorbis(many_huge));

  CraftedStream one_huge;
  one_huge.books = {huge};
  write(folder, "codebook_deeper_than_a_stack.ogg", crafted_ogg_vorbis(one_huge));

  CraftedStream silent = fleet::testing::crafted_silence(255, 384000, 9.9);
  write(folder, "silent_255_channels.ogg", crafted_ogg_vorbis(silent));
  silent.seconds = 60.0;
  write(folder, "silent_255_channels_60s.ogg", crafted_ogg_vorbis(silent));

  // A good link, then one of huge codebooks.
  CraftedStream first;
  std::vector<uint8_t> chain = crafted_ogg_vorbis(first);
  many_huge.serial = 2;
  const std::vector<uint8_t> second = crafted_ogg_vorbis(many_huge);
  chain.insert(chain.end(), second.begin(), second.end());
  write(folder, "chain_to_huge_codebooks.ogg", chain);

  write(folder, "silent_8_channels_96000.ogg",
        crafted_ogg_vorbis(fleet::testing::crafted_silence(8, 96000, 9.9)));

  // Curves of the old floor type 0 of the highest order, at the most
  // samples a second such a stream may have.
  write(folder, "floor0_order_255.ogg", crafted_ogg_vorbis(fleet::testing::crafted_floor0(2, 48000, 9.9)));
  return 0;
}

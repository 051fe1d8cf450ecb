// Writes the crafted seeds of the sound fuzzer into a folder: streams whose
// headers no encoder writes, each once costly to the game (gigabytes for a
// few kilobytes of codebooks, a codebook that overflowed a decoding
// thread's stack, silence in 255 channels at 384000 samples a second,
// played whole or streamed, false page starts, comments by the thousand,
// chained links at every bound, a floor of type 0 over tiny blocks, books
// libvorbis divides by or loops on, a short loop behind empty pages), the
// costliest shapes the game still takes, and the page layouts muxers write.
// Each is small: the fuzzer reads at most a megabyte of a seed.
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

  write(folder, "false_page_starts.ogg", fleet::testing::false_page_starts(65536, 1));
  write(folder, "false_page_starts_after_16.ogg", fleet::testing::false_page_starts(65536, 16));

  CraftedStream comments;
  comments.comments = 9000;
  write(folder, "comments_past_the_count.ogg", crafted_ogg_vorbis(comments));

  write(folder, "links_at_every_bound.ogg", fleet::testing::crafted_links_at_the_bounds(16));

  CraftedStream far = fleet::testing::crafted_far_floor0();
  far.seconds = far.audio_seconds = 0.5;
  write(folder, "floor0_over_blocks_of_64.ogg", crafted_ogg_vorbis(far));

  // Books libvorbis takes, then divides by or loops on.
  CraftedStream lookup_without_dimensions;
  lookup_without_dimensions.books = {CraftedBook{1, 1}, CraftedBook{4, 0, 1}};
  write(folder, "lookup_without_dimensions.ogg", crafted_ogg_vorbis(lookup_without_dimensions));
  CraftedStream empty_stage_book;
  empty_stage_book.books = {CraftedBook{1, 1}, CraftedBook{0, 1, 1}};
  empty_stage_book.stage_book = 1;
  write(folder, "residue_stage_book_of_no_entries.ogg", crafted_ogg_vorbis(empty_stage_book));
  CraftedStream flat_class_book;
  flat_class_book.books = {CraftedBook{1, 0}};
  write(folder, "residue_class_book_of_no_dimensions.ogg", crafted_ogg_vorbis(flat_class_book));
  CraftedStream wide_class_book;
  wide_class_book.books = {CraftedBook{1, 65535}};
  write(folder, "residue_class_book_of_65535_dimensions.ogg", crafted_ogg_vorbis(wide_class_book));

  CraftedStream short_loop;
  short_loop.seconds = 64.0 / 8000.0;
  fleet::testing::PageLayout behind_empty_pages;
  behind_empty_pages.empty_pages = 2000;
  write(folder, "short_loop_behind_empty_pages.ogg",
        fleet::testing::laid_out_ogg_vorbis(short_loop, behind_empty_pages));

  // What muxers write, taken.
  fleet::testing::PageLayout layout;
  layout.header_segments = 1;
  write(folder, "setup_on_one_segment_pages.ogg",
        fleet::testing::laid_out_ogg_vorbis(CraftedStream{}, layout));
  layout = {};
  layout.headers_on_one_page = true;
  write(folder, "headers_on_one_page.ogg", fleet::testing::laid_out_ogg_vorbis(CraftedStream{}, layout));
  layout = {};
  layout.foreign_stream_first = true;
  layout.setup_tail = 100;
  write(folder, "foreign_stream_first.ogg", fleet::testing::laid_out_ogg_vorbis(CraftedStream{}, layout));
  CraftedStream sparse;
  sparse.books = {CraftedBook{1, 1}, CraftedBook{16, 2, 2, 0, true}};
  sparse.stage_book = 1;
  write(folder, "sparse_book_lookup_type_2.ogg", fleet::testing::laid_out_ogg_vorbis(sparse, {}));
  return 0;
}

// Sound files made to cost the game what no sound should: setup headers
// whose codebooks ask libvorbis for gigabytes or for more stack than a
// thread has, and silence in so many channels at such a rate that decoding
// it is slower than playing it. Each is refused by name before libvorbis
// reads its headers, in every link of a chain; what an encoder writes, up
// to the bounds, is still taken.
#include "hostile_sounds.hpp"

#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/decode/ogg_vorbis.hpp"
#include "platform/decode/vorbis_headers.hpp"
#include "scratch_folder.hpp"
#include "test_support.hpp"

namespace fleet {
namespace {

namespace fs = std::filesystem;
using testing::crafted_ogg_vorbis;
using testing::CraftedBook;
using testing::CraftedStream;

constexpr CraftedBook kHuge{8388607, 1};

CraftedStream with_books(std::vector<CraftedBook> books) {
  CraftedStream s;
  s.books = std::move(books);
  return s;
}

CraftedStream silence(int channels, uint32_t rate, double seconds) {
  return testing::crafted_silence(channels, rate, seconds);
}

CraftedStream floor0(int channels, uint32_t rate) { return testing::crafted_floor0(channels, rate, 1.0); }

std::vector<uint8_t> chained(std::vector<uint8_t> first, const std::vector<uint8_t>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

std::vector<uint8_t> shipped(const std::string& name) {
  std::ifstream in(testing::source_data_dir() / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct HostileCase {
  const char* what;
  std::vector<uint8_t> bytes;
  std::string problem;  // empty: taken
};

std::vector<HostileCase> hostile_cases() {
  CraftedStream second_link = with_books(std::vector<CraftedBook>(256, kHuge));
  second_link.serial = 2;
  CraftedStream many_residues = with_books({CraftedBook{4096, 2}});
  many_residues.residues = 5;
  many_residues.classifications = 64;  // 64^2 words each
  return {
      // Two gigabytes of code lengths, filled in while the headers are read.
      {"256 codebooks of 8388607 entries",
       crafted_ogg_vorbis(with_books(std::vector<CraftedBook>(256, kHuge))),
       "its setup declares 256 codebooks, more than 128"},
      // Sorted on the decoding thread's stack, 8 bytes an entry: the
      // desktop program died of it.
      {"one codebook of 8388607 entries", crafted_ogg_vorbis(with_books({kHuge})),
       "its setup declares a codebook of 8388607 entries, more than 32768"},
      {"a codebook of 32769 entries", crafted_ogg_vorbis(with_books({CraftedBook{32769, 1}})),
       "its setup declares a codebook of 32769 entries, more than 32768"},
      {"a codebook of 32768 entries", crafted_ogg_vorbis(with_books({CraftedBook{32768, 1}})), ""},
      {"129 codebooks", crafted_ogg_vorbis(with_books(std::vector<CraftedBook>(129, CraftedBook{}))),
       "its setup declares 129 codebooks, more than 128"},
      {"a lookup codebook of 33 dimensions", crafted_ogg_vorbis(with_books({CraftedBook{2, 33, 1}})),
       "its setup declares a codebook of 33 dimensions, more than 32"},
      {"9 codebooks of 32768 entries",
       crafted_ogg_vorbis(with_books(std::vector<CraftedBook>(9, {32768, 1}))),
       "its codebooks hold 294912 entries in all, more than 262144"},
      {"a value for each of 4096 entries of 17 dimensions", crafted_ogg_vorbis(with_books({{4096, 17, 2}})),
       "its codebooks hold 69632 lookup values in all, more than 65536"},
      {"two codebooks of 32768 vectors of 32 values",
       crafted_ogg_vorbis(with_books({{32768, 32, 1}, {32768, 32, 1}})),
       "its codebooks expand to 2097152 values in all, more than 1048576"},
      {"five residues of 4096 classification words", crafted_ogg_vorbis(many_residues),
       "its residues classify by 20480 words in all, more than 16384"},
      // libvorbisfile reads the headers of every link when it opens a file.
      {"a good link, then one of huge codebooks",
       chained(crafted_ogg_vorbis(CraftedStream{}), crafted_ogg_vorbis(second_link)),
       "its setup declares 256 codebooks, more than 128"},
      // Decoded whole: eight seconds of the processor for ten of silence.
      {"255 channels at 384000 a second", crafted_ogg_vorbis(silence(255, 384000, 9.9)),
       "it declares 255 channels at 384000 samples a second, 97920000 samples a second to decode, more than "
       "768000"},
      // Streamed: slower to decode than to play.
      {"a minute of 255 channels at 384000 a second", crafted_ogg_vorbis(silence(255, 384000, 60.0)),
       "it declares 255 channels at 384000 samples a second, 97920000 samples a second to decode, more than "
       "768000"},
      {"9 channels at 96000 a second", crafted_ogg_vorbis(silence(9, 96000, 1.0)),
       "it declares 9 channels at 96000 samples a second, 864000 samples a second to decode, more than "
       "768000"},
      {"8 channels at 96000 a second", crafted_ogg_vorbis(silence(8, 96000, 1.0)), ""},
      {"2 channels at 384000 a second", crafted_ogg_vorbis(silence(2, 384000, 1.0)), ""},
      // Some thirty times the work of a floor of type 1 a sample.
      {"a floor of type 0 in 2 channels at 96000 a second", crafted_ogg_vorbis(floor0(2, 96000)),
       "it declares 2 channels at 96000 samples a second with a floor of type 0, 192000 samples a second to "
       "decode, more than 96000"},
      {"a floor of type 0 in 2 channels at 48000 a second", crafted_ogg_vorbis(floor0(2, 48000)), ""},
      {"a game sound", shipped("attack1.ogg"), ""},
  };
}

CraftedStream with_comments(uint32_t comments, uint32_t length) {
  CraftedStream s;
  s.comments = comments;
  s.comment_length = length;
  return s;
}

// A residue classifying by `class_book`, its classes decoded in one stage
// with `stage_book`, of the given books.
CraftedStream residue_books(std::vector<CraftedBook> books, int class_book, int stage_book) {
  CraftedStream s = with_books(std::move(books));
  s.class_book = class_book;
  s.stage_book = stage_book;
  return s;
}

// What costs the page walk, the comments, a chain, a floor of type 0 or a
// book that libvorbis divides by, and the layouts muxers write that are
// taken all the same.
std::vector<HostileCase> costly_cases() {
  using testing::laid_out_ogg_vorbis;
  using testing::PageLayout;
  const std::string false_starts = "its page headers claim more than 4194304 bytes beyond its own";
  CraftedStream sparse = residue_books({CraftedBook{1, 1}, CraftedBook{16, 2, 2, 0, true}}, 0, 1);
  CraftedStream far_but_long_blocks = testing::crafted_far_floor0();
  far_but_long_blocks.short_block_bits = far_but_long_blocks.long_block_bits = 13;
  CraftedStream many_comments = with_comments(5000, 0);
  // libvorbisfile loses the page after the one that holds every header:
  // the sound has more than one.
  CraftedStream several_pages;
  several_pages.seconds = 40.0;
  CraftedStream short_loop;
  short_loop.seconds = 64.0 / 8000.0;
  CraftedStream more_comments = many_comments;
  more_comments.serial = 2;
  return {
      // Each claims 41 KB that a reader checksums before it moves a byte on.
      {"a first page, then 1 MiB of false page starts", testing::false_page_starts(1 << 20, 1), false_starts},
      {"16 first pages, then false page starts", testing::false_page_starts(1 << 20, 16), false_starts},
      // Every comment is allocated as libvorbis reads it.
      {"2090000 empty comments", crafted_ogg_vorbis(with_comments(2090000, 0)),
       "it holds 2090000 comments, more than 8192"},
      {"8192 empty comments", crafted_ogg_vorbis(with_comments(8192, 0)), ""},
      {"five comments of 1 MiB", crafted_ogg_vorbis(with_comments(5, 1 << 20)),
       "its comments hold 5242880 bytes in all, more than 4194304"},
      {"a comment of 1 MiB, as a cover picture", crafted_ogg_vorbis(with_comments(1, 1 << 20)), ""},
      {"two links of 5000 comments",
       chained(crafted_ogg_vorbis(many_comments), crafted_ogg_vorbis(more_comments)),
       "it holds 10000 comments, more than 8192"},
      // libvorbisfile keeps every link's codebooks while the file is open.
      {"a link at every bound", testing::crafted_links_at_the_bounds(1), ""},
      {"sixteen links at every bound", testing::crafted_links_at_the_bounds(16),
       "its codebooks hold 466944 entries in all, more than 262144"},
      // A cosine on the slow road for every coefficient of every block.
      {"a floor of type 0 of order 255 over blocks of 64", crafted_ogg_vorbis(testing::crafted_far_floor0()),
       "it declares a floor of type 0 of order 255 over blocks of 64 samples, 765000 coefficients a second "
       "to "
       "decode, more than 96000"},
      {"a floor of type 0 of order 255 over blocks of 8192", crafted_ogg_vorbis(far_but_long_blocks), ""},
      // Books libvorbis takes and then divides by, or loops on for ever.
      {"a lookup of type 1 in no dimensions",
       crafted_ogg_vorbis(with_books({CraftedBook{1, 1}, CraftedBook{4, 0, 1}})),
       "its setup declares a codebook of 0 dimensions with a lookup"},
      {"a lookup of type 2 in no dimensions",
       crafted_ogg_vorbis(with_books({CraftedBook{1, 1}, CraftedBook{4, 0, 2}})),
       "its setup declares a codebook of 0 dimensions with a lookup"},
      {"a residue's stage book of no entries",
       crafted_ogg_vorbis(residue_books({CraftedBook{1, 1}, CraftedBook{0, 1, 1}}, 0, 1)),
       "its residue decodes with codebook 1, which has no entries"},
      {"a residue's class book of no dimensions",
       crafted_ogg_vorbis(residue_books({CraftedBook{1, 0}}, 0, -1)),
       "its residue classifies by codebook 0, which has no dimensions"},
      {"a residue's class book of no entries",
       crafted_ogg_vorbis(residue_books({CraftedBook{1, 1}, CraftedBook{0, 1}}, 1, -1)),
       "its residue classifies by codebook 1, which has no entries"},
      // One class, so a single word, spelt out in 65535 values.
      {"a residue's class book of 65535 dimensions", crafted_ogg_vorbis(with_books({CraftedBook{1, 65535}})),
       "its residue classifies by a codebook of 65535 dimensions, more than 32"},
      {"a residue's stage book of 16 dimensions",
       crafted_ogg_vorbis(residue_books({CraftedBook{1, 1}, CraftedBook{16, 16, 1}}, 0, 1)), ""},
      // Every walk from a stream's first page takes its pages from one allowance.
      {"70000 empty pages among the headers",
       laid_out_ogg_vorbis(CraftedStream{}, PageLayout{.empty_pages_after_identification = 70000}),
       "its Vorbis headers are spread over more than 65536 pages"},
      {"60000 empty pages among the headers",
       laid_out_ogg_vorbis(CraftedStream{}, PageLayout{.empty_pages_after_identification = 60000}), ""},
      {"a short loop behind 310000 empty pages",
       laid_out_ogg_vorbis(short_loop, PageLayout{.empty_pages = 310000}), ""},
      // What muxers and encoders write.
      {"the setup on pages of one segment",
       laid_out_ogg_vorbis(CraftedStream{}, PageLayout{.header_segments = 1}), ""},
      {"bytes after the setup header", laid_out_ogg_vorbis(CraftedStream{}, PageLayout{.setup_tail = 1000}),
       ""},
      {"every header on one page",
       laid_out_ogg_vorbis(several_pages, PageLayout{.headers_on_one_page = true}), ""},
      {"another stream's first page first",
       laid_out_ogg_vorbis(CraftedStream{}, PageLayout{.foreign_stream_first = true}), ""},
      {"a sparse book with a lookup of type 2", laid_out_ogg_vorbis(sparse, PageLayout{}), ""},
  };
}

TEST(HostileSounds, EachIsRefusedByNameBeforeLibvorbisReadsIt) {
  std::vector<HostileCase> cases = hostile_cases();
  for (HostileCase& c : costly_cases()) cases.push_back(std::move(c));
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.what);
    const OggVorbisCheck check = check_ogg_vorbis(c.bytes);
    EXPECT_EQ(check.problem, c.problem);
    EXPECT_EQ(check.info.has_value(), c.problem.empty());
    // The readers the desktop decodes with open nothing the check refused.
    std::string problem;
    EXPECT_EQ(OggVorbisReader::open(c.bytes, &problem) != nullptr, c.problem.empty());
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(decode_ogg_vorbis_native(c.bytes, 12.0).channels != 0, c.problem.empty());
  }
}

// What is taken at the bounds decodes to the length its headers give.
TEST(HostileSounds, SilenceAtTheBoundDecodesWhole) {
  const auto bytes = crafted_ogg_vorbis(silence(8, 96000, 2.0));
  const DecodedSound whole = decode_ogg_vorbis_native(bytes, 12.0);
  EXPECT_EQ(whole.channels, 1);  // mixed down
  EXPECT_EQ(whole.rate, 96000);
  EXPECT_EQ(whole.frames(), 2u * 96000u);
  EXPECT_TRUE(std::all_of(whole.samples.begin(), whole.samples.end(), [](int16_t s) { return s == 0; }));
}

// The bounds rest on what libvorbisenc writes: every quality, from one
// channel to 255 and from 8000 to 192000 samples a second, stays within
// them, and so does each of the game's sounds. (Six channels, within them
// too, are left out: libvorbisenc leaks part of that setup at 44100 and
// 48000 a second, which the sanitizer build would fail on.)
TEST(HostileSounds, EveryShapeTheEncoderWritesIsWithinTheBounds) {
  for (const long rate : {8000L, 22050L, 44100L, 48000L, 96000L, 192000L})
    for (const int channels : {1, 2, 5, 7, 8, 255})
      for (int q = -1; q <= 10; ++q) {
        SCOPED_TRACE(std::to_string(rate) + " " + std::to_string(channels) + " " + std::to_string(q));
        vorbis_info vi;
        vorbis_info_init(&vi);
        ASSERT_EQ(vorbis_encode_init_vbr(&vi, channels, rate, float(q) / 10.0f), 0);
        vorbis_comment vc;
        vorbis_comment_init(&vc);
        vorbis_dsp_state vd;
        vorbis_analysis_init(&vd, &vi);
        ogg_packet id, comment, setup;
        vorbis_analysis_headerout(&vd, &vc, &id, &comment, &setup);
        const auto identification = read_vorbis_identification({id.packet, std::size_t(id.bytes)});
        ASSERT_TRUE(identification);
        const VorbisSetupSize size =
            read_vorbis_setup({setup.packet, std::size_t(setup.bytes)}, channels, kVorbisBounds.entries);
        EXPECT_TRUE(size.whole);
        EXPECT_LE(size.codebooks, kVorbisBounds.codebooks);
        EXPECT_LE(size.most_entries, kVorbisBounds.entries);
        EXPECT_LE(size.most_dimensions, kVorbisBounds.dimensions);
        EXPECT_LE(size.entries, kVorbisBounds.total_entries);
        EXPECT_LE(size.lookup_values, kVorbisBounds.lookup_values);
        EXPECT_LE(size.vector_values, kVorbisBounds.vector_values);
        EXPECT_LE(size.residue_words, kVorbisBounds.residue_words);
        EXPECT_LE(size.most_class_dimensions, kVorbisBounds.dimensions);
        EXPECT_EQ(size.refusal, "");
        // And as the encoder's pages carry them, comments and all.
        ogg_stream_state os;
        ogg_stream_init(&os, 1);
        std::vector<uint8_t> pages;
        for (ogg_packet* p : {&id, &comment, &setup}) {
          ogg_stream_packetin(&os, p);
          ogg_page page;
          while (ogg_stream_flush(&os, &page) != 0) {
            pages.insert(pages.end(), page.header, page.header + page.header_len);
            pages.insert(pages.end(), page.body, page.body + page.body_len);
          }
        }
        ogg_stream_clear(&os);
        EXPECT_EQ(vorbis_stream_problem(pages), "");
        vorbis_dsp_clear(&vd);
        vorbis_comment_clear(&vc);
        vorbis_info_clear(&vi);
      }
  for (const auto& entry : fs::directory_iterator(testing::source_data_dir())) {
    if (entry.path().extension() != ".ogg") continue;
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_EQ(vorbis_stream_problem(shipped(entry.path().filename().string())), "");
  }
}

// In a test run as on the desktop, the player is told which file and why.
TEST(HostileSounds, TheGameNamesTheFileAndGoesOnInSilence) {
  const testing::ScratchFolder dir("hostile_sounds");
  const auto bytes = crafted_ogg_vorbis(with_books({kHuge}));
  std::ofstream(dir / "attack1.ogg", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  testing::HeadlessGame g(dir.path());
  ::testing::internal::CaptureStderr();
  const SoundHandle handle = g.platform.open_sound("data\\attack1.ogg", "sync");
  g.platform.play_sound(handle);
  EXPECT_EQ(
      ::testing::internal::GetCapturedStderr(),
      "last-fleet: sound data\\attack1.ogg not played: its setup declares a codebook of 8388607 entries, "
      "more than 32768\n");
  EXPECT_EQ(handle, 0u);
  EXPECT_TRUE(g.platform.errors().empty());
}

}  // namespace
}  // namespace fleet

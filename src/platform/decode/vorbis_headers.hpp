// Our own reading of a Vorbis stream's identification and setup headers,
// made before libvorbis reads them: libvorbis believes what a setup header
// declares and allocates for it as it reads, so a few kilobytes of header
// can ask it for gigabytes, or for more stack than a thread has. This reads
// the same fields as libvorbis, refusing what libvorbis refuses, and says
// how large the stream is, so that the caller can refuse what no encoder
// writes before libvorbis sees it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace fleet {

// The identification header: the first packet of a Vorbis stream.
struct VorbisIdentification {
  int channels = 0;
  long rate = 0;
  int short_block = 0;  // samples in a short and in a long block
  int long_block = 0;
};

// Null when the packet is no identification header libvorbis would take.
std::optional<VorbisIdentification> read_vorbis_identification(std::span<const uint8_t> packet);

// The sizes of what libvorbis builds from a setup header: its codebooks
// (each decoded into tables of its used entries and, with a lookup, of
// their values), the residues' tables of classifications and the floors.
struct VorbisSetupSize {
  int codebooks = 0;
  long most_entries = 0;        // of one codebook
  int most_dimensions = 0;      // of one codebook with a lookup
  long most_lookup_values = 0;  // of one codebook
  int64_t entries = 0;          // all codebooks together
  int64_t lookup_values = 0;    // all codebooks together
  int64_t vector_values = 0;    // used entries times dimensions of the books with a lookup, together
  // libvorbis spells out every word of each residue's class book into a
  // table of its classifications: the words, together over the residues.
  int64_t residue_words = 0;
  int most_class_dimensions = 0;  // of a residue's class book
  int most_floor0_order = 0;      // 0 when no floor is of type 0
  // Why a book that libvorbis would take is refused: one it would divide
  // by no dimensions with, or loop on without end. Reading stops there.
  std::string refusal;
  // False when the header breaks off or breaks a rule of the format
  // before its end, or when a codebook of more than the entries the reader
  // was asked to read stopped it: the sizes are then those read so far.
  bool whole = false;
};

// Reads a setup header for a stream of `channels` channels, with the same
// rules as libvorbis, and stops at a codebook of more than `most_entries`
// entries, so that reading costs no more than the bounds allow.
VorbisSetupSize read_vorbis_setup(std::span<const uint8_t> packet, int channels, long most_entries);

// What the game takes from a stream's headers. libvorbisenc, at every
// quality from -0.1 to 1.0, 1 to 255 channels and 8000 to 192000 samples a
// second, writes at most 49 codebooks, 6561 entries and 8 dimensions to a
// codebook, 19413 entries, 213 lookup values and 85928 expanded values to a
// setup, and 200 residue classification words; the game's own sounds stay
// under those. Each bound leaves a wide margin over them.
struct VorbisBounds {
  int codebooks = 128;
  // libvorbis sorts a codebook's used entries on the stack, 12 bytes each:
  // 384 KiB at most, far under any thread's stack.
  long entries = 32768;
  int dimensions = 32;
  int64_t total_entries = 262144;
  int64_t lookup_values = 65536;
  int64_t vector_values = 1048576;
  int64_t residue_words = 16384;
  // The decoder's work for a second of sound: channels times rate. At
  // eight channels at 96000 a second the loudest noise the encoder writes
  // decodes some thirty times faster than it plays; at 192000 it was only
  // twelve times, too near the second a sound decoded whole may take.
  int64_t samples_per_second = 8 * 96000;
  // A floor of type 0, which libvorbisenc never writes (only encoders older
  // than Vorbis 1.0 did), costs the decoder 5 to 25 times as much a sample
  // as a floor of type 1, more the higher its order: such a stream is taken
  // up to two channels at 48000 a second, where even an order of 255
  // decodes twenty times faster than it plays.
  int64_t floor0_samples_per_second = 2 * 48000;
  // And its blocks' coefficients a second, channels times rate times
  // order over half the short block: each becomes a cosine, some 80 ns for
  // the far values a codebook may give. Encoders older than Vorbis 1.0
  // wrote orders near 32 over blocks of 256, some 22000 a second in
  // stereo; at this bound twelve seconds of the highest order decode in a
  // third of a second.
  int64_t floor0_coefficients_per_second = 96000;
  // libvorbis allocates every comment as it reads the header: taggers
  // write dozens, and a cover picture a comment of a megabyte or two.
  int64_t comments = 8192;
  int64_t comment_bytes = 4 << 20;
  // What the "OggS" in a file may claim beyond its size (see
  // vorbis_stream_problem): a few false starts in a damaged file.
  int64_t claimed_beyond = 4 << 20;
};
constexpr VorbisBounds kVorbisBounds{};

// Where the first page at or after `from` that starts a stream begins:
// "OggS", version 0 and the first-page flag. Null when there is none.
std::optional<std::size_t> next_stream_start(std::span<const uint8_t> bytes, std::size_t from);

// Reads the headers of every Vorbis stream libvorbisfile could read from
// `bytes`: from each page that starts a stream, as libvorbisfile reads them
// when it opens a file and finds each link of a chain. Gives why the sound
// is refused when its links together lie beyond kVorbisBounds, when one
// declares what libvorbis would divide by zero with or loop on without
// end, or when finding its pages would cost more than reading them: its
// "OggS" claim more than kVorbisBounds.claimed_beyond bytes beyond its size
// (each such claim is checksummed whole by every reader that meets it), or
// its headers are spread over more pages than any muxer writes. Nothing
// otherwise (damage is left for libvorbisfile to name, as it reads no
// further).
std::string vorbis_stream_problem(std::span<const uint8_t> bytes);

}  // namespace fleet

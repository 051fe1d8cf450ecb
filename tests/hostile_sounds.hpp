// Ogg Vorbis files written bit by bit rather than by the encoder, for the
// shapes no encoder makes but a hostile data file may: setup headers that
// declare huge codebooks in a few bytes, and silence in hundreds of
// channels at a rate no sound needs, which costs the decoder as much as any
// sound of that shape. The streams are valid Vorbis: libvorbis takes them
// as they are.
#pragma once

#include <ogg/ogg.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace fleet::testing {

// Vorbis packs each field from the least significant bit of a byte up.
class VorbisBitWriter {
 public:
  void put(uint64_t value, int bits) {
    for (int i = 0; i < bits; ++i, ++at_) {
      if (at_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() |= uint8_t(1u << (at_ % 8));
    }
  }
  void put_text(const char* text) {
    for (; *text; ++text) put(uint8_t(*text), 8);
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  std::size_t at_ = 0;
};

inline int vorbis_ilog(uint64_t v) { return std::bit_width(v); }

// A codebook of `entries` entries whose code lengths are given in order, as
// the counts of entries of each length from `first_length` up, so that the
// header takes a few bytes whatever the entries. The lengths make a whole
// code tree (as libvorbis needs to decode with the book): entries of the
// two longest lengths that the count needs.
struct CraftedBook {
  uint32_t entries = 1;
  uint16_t dimensions = 1;
  int lookup = 0;  // 0 none; 1 values counted through per column; 2 a value for each
  // The lookup's least value, packed as Vorbis packs a float: 0, or far
  // values such as kFarValue.
  uint32_t least = 0;
  // Only every other entry used, its lengths listed entry by entry (the
  // entries then a power of two, at least 4), as encoders write sparse books.
  bool sparse = false;
};

// 2^84 as a codebook's packed float: one times 2 to the power 872 - 788.
constexpr uint32_t kFarValue = (872u << 21) | 1u;

// How many values a lookup of type 1 lists: the most v with v^dimensions
// no more than the entries.
inline uint64_t lookup1_values(uint64_t entries, uint64_t dimensions) {
  if (entries == 0 || dimensions == 0) return 0;
  uint64_t v = 1;
  const auto fits = [&](uint64_t x) {
    uint64_t p = 1;
    for (uint64_t d = 0; d < dimensions; ++d)
      if ((p *= x) > entries) return false;
    return true;
  };
  while (fits(v + 1)) ++v;
  return v;
}

inline void put_book(VorbisBitWriter& w, const CraftedBook& book) {
  w.put(0x564342, 24);
  w.put(book.dimensions, 16);
  w.put(book.entries, 24);
  const uint32_t n = book.entries;
  if (book.sparse) {
    w.put(0, 1);  // lengths entry by entry,
    w.put(1, 1);  // some unused
    const int length = vorbis_ilog(n / 2 - 1);
    for (uint32_t i = 0; i < n; ++i) {
      w.put(i % 2 == 0, 1);
      if (i % 2 == 0) w.put(uint64_t(length - 1), 5);
    }
  } else {
    w.put(1, 1);  // lengths in order
  }
  if (book.sparse) {
  } else if (n == 0) {
    w.put(0, 5);  // a first length, with no entries to take it
  } else if (n == 1) {
    w.put(0, 5);  // one entry of length 1: the single-entry book libvorbis allows
    w.put(1, vorbis_ilog(1));
  } else {
    const int longest = vorbis_ilog(n - 1);  // the fewest bits that tell n entries apart
    const uint64_t shorter = (uint64_t(1) << longest) - n;
    const uint64_t full = n - shorter;
    if (shorter > 0) {
      w.put(uint64_t(longest - 2), 5);
      w.put(shorter, vorbis_ilog(n));
      w.put(full, vorbis_ilog(n - shorter));
    } else {
      w.put(uint64_t(longest - 1), 5);
      w.put(full, vorbis_ilog(n));
    }
  }
  w.put(uint64_t(book.lookup), 4);
  if (book.lookup == 0) return;
  w.put(book.least, 32);  // the least value
  w.put(0, 32);           // the step
  w.put(0, 4);            // one bit a value
  w.put(0, 1);
  const uint64_t values = book.lookup == 1 ? lookup1_values(book.entries, book.dimensions)
                                           : uint64_t(book.entries) * book.dimensions;
  for (uint64_t i = 0; i < values; ++i) w.put(0, 1);
}

// The shape of a crafted stream: its identification header and the
// codebooks of its setup. The rest of the setup is the least Vorbis
// allows: one floor of type 1 with no points of its own, one residue that
// the first codebook classifies, one mapping, one mode. Each audio packet
// marks every channel unused: silence, decoded and transformed all the
// same.
struct CraftedStream {
  int channels = 1;
  uint32_t rate = 8000;
  int short_block_bits = 8;  // 256
  int long_block_bits = 11;  // 2048
  std::vector<CraftedBook> books{CraftedBook{}};
  double seconds = 1.0;
  bool long_blocks = true;  // the mode's block; a short one when false
  int serial = 1;
  // Residues alike, each classifying partitions by the first codebook into
  // this many classes (that book needs an entry for every word of
  // classes^dimensions).
  int residues = 1;
  int classifications = 1;
  // A floor of type 0 of this order instead (its coefficients read with
  // the first codebook, which then needs a lookup), each channel's curve
  // present in every packet: what was the costliest floor to decode.
  int floor0_order = 0;
  // Each residue of this type, classifying by this codebook, and when
  // `stage_book` is not -1 decoding every class in one stage with that one.
  int residue_type = 0;
  int class_book = 0;
  int stage_book = -1;
  // Comments of `comment_length` bytes each.
  uint32_t comments = 0;
  uint32_t comment_length = 0;
  // Packets for this long when more than `seconds`, which the last page's
  // granule position still gives as the length.
  double audio_seconds = 0.0;
};

// Silence of the given shape in blocks of 8192, the fewest bytes a second.
inline CraftedStream crafted_silence(int channels, uint32_t rate, double seconds) {
  CraftedStream s;
  s.channels = channels;
  s.rate = rate;
  s.short_block_bits = s.long_block_bits = 13;
  s.seconds = seconds;
  return s;
}

// Curves of the old floor type 0, of its highest order, in every block.
inline CraftedStream crafted_floor0(int channels, uint32_t rate, double seconds) {
  CraftedStream s = crafted_silence(channels, rate, seconds);
  s.floor0_order = 255;
  s.books = {CraftedBook{1, 1, 1}};
  return s;
}

// Curves of floor type 0 at its highest order over blocks of 64 samples,
// their coefficients so far out that each cosine takes the slow road, in
// 12.5 seconds of packets whose last page says 9.9: what cost a whole
// decode a second before the order over the block was bounded.
inline CraftedStream crafted_far_floor0() {
  CraftedStream s = crafted_floor0(2, 48000, 9.9);
  s.short_block_bits = s.long_block_bits = 6;
  s.books = {CraftedBook{1, 1, 1, kFarValue}};
  s.audio_seconds = 12.5;
  return s;
}

inline std::vector<uint8_t> vorbis_identification_packet(const CraftedStream& s) {
  VorbisBitWriter w;
  w.put(1, 8);
  w.put_text("vorbis");
  w.put(0, 32);
  w.put(uint64_t(s.channels), 8);
  w.put(s.rate, 32);
  w.put(0, 32);
  w.put(0, 32);
  w.put(0, 32);
  w.put(uint64_t(s.short_block_bits), 4);
  w.put(uint64_t(s.long_block_bits), 4);
  w.put(1, 1);
  return w.bytes();
}

inline std::vector<uint8_t> vorbis_comment_packet() {
  VorbisBitWriter w;
  w.put(3, 8);
  w.put_text("vorbis");
  w.put(0, 32);  // no vendor
  w.put(0, 32);  // no comments
  w.put(1, 1);
  return w.bytes();
}

// The stream's comments, written a byte at a time: they may run to megabytes.
inline std::vector<uint8_t> vorbis_comment_packet(const CraftedStream& s) {
  std::vector<uint8_t> out{3, 'v', 'o', 'r', 'b', 'i', 's'};
  const auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  put32(0);  // no vendor
  put32(s.comments);
  out.reserve(out.size() + std::size_t(s.comments) * (4 + s.comment_length) + 1);
  for (uint32_t c = 0; c < s.comments; ++c) {
    put32(s.comment_length);
    out.insert(out.end(), s.comment_length, uint8_t('a'));
  }
  out.push_back(1);  // framing
  return out;
}

inline std::vector<uint8_t> vorbis_setup_packet(const CraftedStream& s) {
  VorbisBitWriter w;
  w.put(5, 8);
  w.put_text("vorbis");
  if (s.books.empty() || s.books.size() > 256)
    throw std::invalid_argument("a setup holds 1 to 256 codebooks");
  w.put(s.books.size() - 1, 8);
  for (const CraftedBook& b : s.books) put_book(w, b);
  w.put(0, 6);   // one time-domain slot,
  w.put(0, 16);  // of the only type
  w.put(0, 6);   // one floor
  if (s.floor0_order > 0) {
    w.put(0, 16);
    w.put(uint64_t(s.floor0_order), 8);
    w.put(std::min<uint64_t>(s.rate, 65535), 16);
    w.put(65535, 16);  // the bark map's size: a point of the curve for every line
    w.put(6, 6);       // amplitude bits
    w.put(100, 8);     // amplitude offset
    w.put(0, 4);       // one book,
    w.put(0, 8);       // the first
  } else {
    w.put(1, 16);  // type 1,
    w.put(0, 5);   // no partitions,
    w.put(0, 2);   // multiplier 1,
    w.put(8, 4);   // a range of 256
  }
  w.put(uint64_t(s.residues - 1), 6);
  for (int r = 0; r < s.residues; ++r) {
    w.put(uint64_t(s.residue_type), 16);
    w.put(0, 24);  // over nothing,
    w.put(0, 24);
    w.put(0, 24);  // partitions of 1,
    w.put(uint64_t(s.classifications - 1), 6);
    w.put(uint64_t(s.class_book), 8);
    for (int c = 0; c < s.classifications; ++c) {
      w.put(s.stage_book < 0 ? 0 : 1, 3);  // no stages, or one
      w.put(0, 1);
    }
    if (s.stage_book >= 0)
      for (int c = 0; c < s.classifications; ++c) w.put(uint64_t(s.stage_book), 8);
  }
  w.put(0, 6);   // one mapping:
  w.put(0, 16);  // type 0,
  w.put(0, 1);   // one submap,
  w.put(0, 1);   // no coupling,
  w.put(0, 2);
  w.put(0, 8);
  w.put(0, 8);  // floor 0
  w.put(0, 8);  // residue 0
  w.put(0, 6);  // one mode:
  w.put(s.long_blocks ? 1 : 0, 1);
  w.put(0, 16);
  w.put(0, 16);
  w.put(0, 8);
  w.put(1, 1);  // framing
  return w.bytes();
}

// One audio packet: every channel's floor unused, or with a floor of type 0
// its curve, and no residue.
inline std::vector<uint8_t> silent_audio_packet(const CraftedStream& s) {
  VorbisBitWriter w;
  w.put(0, 1);                     // audio; one mode, so no bits choose it
  if (s.long_blocks) w.put(3, 2);  // long windows before and after
  for (int c = 0; c < s.channels; ++c) {
    if (s.floor0_order == 0) {
      w.put(0, 1);
      continue;
    }
    w.put(63, 6);                                          // an amplitude,
    w.put(0, 1);                                           // the first book,
    for (int i = 0; i < s.floor0_order; ++i) w.put(0, 1);  // its one entry for each coefficient
  }
  return w.bytes();
}

// The whole stream: the three headers on pages of their own, then silent
// packets for `seconds`, the last page's granule position giving the length.
inline std::vector<uint8_t> crafted_ogg_vorbis(const CraftedStream& s) {
  ogg_stream_state os;
  ogg_stream_init(&os, s.serial);
  std::vector<uint8_t> out;
  const auto take = [&](ogg_page& p) {
    out.insert(out.end(), p.header, p.header + p.header_len);
    out.insert(out.end(), p.body, p.body + p.body_len);
  };
  const auto packet_in = [&](std::vector<uint8_t> bytes, int64_t number, int64_t granule, bool first,
                             bool last) {
    ogg_packet p{};
    p.packet = bytes.data();
    p.bytes = long(bytes.size());
    p.b_o_s = first;
    p.e_o_s = last;
    p.granulepos = granule;
    p.packetno = number;
    ogg_stream_packetin(&os, &p);
  };
  ogg_page page;
  packet_in(vorbis_identification_packet(s), 0, 0, true, false);
  while (ogg_stream_flush(&os, &page) != 0) take(page);
  packet_in(s.comments ? vorbis_comment_packet(s) : vorbis_comment_packet(), 1, 0, false, false);
  packet_in(vorbis_setup_packet(s), 2, 0, false, false);
  while (ogg_stream_flush(&os, &page) != 0) take(page);

  const int64_t block = int64_t(1) << (s.long_blocks ? s.long_block_bits : s.short_block_bits);
  const auto frames = int64_t(s.seconds * double(s.rate));
  const auto audio_frames = std::max(frames, int64_t(s.audio_seconds * double(s.rate)));
  // The first block only primes the overlap; each later one adds half a block.
  const int64_t packets = audio_frames > 0 ? 1 + (audio_frames + block / 2 - 1) / (block / 2) : 0;
  const std::vector<uint8_t> silence = silent_audio_packet(s);
  for (int64_t i = 0; i < packets; ++i) {
    const bool last = i + 1 == packets;
    packet_in(silence, 3 + i, last ? frames : std::min(frames, i * (block / 2)), false, last);
    while (ogg_stream_pageout(&os, &page) != 0) take(page);
  }
  while (ogg_stream_flush(&os, &page) != 0) take(page);
  ogg_stream_clear(&os);
  return out;
}

// The first page of a stream, then the seven bytes "OggS\xff\xff\xff" over
// and over to `size`: each claims a page of some 41 KB whose checksum a
// reader works out before it moves on by a byte. With `streams` first
// pages of as many streams before them.
inline std::vector<uint8_t> false_page_starts(std::size_t size, int streams) {
  std::vector<uint8_t> out;
  for (int i = 0; i < streams; ++i) {
    CraftedStream s;
    s.serial = i + 1;
    const std::vector<uint8_t> whole = crafted_ogg_vorbis(s);
    const std::size_t first_page = 27 + whole[26] + whole[27];  // one segment
    out.insert(out.end(), whole.begin(), whole.begin() + std::ptrdiff_t(first_page));
  }
  constexpr uint8_t kFalse[] = {'O', 'g', 'g', 'S', 0xff, 0xff, 0xff};
  while (out.size() < size) out.push_back(kFalse[out.size() % 7]);
  return out;
}

// A link at every bound a link's setup may reach: a class book of 4096
// two-dimensional words for four residues, and seven books of 32768
// entries, one of them 32768 vectors of 32 values; and `links` of them
// chained, which together lie far beyond the bounds of a file.
inline CraftedStream crafted_link_at_the_bounds(int serial) {
  CraftedStream s;
  s.books = {CraftedBook{4096, 2}, CraftedBook{32768, 32, 1}};
  s.books.insert(s.books.end(), 6, CraftedBook{32768, 1});
  s.residues = 4;
  s.classifications = 64;
  s.serial = serial;
  return s;
}

inline std::vector<uint8_t> crafted_links_at_the_bounds(int links) {
  std::vector<uint8_t> chain;
  for (int i = 0; i < links; ++i) {
    const std::vector<uint8_t> link = crafted_ogg_vorbis(crafted_link_at_the_bounds(i + 1));
    chain.insert(chain.end(), link.begin(), link.end());
  }
  return chain;
}

// How a stream's packets lie on its pages, for the layouts muxers write
// besides libogg's own: the headers each on pages of their own, of up to
// `header_segments` lacing values, or all three on the first page; bytes
// after the setup header; pages of no packet after the identification
// header or between the headers and the sound; and another stream's first page before the Vorbis stream's.
struct PageLayout {
  int header_segments = 255;
  bool headers_on_one_page = false;
  std::size_t setup_tail = 0;
  int64_t empty_pages = 0;
  int64_t empty_pages_after_identification = 0;
  bool foreign_stream_first = false;
};

// One page with its checksum set: `body` holds the bytes its lacing values count.
inline void put_ogg_page(std::vector<uint8_t>& out, int serial, uint32_t sequence, int64_t granule,
                         uint8_t flags, const std::vector<uint8_t>& lacing,
                         const std::vector<uint8_t>& body) {
  std::vector<uint8_t> header{'O', 'g', 'g', 'S', 0, flags};
  for (int i = 0; i < 8; ++i) header.push_back(uint8_t(uint64_t(granule) >> (8 * i)));
  for (int i = 0; i < 4; ++i) header.push_back(uint8_t(uint32_t(serial) >> (8 * i)));
  for (int i = 0; i < 4; ++i) header.push_back(uint8_t(sequence >> (8 * i)));
  header.insert(header.end(), 4, 0);  // the checksum, set below
  header.push_back(uint8_t(lacing.size()));
  header.insert(header.end(), lacing.begin(), lacing.end());
  ogg_page page{header.data(), long(header.size()), const_cast<uint8_t*>(body.data()), long(body.size())};
  ogg_page_checksum_set(&page);
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), body.begin(), body.end());
}

inline std::vector<uint8_t> laid_out_ogg_vorbis(const CraftedStream& s, const PageLayout& layout) {
  struct Packet {
    std::vector<uint8_t> bytes;
    int64_t granule = 0;
    bool page_ends = false;  // nothing else on its last page
  };
  std::vector<Packet> packets;
  packets.push_back({vorbis_identification_packet(s), 0, !layout.headers_on_one_page});
  packets.push_back({vorbis_comment_packet(s), 0, false});
  packets.push_back({vorbis_setup_packet(s), 0, true});
  packets.back().bytes.insert(packets.back().bytes.end(), layout.setup_tail, 0x5a);
  const int64_t block = int64_t(1) << (s.long_blocks ? s.long_block_bits : s.short_block_bits);
  const auto frames = int64_t(s.seconds * double(s.rate));
  const int64_t count = frames > 0 ? 1 + (frames + block / 2 - 1) / (block / 2) : 0;
  for (int64_t i = 0; i < count; ++i)
    packets.push_back({silent_audio_packet(s), i + 1 == count ? frames : i * (block / 2), false});

  std::vector<uint8_t> out;
  if (layout.foreign_stream_first) {
    const std::vector<uint8_t> body{'f', 'o', 'r', 'e', 'i', 'g', 'n'};
    put_ogg_page(out, s.serial + 1, 0, 0, 0x02, {uint8_t(body.size())}, body);
  }
  uint32_t sequence = 0;
  std::vector<uint8_t> lacing, body;
  int64_t granule = -1;
  bool continued = false;  // the page being filled starts inside a packet
  const auto flush = [&](bool last) {
    const uint8_t flags = uint8_t((continued ? 1 : 0) | (sequence == 0 ? 2 : 0) | (last ? 4 : 0));
    put_ogg_page(out, s.serial, sequence++, granule, flags, lacing, body);
    lacing.clear();
    body.clear();
    granule = -1;
  };
  for (std::size_t p = 0; p < packets.size(); ++p) {
    const Packet& packet = packets[p];
    const int most = p < 3 ? layout.header_segments : 255;
    std::size_t at = 0;
    for (bool done = false; !done;) {
      if (int(lacing.size()) == most) {
        flush(false);
        continued = at > 0;
      }
      const std::size_t n = std::min<std::size_t>(255, packet.bytes.size() - at);
      lacing.push_back(uint8_t(n));
      body.insert(body.end(), packet.bytes.begin() + std::ptrdiff_t(at),
                  packet.bytes.begin() + std::ptrdiff_t(at + n));
      at += n;
      done = n < 255;
    }
    granule = packet.granule;
    if (packet.page_ends) {
      flush(false);
      continued = false;
      const int64_t empty = p == 0   ? layout.empty_pages_after_identification
                            : p == 2 ? layout.empty_pages
                                     : 0;
      for (int64_t e = 0; e < empty; ++e) flush(false);
    }
  }
  if (!lacing.empty()) flush(true);
  return out;
}

}  // namespace fleet::testing

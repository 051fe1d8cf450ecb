#include "platform/decode/vorbis_headers.hpp"

#include <ogg/ogg.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <set>
#include <unordered_map>
#include <vector>

namespace fleet {

namespace {

// Vorbis packs its fields from the least significant bit of each byte up,
// as libogg's oggpack_read reads them. A read past the end fails, and so
// does every read after it, as libogg's does; every field libvorbis checks
// is then out of range, so a header that runs out is refused either way.
class Bits {
 public:
  explicit Bits(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  int64_t read(int count) {
    if (failed_ || uint64_t(at_) + uint64_t(count) > uint64_t(bytes_.size()) * 8) {
      failed_ = true;
      return -1;
    }
    uint64_t value = 0;
    const std::size_t first = at_ / 8;
    const int shift = int(at_ % 8);
    for (int got = 0, i = 0; got < count + shift; got += 8, ++i)
      value |= uint64_t(bytes_[first + std::size_t(i)]) << got;
    at_ += std::size_t(count);
    return int64_t((value >> shift) & ((uint64_t(1) << count) - 1));
  }
  bool skip(uint64_t count) {
    if (failed_ || uint64_t(at_) + count > uint64_t(bytes_.size()) * 8) return !(failed_ = true);
    at_ += std::size_t(count);
    return true;
  }
  // Whole bytes not yet touched, as libvorbis counts them when it checks a
  // size against what is left of the packet.
  uint64_t bytes_left() const { return bytes_.size() - std::min(bytes_.size(), (at_ + 7) / 8); }
  bool failed() const { return failed_; }

 private:
  std::span<const uint8_t> bytes_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

// The number of bits in `v`: 0 for 0.
int ilog(int64_t v) { return v <= 0 ? 0 : std::bit_width(uint64_t(v)); }

bool vorbis_packet(Bits& bits, int type) {
  if (bits.read(8) != type) return false;
  for (const char c : {'v', 'o', 'r', 'b', 'i', 's'})
    if (bits.read(8) != c) return false;
  return true;
}

// The greatest v with v^dimensions <= entries: a lookup of type 1 holds
// that many values, one column of the vector counting through them.
int64_t lookup1_values(int64_t entries, int64_t dimensions) {
  if (entries < 1 || dimensions < 1) return 0;
  const auto fits = [&](int64_t v) {
    int64_t power = 1;
    for (int64_t d = 0; d < dimensions; ++d) {
      if (power > entries / v) return false;
      power *= v;
    }
    return true;
  };
  int64_t low = 1, high = entries;  // fits(low) holds
  while (low < high) {
    const int64_t mid = low + (high - low + 1) / 2;
    if (fits(mid))
      low = mid;
    else
      high = mid - 1;
  }
  return low;
}

struct Codebook {
  int64_t entries = 0;
  int64_t used = 0;
  int64_t dimensions = 0;
  int lookup = 0;
  int64_t lookup_values = 0;
};

// Null when the book breaks a rule, and before its lengths are read when
// it has more than `most_entries` entries; `largest` keeps the most entries
// of a book seen. `refusal` names a book libvorbis would take but could not
// decode with.
std::optional<Codebook> read_codebook(Bits& bits, long most_entries, long& largest, std::string& refusal) {
  if (bits.read(24) != 0x564342) return std::nullopt;
  Codebook book;
  book.dimensions = bits.read(16);
  book.entries = bits.read(24);
  if (bits.failed() || ilog(book.dimensions) + ilog(book.entries) > 24) return std::nullopt;
  largest = std::max(largest, long(book.entries));
  if (book.entries > most_entries) return std::nullopt;
  if (bits.read(1) == 0) {
    const int64_t sparse = bits.read(1);
    if (sparse < 0 || uint64_t(book.entries * (sparse ? 1 : 5) + 7) / 8 > bits.bytes_left())
      return std::nullopt;
    for (int64_t i = 0; i < book.entries; ++i) {
      if (sparse && bits.read(1) == 0) continue;
      if (bits.read(5) < 0) return std::nullopt;
      ++book.used;
    }
  } else {
    // Lengths in order: how many entries have each length, from the first.
    int64_t length = bits.read(5) + 1;
    for (int64_t i = 0; i < book.entries;) {
      const int64_t count = bits.read(ilog(book.entries - i));
      if (count < 0 || length > 32 || count > book.entries - i ||
          (count > 0 && ((count - 1) >> (length - 1)) > 1))
        return std::nullopt;
      i += count;
      ++length;
    }
    if (bits.failed()) return std::nullopt;
    book.used = book.entries;
  }
  book.lookup = int(bits.read(4));
  if (book.lookup == 0) return book;
  if (book.lookup != 1 && book.lookup != 2) return std::nullopt;
  // libvorbis's count of a type 1 lookup's values never ends for a book of
  // no dimensions, and such a book has no vector to look up.
  if (book.dimensions == 0) {
    refusal = "its setup declares a codebook of 0 dimensions with a lookup";
    return std::nullopt;
  }
  bits.read(32);  // the least value
  bits.read(32);  // the step between values
  const int64_t value_bits = bits.read(4) + 1;
  if (bits.read(1) < 0) return std::nullopt;  // whether the values accumulate
  book.lookup_values =
      book.lookup == 1 ? lookup1_values(book.entries, book.dimensions) : book.entries * book.dimensions;
  if (uint64_t(book.lookup_values * value_bits + 7) / 8 > bits.bytes_left()) return std::nullopt;
  if (!bits.skip(uint64_t(book.lookup_values * value_bits))) return std::nullopt;
  return book;
}

bool read_floor0(Bits& bits, const std::vector<Codebook>& books, VorbisSetupSize& size) {
  const int64_t order = bits.read(8);
  const int64_t rate = bits.read(16);
  const int64_t bark_map = bits.read(16);
  bits.read(6);  // amplitude bits
  bits.read(8);  // amplitude offset
  const int64_t book_count = bits.read(4) + 1;
  if (bits.failed() || order < 1 || rate < 1 || bark_map < 1) return false;
  for (int64_t i = 0; i < book_count; ++i) {
    const int64_t b = bits.read(8);
    if (b < 0 || b >= int64_t(books.size()) || books[std::size_t(b)].lookup == 0 ||
        books[std::size_t(b)].dimensions < 1)
      return false;
  }
  size.most_floor0_order = std::max(size.most_floor0_order, int(order));
  return true;
}

bool read_floor1(Bits& bits, const std::vector<Codebook>& books) {
  const auto book_count = int64_t(books.size());
  const int64_t partitions = bits.read(5);
  std::array<int64_t, 32> partition_class{};
  int64_t most_class = -1;
  for (int64_t i = 0; i < partitions; ++i) {
    partition_class[std::size_t(i)] = bits.read(4);
    if (partition_class[std::size_t(i)] < 0) return false;
    most_class = std::max(most_class, partition_class[std::size_t(i)]);
  }
  std::array<int64_t, 16> class_dimensions{};
  for (int64_t c = 0; c <= most_class; ++c) {
    class_dimensions[std::size_t(c)] = bits.read(3) + 1;
    const int64_t subclasses = bits.read(2);
    if (subclasses < 0) return false;
    if (subclasses) {
      const int64_t master = bits.read(8);
      if (master < 0 || master >= book_count) return false;
    }
    for (int64_t k = 0; k < (int64_t(1) << subclasses); ++k) {
      const int64_t sub = bits.read(8) - 1;
      if (sub < -1 || sub >= book_count) return false;
    }
  }
  bits.read(2);  // the multiplier
  const int64_t range_bits = bits.read(4);
  if (range_bits < 0) return false;
  // libvorbis holds at most 63 points besides the two ends, and no point twice.
  constexpr int64_t kMostPoints = 63;
  std::vector<int64_t> points{0, int64_t(1) << range_bits};
  for (int64_t i = 0; i < partitions; ++i) {
    const int64_t dims = class_dimensions[std::size_t(partition_class[std::size_t(i)])];
    if (int64_t(points.size()) - 2 + dims > kMostPoints) return false;
    for (int64_t d = 0; d < dims; ++d) {
      const int64_t x = bits.read(int(range_bits));
      if (x < 0 || x >= (int64_t(1) << range_bits)) return false;
      points.push_back(x);
    }
  }
  std::sort(points.begin(), points.end());
  return std::adjacent_find(points.begin(), points.end()) == points.end();
}

// What a book a residue reads words of must have and does not.
std::string lacks(const Codebook& book) {
  return book.dimensions == 0 ? "no dimensions" : book.entries == 0 ? "no entries" : "";
}

bool read_residue(Bits& bits, const std::vector<Codebook>& books, VorbisSetupSize& size) {
  const auto book_count = int64_t(books.size());
  bits.read(24);  // begin
  bits.read(24);  // end
  bits.read(24);  // partition size
  const int64_t classifications = bits.read(6) + 1;
  const int64_t class_book = bits.read(8);
  if (class_book < 0) return false;
  int64_t book_slots = 0;
  for (int64_t i = 0; i < classifications; ++i) {
    int64_t cascade = bits.read(3);
    const int64_t high = bits.read(1);
    if (high < 0) return false;
    if (high) {
      const int64_t top = bits.read(5);
      if (top < 0) return false;
      cascade |= top << 3;
    }
    book_slots += std::popcount(uint64_t(cascade));
  }
  for (int64_t i = 0; i < book_slots; ++i) {
    const int64_t b = bits.read(8);
    if (b < 0 || b >= book_count || books[std::size_t(b)].lookup == 0) return false;
    // Each word of a stage's book fills as many values as the book has
    // dimensions: libvorbis divides a partition by them, or loops on a
    // partition that a word of none never fills; a book of no entries has
    // no word at all.
    if (std::string lack = lacks(books[std::size_t(b)]); !lack.empty()) {
      size.refusal = "its residue decodes with codebook " + std::to_string(b) + ", which has " + lack;
      return false;
    }
  }
  if (class_book >= book_count) return false;
  // The classifications of a partition are read as one word of the class
  // book: it must have an entry for every combination.
  const Codebook& classes = books[std::size_t(class_book)];
  if (std::string lack = lacks(classes); !lack.empty()) {
    size.refusal = "its residue classifies by codebook " + std::to_string(class_book) + ", which has " + lack;
    return false;
  }
  // libvorbis spells each word out into a row of the book's dimensions,
  // however few classes there are.
  size.most_class_dimensions = std::max(size.most_class_dimensions, int(classes.dimensions));
  int64_t words = 1;
  for (int64_t d = 0; d < classes.dimensions; ++d) {
    words *= classifications;
    if (words > classes.entries) return false;
  }
  size.residue_words += words;
  return true;
}

bool read_mapping(Bits& bits, int channels, int64_t floors, int64_t residues) {
  int64_t submaps = 1;
  const int64_t has_submaps = bits.read(1);
  if (has_submaps < 0) return false;
  if (has_submaps) submaps = bits.read(4) + 1;
  const int64_t coupled = bits.read(1);
  if (coupled < 0) return false;
  if (coupled) {
    const int64_t steps = bits.read(8) + 1;
    const int channel_bits = ilog(channels - 1);
    for (int64_t i = 0; i < steps; ++i) {
      const int64_t magnitude = bits.read(channel_bits);
      const int64_t angle = bits.read(channel_bits);
      if (magnitude < 0 || angle < 0 || magnitude == angle || magnitude >= channels || angle >= channels)
        return false;
    }
  }
  if (bits.read(2) != 0) return false;
  if (submaps > 1)
    for (int c = 0; c < channels; ++c) {
      const int64_t mux = bits.read(4);
      if (mux < 0 || mux >= submaps) return false;
    }
  for (int64_t i = 0; i < submaps; ++i) {
    bits.read(8);  // unused
    const int64_t floor = bits.read(8);
    if (floor < 0 || floor >= floors) return false;
    const int64_t residue = bits.read(8);
    if (residue < 0 || residue >= residues) return false;
  }
  return true;
}

}  // namespace

std::optional<VorbisIdentification> read_vorbis_identification(std::span<const uint8_t> packet) {
  Bits bits(packet);
  if (!vorbis_packet(bits, 1) || bits.read(32) != 0) return std::nullopt;
  VorbisIdentification id;
  id.channels = int(bits.read(8));
  id.rate = long(bits.read(32));
  bits.read(32);  // the bit rates: the most, the usual, the least
  bits.read(32);
  bits.read(32);
  const int64_t short_bits = bits.read(4);
  const int64_t long_bits = bits.read(4);
  if (bits.failed()) return std::nullopt;
  id.short_block = 1 << short_bits;
  id.long_block = 1 << long_bits;
  // As libvorbis: a rate it reads as a signed long, blocks of 64 to 8192.
  if (id.rate < 1 || id.channels < 1 || id.short_block < 64 || id.long_block < id.short_block ||
      id.long_block > 8192 || bits.read(1) != 1)
    return std::nullopt;
  return id;
}

VorbisSetupSize read_vorbis_setup(std::span<const uint8_t> packet, int channels, long most_entries) {
  Bits bits(packet);
  VorbisSetupSize size;
  if (channels < 1 || !vorbis_packet(bits, 5)) return size;
  std::vector<Codebook> books;
  const int64_t book_count = bits.read(8) + 1;
  if (book_count < 1) return size;
  size.codebooks = int(book_count);
  for (int64_t i = 0; i < book_count; ++i) {
    const std::optional<Codebook> book = read_codebook(bits, most_entries, size.most_entries, size.refusal);
    if (!book) return size;
    books.push_back(*book);
    size.most_lookup_values = std::max<long>(size.most_lookup_values, long(book->lookup_values));
    size.entries += book->entries;
    size.lookup_values += book->lookup_values;
    if (book->lookup) {
      size.most_dimensions = std::max<int>(size.most_dimensions, int(book->dimensions));
      size.vector_values += book->used * book->dimensions;
    }
  }

  const int64_t times = bits.read(6) + 1;
  if (times < 1) return size;
  for (int64_t i = 0; i < times; ++i)
    if (bits.read(16) != 0) return size;

  const int64_t floors = bits.read(6) + 1;
  if (floors < 1) return size;
  for (int64_t i = 0; i < floors; ++i) {
    const int64_t type = bits.read(16);
    if (type == 0 ? !read_floor0(bits, books, size) : type == 1 ? !read_floor1(bits, books) : true)
      return size;
  }

  const int64_t residues = bits.read(6) + 1;
  if (residues < 1) return size;
  for (int64_t i = 0; i < residues; ++i) {
    const int64_t type = bits.read(16);
    if (type < 0 || type > 2 || !read_residue(bits, books, size)) return size;
  }

  const int64_t mappings = bits.read(6) + 1;
  if (mappings < 1) return size;
  for (int64_t i = 0; i < mappings; ++i)
    if (bits.read(16) != 0 || !read_mapping(bits, channels, floors, residues)) return size;

  const int64_t modes = bits.read(6) + 1;
  if (modes < 1) return size;
  for (int64_t i = 0; i < modes; ++i) {
    bits.read(1);  // long or short blocks
    const int64_t window = bits.read(16);
    const int64_t transform = bits.read(16);
    const int64_t mapping = bits.read(8);
    if (window != 0 || transform != 0 || mapping < 0 || mapping >= mappings) return size;
  }
  size.whole = bits.read(1) == 1;
  return size;
}

namespace {

// What the headers of every link read so far hold together: the sizes
// that go with memory are summed, since libvorbisfile keeps every link's
// codebooks until the file is closed; the others are the most of a link.
struct FileSize {
  VorbisSetupSize setup;
  int64_t comments = 0;
  int64_t comment_bytes = 0;

  void add(const VorbisSetupSize& link) {
    setup.codebooks = std::max(setup.codebooks, link.codebooks);
    setup.most_entries = std::max(setup.most_entries, link.most_entries);
    setup.most_dimensions = std::max(setup.most_dimensions, link.most_dimensions);
    setup.most_lookup_values = std::max(setup.most_lookup_values, link.most_lookup_values);
    setup.most_class_dimensions = std::max(setup.most_class_dimensions, link.most_class_dimensions);
    setup.most_floor0_order = std::max(setup.most_floor0_order, link.most_floor0_order);
    setup.entries += link.entries;
    setup.lookup_values += link.lookup_values;
    setup.vector_values += link.vector_values;
    setup.residue_words += link.residue_words;
  }
};

std::string bounds_problem(const FileSize& size) {
  const VorbisBounds& b = kVorbisBounds;
  const VorbisSetupSize& s = size.setup;
  struct Limit {
    int64_t value, bound;
    const char *before, *after;  // "its setup declares" 256 "codebooks", more than 128
  };
  const Limit limits[] = {
      {s.codebooks, b.codebooks, "its setup declares", "codebooks"},
      {s.most_entries, b.entries, "its setup declares a codebook of", "entries"},
      {s.most_dimensions, b.dimensions, "its setup declares a codebook of", "dimensions"},
      {s.entries, b.total_entries, "its codebooks hold", "entries in all"},
      {s.lookup_values, b.lookup_values, "its codebooks hold", "lookup values in all"},
      {s.vector_values, b.vector_values, "its codebooks expand to", "values in all"},
      {s.residue_words, b.residue_words, "its residues classify by", "words in all"},
      {s.most_class_dimensions, b.dimensions, "its residue classifies by a codebook of", "dimensions"},
      {size.comments, b.comments, "it holds", "comments"},
      {size.comment_bytes, b.comment_bytes, "its comments hold", "bytes in all"},
  };
  for (const Limit& l : limits)
    if (l.value > l.bound)
      return std::string(l.before) + " " + std::to_string(l.value) + " " + l.after + ", more than " +
             std::to_string(l.bound);
  return "";
}

// The cost of the decoder's work for the stream's shape, which the bounds
// on its headers leave open.
std::string work_problem(const VorbisIdentification& id, const VorbisSetupSize& size) {
  if (size.most_floor0_order == 0) return "";
  const int64_t per_second = int64_t(id.channels) * id.rate;
  if (per_second > kVorbisBounds.floor0_samples_per_second)
    return "it declares " + std::to_string(id.channels) + " channels at " + std::to_string(id.rate) +
           " samples a second with a floor of type 0, " + std::to_string(per_second) +
           " samples a second to decode, more than " +
           std::to_string(kVorbisBounds.floor0_samples_per_second);
  // Each block turns every coefficient of its curve into a cosine, which
  // for the far values a codebook can give takes the slow road: short
  // blocks of a high order cost far more than their samples.
  const int64_t coefficients = per_second * size.most_floor0_order / (id.short_block / 2);
  if (coefficients > kVorbisBounds.floor0_coefficients_per_second)
    return "it declares a floor of type 0 of order " + std::to_string(size.most_floor0_order) +
           " over blocks of " + std::to_string(id.short_block) + " samples, " + std::to_string(coefficients) +
           " coefficients a second to decode, more than " +
           std::to_string(kVorbisBounds.floor0_coefficients_per_second);
  return "";
}

// The comment header's count and sizes: libvorbis allocates each comment
// as it reads it. Nullopt when the packet is no comment header libvorbis
// would take; reading stops once the count is past `most`.
struct CommentSize {
  int64_t comments = 0;
  int64_t bytes = 0;  // the vendor's and the comments' together
};

std::optional<CommentSize> read_vorbis_comments(std::span<const uint8_t> packet, int64_t most) {
  Bits bits(packet);
  if (!vorbis_packet(bits, 3)) return std::nullopt;
  CommentSize size;
  size.bytes = bits.read(32);
  if (size.bytes < 0 || !bits.skip(uint64_t(size.bytes) * 8)) return std::nullopt;
  size.comments = bits.read(32);
  // libvorbis refuses a count that the rest of the packet cannot hold,
  // four bytes a comment, before it allocates anything.
  if (size.comments < 0 || uint64_t(size.comments) > bits.bytes_left() / 4) return std::nullopt;
  if (size.comments > most) return size;
  for (int64_t i = 0; i < size.comments; ++i) {
    const int64_t length = bits.read(32);
    if (length < 0 || !bits.skip(uint64_t(length) * 8)) return std::nullopt;
    size.bytes += length;
  }
  return size;
}

// Every "OggS" in a file claims a page of the length its header gives, and
// a reader looking for pages checksums all of it before it moves on by a
// byte when the checksum fails: seven bytes repeated can claim 41 KB each.
// A file's own pages claim its size; what is claimed beyond that is what
// a walk over the file costs besides, wherever it starts. Stops counting
// past `most`.
int64_t claimed_beyond(std::span<const uint8_t> bytes, int64_t most) {
  const auto size = int64_t(bytes.size());
  int64_t claimed = 0;
  for (std::size_t at = 0; at + 4 <= bytes.size();) {
    const void* o = std::memchr(bytes.data() + at, 'O', bytes.size() - at);
    if (!o) break;
    at = std::size_t(static_cast<const uint8_t*>(o) - bytes.data());
    if (bytes.size() - at >= 4 && std::memcmp(bytes.data() + at, "OggS", 4) == 0) {
      int64_t length = 27;
      if (bytes.size() - at >= 27) {
        const int segments = bytes[at + 26];
        length += segments;
        for (int i = 0; i < segments && at + 27 + std::size_t(i) < bytes.size(); ++i)
          length += bytes[at + 27 + std::size_t(i)];
      }
      claimed += std::min(length, size - int64_t(at));
      if (claimed - size > most) return claimed - size;
    }
    ++at;
  }
  return std::max<int64_t>(0, claimed - size);
}

// The pages of a file as libogg's reader finds them from any offset: at
// an "OggS" whose page is whole and whose checksum holds; anything else is
// skipped to the next 'O'. Each start's checksum is worked out once, however
// many walks pass it.
class Pages {
 public:
  explicit Pages(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  struct Found {
    std::size_t at = 0;
    std::size_t header = 0;
    std::size_t body = 0;
  };
  // The first page that starts at `from` or within `reach` bytes after it.
  std::optional<Found> first_from(std::size_t from, std::size_t reach) {
    const std::size_t end = bytes_.size();
    for (std::size_t at = from; at < end && at - from < reach;) {
      if (end - at < 27) return std::nullopt;
      if (std::memcmp(bytes_.data() + at, "OggS", 4) == 0) {
        Found page{at, 27 + std::size_t(bytes_[at + 26]), 0};
        if (end - at < page.header) return std::nullopt;
        for (std::size_t i = 27; i < page.header; ++i) page.body += bytes_[at + i];
        // libogg waits for the rest of a page; at the end of the file it
        // never comes.
        if (end - at - page.header < page.body) return std::nullopt;
        if (checksum_holds(page)) return page;
      }
      const void* o = std::memchr(bytes_.data() + at + 1, 'O', end - at - 1);
      at = o ? std::size_t(static_cast<const uint8_t*>(o) - bytes_.data()) : end;
    }
    return std::nullopt;
  }

  ogg_page page(const Found& f) const {
    // libogg reads a page through these pointers and never writes.
    auto* at = const_cast<unsigned char*>(bytes_.data() + f.at);
    return ogg_page{at, long(f.header), at + f.header, long(f.body)};
  }

 private:
  bool checksum_holds(const Found& f) {
    if (const auto known = checked_.find(f.at); known != checked_.end()) return known->second;
    std::array<unsigned char, 27 + 255> header{};
    std::memcpy(header.data(), bytes_.data() + f.at, f.header);
    ogg_page copy = page(f);
    copy.header = header.data();
    ogg_page_checksum_set(&copy);
    const bool holds = std::memcmp(header.data() + 22, bytes_.data() + f.at + 22, 4) == 0;
    checked_.emplace(f.at, holds);
    return holds;
  }

  std::span<const uint8_t> bytes_;
  std::unordered_map<std::size_t, bool> checked_;
};

// The pages from one offset on, as libvorbisfile reads a link's headers:
// it skips what is not a page, and gives up after 64 KiB of it. Every walk
// of a file draws on one allowance of pages, so that its cost is bounded
// however many streams start in it.
class PageWalk {
 public:
  PageWalk(Pages& pages, std::size_t from, int64_t& pages_left)
      : pages_(pages), at_(from), left_(pages_left) {}

  // The next page, and where it starts in the bytes; nullopt at the end,
  // and when the allowance is spent (`spent` then says so).
  std::optional<std::size_t> next(ogg_page& page) {
    constexpr std::size_t kMostSkipped = 65536;
    if (left_ <= 0) {
      spent_ = true;
      return std::nullopt;
    }
    const std::optional<Pages::Found> found = pages_.first_from(at_, kMostSkipped);
    if (!found) return std::nullopt;
    --left_;
    page = pages_.page(*found);
    at_ = found->at + found->header + found->body;
    return found->at;
  }
  bool spent() const { return spent_; }

 private:
  Pages& pages_;
  std::size_t at_;
  int64_t& left_;
  bool spent_ = false;
};

class PacketStream {
 public:
  explicit PacketStream(int serial) { ogg_stream_init(&stream_, serial); }
  ~PacketStream() { ogg_stream_clear(&stream_); }
  PacketStream(const PacketStream&) = delete;
  PacketStream& operator=(const PacketStream&) = delete;
  ogg_stream_state* get() { return &stream_; }
  int serial() const { return stream_.serialno; }

 private:
  ogg_stream_state stream_;
};

std::span<const uint8_t> packet_bytes(const ogg_packet& p) { return {p.packet, std::size_t(p.bytes)}; }

bool is_identification(const ogg_packet& p) {
  return p.bytes >= 7 && p.packet[0] == 1 && std::memcmp(p.packet + 1, "vorbis", 6) == 0;
}

// The pages all the walks of a file may take together: far more than the
// headers of sixteen links take, a cover picture's comment on pages of one
// segment each among them.
constexpr int64_t kMostHeaderPages = 65536;

std::string spent_problem() {
  return "its Vorbis headers are spread over more than " + std::to_string(kMostHeaderPages) + " pages";
}

// libvorbisfile's reading of a link's headers, from the page at `from`:
// the link's first pages start its streams, the first of them that is
// Vorbis is the sound, and its next two packets, on the pages of that
// stream that follow, are its comment and setup headers. Gives the
// problem with them, or nothing when there is none or libvorbisfile
// would stop before it; what they hold is added to `file`. `read` holds
// where the streams read so far start, so that walks which reach the same
// stream read it once.
std::string link_problem(Pages& pages, std::size_t from, std::set<std::size_t>& read, FileSize& file,
                         int64_t& pages_left) {
  PageWalk walk(pages, from, pages_left);
  const auto end = [&] { return walk.spent() ? spent_problem() : ""; };
  ogg_page page;
  std::optional<std::size_t> at = walk.next(page);
  if (!at || !ogg_page_bos(&page)) return end();
  std::optional<PacketStream> sound;
  std::optional<VorbisIdentification> id;
  for (;;) {
    if (!sound) {
      sound.emplace(ogg_page_serialno(&page));
      ogg_packet packet;
      if (ogg_stream_pagein(sound->get(), &page) == 0 && ogg_stream_packetout(sound->get(), &packet) > 0 &&
          is_identification(packet)) {
        if (!read.insert(*at).second) return "";
        id = read_vorbis_identification(packet_bytes(packet));
        if (!id) return "";  // libvorbis refuses the link here
      } else {
        sound.reset();
      }
    }
    if (!(at = walk.next(page))) return end();
    if (sound && ogg_page_serialno(&page) == sound->serial()) {
      ogg_stream_pagein(sound->get(), &page);
      break;
    }
    if (!ogg_page_bos(&page)) {
      if (!sound) return "";
      break;  // that page is of no stream of the link, and is dropped
    }
  }
  int headers = 0;
  bool next_link = false;
  for (;;) {
    ogg_packet packet;
    const int got = ogg_stream_packetout(sound->get(), &packet);
    if (got < 0) return "";
    if (got > 0) {
      if (++headers == 1) {
        // Counted before libvorbis allocates them, and no further than the
        // bound, however many the header claims.
        const std::optional<CommentSize> comments =
            read_vorbis_comments(packet_bytes(packet), kVorbisBounds.comments - file.comments);
        if (!comments) return "";  // libvorbis refuses the link here
        file.comments += comments->comments;
        file.comment_bytes += comments->bytes;
        if (std::string problem = bounds_problem(file); !problem.empty()) return problem;
        continue;
      }
      const VorbisSetupSize size =
          read_vorbis_setup(packet_bytes(packet), id->channels, kVorbisBounds.entries);
      file.add(size);
      if (std::string problem = bounds_problem(file); !problem.empty()) return problem;
      if (!size.refusal.empty()) return size.refusal;
      if (!size.whole) return "its Vorbis headers are damaged";
      return work_problem(*id, size);
    }
    for (;;) {
      if (!walk.next(page)) return end();
      if (ogg_page_serialno(&page) == sound->serial()) {
        ogg_stream_pagein(sound->get(), &page);
        break;
      }
      if (ogg_page_bos(&page)) {
        if (next_link) return "";
        next_link = true;
      }
    }
  }
}

}  // namespace

std::optional<std::size_t> next_stream_start(std::span<const uint8_t> bytes, std::size_t from) {
  constexpr uint8_t kCapture[] = {'O', 'g', 'g', 'S', 0};
  for (auto at = bytes.begin() + std::ptrdiff_t(std::min(from, bytes.size()));;) {
    at = std::search(at, bytes.end(), std::begin(kCapture), std::end(kCapture));
    if (bytes.end() - at < 6) return std::nullopt;
    if (at[5] & 0x02) return std::size_t(at - bytes.begin());
    at += 5;
  }
}

std::string vorbis_stream_problem(std::span<const uint8_t> bytes) {
  if (claimed_beyond(bytes, kVorbisBounds.claimed_beyond) > kVorbisBounds.claimed_beyond)
    return "its page headers claim more than " + std::to_string(kVorbisBounds.claimed_beyond) +
           " bytes beyond its own";
  Pages pages(bytes);
  FileSize file;
  std::set<std::size_t> read;
  int64_t pages_left = kMostHeaderPages;
  for (std::optional<std::size_t> at = next_stream_start(bytes, 0); at;
       at = next_stream_start(bytes, *at + 5))
    if (std::string problem = link_problem(pages, *at, read, file, pages_left); !problem.empty())
      return problem;
  return "";
}

}  // namespace fleet

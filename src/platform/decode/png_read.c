/* PNG pictures through libpng. libpng reports an error by calling a function
   that must not return; ours jumps back into fleet_png_decode. Everything
   between the two is C, so the jump skips no C++ object. */
#include "platform/decode/png_read.h"

#include <png.h>
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

/* Where a jump out of libpng lands: the picture refused, or its data ended
   before its last row and what was read so far is kept. */
enum { REFUSED = 1, CUT_SHORT = 2 };

struct Decoder {
  png_structp png;
  png_infop info;
  jmp_buf jump;
  struct FleetPng* out;
  struct FleetPngLimits limits;
  const uint8_t* bytes;
  size_t size, at;
  int reading_rows;
  size_t row_bytes;         /* one decoded row: red, green, blue bytes */
  unsigned char* row;       /* the row libpng writes into */
  unsigned char* kept_rows; /* interlaced: the kept rows, filled in by every pass */
  unsigned char* mended;    /* a file cut short in its image data, ended as a whole file ends */
};

static void refuse(struct Decoder* d, const char* why) {
  snprintf(d->out->problem, sizeof d->out->problem, "%s", why);
  longjmp(d->jump, REFUSED);
}

static const char* const kCutShort = "its data ends before its last row";
static const char* const kOutOfMemory = "out of memory while decoding it";

/* libpng's own word for image data that ends before the picture does,
   whether the chunks or the compressed stream end first. */
static int ends_early(const char* message) { return strcmp(message, "Not enough image data") == 0; }

static void refuse_on_error(png_structp png, png_const_charp message) {
  struct Decoder* d = (struct Decoder*)png_get_error_ptr(png);
  if (d->reading_rows && ends_early(message)) longjmp(d->jump, CUT_SHORT);
  snprintf(d->out->problem, sizeof d->out->problem, "libpng cannot decode it: %s", message);
  longjmp(d->jump, REFUSED);
}

/* A damaged file can raise a warning for every chunk; none is printed. */
static void keep_quiet(png_structp png, png_const_charp message) {
  (void)png;
  (void)message;
}

static void read_bytes(png_structp png, png_bytep into, size_t count) {
  struct Decoder* d = (struct Decoder*)png_get_io_ptr(png);
  if (count > d->size - d->at) {
    if (d->reading_rows) longjmp(d->jump, CUT_SHORT);
    refuse(d, "its data ends before its first row");
  }
  memcpy(into, d->bytes + d->at, count);
  d->at += count;
}

static uint32_t big_endian_at(const uint8_t* p) {
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

static void put_big_endian(unsigned char* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = (unsigned char)(value >> (24 - 8 * i));
}

/* The size from the header chunk, which comes first in every PNG. */
static int header_size(const uint8_t* bytes, size_t size, unsigned* width, unsigned* height) {
  if (size < 8 + 8 + 13 || big_endian_at(bytes + 8) != 13 || memcmp(bytes + 12, "IHDR", 4) != 0) return 0;
  *width = big_endian_at(bytes + 16);
  *height = big_endian_at(bytes + 20);
  return 1;
}

/* The filtered rows libpng inflates before the last kept row is done: a
   filter byte and the pixels of each row, and of each row of each of the
   seven passes of an interlaced picture (an empty pass has no rows), up to
   the last kept row of the last pass. */
static size_t filtered_row(size_t width, size_t bits_per_pixel) {
  return width ? 1 + (width * bits_per_pixel + 7) / 8 : 0;
}

static size_t kept_filtered_bytes(unsigned width, unsigned height, unsigned kept_height,
                                  size_t bits_per_pixel, int interlaced) {
  if (!interlaced) return (size_t)kept_height * filtered_row(width, bits_per_pixel);
  static const unsigned kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                         {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  size_t total = 0;
  for (int pass = 0; pass < 7; ++pass) {
    const unsigned* p = kPasses[pass];
    const unsigned last_row = pass == 6 ? kept_height : height;
    const size_t columns = width > p[0] ? (width - p[0] + p[2] - 1) / p[2] : 0;
    const size_t rows = last_row > p[1] ? (last_row - p[1] + p[3] - 1) / p[3] : 0;
    total += rows * filtered_row(columns, bits_per_pixel);
  }
  return total;
}

/* The most deflate blocks the image data may take before the kept rows are
   inflated. zlib builds decoding tables for every block, and an empty block
   with tables of its own is eleven bytes: eight megabytes of them took a
   second before a single row came out. Encoders end a block after
   thousands of symbols, or at a flush, twice a row at most; a picture may
   have ten thousand blocks and one for every 4 KiB of its rows. */
static unsigned long most_blocks(size_t filtered_bytes) { return 10000 + filtered_bytes / 4096; }

/* What a block's header costs zlib, in bits of the header and a fixed part
   for the block: it decodes every bit of the header, and builds its tables
   from the codes the header gives (seen, in one inflate: 13 ns a block with
   the fixed codes, 550 ns one with an empty table of its own (94 bits), 2.7
   us one with all 286 literal and length codes and all 30 distances (706
   bits)). A picture's rows may be preceded or cut up by ten thousand small
   tables, and by a bit of table for every 8 bytes of its rows: an encoder
   that flushes twice a row writes a table of about 700 bits at most every
   row, a few thousand in a picture of the largest size. Past that, tables
   alone took a fifth of a second, beside the longest rows. */
#define TABLE_BLOCK_BITS 128
static unsigned long long most_table_bits(size_t filtered_bytes) {
  return 10000ull * (128 + TABLE_BLOCK_BITS) + filtered_bytes / 8;
}

/* Where inflate is in the stream, in bits: the bytes it took less those of
   the last byte it has not used. */
static unsigned long long bits_taken(const z_stream* z) {
  return (unsigned long long)z->total_in * 8 - (unsigned)(z->data_type & 63);
}

/* Goes through the image data with zlib before libpng does, as far as the
   kept rows need, counting its blocks and costing their headers; a picture
   read whole must also end there. The cost is a second inflate of the kept
   rows, and a file that would take seconds is refused before libpng sees
   it. Damaged data is left for libpng to name. */
static void check_image_data(struct Decoder* d, size_t needed, int whole) {
  z_stream z;
  memset(&z, 0, sizeof z);
  if (inflateInit(&z) != Z_OK) refuse(d, kOutOfMemory);
  unsigned char sink[1 << 14];
  const size_t wanted = needed + (whole ? 1 : 0);
  const unsigned long blocks_allowed = most_blocks(needed);
  const unsigned long long table_bits_allowed = most_table_bits(needed);
  size_t produced = 0;
  unsigned long blocks = 0;
  unsigned long long block_at = 16, table_bits = 0; /* the first block follows the zlib header */
  int in_data = 0, ended = 0;
  for (size_t at = 8; !ended && produced < wanted && d->size - at >= 12;) {
    const size_t length = big_endian_at(d->bytes + at);
    const size_t present = length < d->size - at - 12 ? length : d->size - at - 12;
    if (memcmp(d->bytes + at + 4, "IDAT", 4) == 0) {
      in_data = 1;
      z.next_in = (Bytef*)(d->bytes + at + 8);
      z.avail_in = (uInt)present;
      while (z.avail_in > 0 && produced < wanted) {
        const size_t room = wanted - produced < sizeof sink ? wanted - produced : sizeof sink;
        z.next_out = sink;
        z.avail_out = (uInt)room;
        /* Z_TREES: back at the end of each block's header as well */
        const int result = inflate(&z, Z_TREES);
        produced += room - z.avail_out;
        if (z.data_type & 128) { /* at the end of a block */
          ++blocks;
          block_at = bits_taken(&z);
        }
        if (z.data_type & 256) table_bits += bits_taken(&z) - block_at + TABLE_BLOCK_BITS;
        if (blocks > blocks_allowed || table_bits > table_bits_allowed) {
          inflateEnd(&z);
          refuse(d, "its image data has far more deflate blocks than its rows need");
        }
        /* A stop at a header or a block's end may take no byte: not the end */
        if (result != Z_OK && result != Z_BUF_ERROR) {
          ended = 1;
          break;
        }
      }
    } else if (in_data) {
      break;
    }
    if (length > d->size - at - 12) break;
    at += 12 + length;
  }
  inflateEnd(&z);
  if (produced > needed) refuse(d, "its image data unpacks to more than the picture");
}

/* libpng reads the image data 8 KiB at a time and refuses a file that ends
   in a chunk, so it would give none of the rows a cut file holds. Such a
   file is read as if its last data chunk had been cut where the file ends,
   with its checksum and an end chunk after it: libpng then gives every
   row the data holds and stops at the first it lacks. */
static void mend_cut_image_data(struct Decoder* d) {
  size_t at = 8, data_end = 0;
  int in_data = 0;
  while (d->size - at >= 12) {
    const size_t length = big_endian_at(d->bytes + at);
    const int data = memcmp(d->bytes + at + 4, "IDAT", 4) == 0;
    if (in_data && !data) return; /* the image data is whole */
    in_data |= data;
    if (length > d->size - at - 12) break;
    at += 12 + length;
    if (data) data_end = at;
  }
  if (!in_data) return;
  /* The file ends in a chunk or its header: a data chunk goes on to the
     end, anything else is dropped. */
  const int ends_in_data = d->size - at >= 8 && memcmp(d->bytes + at + 4, "IDAT", 4) == 0;
  const size_t kept = ends_in_data ? d->size : data_end;
  d->mended = (unsigned char*)malloc(kept + 16);
  if (!d->mended) refuse(d, kOutOfMemory);
  memcpy(d->mended, d->bytes, kept);
  size_t end = kept;
  if (ends_in_data) {
    const size_t length = d->size - at - 8;
    put_big_endian(d->mended + at, (uint32_t)length);
    const uLong crc = crc32(crc32(0, NULL, 0), d->mended + at + 4, (uInt)(length + 4));
    put_big_endian(d->mended + end, (uint32_t)crc);
    end += 4;
  }
  static const unsigned char kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  memcpy(d->mended + end, kEnd, sizeof kEnd);
  d->bytes = d->mended;
  d->size = end + sizeof kEnd;
}

static void keep_row(struct Decoder* d, const unsigned char* rgb, unsigned y) {
  uint32_t* out = d->out->pixels + (size_t)y * d->out->kept_width;
  for (unsigned x = 0; x < d->out->kept_width; ++x, rgb += 3)
    out[x] = 0xFF000000u | (uint32_t)rgb[0] << 16 | (uint32_t)rgb[1] << 8 | rgb[2];
}

static void keep_interlaced_rows(struct Decoder* d) {
  for (unsigned y = 0; y < d->out->kept_height; ++y) keep_row(d, d->kept_rows + (size_t)y * d->row_bytes, y);
}

static void* allocate(struct Decoder* d, size_t count, size_t size) {
  void* block = calloc(count, size);
  if (!block) refuse(d, kOutOfMemory);
  return block;
}

static void decode(struct Decoder* d) {
  struct FleetPng* out = d->out;
  if (header_size(d->bytes, d->size, &out->width, &out->height) &&
      (out->width > d->limits.largest_side || out->height > d->limits.largest_side)) {
    out->outcome = FLEET_PNG_TOO_LARGE;
    return;
  }
  mend_cut_image_data(d);
  d->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, d, refuse_on_error, keep_quiet);
  if (!d->png) refuse(d, kOutOfMemory);
  d->info = png_create_info_struct(d->png);
  if (!d->info) refuse(d, kOutOfMemory);
  png_set_read_fn(d->png, d, read_bytes);
  png_set_user_limits(d->png, d->limits.largest_side, d->limits.largest_side);
  /* Every chunk but the header, palette, image data and end is skipped
     unread: colour profiles, texts, gamma, transparency (the pages are
     opaque) and the rest change no pixel the game shows, and a compressed
     profile or text could unpack to megabytes. So libpng holds no chunk but
     the palette, and reads the image data 8 KiB at a time; the limits on
     the chunks it would hold, a mebibyte each and a hundred in all, are
     there should that change. */
  png_set_keep_unknown_chunks(d->png, PNG_HANDLE_CHUNK_NEVER, NULL, -1);
  png_set_keep_unknown_chunks(d->png, PNG_HANDLE_CHUNK_NEVER, (png_const_bytep) "tRNS", 1);
  png_set_chunk_malloc_max(d->png, 1 << 20);
  png_set_chunk_cache_max(d->png, 100);
  /* Benign errors (a palette index past the palette, data after the last
     row) are warnings, and not printed. */
  png_set_benign_errors(d->png, 1);
  png_read_info(d->png, d->info);

  png_uint_32 width = 0, height = 0;
  int bit_depth = 0, colour_type = 0, interlace = 0;
  png_get_IHDR(d->png, d->info, &width, &height, &bit_depth, &colour_type, &interlace, NULL, NULL);
  out->width = width;
  out->height = height;
  const int channels = png_get_channels(d->png, d->info);
  /* Eight bits a sample: the high byte of a 16-bit one, as the game's
     pictures have always been read. Grey and palette pictures become red,
     green and blue; alpha is dropped. */
  png_set_strip_16(d->png);
  if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(d->png);
  if (colour_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(d->png);
  if ((colour_type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(d->png);
  if ((colour_type & PNG_COLOR_MASK_ALPHA) != 0) png_set_strip_alpha(d->png);
  const int passes = png_set_interlace_handling(d->png);
  png_read_update_info(d->png, d->info);
  d->row_bytes = (size_t)width * 3;
  if (png_get_rowbytes(d->png, d->info) != d->row_bytes || png_get_bit_depth(d->png, d->info) != 8)
    refuse(d, "libpng gave another layout than red, green and blue bytes");

  out->kept_width = width < d->limits.kept_width ? width : d->limits.kept_width;
  out->kept_height = height < d->limits.kept_height ? height : d->limits.kept_height;
  out->pixels = (uint32_t*)allocate(d, (size_t)out->kept_width * out->kept_height, sizeof *out->pixels);
  for (size_t i = 0; i < (size_t)out->kept_width * out->kept_height; ++i) out->pixels[i] = 0xFF000000u;
  d->row = (unsigned char*)allocate(d, d->row_bytes, 1);
  const int interlaced = passes > 1;
  if (interlaced) d->kept_rows = (unsigned char*)allocate(d, out->kept_height, d->row_bytes);
  check_image_data(
      d,
      kept_filtered_bytes(width, height, out->kept_height, (size_t)channels * (size_t)bit_depth, interlaced),
      out->kept_height == height);
  d->reading_rows = 1;
  /* Only the kept rows are read: an interlaced picture's passes go over
     the whole picture but the last, which stops at the last kept row. */
  for (int pass = 0; pass < passes; ++pass) {
    const unsigned rows = pass == passes - 1 ? out->kept_height : height;
    for (unsigned y = 0; y < rows; ++y) {
      if (interlaced) {
        png_read_row(d->png, y < out->kept_height ? d->kept_rows + (size_t)y * d->row_bytes : d->row, NULL);
      } else {
        png_read_row(d->png, d->row, NULL);
        keep_row(d, d->row, y);
      }
    }
  }
  if (interlaced) keep_interlaced_rows(d);
  /* What follows the last kept row is not read: the picture is whole as
     far as the game can show it. */
  out->outcome = FLEET_PNG_DECODED;
}

void fleet_png_decode(const uint8_t* bytes, size_t size, struct FleetPngLimits limits, struct FleetPng* out) {
  memset(out, 0, sizeof *out);
  out->outcome = FLEET_PNG_REFUSED;
  /* On the heap, so that what libpng changes before it jumps back is still
     there after the jump. */
  struct Decoder* d = (struct Decoder*)calloc(1, sizeof *d);
  if (!d) {
    snprintf(out->problem, sizeof out->problem, "%s", kOutOfMemory);
    return;
  }
  d->out = out;
  d->limits = limits;
  d->bytes = bytes;
  d->size = size;
  switch (setjmp(d->jump)) {
    case 0: decode(d); break;
    case CUT_SHORT:
      /* Rows not read stay black. */
      if (d->kept_rows) keep_interlaced_rows(d);
      snprintf(out->damage, sizeof out->damage, "%s", kCutShort);
      out->outcome = FLEET_PNG_DECODED;
      break;
    default:
      free(out->pixels);
      out->pixels = NULL;
      out->outcome = FLEET_PNG_REFUSED;
      break;
  }
  png_destroy_read_struct(&d->png, &d->info, NULL);
  free(d->row);
  free(d->kept_rows);
  free(d->mended);
  free(d);
}

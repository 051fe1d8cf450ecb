/* JPEG pictures through libjpeg. libjpeg reports an error by calling a
   function that must not return; ours jumps back into fleet_jpeg_decode.
   Everything between the two is C, so the jump skips no C++ object. */
#include "platform/decode/jpeg_decode.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* After stdio.h: jpeglib.h needs FILE and size_t declared before it. */
#include <jpeglib.h>
/* After jpeglib.h: the codes of the warnings. */
#include <jerror.h>

/* Four bytes a pixel that read as 0xFFRRGGBB in this machine's order. */
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
#define PIXEL_LAYOUT JCS_EXT_ARGB
#else
#define PIXEL_LAYOUT JCS_EXT_BGRA
#endif

#define TEXT_OF(number) #number
#define NUMBER_TEXT(number) TEXT_OF(number)

/* ---- The walk: every scan a file holds, and what it will cost ----

   Before libjpeg decodes anything, the file's markers are followed as
   libjpeg follows them: the frame header for the sizes, sampling and coding
   process, the restart interval, and each scan's header, its data skipped
   up to the next marker that is neither a restart nor a stuffed FF. What a
   scan costs to decode depends on its kind, its blocks and its data, and
   can be told from these alone; a file whose scans would take too long, or
   that has too many, is refused before its first scan is decoded. */

struct ScanPlan {
  int components, Ss, Se, Ah, Al;
  unsigned long long blocks; /* as libjpeg lays the scan out */
};

/* What libjpeg holds of a Huffman table, as the markers so far define it. */
enum HuffmanTable { TABLE_NONE, TABLE_GOOD, TABLE_BAD };

struct Walk {
  int framed, arithmetic, progressive;
  unsigned width, height;
  int components, max_h, max_v;
  int id[MAX_COMPONENTS], h[MAX_COMPONENTS], v[MAX_COMPONENTS];
  unsigned restart_interval;
  int scans;
  int too_many_scans;
  struct ScanPlan plan[FLEET_JPEG_MOST_SCANS];
  unsigned long long data_bytes;
  double work;          /* nanoseconds of this machine's decoding, at worst */
  double interval_work; /* the part of it for restart intervals decoded from nothing */
  /* libjpeg decodes a progressive file, or one whose first scan leaves a
     component out, whole into a buffer of every coefficient of the picture
     before giving a row. */
  int whole_buffered;
  unsigned long long coefficient_bytes;
  /* Huffman tables: [0] DC, [1] AC, by number. */
  enum HuffmanTable huffman[2][NUM_HUFF_TBLS];
  /* A scan goes over coefficients that earlier scans left complete, as no
     encoder writes them. */
  int repeats;
  signed char coefficient_bits[MAX_COMPONENTS][DCTSIZE2]; /* progressive: -1 before a first pass */
  int sequential_scans[MAX_COMPONENTS];
  /* Why libjpeg will refuse the file once its buffer is filled: a marker
     after the first scan of a whole-buffered file that it refuses. */
  const char* refused_later;
};

/* What decoding costs at worst, in nanoseconds of the development machine
   (an 8-core x86-64 at 2.1 GHz, release build, libjpeg-turbo 2.1), each
   constant at or above the worst seen on pictures made to cost the most
   for their size: every coefficient nonzero or of the largest magnitude
   the coding allows, and data as short as the coding can make it.
   bench/picture_decode_worst.cpp holds the costliest of them.

   Huffman coding spends at least a bit on every coefficient it decodes, so
   beyond a few nanoseconds a block its cost follows the data (seen: 27 ns
   a byte of a first pass, 51 of a refinement), except that each restart
   interval begins afresh: an interval that is there and empty still
   decodes its first MCU from zero bits (seen: 600 ns a block of 63
   coefficients). Arithmetic coding can decode a whole block of large
   coefficients from a byte, so its cost follows the blocks alone (seen:
   150 ns a first DC pass, 10 a DC refinement; for 63 AC coefficients
   9.8 us a first pass and 450 ns a refinement). A band is the coefficients
   a scan covers in each block (64 for a sequential scan). */
#define HUFFMAN_BLOCK 12.0                 /* every block, even in a run of empty ones */
#define HUFFMAN_COEFFICIENT 1.0            /* every coefficient of the band, even zero */
#define HUFFMAN_FIRST_BYTE 32.0            /* every byte of a sequential or first scan's data */
#define HUFFMAN_REFINE_BYTE 64.0           /* every byte of a refinement scan's data */
#define HUFFMAN_EMPTY_BLOCK 24.0           /* a block decoded from zero bits... */
#define HUFFMAN_EMPTY_COEFFICIENT 12.0     /* ...and each coefficient of its band */
#define ARITHMETIC_DC_FIRST 200.0          /* a block's first DC pass */
#define ARITHMETIC_DC_REFINE 16.0          /* one more bit of its DC */
#define ARITHMETIC_BLOCK 16.0              /* every block of an AC scan... */
#define ARITHMETIC_FIRST_COEFFICIENT 180.0 /* ...each coefficient of a first pass... */
#define ARITHMETIC_REFINE_COEFFICIENT 8.0  /* ...or of a refinement */
/* A whole-buffered picture's coefficients: libjpeg asks for them at once
   and zeroes each row of blocks as a scan first reaches it, and every page
   is then first touched (seen: 5 to 9 ns a byte on a busy machine, where
   the other costs here came to about twice their quiet ones). */
#define COEFFICIENT_BUFFER_BYTE 4.0

/* The work allowed for the largest picture: 0.7 s at worst, and about two
   thirds of that in practice, as the constants are upper bounds. A
   baseline picture of 4096 x 4096 pixels as detailed as the data-file cap
   allows is costed at about 0.25 s; a flat one in libjpeg's progressive
   script at 0.57 s, most of it its coefficients, and a detailed one is
   refused; one of the game's size, at a few milliseconds. A smaller
   largest side allows work in proportion to its area. */
static double most_work(unsigned largest_side) {
  const double side = largest_side / 4096.0;
  return 700e6 * side * side;
}

static unsigned two_bytes(const uint8_t* at) { return (unsigned)at[0] << 8 | at[1]; }

static unsigned long long round_up(unsigned long long a, unsigned long long b) { return (a + b - 1) / b; }

/* The next marker at or after *at, as libjpeg finds it: bytes that are not
   a marker are passed over (libjpeg warns of them), and so are fill bytes
   of FF and a stuffed FF 00. -1 when the file ends first. */
static int next_marker(const uint8_t* bytes, size_t size, size_t* at) {
  for (;;) {
    while (*at < size && bytes[*at] != 0xFF) ++*at;
    while (*at < size && bytes[*at] == 0xFF) ++*at;
    if (*at >= size) return -1;
    const int marker = bytes[(*at)++];
    if (marker != 0) return marker;
  }
}

static int is_restart(int marker) { return marker >= 0xD0 && marker <= 0xD7; }

/* The length of a scan's data from `at`: up to the next marker that is not
   a restart, or the end of the file. A marker below the frame headers' is
   no marker libjpeg knows, and where a restart is due it passes over it to
   find the next one and decodes on, so the data goes on past it. */
static size_t scan_data_length(const uint8_t* bytes, size_t size, size_t at) {
  size_t i = at;
  while (i < size) {
    if (bytes[i] != 0xFF) {
      ++i;
      continue;
    }
    size_t next = i + 1;
    while (next < size && bytes[next] == 0xFF) ++next;
    if (next >= size) return size - at;
    if (bytes[next] >= 0xC0 && !is_restart(bytes[next])) return i - at;
    i = next + 1;
  }
  return size - at;
}

static int read_frame(struct Walk* w, int marker, const uint8_t* segment, unsigned length) {
  if (w->framed || length < 8) return 0;
  w->framed = 1;
  w->arithmetic = marker >= 0xC8;
  w->progressive = marker == 0xC2 || marker == 0xCA;
  w->height = two_bytes(segment + 3);
  w->width = two_bytes(segment + 5);
  w->components = segment[7];
  if (w->components < 1 || w->components > MAX_COMPONENTS || length != 8 + 3u * w->components) return 0;
  w->max_h = w->max_v = 1;
  for (int c = 0; c < w->components; ++c) {
    const uint8_t* component = segment + 8 + 3 * c;
    w->id[c] = component[0];
    w->h[c] = component[1] >> 4;
    w->v[c] = component[1] & 15;
    /* libjpeg refuses other sampling factors */
    if (w->h[c] < 1 || w->h[c] > 4 || w->v[c] < 1 || w->v[c] > 4) return 0;
    if (w->h[c] > w->max_h) w->max_h = w->h[c];
    if (w->v[c] > w->max_v) w->max_v = w->v[c];
  }
  return 1;
}

/* The MCUs a scan goes over, as libjpeg lays them out, and the blocks of
   each. A single sequential scan of every component is decoded row by row,
   and no further than the rows kept. */
static void lay_out(const struct Walk* w, struct ScanPlan* plan, const int* in_scan, unsigned long long* mcus,
                    unsigned long long* blocks_in_mcu) {
  /* An MCU of one component is one block; of several, each component's
     sampling factors give its blocks. */
  unsigned long long across, down, rows_tall;
  if (plan->components == 1) {
    const int c = in_scan[0];
    across = round_up((unsigned long long)w->width * w->h[c], 8ull * w->max_h);
    down = round_up((unsigned long long)w->height * w->v[c], 8ull * w->max_v);
    rows_tall = round_up(8ull * w->max_v, w->v[c]);
    *blocks_in_mcu = 1;
  } else {
    across = round_up(w->width, 8ull * w->max_h);
    down = round_up(w->height, 8ull * w->max_v);
    rows_tall = 8ull * w->max_v;
    *blocks_in_mcu = 0;
    for (int i = 0; i < plan->components; ++i)
      *blocks_in_mcu += (unsigned long long)w->h[in_scan[i]] * w->v[in_scan[i]];
  }
  plan->blocks = across * down * *blocks_in_mcu;
  if (!w->progressive && w->scans == 1 && plan->components == w->components) {
    /* libjpeg decodes a row of MCUs ahead of the rows it gives */
    const unsigned long long kept = round_up(FLEET_JPEG_KEPT_HEIGHT, rows_tall) + 1;
    if (kept < down) down = kept;
  }
  *mcus = across * down;
}

static double scan_work(const struct Walk* w, const struct ScanPlan* plan, unsigned long long blocks,
                        unsigned long long mcus, unsigned long long blocks_in_mcu,
                        unsigned long long data_bytes, double* interval_work) {
  *interval_work = 0;
  const int dc = !w->progressive || plan->Ss == 0;
  const int refine = w->progressive && plan->Ah != 0;
  const double band = !w->progressive ? 64 : dc ? 1 : plan->Se >= plan->Ss ? plan->Se - plan->Ss + 1 : 0;
  const double n = (double)blocks;
  if (w->arithmetic) {
    if (!w->progressive)
      return n * (ARITHMETIC_DC_FIRST + ARITHMETIC_BLOCK + 63 * ARITHMETIC_FIRST_COEFFICIENT);
    if (dc) return n * (refine ? ARITHMETIC_DC_REFINE : ARITHMETIC_DC_FIRST);
    return n * (ARITHMETIC_BLOCK +
                band * (refine ? ARITHMETIC_REFINE_COEFFICIENT : ARITHMETIC_FIRST_COEFFICIENT));
  }
  const unsigned long long intervals = w->restart_interval ? round_up(mcus, w->restart_interval) : 1;
  *interval_work =
      (double)(intervals * blocks_in_mcu) * (HUFFMAN_EMPTY_BLOCK + band * HUFFMAN_EMPTY_COEFFICIENT);
  return n * (HUFFMAN_BLOCK + band * HUFFMAN_COEFFICIENT) +
         (double)data_bytes * (refine ? HUFFMAN_REFINE_BYTE : HUFFMAN_FIRST_BYTE) + *interval_work;
}

/* libjpeg refuses the file at this marker. Before the first scan it does
   so at once; a whole-buffered file has had every scan before decoded into
   its buffer by then, so the walk refuses it first. 0, as the walk ends. */
static int refused_at(struct Walk* w, const char* why) {
  if (w->scans > 0 && w->whole_buffered && !w->refused_later) w->refused_later = why;
  return 0;
}

static const char* const kUndefinedTable = "a scan uses a Huffman table the file does not define";
static const char* const kDamagedTables = "its Huffman tables are damaged";
static const char* const kDamagedScan = "one of its scan headers is damaged";
static const char* const kRefusedMarker = "a marker after its first scan is one libjpeg refuses";

/* A Huffman table as libjpeg builds it for decoding: no more codes of a
   length than that length can hold beside the shorter ones, none of them
   all ones, and a DC table's symbols no more than 15 bits. */
static enum HuffmanTable huffman_table(const uint8_t* counts, const uint8_t* symbols, unsigned count,
                                       int dc) {
  unsigned long code = 0;
  for (int length = 1; length <= 16; ++length) {
    code += counts[length - 1];
    if (counts[length - 1] && code >= 1ul << length) return TABLE_BAD;
    code <<= 1;
  }
  for (unsigned i = 0; dc && i < count; ++i)
    if (symbols[i] > 15) return TABLE_BAD;
  return TABLE_GOOD;
}

/* The tables of a DHT segment; 0 where libjpeg refuses it. */
static int read_huffman_tables(struct Walk* w, const uint8_t* segment, unsigned length) {
  unsigned left = length - 2;
  const uint8_t* at = segment + 2;
  while (left > 16) {
    const int index = at[0], ac = (index & 0x10) != 0, number = ac ? index - 0x10 : index;
    unsigned count = 0;
    for (int i = 1; i <= 16; ++i) count += at[i];
    left -= 17;
    if (count > 256 || count > left) return refused_at(w, kDamagedTables);
    if (number >= NUM_HUFF_TBLS) return refused_at(w, kDamagedTables);
    w->huffman[ac][number] = huffman_table(at + 1, at + 17, count, !ac);
    at += 17 + count;
    left -= count;
  }
  return left == 0 ? 1 : refused_at(w, kDamagedTables);
}

/* Whether a scan may use Huffman table `number` of its class: 0 where
   libjpeg refuses it. */
static int table_usable(struct Walk* w, int ac, int number) {
  if (number >= NUM_HUFF_TBLS || w->huffman[ac][number] == TABLE_NONE) return refused_at(w, kUndefinedTable);
  if (w->huffman[ac][number] == TABLE_BAD) return refused_at(w, kDamagedTables);
  return 1;
}

/* The tables a Huffman-coded scan decodes with: a sequential scan both of
   each component's, a progressive one those of its band, a DC refinement
   none. */
static int scan_tables_usable(struct Walk* w, const struct ScanPlan* plan, const uint8_t* selectors) {
  if (w->arithmetic) return 1;
  for (int i = 0; i < plan->components; ++i) {
    const int dc = selectors[2 * i] >> 4, ac = selectors[2 * i] & 15;
    const int uses_dc = !w->progressive || (plan->Ss == 0 && plan->Ah == 0);
    const int uses_ac = !w->progressive || plan->Ss != 0;
    if ((uses_dc && !table_usable(w, 0, dc)) || (uses_ac && !table_usable(w, 1, ac))) return 0;
  }
  return 1;
}

/* A progressive scan's band and successive approximation as libjpeg takes
   them: the DC band alone or AC coefficients of one component, and a
   refinement of one bit. */
static int progression_valid(const struct ScanPlan* plan) {
  if (plan->Ss == 0 ? plan->Se != 0 : plan->Ss > plan->Se || plan->Se >= DCTSIZE2 || plan->components != 1)
    return 0;
  return (plan->Ah == 0 || plan->Al == plan->Ah - 1) && plan->Al <= 13;
}

/* Whether the scan goes over coefficients that earlier scans left
   complete: a progressive band refined from another bit than the last
   scan of it left (libjpeg only warns), or a sequential component scanned
   again. */
static void note_repeats(struct Walk* w, const struct ScanPlan* plan, const int* in_scan) {
  for (int i = 0; i < plan->components; ++i) {
    const int c = in_scan[i];
    if (!w->progressive) {
      if (w->sequential_scans[c]++) w->repeats = 1;
      continue;
    }
    for (int k = plan->Ss; k <= plan->Se && k < DCTSIZE2; ++k) {
      signed char* bits = &w->coefficient_bits[c][k];
      if (plan->Ah != (*bits < 0 ? 0 : *bits)) w->repeats = 1;
      *bits = (signed char)plan->Al;
    }
  }
}

/* Every coefficient of the picture, as libjpeg buffers a whole-buffered
   file: each component's blocks, in whole MCUs. */
static unsigned long long coefficient_buffer(const struct Walk* w) {
  unsigned long long bytes = 0;
  for (int c = 0; c < w->components; ++c) {
    const unsigned long long across = round_up((unsigned long long)w->width * w->h[c], 8ull * w->max_h);
    const unsigned long long down = round_up((unsigned long long)w->height * w->v[c], 8ull * w->max_v);
    bytes += round_up(across, w->h[c]) * w->h[c] * round_up(down, w->v[c]) * w->v[c] * sizeof(JBLOCK);
  }
  return bytes;
}

/* The first scan: whether libjpeg buffers the whole picture, and the
   standard tables it gives a sequential Huffman-coded file for the first
   two table numbers of each class that the file leaves undefined. */
static void first_scan(struct Walk* w, int components) {
  w->whole_buffered = w->progressive || components < w->components;
  if (w->whole_buffered) {
    w->coefficient_bytes = coefficient_buffer(w);
    w->work += (double)w->coefficient_bytes * COEFFICIENT_BUFFER_BYTE;
  }
  for (int ac = 0; ac < 2 && !w->progressive; ++ac)
    for (int number = 0; number < 2; ++number)
      if (w->huffman[ac][number] == TABLE_NONE) w->huffman[ac][number] = TABLE_GOOD;
}

/* A scan header; 0 where libjpeg would refuse it, or past the most scans. */
static int read_scan(struct Walk* w, const uint8_t* segment, unsigned length, unsigned long long data_bytes) {
  if (!w->framed || length < 3) return 0;
  const int count = segment[2];
  if (count < 1 || count > MAX_COMPS_IN_SCAN || length != 6 + 2u * count) return refused_at(w, kDamagedScan);
  if (w->scans == FLEET_JPEG_MOST_SCANS) {
    w->too_many_scans = 1;
    return 0;
  }
  struct ScanPlan* plan = &w->plan[w->scans];
  int in_scan[MAX_COMPS_IN_SCAN];
  plan->components = count;
  for (int i = 0; i < count; ++i) {
    int found = -1;
    for (int c = 0; c < w->components && found < 0; ++c)
      if (w->id[c] == segment[3 + 2 * i]) found = c;
    if (found < 0) return refused_at(w, kDamagedScan);
    in_scan[i] = found;
  }
  const uint8_t* tail = segment + 3 + 2 * count;
  plan->Ss = tail[0];
  plan->Se = tail[1];
  plan->Ah = tail[2] >> 4;
  plan->Al = tail[2] & 15;
  /* libjpeg refuses a first scan it cannot decode at once, in its own
     words; a later one only after the scans before it. */
  if (w->scans == 0) {
    first_scan(w, count);
  } else {
    if (w->progressive && !progression_valid(plan)) return refused_at(w, kDamagedScan);
    if (!scan_tables_usable(w, plan, segment + 4)) return 0;
  }
  ++w->scans;
  note_repeats(w, plan, in_scan);
  unsigned long long mcus = 0, blocks_in_mcu = 0;
  lay_out(w, plan, in_scan, &mcus, &blocks_in_mcu);
  w->data_bytes += data_bytes;
  double interval_work = 0;
  w->work += scan_work(w, plan, mcus * blocks_in_mcu, mcus, blocks_in_mcu, data_bytes, &interval_work);
  w->interval_work += interval_work;
  return 1;
}

/* Follows the markers up to the end marker, the end of the file, or the
   first thing libjpeg would refuse; libjpeg stops there too, and it is
   watched as it decodes for a scan the walk did not see. */
static void walk(const uint8_t* bytes, size_t size, struct Walk* w) {
  memset(w->coefficient_bits, -1, sizeof w->coefficient_bits);
  size_t at = 2; /* past the start marker */
  for (;;) {
    const int marker = next_marker(bytes, size, &at);
    if (marker < 0 || marker == 0xD9) return;
    if (marker == 0xD8) {
      refused_at(w, kRefusedMarker);
      return;
    }
    if (is_restart(marker) || marker == 0x01) continue; /* no length, skipped */
    if (at + 2 > size) return;
    const unsigned length = two_bytes(bytes + at);
    const uint8_t* segment = bytes + at;
    const int skipped = (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE || marker == 0xDC;
    if (length > size - at) return;
    if (length < 2) {
      /* libjpeg passes over a segment it skips from its length field alone */
      if (!skipped) return;
      at += 2;
      continue;
    }
    at += length;
    switch (marker) {
      case 0xC0:
      case 0xC1:
      case 0xC2:
      case 0xC9:
      case 0xCA:
        if (!read_frame(w, marker, segment, length)) {
          refused_at(w, kRefusedMarker);
          return;
        }
        break;
      case 0xDD: /* the restart interval, for the scans that follow */
        if (length != 4) {
          refused_at(w, kRefusedMarker);
          return;
        }
        w->restart_interval = two_bytes(segment + 2);
        break;
      case 0xDA: {
        const size_t data = scan_data_length(bytes, size, at);
        if (!read_scan(w, segment, length, data)) return;
        at += data;
        break;
      }
      case 0xC4:
        if (!read_huffman_tables(w, segment, length)) return;
        break;
      case 0xCC:
      case 0xDB: break; /* other tables */
      default:
        if (skipped) break; /* application segments, comments, DNL */
        /* another coding process or an unknown marker: libjpeg refuses it */
        refused_at(w, kRefusedMarker);
        return;
    }
  }
}

/* What makes a file's work more than is allowed, as the player is told. */
static const char* why_too_costly(const struct Walk* w) {
  /* Scans no encoder writes: the same coefficients again, or restart
     intervals there and empty, which libjpeg decodes from nothing. */
  if (w->repeats || w->interval_work * 2 > w->work) return "its scans go over the picture too many times";
  if (w->arithmetic) return "an arithmetic-coded picture this large would take too long to decode";
  return "a picture this large and detailed would take too long to decode";
}

/* ---- Decoding ---- */

struct Decoder {
  struct jpeg_decompress_struct cinfo;
  struct jpeg_error_mgr errors;
  struct jpeg_progress_mgr progress;
  jmp_buf refuse;
  struct FleetJpeg* out;
  const struct Walk* walk;
  int scans_watched;
};

static struct Decoder* decoder_of(j_common_ptr cinfo) { return (struct Decoder*)cinfo->client_data; }

static void refuse(struct Decoder* d, const char* why) {
  snprintf(d->out->problem, sizeof d->out->problem, "%s", why);
  longjmp(d->refuse, 1);
}

static void refuse_on_error(j_common_ptr cinfo) {
  char message[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, message);
  struct Decoder* d = decoder_of(cinfo);
  snprintf(d->out->problem, sizeof d->out->problem, "libjpeg cannot decode it: %s", message);
  longjmp(d->refuse, 1);
}

/* A damaged file can raise a warning for every block; none is printed. The
   first that says the data ends early or cannot be decoded is kept: the
   picture is shown as far as it goes, and the player told why. */
static void note_damage(j_common_ptr cinfo, int level) {
  if (level != -1 || decoder_of(cinfo)->out->damage[0]) return;
  switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE: (*cinfo->err->format_message)(cinfo, decoder_of(cinfo)->out->damage); break;
    default: break;
  }
}

static void print_nothing(j_common_ptr cinfo) { (void)cinfo; }

/* libjpeg calls this before every row of a scan, the first row of a new
   scan included, and the new scan's layout is known by then. It must be
   one the walk saw and costed; otherwise the file is not what the walk
   took it for, and it is refused before that scan is decoded. */
static void watch_scans(j_common_ptr common) {
  const j_decompress_ptr cinfo = (j_decompress_ptr)common;
  struct Decoder* d = decoder_of(common);
  if (cinfo->input_scan_number == d->scans_watched) return;
  d->scans_watched = cinfo->input_scan_number;
  if (d->scans_watched > d->walk->scans) refuse(d, "libjpeg found a scan where its markers showed none");
  const struct ScanPlan* plan = &d->walk->plan[d->scans_watched - 1];
  if (cinfo->comps_in_scan != plan->components || cinfo->Ss != plan->Ss || cinfo->Se != plan->Se ||
      cinfo->Ah != plan->Ah || cinfo->Al != plan->Al ||
      (unsigned long long)cinfo->MCUs_per_row * cinfo->MCU_rows_in_scan * cinfo->blocks_in_MCU !=
          plan->blocks)
    refuse(d, "libjpeg found a scan where its markers showed none");
}

/* A progressive picture's coefficients are held whole until the last scan:
   three full-size components of the largest picture (96 MiB at 4096 pixels
   a side), and libjpeg's buffers beside them. A picture that asks for more
   is refused rather than the memory asked of the system. */
static long most_libjpeg_memory(unsigned largest_side) {
  return 3L * largest_side * largest_side * (long)sizeof(JCOEF) + (32L << 20);
}

static void decode(struct Decoder* d, const uint8_t* bytes, size_t size, unsigned largest_side,
                   const struct Walk* w) {
  struct jpeg_decompress_struct* cinfo = &d->cinfo;
  struct FleetJpeg* out = d->out;
  jpeg_create_decompress(cinfo);
  cinfo->mem->max_memory_to_use = most_libjpeg_memory(largest_side);
  d->walk = w;
  d->progress.progress_monitor = watch_scans;
  cinfo->progress = &d->progress;
  jpeg_mem_src(cinfo, bytes, (unsigned long)size);
  jpeg_read_header(cinfo, TRUE);
  out->width = cinfo->image_width;
  out->height = cinfo->image_height;
  if (out->width > largest_side || out->height > largest_side) {
    out->outcome = FLEET_JPEG_TOO_LARGE;
    return;
  }
  if (w->too_many_scans) refuse(d, "it has more than " NUMBER_TEXT(FLEET_JPEG_MOST_SCANS) " scans");
  if (w->refused_later) refuse(d, w->refused_later);
  if (w->work > most_work(largest_side)) refuse(d, why_too_costly(w));
  /* Scan headers with no data after them: libjpeg would make a grey
     picture of the whole size out of nothing. */
  if (w->data_bytes == 0) refuse(d, "it holds no picture data");
  /* libjpeg turns grey, YCbCr and RGB into RGB, but not CMYK. */
  if (cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK)
    refuse(d, "a CMYK JPEG, which the game cannot show");
  cinfo->out_color_space = PIXEL_LAYOUT;
  /* A file of several scans is decoded whole here, all its scans consumed;
     one of a single scan, row by row as the rows are read. */
  jpeg_start_decompress(cinfo);
  if (cinfo->output_width != out->width || cinfo->output_height != out->height ||
      cinfo->output_components != 4)
    refuse(d, "libjpeg gave another size than the header's");
  /* Only the top-left part is kept: libjpeg turns no more columns than
     that into pixels, and no row below it is read. The colour of a pixel
     at the right edge of the part is smoothed with the next one's, so a
     column of MCUs more is decoded; each row is read over the start of the
     next, which is read after it. */
  out->kept_width = out->width < FLEET_JPEG_KEPT_WIDTH ? out->width : FLEET_JPEG_KEPT_WIDTH;
  out->kept_height = out->height < FLEET_JPEG_KEPT_HEIGHT ? out->height : FLEET_JPEG_KEPT_HEIGHT;
  JDIMENSION across = out->width;
  if (out->kept_width + 8u * cinfo->max_h_samp_factor < out->width) {
    JDIMENSION left = 0;
    across = out->kept_width + 8u * cinfo->max_h_samp_factor;
    const JDIMENSION asked = across;
    jpeg_crop_scanline(cinfo, &left, &across);
    if (left != 0 || across != asked) refuse(d, "libjpeg cannot keep its top-left part");
  }
  const size_t rows_and_overrun = (size_t)out->kept_width * out->kept_height + (across - out->kept_width);
  out->pixels = malloc(rows_and_overrun * sizeof *out->pixels);
  if (!out->pixels) refuse(d, "out of memory while decoding it");
  while (cinfo->output_scanline < out->kept_height) {
    JSAMPROW row = (JSAMPROW)(out->pixels + (size_t)cinfo->output_scanline * out->kept_width);
    jpeg_read_scanlines(cinfo, &row, 1);
  }
  /* What follows the last row kept (rows below, the end marker, trailing
     bytes) is not read. */
  out->outcome = FLEET_JPEG_DECODED;
}

void fleet_jpeg_decode(const uint8_t* bytes, size_t size, unsigned largest_side, struct FleetJpeg* out) {
  struct Decoder d;
  memset(&d, 0, sizeof d);
  memset(out, 0, sizeof *out);
  out->outcome = FLEET_JPEG_REFUSED;
  /* A few kilobytes for the plans of a hundred scans. */
  struct Walk* w = calloc(1, sizeof *w);
  if (!w) {
    snprintf(out->problem, sizeof out->problem, "out of memory while decoding it");
    return;
  }
  walk(bytes, size, w);
  d.out = out;
  d.cinfo.err = jpeg_std_error(&d.errors);
  d.errors.error_exit = refuse_on_error;
  d.errors.emit_message = note_damage;
  d.errors.output_message = print_nothing;
  d.cinfo.client_data = &d;
  if (setjmp(d.refuse)) {
    free(out->pixels);
    out->pixels = NULL;
    out->damage[0] = 0;
    out->outcome = FLEET_JPEG_REFUSED;
  } else {
    decode(&d, bytes, size, largest_side, w);
  }
  jpeg_destroy_decompress(&d.cinfo);
  free(w);
}

// The hundred radio quotes of battle: 1 to 50 the fleet's, 51 to 100 the
// enemy's.
#include "combat/combat.hpp"

namespace fleet {

namespace {
constexpr int kQuotesFile = 1;
constexpr int kQuotes = 100;
}  // namespace

void load_quotes(Game& g) {
  g.p.open_file("data\\quotes.DAT", kQuotesFile, FileMode::Read);
  // After a missing or short file (reported once) nothing more is read, and
  // the entries not read keep what they held.
  for (int k = 1; k <= kQuotes && !g.p.file_failed(kQuotesFile); ++k) {
    std::string quote = g.p.read_file_text_field(kQuotesFile);
    if (!g.p.file_failed(kQuotesFile)) g.quotes[static_cast<size_t>(k)] = std::move(quote);
  }
  g.p.close_files();
}

}  // namespace fleet

#include "platform/headless/headless_backend.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <stdexcept>

#include "platform/decode/decoded_apart.hpp"

namespace fleet {

namespace {

struct NamedKey {
  std::string_view name;
  const std::string& key;
};

const NamedKey kNamedKeys[] = {
    {"up", kKeyUp},       {"down", kKeyDown},           {"left", kKeyLeft},
    {"right", kKeyRight}, {"enter", kKeyEnter},         {"space", kKeySpace},
    {"esc", kKeyEsc},     {"backspace", kKeyBackspace}, {"tab", kKeyTab},
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

ScriptToken parse_word(std::string_view word) {
  for (const NamedKey& named : kNamedKeys)
    if (word == named.name) return ScriptToken{ScriptToken::Kind::Key, named.key, 0.0};
  if (word == "box:yes") return ScriptToken{ScriptToken::Kind::BoxYes, {}, 0.0};
  if (word == "box:no") return ScriptToken{ScriptToken::Kind::BoxNo, {}, 0.0};
  constexpr std::string_view kWait = "wait:";
  if (word.substr(0, kWait.size()) == kWait && word.size() > kWait.size()) {
    const std::string number(word.substr(kWait.size()));
    char* end = nullptr;
    const double seconds = std::strtod(number.c_str(), &end);
    if (end == number.c_str() + number.size() && std::isfinite(seconds) && seconds >= 0)
      return ScriptToken{ScriptToken::Kind::Wait, {}, seconds};
  }
  throw std::invalid_argument("bad key script token: " + std::string(word));
}

}  // namespace

std::vector<ScriptToken> parse_key_script(std::string_view text) {
  std::vector<ScriptToken> tokens;
  size_t i = 0;
  while (i < text.size()) {
    if (is_space(text[i])) {
      ++i;
      continue;
    }
    if (text[i] == '"') {
      const size_t closing = text.find('"', i + 1);
      if (closing == std::string_view::npos)
        throw std::invalid_argument("bad key script token: unclosed " + std::string(text.substr(i)));
      if (closing > i + 1)
        tokens.push_back(
            ScriptToken{ScriptToken::Kind::Text, std::string(text.substr(i + 1, closing - i - 1)), 0.0});
      i = closing + 1;
      continue;
    }
    size_t end = i;
    while (end < text.size() && !is_space(text[end])) ++end;
    tokens.push_back(parse_word(text.substr(i, end - i)));
    i = end;
  }
  return tokens;
}

// ---- sounds ----

uint32_t HeadlessAudio::open(const std::string& name, std::vector<uint8_t> bytes, std::string* refusal) {
  // A sound opened again (every restart opens all forty) keeps its handle,
  // as on the desktop, so a long run holds each name once; the same bytes
  // are not checked again, as a check costs a round trip to a decoder.
  const std::size_t hash = std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  const auto known = std::find(names_.begin(), names_.end(), name);
  const auto handle = static_cast<uint32_t>(known - names_.begin()) + 1;
  if (known != names_.end() && taken_[handle - 1] == Taken{bytes.size(), hash}) {
    log_.push_back({"open", name, 0.0f});
    return handle;
  }
  // The desktop's own check, so a test run refuses exactly the sounds a
  // player's game would.
  const OggVorbisCheck check = check_ogg_vorbis_apart(bytes);
  if (!check.info) {
    if (refusal) *refusal = check.problem;
    return 0;
  }
  log_.push_back({"open", name, 0.0f});
  if (known != names_.end()) {
    taken_[handle - 1] = {bytes.size(), hash};
    return handle;
  }
  names_.push_back(name);
  taken_.push_back({bytes.size(), hash});
  return static_cast<uint32_t>(names_.size());
}

void HeadlessAudio::play(uint32_t handle) { log_.push_back({"play", name_of(handle), 0.0f}); }
void HeadlessAudio::loop(uint32_t handle) { log_.push_back({"loop", name_of(handle), 0.0f}); }
void HeadlessAudio::stop(uint32_t handle) { log_.push_back({"stop", name_of(handle), 0.0f}); }
void HeadlessAudio::set_volume(uint32_t handle, float gain) {
  log_.push_back({"volume", name_of(handle), gain});
}

std::string HeadlessAudio::name_of(uint32_t handle) const {
  if (handle == 0 || handle > names_.size()) return "#" + std::to_string(handle);
  return names_[handle - 1];
}

// ---- the backend ----

HeadlessBackend::HeadlessBackend(double clock_seconds) : clock_(clock_seconds) {}

void HeadlessBackend::set_script(std::vector<ScriptToken> tokens) {
  script_.assign(std::make_move_iterator(tokens.begin()), std::make_move_iterator(tokens.end()));
  typed_ = 0;
  idle_asks_ = 0;
}

void HeadlessBackend::append_script(std::vector<ScriptToken> tokens) {
  script_.insert(script_.end(), std::make_move_iterator(tokens.begin()),
                 std::make_move_iterator(tokens.end()));
  idle_asks_ = 0;
}

namespace {
bool is_key_or_wait(const ScriptToken& token) {
  return token.kind == ScriptToken::Kind::Key || token.kind == ScriptToken::Kind::Wait ||
         (token.kind == ScriptToken::Kind::Text && !token.key.empty());
}
}  // namespace

bool HeadlessBackend::script_used_up() const {
  return std::none_of(script_.begin(), script_.end(), is_key_or_wait);
}

double HeadlessBackend::seconds_since_midnight() { return clock_; }

bool HeadlessBackend::present(const Page&) { return true; }

// One script step per ask that finds the queue empty, so a run does not
// depend on how fast the game polls.
void HeadlessBackend::key_wanted(KeyQueue& keys) {
  if (!keys.empty()) return;
  for (;;) {
    const auto next = std::find_if(script_.begin(), script_.end(), is_key_or_wait);
    if (next == script_.end()) {
      ++idle_asks_;
      if (stop_after_idle_asks_ >= 0 && idle_asks_ >= stop_after_idle_asks_) throw ScriptFinished{};
      return;
    }
    if (next->kind != ScriptToken::Kind::Text) break;
    // A typed text is UTF-8, each character a key pressed on the desktop.
    // The keyboard filter there lets no character beyond ASCII through, so
    // every byte of one is dropped here too, and takes no ask: the game
    // never sees such a key.
    std::optional<KeyCode> key;
    while (!key && typed_ < next->key.size()) key = key_from_character(uint8_t(next->key[typed_++]));
    if (typed_ == next->key.size()) {
      script_.erase(next);
      typed_ = 0;
    }
    if (key) {
      keys.push(*key);
      return;
    }
  }
  const auto next = std::find_if(script_.begin(), script_.end(), is_key_or_wait);
  const ScriptToken token = std::move(*next);
  script_.erase(next);
  if (token.kind == ScriptToken::Kind::Wait)
    clock_ += token.seconds;
  else
    keys.push(KeyCode::from_text(token.key));
}

void HeadlessBackend::idle(KeyQueue&) { ++idles_; }

void HeadlessBackend::wait(double seconds, KeyQueue&) { clock_ += seconds; }

bool HeadlessBackend::ask_continue(int code, const std::string& title, const std::string& text) {
  bool answer = true;
  const auto box = std::find_if(script_.begin(), script_.end(), [](const ScriptToken& token) {
    return token.kind == ScriptToken::Kind::BoxYes || token.kind == ScriptToken::Kind::BoxNo;
  });
  if (box != script_.end()) {
    answer = box->kind == ScriptToken::Kind::BoxYes;
    script_.erase(box);
  }
  boxes_.push_back({code, title, text, answer});
  return answer;
}

}  // namespace fleet

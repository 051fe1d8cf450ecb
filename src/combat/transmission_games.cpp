// The fifteen transmission games of a manual battle. Most share one shape: a
// two-line question, a prompt, a typed answer, an attack sound, an effect
// and a reply, so they are rows of one table. Game 1 (a garbled message) and
// game 8 (attack patterns) keep their own frames.
#include "combat/transmission_games.hpp"

#include <array>
#include <string>

#include "combat/combat.hpp"

namespace fleet {

namespace {

// ---- the table ----

enum class Frame { Standard, Garbled, Pattern };
enum class AnswerKind { Text, Number };

// The two figures a game weighs, V against T, once the answer is known.
enum class Measure {
  None,
  Rush,       // V = 2 × committed, T = enemy
  Condition,  // V = committed × fleet condition, T = 50 × enemy
  Skills,     // V = committed × skills, T = 50 × enemy
  Odds,       // V = the fleet's strength, T = a fresh exchange roll
  Survivors,  // V = the typed number, T = the population
  GatesLeft,  // V = the typed number, T = 0
  Planets,    // V = the system's planets, T = the planet named
  Comets,     // V = the comets shown, T = committed
};

// Unused marks the end of a game's outcomes.
enum class Test { Unused, Always, AtLeast, Below, Above, AtMost, Equal };
enum class Balance { Keep, Add, Set, Scale, AddRush, AddGatesLeft };
enum class Sound { None, OwnHitAfter, EnemyHitAfter, RushCallBefore };
enum class ReplyNumber { None, Planets, Shortfall };

struct Outcome {
  const char* answer = nullptr;  // one lower-case letter; none for a number answer
  Test test = Test::Unused;
  Balance balance = Balance::Keep;
  double amount = 0;
  int own_losses = 0;
  int enemy_losses = 0;
  const char* reply = nullptr;  // none: row 24 keeps the last reply
  ReplyNumber number = ReplyNumber::None;
  Sound sound = Sound::None;
};

struct TransmissionGame {
  int number = 0;
  Frame frame = Frame::Standard;
  const char* line1 = nullptr;
  const char* line2 = nullptr;  // games 8 and 14 add what they drew
  const char* prompt = nullptr;
  AnswerKind answer = AnswerKind::Text;
  Measure measure = Measure::None;
  bool attack_sound = true;
  bool clears_reply_row = false;  // the replies that end in a number are short
  std::array<Outcome, 6> outcomes{};
};

constexpr const char* kInvalidReply = "Those were not the options! ";
constexpr const char* kPatternReply = "It`s like they read minds...";
constexpr int kReplyWidth = 28;

// clang-format off
const std::array<TransmissionGame, kTransmissionGameCount> kTransmissionGames = {{
    {.number = 1, .frame = Frame::Garbled},
    {.number = 2,
     .line1 = "We`re at least half on them!", .line2 = "Let`s rush these Zeth-Ul!   ",
     .prompt = "(y)es / (n)o ? ", .measure = Measure::Rush, .attack_sound = false,
     .outcomes = {{
         {.answer = "y", .test = Test::Above, .balance = Balance::AddRush,
          .reply = "Yeh! Take the fight to them!", .sound = Sound::OwnHitAfter},
         {.answer = "y", .test = Test::Below, .balance = Balance::AddRush,
          .reply = "Damn! They outmaneuvered me!", .sound = Sound::EnemyHitAfter},
         {.answer = "y", .test = Test::Equal, .balance = Balance::AddRush},
         {.answer = "n", .test = Test::Above, .balance = Balance::Add, .amount = -25,
          .reply = "We lost some ground captain!", .sound = Sound::RushCallBefore},
         {.answer = "n", .test = Test::Below, .balance = Balance::Add, .amount = 20,
          .reply = "Good call, they moved fast! ", .sound = Sound::RushCallBefore},
         {.answer = "n", .test = Test::Equal, .sound = Sound::RushCallBefore},
     }}},
    {.number = 3,
     .line1 = "They're using a pincer move.", .line2 = "But I think I can make it...",
     .prompt = "(f)lank 'em / stay (s)afe ",
     .outcomes = {{
         {.answer = "s", .test = Test::Always, .balance = Balance::Add, .amount = 35,
          .reply = "This enemy is way too cocky."},
         {.answer = "f", .test = Test::Always, .balance = Balance::Add, .amount = -40,
          .reply = "They got us pinned down now!"},
     }}},
    {.number = 4,
     .line1 = "Please cap'n, I don't wanna", .line2 = "die here! I need to leave! ",
     .prompt = "(r)etreat / (h)old ",
     .outcomes = {{
         {.answer = "r", .test = Test::Always, .balance = Balance::Scale, .amount = 0.7,
          .reply = "Thank you sir. I'm sorry... "},
         {.answer = "h", .test = Test::Always, .balance = Balance::Set, .amount = 50, .own_losses = 1,
          .reply = "Bastard! He died cos of you!"},
     }}},
    {.number = 5,
     .line1 = "Don't care if it's overkill ", .line2 = "just lemme nuke the freaks! ",
     .prompt = "(n)uke / (c)onserve ammo ",
     .outcomes = {{
         {.answer = "n", .test = Test::Always, .enemy_losses = 1, .reply = "Cleanse that you parasites! "},
         {.answer = "c", .test = Test::Always, .balance = Balance::Set, .amount = 50,
          .reply = "You a damn Ix-Vath lover?   "},
     }}},
    {.number = 6,
     .line1 = "These ships in condition to ", .line2 = "pull off some stunts maybe? ",
     .prompt = "They're (s)turdy / (w)eak ", .measure = Measure::Condition,
     .outcomes = {{
         {.answer = "s", .test = Test::AtLeast, .balance = Balance::Add, .amount = 35,
          .reply = "They're built damn strong!  "},
         {.answer = "s", .test = Test::Below, .balance = Balance::Add, .amount = -35,
          .reply = "Rust bucket`s falling apart!"},
         {.answer = "w", .test = Test::Above, .balance = Balance::Add, .amount = -25,
          .reply = "It's tougher than you think."},
         {.answer = "w", .test = Test::AtMost, .balance = Balance::Add, .amount = 25,
          .reply = "Yeah, the cruisers are weak."},
     }}},
    {.number = 7,
     .line1 = "I hope we have the skills to", .line2 = "take down these Scourgers!  ",
     .prompt = "(p)ull back / (e)ngage ", .measure = Measure::Skills,
     .outcomes = {{
         {.answer = "e", .test = Test::AtLeast, .balance = Balance::Add, .amount = 35,
          .reply = "We got skills and numbers!  "},
         {.answer = "e", .test = Test::Below, .balance = Balance::Add, .amount = -35,
          .reply = "Too few skilled pilots...   "},
         {.answer = "p", .test = Test::Above, .balance = Balance::Add, .amount = -25,
          .reply = "We had the skill to do it..."},
         {.answer = "p", .test = Test::AtMost, .balance = Balance::Add, .amount = 25,
          .reply = "This squad needs training!  "},
     }}},
    {.number = 8, .frame = Frame::Pattern, .line1 = "Cap'n both attack formations"},
    {.number = 9,
     .line1 = "I`ve calculated the odds and", .line2 = "this should just work! Yes? ",
     .prompt = "(y)es / (n)o ", .measure = Measure::Odds,
     .outcomes = {{
         {.answer = "y", .test = Test::AtLeast, .balance = Balance::Add, .amount = 35,
          .reply = "Skill and condition are key!"},
         {.answer = "y", .test = Test::Below, .balance = Balance::Add, .amount = -35,
          .reply = "Skill and condition too low!"},
         {.answer = "n", .test = Test::AtLeast, .balance = Balance::Add, .amount = -35,
          .reply = "Skill & condition were fine."},
         {.answer = "n", .test = Test::Below, .balance = Balance::Add, .amount = 35,
          .reply = "Good call, condition is low."},
     }}},
    {.number = 10,
     .line1 = "This cruiser won`t make it. ", .line2 = "Time for a kamikaze run...  ",
     .prompt = "(d)ie bravely / (l)ive ",
     .outcomes = {{
         {.answer = "d", .test = Test::Always, .balance = Balance::Set, .amount = 82, .own_losses = 1,
          .enemy_losses = 1, .reply = "They died as true heroes.   "},
         {.answer = "l", .test = Test::Always, .reply = "Live to fight another day.  "},
     }}},
    {.number = 11,
     .line1 = "Permission to engage the    ", .line2 = "Ix-Vath at will, sir?       ",
     .prompt = "(y)es / (n)o ", .measure = Measure::Odds,
     .outcomes = {{
         {.answer = "y", .test = Test::AtLeast, .balance = Balance::Add, .amount = 45,
          .reply = "Skill and condition are key!"},
         {.answer = "y", .test = Test::Below, .balance = Balance::Add, .amount = -45,
          .reply = "Skill and condition too low!"},
         {.answer = "n", .test = Test::AtLeast, .balance = Balance::Add, .amount = -45,
          .reply = "Skill & condition were fine."},
         {.answer = "n", .test = Test::Below, .balance = Balance::Add, .amount = 45,
          .reply = "Good call, condition is low."},
     }}},
    {.number = 12,
     .line1 = "Captain, how many survivors ", .line2 = "are we fighting for today?  ",
     .prompt = "The number is: ", .answer = AnswerKind::Number, .measure = Measure::Survivors,
     .outcomes = {{
         {.test = Test::Equal, .balance = Balance::Add, .amount = 50, .reply = "I`m fighting for my family! "},
         {.test = Test::Above, .balance = Balance::Add, .amount = 35, .own_losses = 1, .enemy_losses = 1,
          .reply = "I die so they may live...   "},
         {.test = Test::Below, .balance = Balance::Add, .amount = -35, .reply = "Ugh! There's so few of us..."},
     }}},
    {.number = 13,
     .line1 = "How many more jumpgates `til", .line2 = "we`re free of these slugs?! ",
     .prompt = "To jump still: ", .answer = AnswerKind::Number, .measure = Measure::GatesLeft,
     .outcomes = {{
         // The number is never compared with the gates really left.
         {.test = Test::Above, .balance = Balance::AddGatesLeft, .reply = "Damn! I`m tired of this war!"},
         {.test = Test::Always, .reply = "Damn! I`m tired of this war!"},
     }}},
    {.number = 14,
     .line1 = "I'm going to gravity whip   ", .line2 = "around that planet: #",
     .prompt = "(o)k / (t)oo high!", .measure = Measure::Planets, .clears_reply_row = true,
     .outcomes = {{
         {.answer = "o", .test = Test::AtLeast, .balance = Balance::Add, .amount = 10, .enemy_losses = 1,
          .reply = "That Zeth-Ul didn't see me! "},
         {.answer = "o", .test = Test::Below, .balance = Balance::Add, .amount = -20, .own_losses = 1,
          .reply = "Can`t you count the rings?! "},
         {.answer = "t", .test = Test::AtLeast, .balance = Balance::Add, .amount = -35,
          .reply = "But the planets number", .number = ReplyNumber::Planets},
         {.answer = "t", .test = Test::Below, .balance = Balance::Add, .amount = 35,
          .reply = "Yeah, there's only ", .number = ReplyNumber::Planets},
     }}},
    {.number = 15,
     .line1 = "Are there enough ice comets ", .line2 = "to hide each cruiser?       ",
     .prompt = "(e)nough / (t)oo few!", .measure = Measure::Comets, .clears_reply_row = true,
     .outcomes = {{
         {.answer = "e", .test = Test::AtLeast, .balance = Balance::Add, .amount = 10, .enemy_losses = 1,
          .reply = "Good counting! Nailed `em!  "},
         {.answer = "e", .test = Test::Below, .balance = Balance::Add, .amount = -20, .own_losses = 1,
          .reply = "There weren`t enough comets!"},
         {.answer = "t", .test = Test::AtLeast, .balance = Balance::Add, .amount = -35,
          .reply = "We had enough! Try counting!"},
         {.answer = "t", .test = Test::Below, .balance = Balance::Add, .amount = 35,
          .reply = "Yeah, short by ", .number = ReplyNumber::Shortfall},
     }}},
}};
// clang-format on

// ---- what every game uses ----

// R(n): a fresh draw below n, the product rounded to single precision first.
double draw_below(Game& g, double n) { return floor_value(double(float(n * double(g.p.next_random())))); }

void lose_own_cruiser(Game& g) {
  g.combat.committed_cruisers = store16(double(g.combat.committed_cruisers) - 1.0);
  g.gains.lost_cruisers = store16(double(g.gains.lost_cruisers) + 1.0);
}

void destroy_enemy_cruiser(Game& g) {
  g.voyage.enemy_cruisers = store16(double(g.voyage.enemy_cruisers) - 1.0);
  g.combat.enemy_kills = store16(double(g.combat.enemy_kills) + 1.0);
}

void print_reply(Game& g, const std::string& reply) { g.p.print_at(24, 31, reply); }

void clear_reply_row(Game& g) { print_reply(g, std::string(kReplyWidth, ' ')); }

// One of the four hit sounds, whichever side it suits.
void attack_sound(Game& g) {
  const SoundHandle sounds[] = {g.sounds.snd_attack_h1, g.sounds.snd_attack_h2, g.sounds.snd_attack1,
                                g.sounds.snd_attack2};
  const double pick = draw_below(g, 4) + 1;
  g.p.play_sound(sounds[static_cast<int>(pick) - 1]);
}

int16_t system_planets_here(const Game& g) {
  return g.systems.system_planets[static_cast<size_t>(g.voyage.gate)];
}

// ---- the two games with frames of their own ----

void garbled_transmission(Game& g) {
  g.p.print_at(24, 30, "     TRANSMISSION ERROR!!    ");
  for (int i = 1; i <= 25; ++i) {
    g.p.print_at(25, 31 + i, g.p.char_string(static_cast<int>(draw_below(g, 127)) + 128));
    g.p.print_at(26, 31 + i, g.p.char_string(static_cast<int>(draw_below(g, 127)) + 128));
  }
  g.p.set_text_cursor(27, 31);
  const std::string first = g.p.char_string(static_cast<int>(draw_below(g, 126)) + 128);
  const std::string second = g.p.char_string(static_cast<int>(draw_below(g, 126)) + 128);
  g.p.print_text("(" + first + ") / (" + second + ") ", true);
  // Nothing anyone types makes sense of it.
  g.p.set_text_cursor(27, 45);
  g.combat.transmission_answer = g.p.input_line_text();
  clear_reply_row(g);
  // Two coins, both always thrown: both sides may lose a cruiser.
  if (draw_below(g, 2) == 0) {
    destroy_enemy_cruiser(g);
    print_reply(g, "That's one less slug!!!     ");
  }
  if (draw_below(g, 2) == 0) {
    lose_own_cruiser(g);
    print_reply(g, "You're killing our guys!    ");
  }
  for (SoundHandle h :
       {g.sounds.snd_attack_h1, g.sounds.snd_attack_h2, g.sounds.snd_attack1, g.sounds.snd_attack2})
    g.p.play_sound(h);
}

void attack_pattern(Game& g, const TransmissionGame& game) {
  const int a = static_cast<int>(draw_below(g, 25)) + 97;
  int b = static_cast<int>(draw_below(g, 25)) + 97;
  // Only one second try: the two may still be the same letter.
  if (a == b) b = static_cast<int>(draw_below(g, 25)) + 97;
  const std::string la = g.p.char_string(a), lb = g.p.char_string(b);
  g.p.print_at(25, 31, game.line1);
  g.p.print_at(26, 31, "(" + la + ") and (" + lb + ") are locked!  ");
  g.p.print_at(27, 31, "Use pattern (" + la + ") / (" + lb + ")");
  // Whatever pattern is chosen, the enemy has read it.
  g.p.set_text_cursor(27, 53);
  (void)g.p.input_line_text();
  attack_sound(g);
}

// ---- the shared frame ----

struct Weighed {
  double v = 0;
  double t = 0;
};

bool passes(Test test, Weighed w) {
  switch (test) {
    case Test::Unused: return false;
    case Test::Always: return true;
    case Test::AtLeast: return w.v >= w.t;
    case Test::Below: return w.v < w.t;
    case Test::Above: return w.v > w.t;
    case Test::AtMost: return w.v <= w.t;
    case Test::Equal: return w.v == w.t;
  }
  return false;
}

// What a game drew before its question, or the number typed.
struct Drawn {
  double planet = 0;  // game 14: the planet named
  double comets = 0;  // game 15: the comets shown
  double number = 0;  // games 12 and 13: the typed number
};

Drawn set_up(Game& g, Measure measure) {
  Drawn d;
  if (measure == Measure::Planets) {
    // Drawn even without planets: then the planet named is always 1.
    d.planet = draw_below(g, 2.0 * system_planets_here(g)) + 1;
  }
  if (measure == Measure::Comets) {
    d.comets = draw_below(g, 2.0 * g.combat.committed_cruisers) + 2;
    for (int i = 0; i < static_cast<int>(d.comets); ++i) {
      const double x = draw_below(g, 275) + 185;
      const double y = draw_below(g, 280) + 45;
      g.p.draw_circle(x, y, 4, 11);
      g.p.draw_circle(x, y, 3, 9);
      g.p.draw_circle(x, y, 2, 15);
      g.p.draw_circle(x, y, 1, 15);
    }
  }
  return d;
}

// The figures are weighed only once a valid answer is known: the odds games
// roll for a yes or a no, never for an answer outside the options.
Weighed weigh(Game& g, Measure measure, const Drawn& d) {
  const CombatState& c = g.combat;
  const double own = c.committed_cruisers, enemy = g.voyage.enemy_cruisers;
  switch (measure) {
    case Measure::None: return {};
    case Measure::Rush: return {2.0 * own, enemy};
    case Measure::Condition: return {own * double(g.stats.fleet_condition), 50.0 * enemy};
    case Measure::Skills: return {own * double(g.stats.skills), 50.0 * enemy};
    case Measure::Odds: exchange_roll(g); return {fleet_strength(g), double(g.combat.attack_roll)};
    case Measure::Survivors: return {d.number, double(g.counts.population)};
    case Measure::GatesLeft: return {d.number, 0};
    case Measure::Planets: return {double(system_planets_here(g)), d.planet};
    case Measure::Comets: return {d.comets, own};
  }
  return {};
}

void change_balance(Game& g, const Outcome& o, const Drawn& d) {
  float& b = g.combat.power_balance;
  switch (o.balance) {
    case Balance::Keep: break;
    case Balance::Add: b = float(double(b) + o.amount); break;
    case Balance::Set: b = float(o.amount); break;
    case Balance::Scale: b = float(double(b) * o.amount); break;
    case Balance::AddRush:
      b = float(double(b) + 10.0 * (2.0 * g.combat.committed_cruisers - g.voyage.enemy_cruisers));
      break;
    case Balance::AddGatesLeft: b = float(double(b) + 99.0 - d.number); break;
  }
}

void apply_outcome(Game& g, const Outcome& o, const Drawn& d) {
  if (o.sound == Sound::RushCallBefore)
    g.p.play_sound(draw_below(g, 2) == 0 ? g.sounds.snd_attack_h1 : g.sounds.snd_attack2);
  change_balance(g, o, d);
  for (int i = 0; i < o.own_losses; ++i) lose_own_cruiser(g);
  for (int i = 0; i < o.enemy_losses; ++i) destroy_enemy_cruiser(g);
  if (o.reply) {
    std::string reply = o.reply;
    if (o.number == ReplyNumber::Planets) reply += format_integer(system_planets_here(g)) + " ";
    if (o.number == ReplyNumber::Shortfall)
      reply += format_integer(static_cast<long long>(g.combat.committed_cruisers - d.comets)) + " ";
    print_reply(g, reply);
  }
  if (o.sound == Sound::OwnHitAfter) own_hit_sound(g);
  if (o.sound == Sound::EnemyHitAfter) enemy_hit_sound(g);
}

void invalid_answer(Game& g) {
  g.combat.power_balance = 50;
  lose_own_cruiser(g);
  print_reply(g, kInvalidReply);
}

void standard_game(Game& g, const TransmissionGame& game) {
  Drawn d = set_up(g, game.measure);
  g.p.print_at(25, 31, game.line1);
  std::string line2 = game.line2;
  if (game.measure == Measure::Planets) line2 += format_integer(static_cast<long long>(d.planet)) + " ";
  g.p.print_at(26, 31, line2);
  g.p.set_text_cursor(27, 31);
  g.p.print_text(game.prompt, false);
  if (game.answer == AnswerKind::Number)
    d.number = g.p.input_line_integer();
  else
    g.combat.transmission_answer = g.p.input_line_text();

  if (game.attack_sound) attack_sound(g);
  if (game.clears_reply_row) clear_reply_row(g);

  // Only an exact lower-case letter is an answer: "Y", "yes" and "y " are not.
  const std::string& answer = g.combat.transmission_answer;
  bool understood = game.answer == AnswerKind::Number;
  for (const Outcome& o : game.outcomes)
    if (o.test != Test::Unused && o.answer && answer == o.answer) understood = true;
  if (!understood) {
    invalid_answer(g);
    return;
  }
  const Weighed w = weigh(g, game.measure, d);
  for (const Outcome& o : game.outcomes) {
    if (o.test == Test::Unused) break;
    if (game.answer == AnswerKind::Text && answer != o.answer) continue;
    if (!passes(o.test, w)) continue;
    apply_outcome(g, o, d);
    return;
  }
}

const TransmissionGame& game_numbered(int number) {
  return kTransmissionGames[static_cast<size_t>(number - 1)];
}

}  // namespace

void answer_transmission(Game& g, int number) {
  const TransmissionGame& game = game_numbered(number);
  switch (game.frame) {
    case Frame::Garbled: garbled_transmission(g); return;
    case Frame::Pattern: attack_pattern(g, game); return;
    case Frame::Standard: standard_game(g, game); return;
  }
}

Handover play_transmission_game(Game& g, int number) {
  answer_transmission(g, number);
  if (Handover next = combat_step_update(g)) return next;
  if (game_numbered(number).frame == Frame::Pattern) {
    // The pattern game cannot cost a cruiser, so it skips the defeat test.
    print_reply(g, kPatternReply);
    return std::nullopt;
  }
  if (g.combat.committed_cruisers < 1) {
    g.p.wait_seconds(1);
    g.combat.battle_lost = 1;
    return Scene::BattleEnd;
  }
  return std::nullopt;
}

Scene transmission_chain(Game& g) {
  // Each sweep plays the games in ascending order; the step after a game
  // draws the next one, which this sweep reaches when its number is higher
  // and the next sweep when it is lower.
  for (;;) {
    g.p.set_text_colour(10);
    for (int k = 1; k <= kTransmissionGameCount; ++k) {
      if (g.combat.transmission_id != k) continue;
      if (Handover next = play_transmission_game(g, k)) return *next;
    }
  }
}

}  // namespace fleet

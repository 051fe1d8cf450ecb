// Screens hand control to one another without returning. Here each screen is
// a function that runs until it hands over, then returns the next screen; one
// trampoline runs them, so the stack stays flat however long a game goes on.
#pragma once

#include <optional>

namespace fleet {

struct Game;

enum class Scene {
  RestartProgram,  // "Loading...", seed, palette, data files, sounds
  ChooseColour,    // accent-colour choice
  Title,           // title menu
  Instructions,
  LoadGame,      // "Continue Old Game" slot chooser
  NewGame,       // captain name and intro crawl
  InitialState,  // new-game values
  StartPlay,     // common entry into play
  MainLoop,      // command menu passes with their idle path
  AdvanceTurn,   // turn simulation and turn end
  Roster,        // crew roster
  Harvest,       // harvest screen set-up and key loop
  JumpMenu,      // jump menu set-up and key loop
  Hyperspace,    // hyperspace travel after a jump
  AttackScreen,  // opening of a battle and the combat command menu
  AutoBattle,    // automatic exchanges
  TransmissionChain,
  BattleEnd,  // battle outcome and salvage
  EnemyAmbush,
  SaveAndQuit,
  GameOver,
  Win,
  Credits,
  Exit,
};

// A routine that usually returns to its caller but may hand control to
// another screen instead returns that screen; its caller returns it at once.
using Handover = std::optional<Scene>;

const char* scene_name(Scene s);

// Runs one screen and returns the next.
Scene dispatch(Scene s, Game& g);

// program_start, then the trampoline until the program ends. Returns the
// exit code (ProgramEnded is caught here).
int run_game(Game& g);

}  // namespace fleet

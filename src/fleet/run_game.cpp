/*
 * Runs the game as a trampoline of screens: run_game calls program_start once, then starts at
 * RestartProgram and passes each returned Scene back to dispatch until a screen returns Exit.
 * dispatch maps every Scene to the function that runs that screen, and scene_name maps every Scene
 * to its enumerator's spelling. A ProgramEnded thrown anywhere inside, program_start included,
 * ends the loop, and its exit_code becomes the result. Reaching Exit returns 0.
 */
#include "combat/combat.hpp"
#include "combat/transmission_games.hpp"
#include "fleet/fleet.hpp"
#include "front/front.hpp"
#include "panels/panels.hpp"
#include "voyage/voyage.hpp"

namespace fleet {

const char* scene_name(Scene s) {
  switch (s) {
    case Scene::RestartProgram: return "RestartProgram";
    case Scene::ChooseColour: return "ChooseColour";
    case Scene::Title: return "Title";
    case Scene::Instructions: return "Instructions";
    case Scene::LoadGame: return "LoadGame";
    case Scene::NewGame: return "NewGame";
    case Scene::InitialState: return "InitialState";
    case Scene::StartPlay: return "StartPlay";
    case Scene::MainLoop: return "MainLoop";
    case Scene::AdvanceTurn: return "AdvanceTurn";
    case Scene::Roster: return "Roster";
    case Scene::Harvest: return "Harvest";
    case Scene::JumpMenu: return "JumpMenu";
    case Scene::Hyperspace: return "Hyperspace";
    case Scene::AttackScreen: return "AttackScreen";
    case Scene::AutoBattle: return "AutoBattle";
    case Scene::TransmissionChain: return "TransmissionChain";
    case Scene::BattleEnd: return "BattleEnd";
    case Scene::EnemyAmbush: return "EnemyAmbush";
    case Scene::SaveAndQuit: return "SaveAndQuit";
    case Scene::GameOver: return "GameOver";
    case Scene::Win: return "Win";
    case Scene::Credits: return "Credits";
    case Scene::Exit: return "Exit";
  }
  // Reached only for a value outside the enumerators, such as an integer cast to Scene.
  return "?";
}

Scene dispatch(Scene s, Game& g) {
  switch (s) {
    case Scene::RestartProgram: return restart_program(g);
    case Scene::InitialState: return set_initial_state(g);
    case Scene::StartPlay: return start_play(g);
    case Scene::MainLoop: return main_loop(g);
    case Scene::AdvanceTurn: return advance_turn(g);
    case Scene::Harvest: return harvest_screen(g);
    case Scene::JumpMenu: return jump_menu(g);
    case Scene::Hyperspace: return hyperspace_travel(g);
    case Scene::SaveAndQuit: return save_and_quit(g);
    case Scene::LoadGame: return load_game(g);
    case Scene::ChooseColour: return choose_ui_colour(g);
    case Scene::Title: return title_screen(g);
    case Scene::Instructions: return show_instructions(g);
    case Scene::NewGame: return new_game(g);
    case Scene::GameOver: return game_over_screen(g);
    case Scene::Win: return win_screen(g);
    case Scene::Credits: return credits_screen(g);
    case Scene::Roster: return roster_screen(g);
    case Scene::EnemyAmbush: return enemy_ambush(g);
    case Scene::AttackScreen: return attack_screen(g);
    case Scene::AutoBattle: return auto_battle_exchange(g);
    case Scene::TransmissionChain: return transmission_chain(g);
    case Scene::BattleEnd: return battle_end(g);
    // Exit maps to itself without running anything, so a stray dispatch of it ends the loop again.
    case Scene::Exit: return Scene::Exit;
  }
  // A value outside the enumerators ends the program instead of running any screen.
  return Scene::Exit;
}

int run_game(Game& g) {
  try {
    program_start(g);
    Scene s = Scene::RestartProgram;
    while (s != Scene::Exit) s = dispatch(s, g);
    return 0;
  } catch (const ProgramEnded& ended) {
    return ended.exit_code;
  }
}

}  // namespace fleet

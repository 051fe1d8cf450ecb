// End to end: a star-system catalogue holding values no screen can draw is
// reported once while the program starts, naming ZETH.DAT, the record and the
// field; after "Yes" the game plays through every screen that shows those
// systems (star map, harvest screen, jump menu, arrival, battle picture)
// without another box.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "e2e/runner_support.hpp"
#include "fleet/fleet.hpp"
#include "test_support.hpp"
#include "voyage/catalogue_variant.hpp"

namespace fleet {
namespace {

using namespace fleet::testing;

// From the first command screen (the marker on "Assign Crew"): "Mine Star
// System" and back through "Menu"; "Hunt Nearby Zeth-Ul"; "Jump to New
// System" to the first destination, any key out of hyperspace.
const std::string kHarvestHere = "down enter up enter";
const std::string kHuntHere = "down down enter";
const std::string kJumpToTwo = "down down down down down enter enter space";

struct Route {
  const char* what;
  std::string keys;
  std::vector<Scene> screens;  // each one must be reached
};

const Route kHarvestAtSol{"harvest at Sol", kHarvestHere, {Scene::Harvest, Scene::AdvanceTurn}};
const Route kHuntAtSol{"hunt at Sol", kHuntHere, {Scene::AttackScreen}};
const Route kJumpAndHarvest{"jump to 2 and harvest there",
                            kJumpToTwo + " " + kHarvestHere,
                            {Scene::JumpMenu, Scene::Hyperspace, Scene::Harvest, Scene::AdvanceTurn}};
const Route kJumpAndHunt{"jump to 2 and hunt there",
                         kJumpToTwo + " " + kHuntHere,
                         {Scene::JumpMenu, Scene::Hyperspace, Scene::AttackScreen}};

struct Played {
  std::vector<ErrorBoxShown> boxes;
  std::set<Scene> screens;
  int gate = 0;
};

// The whole program from its start, "Yes" to the first box, then a new game
// and the route's keys, until the game has asked twice more for a key.
Played play(const std::filesystem::path& data, const std::string& keys) {
  HeadlessGame h(data, 36000);
  h.backend.set_script(parse_key_script("box:yes " + new_game_keys() + keys));
  h.backend.set_stop_after_idle_asks(2);
  Played played;
  program_start(h.game);
  Scene s = Scene::RestartProgram;
  try {
    while (s != Scene::Exit) {
      played.screens.insert(s);
      s = dispatch(s, h.game);
    }
  } catch (const ScriptFinished&) {
  } catch (const ProgramEnded&) {
  }
  played.boxes = h.backend.error_boxes();
  played.gate = h.game.voyage.gate;
  return played;
}

TEST(CataloguePlay, BadValuesAreOneBoxAtStartAndNoneInPlay) {
  struct Case {
    const char* what;
    std::vector<FieldChange> changes;
    int code;
    std::string detail;
    std::vector<Route> routes;
  };
  const Case cases[] = {
      {"Sol's star colour 99",
       {{1, 3, "99"}},
       error::kIllegalFunctionCall,
       "data\\ZETH.DAT record 1: star colour 99",
       {kHarvestAtSol, kHuntAtSol}},
      {"star colour 16 in systems 2 to 5",
       {{2, 3, "16"}, {3, 3, "16"}, {4, 3, "16"}, {5, 3, "16"}},
       error::kIllegalFunctionCall,
       "data\\ZETH.DAT record 2: star colour 16\nrecord 3: star colour 16\nrecord 4: star colour 16\n"
       "record 5: star colour 16",
       {kJumpAndHarvest, kJumpAndHunt}},
      {"11 planets in systems 2 to 5",
       {{2, 1, "11"}, {3, 1, "11"}, {4, 1, "11"}, {5, 1, "11"}},
       error::kIllegalFunctionCall,
       "data\\ZETH.DAT record 2: planets 11\nrecord 3: planets 11\nrecord 4: planets 11\nrecord 5: planets "
       "11",
       {kJumpAndHarvest, kJumpAndHunt}},
      {"planets 40000 in system 2",
       {{2, 1, "40000"}},
       error::kOverflow,
       "data\\ZETH.DAT record 2: planets 40000",
       {kJumpAndHarvest}},
      {"every field of Sol wrong",
       {{1, 1, "12"}, {1, 2, "-4"}, {1, 3, "-5"}, {1, 4, "MEDIUM"}},
       error::kIllegalFunctionCall,
       "data\\ZETH.DAT record 1: planets 12\nrecord 1: resource code -4\nrecord 1: star colour -5\n"
       "record 1: yield level \"MEDIUM\"",
       {kHarvestAtSol, kHuntAtSol}},
  };
  for (const Case& c : cases) {
    const DataFolder data("play", catalogue_with(c.changes), true);
    for (const Route& route : c.routes) {
      SCOPED_TRACE(std::string(c.what) + ", " + route.what);
      const Played played = play(data.path, route.keys);
      for (Scene screen : route.screens) EXPECT_TRUE(played.screens.count(screen)) << scene_name(screen);
      if (route.keys.starts_with(kJumpToTwo)) {
        EXPECT_EQ(played.gate, 2);
      }
      ASSERT_GE(played.boxes.size(), 1u);
      EXPECT_EQ(played.boxes[0].code, c.code);
      EXPECT_NE(played.boxes[0].text.find(c.detail), std::string::npos) << played.boxes[0].text;
      for (size_t i = 1; i < played.boxes.size(); ++i)
        ADD_FAILURE() << "a later box: #" << played.boxes[i].code << " " << played.boxes[i].text;
    }
  }
}

}  // namespace
}  // namespace fleet

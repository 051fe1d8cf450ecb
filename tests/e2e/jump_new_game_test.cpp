// End to end: a new game goes straight to the jump menu, jumps one system,
// leaves hyperspace and plays the turn that follows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "e2e/json_reader.hpp"
#include "e2e/runner_support.hpp"

namespace {

using namespace fleet::testing;

// Each step of the turn stores its value in single precision.
struct Single {
  float v;
  Single& operator+=(double d) {
    v = static_cast<float>(static_cast<double>(v) + d);
    return *this;
  }
  Single& operator-=(double d) {
    v = static_cast<float>(static_cast<double>(v) - d);
    return *this;
  }
};

TEST(JumpEndToEnd, NewGameJumpsOneSystemAndPlaysTheTurnAfter) {
  const ScratchFolder scratch = fresh_dir("jump");
  const fs::path& out = scratch.path();
  // From "Assign Crew" five rows down to "Jump to New System", confirm it,
  // confirm the first destination, then any key ends hyperspace.
  const RunnerRun run = run_runner(
      out, {"--clock", "36000", "--keys", new_game_keys() + " down down down down down enter enter space",
            "--state", (out / "state.json").string()});
  ASSERT_EQ(run.exit_code, 0) << read_file(run.file("stderr"));
  const StateJson state = parse_state(read_file(out / "state.json"));

  // The jump (one system): fuel 4, biohealth -2, morale +2, threat 0, and
  // the hull change with 200 navigators, science 5 and skills 6.
  double hull_change = (-10.0 - (1000.0 - 200.0) / (2.0 * 5 + 100.0 + 6)) + 200.0 * 0.01;
  Single fuel{44.0f}, biohealth{69.0f}, morale{35.0f}, condition{82.0f};
  biohealth -= 2;
  morale += 2;
  fuel -= 4;
  condition += static_cast<float>(hull_change);
  // Arriving at gate 2.
  const int gate = 2;
  morale.v = static_cast<float>(static_cast<double>(morale.v) + 5.0 + gate * 0.1);

  // The turn that follows (no menu exit, 200 spies): threat 0 + 2.
  const int enemy_approach = 2;
  // Spy loss S(D) = (991 - 200) / D.
  const double spy = 991.0 - 200.0;
  // Fuel: science 5, 100 on cruiser building, 50 on repair below 95.
  fuel += 5 * 0.01;
  fuel -= spy / 2500;
  fuel -= 100 * 0.001;
  fuel -= 50 * 0.0015;
  fuel -= 0.65;
  // Fleet condition: repair (minerals are plenty), law 78 needs no term,
  // policing 120, spies, not above 68 by then, the gate.
  condition += (50.0 + 6 + static_cast<double>(morale.v)) / 50;
  condition += (120.0 + 6 * 4) / 900;
  condition -= (2000.0 - 200 * 2) / 850;
  ASSERT_LE(condition.v, 68.0f);
  condition -= gate / 100.0;
  // Morale: 12 cruisers, population above 3000, food and water between 35
  // and 60, law 78, 250 entertainers, spies, 120 police, biohealth 67,
  // 50 medics, the gate.
  morale += 12 * 0.08;
  morale += 78.0 / 80;
  morale += 250.0 / (220 - 6);
  morale -= spy / 1000;
  morale -= (200 * 0.012) * (200 * 0.012) * 0.1;
  morale += static_cast<double>(biohealth.v) / 90;
  morale += 50.0 / 500;
  morale += gate / 90.0;
  // Biohealth: medicine, training, entertainers, recycling, spies, morale
  // below 75, population above 2000.
  biohealth += (50 + 5 * 2.5) * 0.005;
  biohealth += 500.0 / 1200;
  biohealth += 250.0 / 1500;
  biohealth += 900.0 / 2500;
  biohealth -= spy / 1000;
  biohealth -= (75 - static_cast<double>(morale.v)) * 0.025;
  biohealth -= 0.87;

  EXPECT_EQ(as_integer(state.at("gate")), gate);
  EXPECT_EQ(as_integer(state.at("enemy_approach")), enemy_approach);
  EXPECT_EQ(as_float(state.at("fuel")), fuel.v);
  EXPECT_EQ(as_float(state.at("biohealth")), biohealth.v);
  EXPECT_EQ(as_float(state.at("morale")), morale.v);
  EXPECT_EQ(as_float(state.at("fleet_condition")), condition.v);
  EXPECT_NEAR(fuel.v, 38.9086, 1e-3);
  EXPECT_NEAR(condition.v, 67.3251, 1e-3);
  EXPECT_NEAR(morale.v, 44.8029, 1e-3);
  EXPECT_NEAR(biohealth.v, 65.8399, 1e-3);
}

}  // namespace

// The star-system catalogue read from ZETH.DAT, and the rules the screens
// derive from a record: resources offered, danger score, yield levels.
#include <algorithm>
#include <string>
#include <vector>

#include "voyage/catalogue_layout.hpp"
#include "voyage/voyage.hpp"

namespace fleet {

namespace {

constexpr int kCatalogueFile = 1;
constexpr long kLastTableIndex = kSystemTableSize - 1;

// A resource is offered for the listed codes and for every code above
// `offered_above` (when there is such a bound).
struct ResourceRule {
  Resource resource;
  std::array<int, 4> codes;  // 0 marks an unused slot: code 0 offers nothing
  std::optional<int> offered_above;
};

constexpr std::array<ResourceRule, 4> kResourceRules{{
    {Resource::Minerals, {}, 0},
    {Resource::Fuel, {2, 5, 6, 8}, std::nullopt},
    {Resource::Food, {4}, 5},
    {Resource::Water, {3, 5}, 6},
}};

}  // namespace

const std::array<ResourceLook, 4> kResourceLooks{{
    {Resource::Minerals, glyph::kMinerals, 7},
    {Resource::Fuel, glyph::kFuel, 5},
    {Resource::Food, glyph::kFood, 10},
    {Resource::Water, glyph::kWater, 9},
}};

namespace {

constexpr std::string_view kCatalogueName = "data\\ZETH.DAT";

// A field that could not be read leaves its entry as it was; the file's
// failure is reported once by the platform.
struct CatalogueFile {
  Platform& p;
  bool text(std::string& into) {
    std::string value = p.read_file_text_field(kCatalogueFile);
    if (p.file_failed(kCatalogueFile)) return false;
    into = std::move(value);
    return true;
  }
  // A number beyond 16 bits is an overflow, stored as 0; the box says where.
  bool integer(int16_t& into, int record, std::string_view field) {
    const int16_t value = p.read_file_integer_field(
        kCatalogueFile, "record " + std::to_string(record) + ": " + std::string(field));
    if (p.file_failed(kCatalogueFile)) return false;
    into = value;
    return true;
  }
};

// One box for the whole file: the first few values the game cannot use,
// each with its record and field, and how many more there are.
std::string describe_faults(const std::vector<CatalogueFault>& faults) {
  constexpr std::size_t kListed = 4;
  std::string text(kCatalogueName);
  for (std::size_t i = 0; i < faults.size() && i < kListed; ++i) {
    const CatalogueFault& fault = faults[i];
    if (i > 0) text += "\n";
    text += (i == 0 ? " record " : "record ") + std::to_string(fault.record) + ": " +
            std::string(fault.field) + " " + fault.value;
  }
  if (faults.size() > kListed) {
    const std::size_t more = faults.size() - kListed;
    text += "\nand " + std::to_string(more) + (more == 1 ? " more value" : " more values");
  }
  return text;
}

}  // namespace

void load_star_systems(Game& g) {
  std::vector<CatalogueFault> faults;
  g.p.open_file(kCatalogueName, kCatalogueFile, FileMode::Read);
  if (!g.p.file_failed(kCatalogueFile)) {
    CatalogueFile file{g.p};
    faults = read_star_system_records(file, g.systems);
  }
  g.p.close_files();
  // The values were made safe as they were read; the player learns of them
  // once here, and no screen meets them later.
  if (!faults.empty()) g.p.fail(error::kIllegalFunctionCall, describe_faults(faults));
}

SystemRecord system_at(Game& g, long index) {
  if (!g.p.check_subscript(index, 0, kLastTableIndex)) return {};
  const StarSystem& s = g.systems;
  const auto i = static_cast<std::size_t>(index);
  return {s.system_names[i], s.system_planets[i], s.system_resource_code[i], s.system_star_colour[i],
          s.system_yield[i]};
}

SystemRecord system_on_course(Game& g, long number) {
  if (number > kLastTableIndex) return {};
  return system_at(g, number);
}

bool resource_available(Resource resource, int code) {
  for (const auto& rule : kResourceRules) {
    if (rule.resource != resource) continue;
    if (rule.offered_above && code > *rule.offered_above) return true;
    return code != 0 && std::find(rule.codes.begin(), rule.codes.end(), code) != rule.codes.end();
  }
  return false;
}

float danger_score(const SystemRecord& system) {
  const int sum = system.planets + system.star_colour;
  return static_cast<float>(static_cast<double>(sum) / 3.3 * 10.0);
}

float danger_score(Game& g, int system) { return danger_score(system_at(g, system)); }

std::optional<double> yield_factor_of(std::string_view level) {
  if (const YieldLevel* found = find_yield_level(level)) return found->factor;
  return std::nullopt;
}

std::string yield_step_down(std::string_view level) {
  if (const YieldLevel* found = find_yield_level(level)) return std::string(found->after_harvest);
  return std::string(level);
}

}  // namespace fleet

// Copies of the game's ZETH.DAT with a few fields changed, in a data folder
// of their own: the catalogues a damaged or edited file would give.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_folder.hpp"
#include "test_support.hpp"

namespace fleet::testing {

// Field `field` (0 name, 1 planets, 2 resource code, 3 star colour, 4 yield
// level) of record `record` (1..100) written as `text`.
struct FieldChange {
  int record;
  int field;
  std::string text;
};

// The game's ZETH.DAT (one record a line, no quoted fields) with `changes`.
inline std::string catalogue_with(const std::vector<FieldChange>& changes) {
  std::ifstream in(source_data_dir() / "ZETH.DAT", std::ios::binary);
  std::vector<std::vector<std::string>> records;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, ',');) fields.push_back(field);
    records.push_back(fields);
  }
  for (const FieldChange& change : changes)
    records.at(static_cast<size_t>(change.record - 1)).at(static_cast<size_t>(change.field)) = change.text;
  std::string text;
  for (const auto& fields : records) {
    for (size_t i = 0; i < fields.size(); ++i) text += (i ? "," : "") + fields[i];
    text += "\n";
  }
  return text;
}

// A folder of its own holding `catalogue` as ZETH.DAT and, when
// `whole_data` is set, every other file of the game's data folder; removed
// when the folder goes.
struct DataFolder {
  ScratchFolder folder;
  std::filesystem::path path = folder.path();
  DataFolder(const std::string& name, const std::string& catalogue, bool whole_data)
      : folder("catalogue_" + name) {
    if (whole_data) {
      for (const auto& entry : std::filesystem::directory_iterator(source_data_dir()))
        if (entry.is_regular_file()) std::filesystem::copy_file(entry.path(), path / entry.path().filename());
    }
    std::ofstream(path / "ZETH.DAT", std::ios::binary | std::ios::trunc) << catalogue;
  }
};

}  // namespace fleet::testing

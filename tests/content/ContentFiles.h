// Access to the authored game data (source tree) and to the content the build generates.
#pragma once

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "models/BoardTracks.h"

namespace content {

inline const std::string kAssetsDir = ZV_ASSETS_DIR;
inline const std::string kDataDir = ZV_DATA_DIR;

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One authored data file, parsed (the parser also rejects invalid UTF-8).
inline const nlohmann::json& gamedata(const std::string& file) {
  static std::map<std::string, nlohmann::json> cache;
  auto it = cache.find(file);
  if (it == cache.end())
    it = cache.emplace(file, nlohmann::json::parse(readFile(kAssetsDir + "/gamedata/" + file + ".json"))).first;
  return it->second;
}

inline const nlohmann::json& careers() { return gamedata("careers").at("careers").at("careerData"); }
inline const nlohmann::json& deck(const std::string& kind) {
  static const std::map<std::string, std::string> files = {
      {"smalldeal", "smalldeal"}, {"bigdeal", "bigdeal"}, {"market", "market"}, {"doodad", "doodads"}};
  return gamedata(files.at(kind)).at(kind + "Deck").at("cards");
}
inline const nlohmann::json& fastTrackSpaces() { return gamedata("fasttrack").at("fasttrack").at("spaces"); }
inline const nlohmann::json& vocab() { return gamedata("vocab_en_us").at("vocab"); }
inline const std::string& gameScreenTemplate() {
  static const std::string text = readFile(kAssetsDir + "/templates/GameScreen.xml");
  return text;
}
// The board as the game reads it from the authored game-screen template.
inline const BoardTracks& board() {
  static const BoardTracks tracks = BoardTracks::fromXml(gameScreenTemplate(), "GameScreen.xml");
  return tracks;
}

inline std::string text(const nlohmann::json& record, const char* key) {
  return record.contains(key) && record[key].is_string() ? record[key].get<std::string>() : std::string();
}
inline double number(const nlohmann::json& record, const char* key) {
  return record.contains(key) && record[key].is_number() ? record[key].get<double>() : 0.0;
}

// Keys whose properties the rules treat specially; spelled exactly as the rules match them.
inline const std::set<std::string> kRentalKeys = {"ДОМ 3/2", "PLEX", "квартирный", "KBAPT.2/1"};
inline const std::set<std::string> kStartupKeys = {"widget", "software"};

}  // namespace content

// The answer viewer's content, built from the world table: for each step of a play (the game's
// step lists, src/tools/answer_steps.h) the lock that step asks for, the rooms its clues are in,
// and a map of the house that marks those places ("where to look"). The builder writes the two
// content prefabs "Answer1" and "Answer2" and one map picture (SVG) per page.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace answerpages {

struct Page {
  int play = 1;
  int no = 0;              // 0-based
  std::vector<int> locks;  // lock rooms this step asks for (none: a hiding place)
  std::vector<int> clueRooms;
  int goal = 0;            // the room where the step is done (the lock's drawer, door or hiding place)
};

// The pages of both plays; problems (a step the table cannot explain, a room no map place
// holds) are appended to `problems`.
std::vector<Page> BuildPages(const nlohmann::json& world, std::vector<std::string>& problems);

// The map's place of a room: walks "back" until a room the map draws; 0 when none.
int MapAnchor(const nlohmann::json& world, int room);

// The content prefab of one play ("Answer1" / "Answer2").
nlohmann::json ContentPrefab(int play, const std::vector<Page>& pages);

// The map picture of a page.
std::string WhereSvg(const nlohmann::json& world, const Page& page);

// Asset paths of the map pictures.
std::string WhereName(int play, int no);

}  // namespace answerpages

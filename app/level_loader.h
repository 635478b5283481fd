#pragma once

#include <string>
#include <vector>

class ChildImport;
class CookedColliders;
struct LevelData;
struct World;

// The level's files, found from the fixed paths the game ships them under: the cave, the
// character (the arm) and the entrance, in the order loadLevel takes them.
// A generated cave needs only the character from files. A file the search finds at several places
// is given as its fixed path (its import fails); loadLevel then stops on the lines that say so.
std::vector<std::string> levelFilePaths(bool shippedCave = true);

// Loads the level into a world whose player exists: the cave and the entrance on the physics,
// the character, the lights and flames. The scenery only dresses the scene; without it the game
// goes on with a line. `import`, when there is one, is the child that has read the files meanwhile.
// False with the line to stop on when there is nothing to play: no cave, no door or keys in it, a
// mesh the physics cannot take, no floor under the start point, a level file found twice.
// `generated`, when given, is a generated cave in memory that takes the place of the shipped cave's
// files: its rock, door, keys and entrance, and its own start. `colliders`, when it holds any, are
// that cave's solids as its proof cooked them (taken, not cooked again).
bool loadLevel(World& world, ChildImport* import, std::string& failure, const LevelData* generated = nullptr,
               CookedColliders* colliders = nullptr);

// spritebuild: draws the game's sprite sheets from the text sources under assets/.
#include <string>
#include <vector>

#include "tools/spritebuild/asset_build.h"

int main(int argc, char** argv) {
  return qwib::spritebuild::runSpritebuild(std::vector<std::string>(argv + 1, argv + argc));
}

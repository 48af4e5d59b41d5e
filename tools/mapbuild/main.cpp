// qwib-mapbuild: compiles the map sources under assets/maps into the page's map data file.
#include <string>
#include <vector>

#include "tools/mapbuild/map_source.h"

int main(int argc, char** argv) { return qwib::mapbuild::runMapbuild(std::vector<std::string>(argv + 1, argv + argc)); }

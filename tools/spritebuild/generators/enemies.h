#pragma once
// The expedition's creature sheets: one function per sheet, found by the "enemy" generator's
// argument (the sheet's id).
#include "tools/spritebuild/generator.h"

namespace qwib::spritebuild {

// The sheets of each file, by id.
struct EnemySheetFn {
  const char* id;
  void (*draw)(GenContext&);
};
extern const EnemySheetFn kDayEnemySheets[];
extern const int kDayEnemySheetCount;
extern const EnemySheetFn kSeaEnemySheets[];
extern const int kSeaEnemySheetCount;
extern const EnemySheetFn kDeepEnemySheets[];
extern const int kDeepEnemySheetCount;

}  // namespace qwib::spritebuild

/*
 * Checks hand-written matchers for save keys against regular expressions that state the same
 * rules. Two lists, one of save slot keys and one of archive and conflict names, go through both,
 * and the two sides must agree on which entries match and on the parts taken out of them. The
 * expressions are the yardstick here, so a change to the shape of a key has to be made in them and
 * in the matchers together.
 */
#include "game/persistence/save_key_shapes.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "game/persistence/save_record_store.h"

namespace qwib {
namespace {

// The hand matchers against the patterns they replace, as regular expressions, over keys
// near each edge: case, the id's version and variant digits, lengths, separators, trailers.
TEST(SaveKeyShapes, AgreeWithThePatternsTheyStandFor) {
  // The third group has to start with 1 to 8 and the fourth with 8, 9, a or b. The patterns built
  // from this ignore case, so a B passes too.
  const std::string uuid = "[0-9a-f]{8}-[0-9a-f]{4}-[1-8][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}";
  const std::regex primary("^(qwib_save|qwib_save_local_slot_[23]|qwib_save_(guest_|registered_)?" + uuid +
                               "_slot_[123])$",
                           std::regex::icase);
  const std::regex guest("^qwib_save_guest_(" + uuid + ")_slot_([123])$", std::regex::icase);
  // A guest key does not match this one: the id must follow qwib_save_ at once, and guest_ is not
  // hexadecimal.
  const std::regex older("^qwib_save_(" + uuid + ")_slot_([123])$", std::regex::icase);
  // The name may hold underscores itself and leaves only the last one before the digits:
  // before_a__12_f gives the group before_a_ and the time 12. before__12_f fails, as nothing is
  // left for the name.
  const std::regex archive("^(before_[a-z_]+)_([0-9]+)_[0-9a-f-]+$", std::regex::icase);
  const std::regex conflict("^conflict_([0-9]+)-[0-9a-f-]+_(local|remote)$", std::regex::icase);

  const std::string id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  const char* keys[] = {
      "qwib_save", "QWIB_SAVE", "qwib_save_", "qwib_savex", "qwib_save_local_slot_2", "qwib_save_local_slot_1",
      "qwib_save_Local_Slot_3", "qwib_save_local_slot_23",
      "qwib_save_0f8fad5b-d9cb-469f-a165-70867728950e_slot_1",
      "qwib_save_guest_0f8fad5b-d9cb-469f-a165-70867728950e_slot_3",
      "qwib_save_registered_0F8FAD5B-D9CB-469F-A165-70867728950E_SLOT_2",
      "qwib_save_guest_0f8fad5b-d9cb-469f-a165-70867728950e_slot_4",
      "qwib_save_guest_0f8fad5b-d9cb-469f-a165-70867728950e_slot_",
      "qwib_save_guest_0f8fad5b-d9cb-469f-a165-70867728950e_slot_11",
      "qwib_save_0f8fad5b-d9cb-069f-a165-70867728950e_slot_1",  // version 0
      "qwib_save_0f8fad5b-d9cb-969f-a165-70867728950e_slot_1",  // version 9
      "qwib_save_0f8fad5b-d9cb-869f-7165-70867728950e_slot_1",  // variant 7
      "qwib_save_0f8fad5b-d9cb-169f-B165-70867728950e_slot_1",  // variant B
      "qwib_save_0f8fad5b-d9cb-469f-c165-70867728950e_slot_1",  // variant c
      "qwib_save_0f8fad5bd9cb-469f-a165-70867728950e0_slot_1",  // a dash moved
      "qwib_save_0f8fad5g-d9cb-469f-a165-70867728950e_slot_1",  // not hexadecimal
      "qwib_save_other_0f8fad5b-d9cb-469f-a165-70867728950e_slot_1",
      "qwib_save_guest_0f8fad5b-d9cb-469f-a165-70867728950e_slot_1x",
  };
  for (const char* key : keys) {
    const std::string k = key;
    EXPECT_EQ(SaveRecordStore::isPrimarySaveSlotKey(k), std::regex_match(k, primary)) << k;
    // Each key is tried with both prefixes. Whether it matches is asserted before the parts are
    // compared, because m holds groups only after a match. The id is expected in the key's own
    // case.
    for (const auto& [prefix, pattern] : {std::pair{"qwib_save_guest_", &guest}, std::pair{"qwib_save_", &older}}) {
      std::smatch m;
      const bool expected = std::regex_match(k, m, *pattern);
      auto got = matchUuidSlotKey(k, prefix);
      ASSERT_EQ(got.has_value(), expected) << prefix << " " << k;
      if (got) {
        EXPECT_EQ(got->uuid, m[1].str()) << k;
        EXPECT_EQ(got->slot, std::stoi(m[2].str())) << k;
      }
    }
  }
  EXPECT_TRUE(isSaveKeyUuid(id));

  const char* rests[] = {
      "before_import_1700000000000_" "0f8fad5b-d9cb", "BEFORE_Import_17_ab", "before_load_recovery_12_a-b",
      "before_a__12_f", "before__12_f", "before_x_12_", "before_x__f", "before_x_12_34_ab", "before_x_12x_ab",
      "before_x_12_abcdefg", "before_x1_12_ab", "before_", "before_x_12-ab", "after_x_12_ab",
      "conflict_1700-abc_local", "CONFLICT_1700-ABC_REMOTE", "conflict_1700-abc-12_local", "conflict_1700_abc_local",
      "conflict_-abc_local", "conflict_17-_local", "conflict_17-ab_locals", "conflict_17-ab_", "conflict_17-ab",
      "conflict_17-ag_local", "conflict_17a-b_remote",
  };
  for (const char* rest : rests) {
    const std::string r = rest;
    std::smatch m;
    const bool isArchive = std::regex_match(r, m, archive);
    auto gotArchive = matchArchiveKey(r);
    ASSERT_EQ(gotArchive.has_value(), isArchive) << r;
    if (gotArchive) {
      EXPECT_EQ(gotArchive->group, m[1].str()) << r;
      // The time stays text and is compared digit for digit, so a long one cannot overflow here.
      EXPECT_EQ(gotArchive->time, m[2].str()) << r;
    }
    const bool isConflict = std::regex_match(r, m, conflict);
    auto gotConflict = matchConflictKey(r);
    ASSERT_EQ(gotConflict.has_value(), isConflict) << r;
    if (gotConflict) EXPECT_EQ(*gotConflict, m[1].str()) << r;
  }
}

}  // namespace
}  // namespace qwib

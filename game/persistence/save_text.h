#pragma once
// The save text: the one text form of a saved game in every store (browser
// storage, record store, cloud slot files, uploads, exported files).
//
// Current form: base64 of the UTF-8 bytes of the JSON text, each XORed with the
// save key. Readers also take the plain JSON text and the legacy form (one byte
// per UTF-16 code unit, XORed the same way), which older builds wrote.
//
// Save texts are outside input (a player can edit or import them): reading
// refuses texts over kMaxSaveTextBytes and JSON nested deeper than kMaxSaveDepth
// with a SaveError, never with a crash or a partial value.
#include <cstddef>
#include <string>
#include <string_view>

#include "game/base/json.h"

namespace qwib {

// The XOR key of the save text: 18 ASCII characters, fixed for the life of the
// format (a build with another key cannot read older saves). It only keeps the
// text from being read or edited at a glance: it is obfuscation, not security,
// and nothing may treat a save text as tamper-proof or secret.
inline constexpr std::string_view kSaveKey = "qwib~popcorn~flock";
static_assert(kSaveKey.size() == 18);

// The one size rule of saves: a save text is at most kMaxSaveTextBytes, in every store, export file
// and cloud slot (the host's export payload limit and the import limit are this constant). Base64
// writes 4 characters for 3 bytes, so the JSON a save text holds is at most kMaxSaveJsonBytes of
// UTF-8. A text is read (loaded or imported) only where the save text its state writes back (the
// persistable state with its expedition backup, encoded) leaves kSaveTextReadHeadroomBytes of the
// limit free: room for the records the game's own load completes and for play to go on, so whatever
// loads or imports can be saved and exported.
inline constexpr std::size_t kMaxSaveTextBytes = 2 * 1024 * 1024;
inline constexpr std::size_t kMaxSaveJsonBytes = kMaxSaveTextBytes / 4 * 3;
inline constexpr std::size_t kSaveTextReadHeadroomBytes = 64 * 1024;
// Objects and arrays on the deepest path, the root counting as 1.
inline constexpr int kMaxSaveDepth = 256;

// Whether encodeSaveText(json) leaves `headroom` bytes of kMaxSaveTextBytes free (without encoding it).
bool fitsSaveText(std::string_view json, std::size_t headroom = 0);

// JSON text (UTF-8) -> current form. Ill-formed UTF-8 is written as U+FFFD, as
// a browser's encoder does for lone surrogates.
std::string encodeSaveText(std::string_view json);

// Current or legacy form -> text (UTF-8). Throws SaveError "save_text_invalid_base64"
// when the text is not base64 by the browser's atob rules, "save_text_too_large"
// over kMaxSaveTextBytes.
std::string decodeSaveText(std::string_view saveText);

// A stored text of any form -> its JSON value (not necessarily an object).
// Throws SaveError "save_text_too_large", "save_json_too_deep" or "save_json_invalid".
Json parseSaveJson(std::string_view storedText);

}  // namespace qwib

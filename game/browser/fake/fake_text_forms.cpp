/*
 * Splits accented Latin letters into a base letter and a combining mark, working through UTF-8
 * text one code point at a time. normalize() tries the compatibility forms first when the form
 * asks for them, then the accent tables, and otherwise copies the original bytes. The helpers
 * append to the output and return true only if they handled the code point, so a false leaves the
 * output untouched.
 */
#include "game/browser/fake/fake_text_forms.h"

#include <cstdint>

#include "game/base/utf8.h"

namespace qwib {
namespace {

// One upper-case letter with its ASCII base and single mark. The lower-case base is derived as
// base + 0x20, so base must be an ASCII capital.
struct FakeDecomposition {
  uint32_t code;
  char base;
  uint32_t mark;
};

constexpr uint32_t kGrave = 0x300, kAcute = 0x301, kCirc = 0x302, kTilde = 0x303, kMacron = 0x304,
                   kBreve = 0x306, kDot = 0x307, kDiaer = 0x308, kRing = 0x30A, kDblAcute = 0x30B,
                   kCaron = 0x30C, kCedilla = 0x327, kOgonek = 0x328;

// Upper-case forms; the lower-case letter is the next code point (Latin Extended-A) or
// 0x20 above (Latin-1), handled below.
constexpr FakeDecomposition kFakeLatin1[] = {
    {0xC0, 'A', kGrave}, {0xC1, 'A', kAcute}, {0xC2, 'A', kCirc},  {0xC3, 'A', kTilde}, {0xC4, 'A', kDiaer},
    {0xC5, 'A', kRing},  {0xC7, 'C', kCedilla}, {0xC8, 'E', kGrave}, {0xC9, 'E', kAcute}, {0xCA, 'E', kCirc},
    {0xCB, 'E', kDiaer}, {0xCC, 'I', kGrave}, {0xCD, 'I', kAcute}, {0xCE, 'I', kCirc},  {0xCF, 'I', kDiaer},
    {0xD1, 'N', kTilde}, {0xD2, 'O', kGrave}, {0xD3, 'O', kAcute}, {0xD4, 'O', kCirc},  {0xD5, 'O', kTilde},
    {0xD6, 'O', kDiaer}, {0xD9, 'U', kGrave}, {0xDA, 'U', kAcute}, {0xDB, 'U', kCirc},  {0xDC, 'U', kDiaer},
    {0xDD, 'Y', kAcute},
};

// Only letters whose lower case is the next code point belong here. 0x178 does not: 0x179 after it
// is another capital, so fakeDecompose() treats it apart.
constexpr FakeDecomposition kFakeLatinExtA[] = {
    {0x100, 'A', kMacron}, {0x102, 'A', kBreve}, {0x104, 'A', kOgonek}, {0x106, 'C', kAcute},
    {0x108, 'C', kCirc},   {0x10A, 'C', kDot},   {0x10C, 'C', kCaron},  {0x10E, 'D', kCaron},
    {0x112, 'E', kMacron}, {0x114, 'E', kBreve}, {0x116, 'E', kDot},    {0x118, 'E', kOgonek},
    {0x11A, 'E', kCaron},  {0x11C, 'G', kCirc},  {0x11E, 'G', kBreve},  {0x120, 'G', kDot},
    {0x122, 'G', kCedilla}, {0x124, 'H', kCirc}, {0x128, 'I', kTilde},  {0x12A, 'I', kMacron},
    {0x12C, 'I', kBreve},  {0x12E, 'I', kOgonek}, {0x134, 'J', kCirc},  {0x136, 'K', kCedilla},
    {0x139, 'L', kAcute},  {0x13B, 'L', kCedilla}, {0x13D, 'L', kCaron}, {0x143, 'N', kAcute},
    {0x145, 'N', kCedilla}, {0x147, 'N', kCaron}, {0x14C, 'O', kMacron}, {0x14E, 'O', kBreve},
    {0x150, 'O', kDblAcute}, {0x154, 'R', kAcute}, {0x156, 'R', kCedilla}, {0x158, 'R', kCaron},
    {0x15A, 'S', kAcute},  {0x15C, 'S', kCirc},  {0x15E, 'S', kCedilla}, {0x160, 'S', kCaron},
    {0x162, 'T', kCedilla}, {0x164, 'T', kCaron}, {0x168, 'U', kTilde}, {0x16A, 'U', kMacron},
    {0x16C, 'U', kBreve},  {0x16E, 'U', kRing},  {0x170, 'U', kDblAcute}, {0x172, 'U', kOgonek},
    {0x174, 'W', kCirc},   {0x176, 'Y', kCirc},  {0x179, 'Z', kAcute},  {0x17B, 'Z', kDot},
    {0x17D, 'Z', kCaron},
};

bool fakeDecompose(uint32_t c, std::string& out) {
  for (const FakeDecomposition& d : kFakeLatin1) {
    // For example 0xE9 is 0xC9 + 0x20, so it gives 'E' + 0x20 = 'e' followed by mark 0x301. The
    // highest match is 0xDD + 0x20 = 0xFD, below the second table's first code.
    if (c == d.code || c == d.code + 0x20) {
      out.push_back(c == d.code ? d.base : static_cast<char>(d.base + 0x20));
      appendUtf8(out, d.mark);
      return true;
    }
  }
  // This pair breaks both patterns: the small letter is 0xFF, its capital 0x178, so neither offset
  // links them.
  if (c == 0xFF) {
    out.push_back('y');
    appendUtf8(out, kDiaer);
    return true;
  }
  if (c == 0x178) {
    out.push_back('Y');
    appendUtf8(out, kDiaer);
    return true;
  }
  for (const FakeDecomposition& d : kFakeLatinExtA) {
    // For example 0x101 is 0x100 + 1 and gives 'a' with the macron 0x304.
    if (c == d.code || c == d.code + 1) {
      out.push_back(c == d.code ? d.base : static_cast<char>(d.base + 0x20));
      appendUtf8(out, d.mark);
      return true;
    }
  }
  return false;
}

// Compatibility forms: ligatures and the fullwidth ASCII block.
bool fakeCompatibility(uint32_t c, std::string& out) {
  switch (c) {
    case 0xFB00: out += "ff"; return true;
    case 0xFB01: out += "fi"; return true;
    case 0xFB02: out += "fl"; return true;
    case 0x132: out += "IJ"; return true;
    case 0x133: out += "ij"; return true;
    case 0x17F: out += "s"; return true;
    case 0xA0: out += " "; return true;
    default: break;
  }
  // The block runs parallel to ASCII 0x21 to 0x7E: 0xFF21 becomes 0x20 + 0x21 = 0x41, 'A'.
  if (c >= 0xFF01 && c <= 0xFF5E) {
    out.push_back(static_cast<char>(c - 0xFF01 + 0x21));
    return true;
  }
  return false;
}

}  // namespace

std::string FakeTextForms::normalize(std::string_view text, std::string_view form) {
  // Counts each request, including those that return the text unchanged.
  ++calls;
  const bool decompose = form == "NFD" || form == "NFKD";
  // A form name other than these two, known or not, returns a plain copy.
  if (!decompose) return std::string(text);
  const bool compatibility = form == "NFKD";
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size();) {
    uint32_t c = 0;
    const size_t n = decodeUtf8Scalar(text, i, c);
    // The order matters: a compatibility match ends the work on this code point, and the bytes are
    // copied only if both helpers decline. Under "NFD" the ligature 0xFB01 is therefore copied,
    // under "NFKD" it becomes "fi". Marks already separate in the text are copied where they
    // stand.
    if (!(compatibility && fakeCompatibility(c, out)) && !fakeDecompose(c, out)) out.append(text.substr(i, n));
    // Advances by the bytes just decoded; n must be at least 1, or the loop would never end.
    i += n;
  }
  return out;
}

}  // namespace qwib

/*
 * Turns the page's JSON text into an InvokeMessage, and makes and compares the channel's token.
 * Parsing goes from the size limit through a rewriting pass, which bounds the nesting and repairs
 * surrogate escapes, to the JSON parser and finally the checks on the members.
 */
#include "src/main/invoke_message.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace qwib::host {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of a "\uXXXX" escape at `i`, or -1.
int escapeUnit(std::string_view s, std::size_t i) {
  // The length test also covers an index past the end, which prepare() relies on when it looks six
  // characters ahead.
  if (i + 6 > s.size() || s[i] != '\\' || s[i + 1] != 'u') return -1;
  int v = 0;
  for (std::size_t k = i + 2; k < i + 6; ++k) {
    int h = hexValue(s[k]);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

// Checks the nesting depth and rewrites unpaired surrogate escapes; false when too deep.
bool prepare(std::string_view in, std::string& out) {
  // Enough for the whole result: a replacement escape is as long as the one it replaces, and the
  // rest is copied.
  out.reserve(in.size());
  int depth = 0;
  bool inString = false;
  std::size_t i = 0;
  while (i < in.size()) {
    if (!inString) {
      char c = in[i++];
      if (c == '"') inString = true;
      if (c == '[' || c == '{') {
        // The 64th open level passes and the 65th fails. Brackets inside strings are not counted.
        if (++depth > kInvokeNestingLimit) return false;
      }
      if (c == ']' || c == '}') --depth;
      out += c;
      continue;
    }
    // Most of a text needs no look: up to its next quote or escape it is copied at once.
    std::size_t stop = std::min(in.find_first_of("\"\\", i), in.size());
    out.append(in.substr(i, stop - i));
    i = stop;
    // An unterminated string ends the pass here; the JSON parser then refuses it.
    if (i == in.size()) break;
    if (in[i] == '"') {
      inString = false;
      out += '"';
      ++i;
      continue;
    }
    int unit = escapeUnit(in, i);
    int next = escapeUnit(in, i + 6);
    if (unit >= 0xD800 && unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
      out.append(in.substr(i, 12));
      i += 12;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      out += "\\uFFFD";
      // Only the lone half is skipped; an escape after it is examined on its own.
      i += 6;
    } else {
      out.append(in.substr(i, 2));
      i += 2;
    }
  }
  return true;
}

}  // namespace

HostResult<InvokeMessage> parseInvokeMessage(std::string_view jsonText) {
  if (jsonText.size() > kInvokeMessageLimit) return HostResult<InvokeMessage>::failure("invoke message too large");
  std::string text;
  if (!prepare(jsonText, text)) return HostResult<InvokeMessage>::failure("invoke message nested too deeply");
  // With exceptions off, bad JSON yields a discarded value.
  Json message = Json::parse(text, nullptr, false);
  if (message.is_discarded()) return HostResult<InvokeMessage>::failure("invoke message is not JSON");
  if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
    return HostResult<InvokeMessage>::failure("invoke message has no command name");
  }
  InvokeMessage out;
  // A token that is not a string is treated as absent.
  if (message.contains("token") && message["token"].is_string()) out.token = message["token"].get<std::string>();
  out.command = message["cmd"].get<std::string>();
  // Without args the member stays null, so a command that needs an argument reports it missing.
  if (message.contains("args")) out.args = std::move(message["args"]);
  return HostResult<InvokeMessage>::success(std::move(out));
}

std::string makeInvokeToken() {
  unsigned char bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // continues from what it has.
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("no random source for the invoke channel");
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    // High digit first: byte 0x3F gives "3f".
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  return token;
}

bool invokeTokenMatches(std::string_view given, std::string_view expected) {
  if (expected.empty() || given.size() != expected.size()) return false;
  unsigned char diff = 0;
  // Differences are collected without an early exit: "a1" against "a2" leaves 3, and only a zero
  // result matches.
  for (std::size_t i = 0; i < given.size(); ++i) diff |= static_cast<unsigned char>(given[i] ^ expected[i]);
  return diff == 0;
}

}  // namespace qwib::host

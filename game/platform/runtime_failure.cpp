/*
 * Turns a caught failure into text, sends a shortened copy over the host channel and puts a modal
 * reload overlay on the page. showRuntimeFailure logs before it looks for an existing overlay, so
 * a later failure is still logged while the first overlay stays. The overlay carries its styles
 * inline and is found again by its element id; its button works through a click listener on the
 * Dom, not through the markup.
 */
#include "game/platform/runtime_failure.h"

#include "game/base/json.h"
#include "game/browser/browser.h"
#include "game/browser/dom.h"
#include "game/browser/host_channel.h"
#include "game/browser/markup.h"
#include "game/browser/windows.h"

namespace qwib {

namespace {

constexpr std::string_view kOverlayId = "runtime-failure";
constexpr std::string_view kTitleId = "runtime-failure-title";
constexpr std::string_view kReloadId = "runtime-failure-reload";
constexpr std::string_view kOverlayStyle =
    "position:fixed;inset:0;z-index:2147483647;background:#10131feb;display:grid;place-content:center;gap:18px;"
    "padding:32px;color:#fff;font:20px Tiny5,monospace;text-align:center";
constexpr std::string_view kButtonStyle =
    "padding:14px 28px;border:3px solid #a5d4c8;background:#24283b;color:white;font:inherit;cursor:pointer";

constexpr RuntimeFailureTexts kEnglish{
    "Qwib needs to reload",
    "Unable to continue. Reload to try again from your last save.",
    "RELOAD",
};
constexpr RuntimeFailureTexts kPortuguese{
    "Qwib precisa recarregar",
    "Não foi possível continuar. Recarregue para tentar novamente a partir do último save.",
    "RECARREGAR",
};

// Length of the UTF-8 sequence a lead byte starts; 1 for a stray byte.
size_t sequenceLength(unsigned char lead) {
  // Tested from the highest lead byte down, so one comparison settles each range: 0xE2 fails the
  // first two and gives 3. Continuation bytes (0x80 to 0xBF) fall through to 1.
  if (lead >= 0xF8) return 1;
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

FailureValue FailureValue::fromException(const std::exception& error) {
  FailureValue v;
  v.isErrorObject = true;
  v.name = "Error";
  v.message = error.what();
  v.text = "Error: " + v.message;
  return v;
}

FailureValue FailureValue::fromText(std::string text) {
  FailureValue v;
  v.text = std::move(text);
  return v;
}

std::string runtimeFailureMessage(const FailureValue& error) {
  if (!error.isErrorObject) return error.text;
  if (!error.stack.empty()) return error.stack;
  return error.name + ": " + error.message;
}

std::string truncateUtf16(std::string_view text, size_t units) {
  size_t used = 0;
  size_t i = 0;
  while (i < text.size()) {
    size_t length = sequenceLength(static_cast<unsigned char>(text[i]));
    // A sequence cut short by the end of the text is walked byte by byte, so i never passes
    // text.size().
    if (i + length > text.size()) length = 1;
    size_t cost = length == 4 ? 2 : 1;  // beyond the BMP: a surrogate pair
    // With units = 3, two ASCII letters and then a four-byte emoji stop here: 2 + 2 exceeds 3, so
    // just the two letters are returned.
    if (used + cost > units) break;
    used += cost;
    i += length;
  }
  return std::string(text.substr(0, i));
}

const RuntimeFailureTexts& runtimeFailureTexts(std::string_view documentLanguage, std::string_view browserLanguage) {
  // A document language that is set wins even when it is not Portuguese: "en" with a browser set
  // to "pt-BR" gives English.
  std::string_view language = documentLanguage.empty() ? browserLanguage : documentLanguage;
  return language.substr(0, 2) == "pt" ? kPortuguese : kEnglish;
}

void logRuntimeFailure(Browser& browser, std::string_view phase, const FailureValue& error) noexcept {
  try {
    if (!browser.hostChannel || !browser.hostChannel->available()) return;
    Json args = Json::object();
    args["phase"] = truncateUtf16(phase, kFailurePhaseLimit);
    args["message"] = truncateUtf16(runtimeFailureMessage(error), kFailureMessageLimit);
    // The answer is not awaited, and a rejection is dropped.
    browser.hostChannel->invoke("log_runtime_failure", args, nullptr, nullptr);
  } catch (...) {
    // The reporter never fails its caller.
  }
}

void showRuntimeFailure(Browser& browser, std::string_view phase, const FailureValue& error) {
  logRuntimeFailure(browser, phase, error);
  Dom& dom = *browser.dom;
  if (dom.exists(kOverlayId)) return;

  const RuntimeFailureTexts& texts = runtimeFailureTexts(dom.documentLanguage(), dom.browserLanguage());
  MarkupBuilder b;
  b.open("section")
      .attr("id", kOverlayId)
      .attr("role", "alertdialog")
      .attr("aria-modal", "true")
      .attr("aria-labelledby", kTitleId)
      .attr("style", kOverlayStyle);
  b.open("h1").attr("id", kTitleId).text(texts.title).close();
  b.element("p", texts.message);
  b.open("button").attr("id", kReloadId).attr("style", kButtonStyle).text(texts.button).close();

  Windows* windows = browser.windows;
  // The listener outlives this call, so it holds the windows pointer by value and compares the
  // click's target id itself.
  dom.addEventListener("click", [windows](DomEvent& event) {
    if (event.targetId == kReloadId && windows) windows->reload();
  });
  // Inert first, so the overlay appended next stays live.
  dom.makeBodyChildrenInert();
  dom.appendMarkup(Dom::kBody, b.build());
  // Focus comes last, since the button exists only once the markup is in the page.
  dom.focus(kReloadId);
}

}  // namespace qwib

/*
 * Computes, formats and draws a countdown to a fixed moment. The update step must run before
 * drawing, because drawing only paints the texts stored by the last rebuild.
 */
#include "game/ui/windows/next_update_sign.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qwib {

namespace {

// Days since 1970-01-01 of a civil date (Howard Hinnant's days_from_civil).
constexpr long long signDaysFromCivil(long long y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the end.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of that March-based year: for 28 October, (153 * 7 + 2) / 5 is 214, plus 27 gives 241.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// 2026-10-28T20:00:00 at UTC−3.
constexpr double kSignTargetMs =
    static_cast<double>((signDaysFromCivil(2026, 10, 28) * 86400 + 20 * 3600 + 3 * 3600) * 1000);

}  // namespace

const double NextUpdateSign::kTargetMs = kSignTargetMs;

double NextUpdateSign::secondsLeft(double nowMs, double targetMs) {
  if (!std::isfinite(nowMs)) return 0;
  // Rounding up keeps the count above 0 until the target is reached: 1500 ms left show as 2
  // seconds.
  return std::max(0.0, std::ceil((targetMs - nowMs) / 1000));
}

std::string NextUpdateSign::countdownText(double seconds, const Texts& texts) {
  // Written as a negation so that NaN also gives the soon text.
  if (!(seconds > 0)) return texts.soon;
  const long long n = static_cast<long long>(seconds);
  char clock[32];
  // For example, 93784 seconds are 1 day and 02:03:04.
  std::snprintf(clock, sizeof clock, "%02lld:%02lld:%02lld", n / 3600 % 24, n / 60 % 60, n % 60);
  return std::to_string(n / 86400) + texts.dayUnit + "  " + clock;
}

bool NextUpdateSign::update(double nowMs, const Texts& texts) {
  const double seconds = secondsLeft(nowMs);
  // The stored seconds start at -1, which secondsLeft cannot return, so the first call builds the
  // texts.
  if (seconds == seconds_ && texts == texts_) return false;
  seconds_ = seconds;
  texts_ = texts;
  countdown_ = countdownText(seconds, texts);
  return true;
}

void NextUpdateSign::draw(CanvasContext ctx) const {
  ctx.save();
  ctx.setTextAlign(TextAlign::Center);
  ctx.setTextBaseline(TextBaseline::Middle);
  ctx.setShadowColor("rgba(16, 12, 24, 0.75)");
  ctx.setShadowOffsetX(1);
  ctx.setShadowOffsetY(1);
  // Tiny5 has no Chinese glyphs: the pixel CJK face comes before the system fallback.
  ctx.setFont("24px \"Tiny5 Fixed\", FashionBitmap16, monospace");
  ctx.setFillStyle("#a69ab3");
  // The last argument is the maximum width, so a long translation is squeezed to 380 pixels.
  ctx.fillText(texts_.title, 640, 314, 380);
  ctx.setFont("36px \"Tiny5 Fixed\", FashionBitmap16, monospace");
  ctx.setFillStyle("#c6bacf");
  ctx.fillText(countdown_, 640, 348, 380);
  ctx.restore();
}

}  // namespace qwib

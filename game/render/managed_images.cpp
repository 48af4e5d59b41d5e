/*
 * Puts off the failure of an image load by asking again under a changed address, with a longer
 * wait each time. ManagedImages keeps an entry per handle: loadManagedImage stores the source and
 * starts the load, onDone gets the result, and retryImageLoad sets a timer that loads again, which
 * leads back to onDone. A token ties a timer to the load it was made for. installImageRetry
 * follows the same steps for page elements, with its state in their attributes.
 */
#include "game/render/managed_images.h"

#include <cmath>
#include <memory>

#include "game/base/ascii.h"
#include "game/base/js_text.h"
#include "game/browser/dom.h"
#include "game/browser/timers.h"

namespace qwib {

namespace {

int countFromText(const std::optional<std::string>& text) {
  if (!text) return 0;
  const double n = js::stringToNumber(*text);
  return std::isfinite(n) && n > 0 ? static_cast<int>(n) : 0;
}

}  // namespace

// Splits off the fragment first, so that a question mark inside it is not taken for the query,
// then copies the parameters one by one. With epochMs 5000 and attempt 2, a.png?x=1#f becomes
// a.png?x=1&__qwib_asset_retry=5000_2#f.
std::string imageRetryUrl(std::string_view url, double epochMs, int attempt) {
  if (url.starts_with("data:") || url.starts_with("blob:")) return std::string(url);
  const std::string value = js::numberToString(epochMs) + "_" + std::to_string(attempt);

  std::string_view fragment;
  if (size_t hash = url.find('#'); hash != std::string_view::npos) {
    fragment = url.substr(hash);
    url = url.substr(0, hash);
  }
  std::string_view base = url;
  std::string_view query;
  if (size_t q = url.find('?'); q != std::string_view::npos) {
    base = url.substr(0, q);
    query = url.substr(q + 1);
  }
  std::string out(base);
  bool first = true;
  bool replaced = false;
  while (!query.empty()) {
    const size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const std::string_view name = pair.substr(0, pair.find('='));
    out += first ? '?' : '&';
    first = false;
    if (name == kImageRetryParameter) {
      // A repeated retry parameter is dropped: the separator just written is taken back and the
      // value is not added twice.
      if (replaced) {
        out.pop_back();
        first = out.find('?') == std::string::npos;
        continue;
      }
      out.append(kImageRetryParameter).append("=").append(value);
      replaced = true;
    } else {
      out.append(pair);
    }
  }
  if (!replaced) out.append(first ? "?" : "&").append(kImageRetryParameter).append("=").append(value);
  out.append(fragment);
  return out;
}

// A non-finite option counts as 0, so an infinite maxRetries means no retry. With the defaults,
// count 2 gives 250 × 3 = 750 ms and count 3 gives none.
std::optional<double> imageRetryDelay(int count, const ImageRetryOptions& options) {
  const double maxRetries = std::isfinite(options.maxRetries) ? std::max(0.0, std::floor(options.maxRetries)) : 0;
  const double delay = std::isfinite(options.retryDelayMs) ? std::max(0.0, std::floor(options.retryDelayMs)) : 0;
  if (count >= maxRetries) return std::nullopt;
  return delay * (count + 1);
}

ManagedImages::~ManagedImages() {
  // The timer callbacks hold this object's pointer, so none may fire after it is gone.
  for (const auto& [timer, image] : retryTimers_) timers_.clearTimer(timer);
  for (const auto& [id, entry] : entries_) images_.release(ImageId{id});
}

ImageId ManagedImages::create() {
  ImageId id = images_.create([this](const ImageEvent& event) { onDone(event); });
  entries_[id.value];
  return id;
}

void ManagedImages::loadManagedImage(ImageId image, std::string_view source, Callbacks callbacks,
                                     const ImageRetryOptions& options) {
  Entry& entry = entries_[image.value];
  const std::string_view src = trimHtmlSpace(source);
  if (src.empty()) {
    entry.managed = false;
    entry.originalSrc.reset();
    entry.retryCount = 0;
    // A retry still waiting sees another token and leaves the cleared handle alone.
    ++entry.token;
    return;
  }
  // Stored before the comparison, so a repeated call with the same source still swaps in its
  // callbacks and options.
  entry.callbacks = std::move(callbacks);
  entry.options = options;
  if (entry.originalSrc && *entry.originalSrc == src && !entry.currentSrc.empty()) {
    entry.managed = true;
    return;
  }
  entry.managed = true;
  entry.originalSrc = std::string(src);
  entry.retryCount = 0;
  ++entry.token;
  entry.currentSrc = std::string(src);
  images_.setSource(image, src);
}

void ManagedImages::onDone(const ImageEvent& event) {
  auto it = entries_.find(event.image.value);
  if (it == entries_.end()) return;
  Entry& entry = it->second;
  if (event.ok) {
    // A later failure of the same handle starts again with all its retries.
    entry.retryCount = 0;
    if (entry.callbacks.onLoad) entry.callbacks.onLoad(event);
    return;
  }
  if (entry.managed && retryImageLoad(event.image, entry.options, entry.token)) return;
  if (entry.callbacks.onError) entry.callbacks.onError();
}

bool ManagedImages::retryImageLoad(ImageId image, const ImageRetryOptions& options, std::optional<int> token) {
  auto it = entries_.find(image.value);
  if (it == entries_.end()) return false;
  Entry& entry = it->second;
  // Starts from the source as given, since currentSrc carries a retry parameter after the first
  // retry.
  const std::string src = entry.originalSrc.value_or(entry.currentSrc);
  if (src.empty()) return false;
  const std::optional<double> delay = imageRetryDelay(entry.retryCount, options);
  if (!delay) return false;
  // Counted when the retry is scheduled, not when it runs, so the next failure gets the longer
  // wait.
  const int attempt = ++entry.retryCount;
  const int id = image.value;
  // The callback needs its own timer id to erase it, but the id exists only once setTimeout
  // returns; the shared int carries it in.
  auto timer = std::make_shared<int>(0);
  *timer = timers_.setTimeout(*delay, [this, id, token, src, attempt, timer] {
    retryTimers_.erase(*timer);
    auto found = entries_.find(id);
    if (found == entries_.end()) return;
    if (token && found->second.token != *token) return;
    found->second.currentSrc = imageRetryUrl(src, timers_.wallClockMs(), attempt);
    images_.setSource(ImageId{id}, found->second.currentSrc);
  });
  retryTimers_[*timer] = id;
  return true;
}

bool ManagedImages::isManaged(ImageId image) const {
  auto it = entries_.find(image.value);
  return it != entries_.end() && it->second.managed;
}

int ManagedImages::retryCount(ImageId image) const {
  auto it = entries_.find(image.value);
  return it == entries_.end() ? 0 : it->second.retryCount;
}

std::string ManagedImages::source(ImageId image) const {
  auto it = entries_.find(image.value);
  return it == entries_.end() ? std::string() : it->second.currentSrc;
}

int installImageRetry(Dom& dom, Timers& timers) {
  Dom* page = &dom;
  Timers* clock = &timers;
  // Error events of images do not bubble, so the document sees them only in the capture phase. The
  // listener and its timers keep plain pointers: dom and timers must outlive them.
  return dom.addEventListener(
      "error",
      [page, clock](DomEvent& event) {
        const std::string id = event.targetId;
        // Elements are reached by id, here and again in the timer, so one without an id gets no
        // retry.
        if (id.empty() || event.dataValue("qwibAssetManagedRetry").value_or("") == "1") return;
        std::optional<std::string> src = page->getAttribute(id, kOriginalSrcAttribute);
        if (!src || src->empty()) src = page->getAttribute(id, "src");
        if (!src || src->empty()) return;
        const int count = countFromText(page->getAttribute(id, kRetryCountAttribute));
        const std::optional<double> delay = imageRetryDelay(count, ImageRetryOptions{});
        if (!delay) return;
        const int attempt = count + 1;
        page->setAttribute(id, kRetryCountAttribute, std::to_string(attempt));
        // Kept from the first failure on, since the timer overwrites src with the retry address.
        if (!page->getAttribute(id, kOriginalSrcAttribute)) page->setAttribute(id, kOriginalSrcAttribute, *src);
        const std::string original = *src;
        clock->setTimeout(*delay, [page, clock, id, original, attempt] {
          if (!page->exists(id)) return;
          page->setAttribute(id, "src", imageRetryUrl(original, clock->wallClockMs(), attempt));
        });
      },
      true);
}

}  // namespace qwib

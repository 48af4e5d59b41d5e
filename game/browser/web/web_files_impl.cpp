/*
 * Connects file inputs and downloads to the JS glue. Choosing, clearing and downloading answer at
 * once, while readChosenText stores its callback under a new id. The exported qwib_files_read_done
 * later finds the live object through g_files and passes the id to settle, which runs the
 * callback.
 */
#include "game/browser/web/web_files_impl.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <utility>

#include "game/browser/web/web_js_strings.h"

extern "C" {
char* qwib_files_chosen(const char* inputId, double* size);
int qwib_files_read(int id, const char* inputId);
void qwib_files_clear(const char* inputId);
int qwib_files_download(const char* fileName, const char* text, int textBytes, const char* mimeType);
}

namespace qwib {

namespace {
WebFilesImpl* g_files = nullptr;  // the one instance the JS glue reports to
}  // namespace

WebFilesImpl::WebFilesImpl() { g_files = this; }
WebFilesImpl::~WebFilesImpl() {
  // A newer instance may have taken the pointer over, and its registration must survive this
  // destructor.
  if (g_files == this) g_files = nullptr;
}

std::optional<ChosenFile> WebFilesImpl::chosenFile(std::string_view inputId) {
  double size = 0;
  std::optional<std::string> name = takeText(qwib_files_chosen(std::string(inputId).c_str(), &size));
  if (!name) return std::nullopt;
  return ChosenFile{std::move(*name), size};
}

void WebFilesImpl::readChosenText(std::string_view inputId, std::function<void(std::optional<std::string>)> done) {
  const int id = nextId_++;
  reads_[id] = std::move(done);
  // The glue answers later in every case, a missing file too.
  qwib_files_read(id, std::string(inputId).c_str());
}

void WebFilesImpl::clearChosen(std::string_view inputId) { qwib_files_clear(std::string(inputId).c_str()); }

bool WebFilesImpl::download(std::string_view fileName, std::string_view text, std::string_view mimeType) {
  // The text goes with its byte count because a string_view need not end in NUL; the two names are
  // copied to gain one.
  return qwib_files_download(std::string(fileName).c_str(), text.data(), static_cast<int>(text.size()),
                             std::string(mimeType).c_str()) != 0;
}

void WebFilesImpl::settle(int id, std::optional<std::string> text) {
  auto it = reads_.find(id);
  if (it == reads_.end()) return;
  auto done = std::move(it->second);
  // Erased before the call, so the callback can start another read and a repeated answer finds
  // nothing.
  reads_.erase(it);
  if (done) done(std::move(text));
}

}  // namespace qwib

extern "C" EMSCRIPTEN_KEEPALIVE void qwib_files_read_done(int id, int ok, char* text, int bytes) {
  std::optional<std::string> t;
  // The byte count keeps NUL bytes inside the file's text.
  if (ok && text) t = std::string(text, static_cast<std::size_t>(bytes));
  std::free(text);
  if (qwib::g_files) qwib::g_files->settle(id, std::move(t));
}

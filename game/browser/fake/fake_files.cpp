/*
 * Keeps chosen files by input id and queues each read's answer as a closure, so read callbacks run
 * only inside settleReads.
 */
#include "game/browser/fake/fake_files.h"

#include <utility>

namespace qwib {

std::optional<ChosenFile> FakeFiles::chosenFile(std::string_view inputId) {
  auto it = chosen_.find(inputId);
  if (it == chosen_.end()) return std::nullopt;
  return it->second.info;
}

void FakeFiles::readChosenText(std::string_view inputId, std::function<void(std::optional<std::string>)> done) {
  ++readsStarted_;
  std::optional<std::string> text;
  auto it = chosen_.find(inputId);
  // The result is fixed here, so a later choose, clearChosen or setReadsFail leaves a started read
  // unchanged.
  if (it != chosen_.end() && !readsFail_) text = it->second.text;
  reads_.push_back([done = std::move(done), text = std::move(text)] {
    if (done) done(text);
  });
}

bool FakeFiles::download(std::string_view fileName, std::string_view text, std::string_view mimeType) {
  // Refused tries count too: after two tries, failDownloadAt(1) stores 3, and only the third is
  // refused.
  if (++downloadsTried_ == failDownload_) return false;
  downloads_.push_back(Download{std::string(fileName), std::string(text), std::string(mimeType)});
  return true;
}

void FakeFiles::choose(std::string_view inputId, std::string name, std::string text, std::optional<double> size) {
  File file;
  file.info.name = std::move(name);
  file.info.size = size.value_or(static_cast<double>(text.size()));
  file.text = std::move(text);
  chosen_[std::string(inputId)] = std::move(file);
}

void FakeFiles::settleReads() {
  // Callbacks may push new reads, which would invalidate the loop's iterators if it walked reads_
  // itself.
  std::deque<std::function<void()>> due = std::move(reads_);
  reads_.clear();
  for (auto& answer : due) answer();
}

}  // namespace qwib

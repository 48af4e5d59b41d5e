#pragma once
// Files for native tests: the test puts a file into an input, reads answer when the test settles them,
// and downloads are recorded; reads and downloads can be made to fail.
#include <deque>
#include <map>
#include <vector>

#include "game/browser/files.h"

namespace qwib {

class FakeFiles final : public Files {
 public:
  struct Download {
    std::string fileName;
    std::string text;
    std::string mimeType;
  };

  std::optional<ChosenFile> chosenFile(std::string_view inputId) override;
  void readChosenText(std::string_view inputId, std::function<void(std::optional<std::string>)> done) override;
  void clearChosen(std::string_view inputId) override { chosen_.erase(std::string(inputId)); }
  bool download(std::string_view fileName, std::string_view text, std::string_view mimeType) override;

  // Puts a file into the input; `size` other than the text's length stands for a file the fake does not hold.
  void choose(std::string_view inputId, std::string name, std::string text, std::optional<double> size = std::nullopt);
  bool hasChosen(std::string_view inputId) const { return chosen_.count(std::string(inputId)) > 0; }
  // Answers every read started so far (in order); answers of reads started meanwhile wait.
  void settleReads();
  int readsStarted() const { return readsStarted_; }
  void setReadsFail(bool on) { readsFail_ = on; }
  // The k-th download from now (1 = the next one) is refused.
  void failDownloadAt(int k) { failDownload_ = downloadsTried_ + k; }
  const std::vector<Download>& downloads() const { return downloads_; }

 private:
  struct File {
    ChosenFile info;
    std::string text;
  };
  std::map<std::string, File, std::less<>> chosen_;
  std::deque<std::function<void()>> reads_;
  int readsStarted_ = 0;
  bool readsFail_ = false;
  int downloadsTried_ = 0;
  int failDownload_ = -1;
  std::vector<Download> downloads_;
};

}  // namespace qwib

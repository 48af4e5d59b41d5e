#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "game/browser/files.h"

namespace qwib {

// File inputs and downloads through web/lib/files.js.
class WebFilesImpl final : public Files {
 public:
  WebFilesImpl();
  ~WebFilesImpl() override;

  std::optional<ChosenFile> chosenFile(std::string_view inputId) override;
  void readChosenText(std::string_view inputId, std::function<void(std::optional<std::string>)> done) override;
  void clearChosen(std::string_view inputId) override;
  bool download(std::string_view fileName, std::string_view text, std::string_view mimeType) override;

  // Called by the JS glue when a read settles.
  void settle(int id, std::optional<std::string> text);

 private:
  std::map<int, std::function<void(std::optional<std::string>)>> reads_;
  int nextId_ = 1;
};

}  // namespace qwib

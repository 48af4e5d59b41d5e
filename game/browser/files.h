#pragma once
// Files the player picks in a file input, and texts the page hands the browser as downloads.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qwib {

// The first file of a file input, as known before it is read.
struct ChosenFile {
  std::string name;
  double size = 0;  // bytes
};

class Files {
 public:
  virtual ~Files() = default;

  // The input's first chosen file; nullopt when none is chosen or there is no such input.
  virtual std::optional<ChosenFile> chosenFile(std::string_view inputId) = 0;
  // Reads that file as UTF-8 text; done(nullopt) when it cannot be read. Never answers inside this call.
  virtual void readChosenText(std::string_view inputId, std::function<void(std::optional<std::string>)> done) = 0;
  // Empties the input, so that the same file can be chosen again.
  virtual void clearChosen(std::string_view inputId) = 0;
  // A Blob of the text and type, its object URL clicked through a hidden link with the file name as its
  // download name; the URL is revoked 1000 ms later. False when the browser refused.
  virtual bool download(std::string_view fileName, std::string_view text, std::string_view mimeType) = 0;
};

}  // namespace qwib

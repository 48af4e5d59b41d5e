// qwib-i18ncheck: checks the translation sources and turns them into what the
// game loads.
//
//   qwib-i18ncheck [--dist DIR] [--english-source FILE] SOURCES
//
// Any fault is printed and fails the run before anything is written. --dist writes
// one bundle per pack language (DIR/<code>.json, fetched by the page when that
// language is chosen); --english-source writes the C++ source that compiles the
// English bundle into the game.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/i18ncheck/i18n_check.h"

namespace {

bool writeFile(const std::filesystem::path& path, const std::string& text) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::cerr << "qwib-i18ncheck: cannot write " << path.string() << "\n";
    return false;
  }
  return true;
}

int usage() {
  std::cerr << "usage: qwib-i18ncheck [--dist DIR] [--english-source FILE] SOURCES\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path dist, englishSource, sources;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "--dist" || arg == "--english-source") && i + 1 < argc) {
      (arg == "--dist" ? dist : englishSource) = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && sources.empty()) {
      sources = arg;
    } else {
      return usage();
    }
  }
  if (sources.empty()) return usage();

  qwib::I18nSources read = qwib::readI18nSources(sources);
  std::vector<std::string> faults = qwib::checkTranslations(read);
  for (const std::string& fault : faults) std::cerr << "qwib-i18ncheck: " << fault << "\n";
  if (!faults.empty()) {
    std::cerr << "qwib-i18ncheck: " << faults.size() << " fault(s) in " << sources.string() << "\n";
    return 1;
  }
  if (!dist.empty()) {
    for (const auto& [code, bundle] : read.bundles) {
      if (code == "en") continue;
      if (!writeFile(dist / (code + ".json"), qwib::translationBundleToJson(bundle).dump())) return 1;
    }
  }
  if (!englishSource.empty() && !writeFile(englishSource, qwib::englishBundleSource(read.bundles.at("en")))) {
    return 1;
  }
  return 0;
}

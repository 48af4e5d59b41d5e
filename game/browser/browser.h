#pragma once
// Everything the web platform gives the page, gathered in one record that the
// entry point builds (web implementations, or fakes in native runs) and hands down.

namespace qwib {

class Storage;

struct Browser {
  Storage* storage = nullptr;
};

}  // namespace qwib

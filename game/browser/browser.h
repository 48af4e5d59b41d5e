#pragma once
// Everything the web platform gives the page, gathered in one record that the
// entry point builds (web implementations, or fakes in native runs) and hands down.

namespace qwib {

class Storage;
class Workers;
class Dom;
class Timers;
class Media;
class HostChannel;
class Windows;
class Canvas2D;
class Images;
class Fonts;
class RecordDb;
class Locks;
class PageEvents;
class RandomIds;
class Files;
class Audio;
class TextForms;

struct Browser {
  Storage* storage = nullptr;
  Workers* workers = nullptr;
  Dom* dom = nullptr;
  Timers* timers = nullptr;
  Media* media = nullptr;
  HostChannel* hostChannel = nullptr;  // present also in a browser, where it reports itself unavailable
  Windows* windows = nullptr;
  Canvas2D* canvas = nullptr;  // the page's canvas element and offscreen canvases
  Images* images = nullptr;    // images by address, and small text files
  Fonts* fonts = nullptr;
  RecordDb* recordDb = nullptr;
  Locks* locks = nullptr;
  PageEvents* pageEvents = nullptr;
  RandomIds* randomIds = nullptr;
  Files* files = nullptr;  // file inputs and downloads
  Audio* audio = nullptr;  // null: a page without sound
  TextForms* textForms = nullptr;  // null: texts compared as they are
};

}  // namespace qwib

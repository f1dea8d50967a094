#pragma once

#include <tesseract/capi.h>

namespace tallyvane {

// Tesseract's C interface, found in its shared library the first time an engine is made. The
// application is not linked with Tesseract: loading it and Leptonica, with their many static
// initialisers, costs tens of milliseconds that the start, and a run without Auto Track, do not
// need.
struct TesseractLibrary {
  // The library, opened once per process and kept open; throws std::runtime_error with the
  // recognizer's "not available" sentence when it or one of its functions is missing.
  static const TesseractLibrary& get();

  decltype(&TessBaseAPICreate) create;
  decltype(&TessBaseAPIDelete) destroy;
  decltype(&TessBaseAPISetVariable) setVariable;
  decltype(&TessBaseAPIInit2) init;
  decltype(&TessBaseAPISetPageSegMode) setPageSegMode;
  decltype(&TessBaseAPISetImage) setImage;
  decltype(&TessBaseAPISetSourceResolution) setSourceResolution;
  decltype(&TessBaseAPIRecognize) recognize;
  decltype(&TessBaseAPIClear) clear;
  decltype(&TessBaseAPIGetIterator) iterator;
  decltype(&TessResultIteratorDelete) deleteIterator;
  decltype(&TessResultIteratorGetUTF8Text) text;
  decltype(&TessResultIteratorGetPageIterator) pageIterator;
  decltype(&TessPageIteratorBoundingBox) boundingBox;
  decltype(&TessResultIteratorNext) next;
  decltype(&TessDeleteText) deleteText;
  decltype(&TessBaseAPIClearPersistentCache) clearPersistentCache;
};

}  // namespace tallyvane

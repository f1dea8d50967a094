#include "platform/ocr/TesseractLibrary.h"

#include <stdexcept>

#include "foundation/SharedLibrary.h"

namespace tallyvane {
namespace {

// Tesseract reports what it guesses on a page ("guessing pitch", diacritics) and a missing model on
// standard error unless it is given a file: nothing there helps the user, and a failed start is
// reported as the recognizer's own error. The file is one setting of the whole library, though set
// through an engine: set by each engine as it is made, on its own thread, the setting's string was
// written by several threads at once.
void quiet(const TesseractLibrary& functions) {
  TessBaseAPI* const engine = functions.create();
  functions.setVariable(engine, "debug_file", "/dev/null");
  functions.destroy(engine);
}

TesseractLibrary open() {
  const SharedLibrary library(
      TALLYVANE_TESSERACT_LIBRARY,
      std::make_exception_ptr(std::runtime_error("Text recognition is not available.")));
  TesseractLibrary functions{};
  library.find("TessBaseAPICreate", functions.create);
  library.find("TessBaseAPIDelete", functions.destroy);
  library.find("TessBaseAPISetVariable", functions.setVariable);
  library.find("TessBaseAPIInit2", functions.init);
  library.find("TessBaseAPISetPageSegMode", functions.setPageSegMode);
  library.find("TessBaseAPISetImage", functions.setImage);
  library.find("TessBaseAPISetSourceResolution", functions.setSourceResolution);
  library.find("TessBaseAPIRecognize", functions.recognize);
  library.find("TessBaseAPIClear", functions.clear);
  library.find("TessBaseAPIGetIterator", functions.iterator);
  library.find("TessResultIteratorDelete", functions.deleteIterator);
  library.find("TessResultIteratorGetUTF8Text", functions.text);
  library.find("TessResultIteratorGetPageIterator", functions.pageIterator);
  library.find("TessPageIteratorBoundingBox", functions.boundingBox);
  library.find("TessResultIteratorNext", functions.next);
  library.find("TessDeleteText", functions.deleteText);
  library.find("TessBaseAPIClearPersistentCache", functions.clearPersistentCache);
  quiet(functions);
  return functions;
}

}  // namespace

const TesseractLibrary& TesseractLibrary::get() {
  // A failed open throws out of the initialisation, so the next engine tries again.
  static const TesseractLibrary functions = open();
  return functions;
}

}  // namespace tallyvane

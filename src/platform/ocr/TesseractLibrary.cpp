#include "platform/ocr/TesseractLibrary.h"

#include <dlfcn.h>

#include <stdexcept>

namespace tallyvane {
namespace {

template <class Function>
void find(void* library, const char* name, Function& function) {
  // POSIX guarantees that a function's address survives the trip through void*.
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (function == nullptr) {
    throw std::runtime_error("Text recognition is not available.");
  }
}

TesseractLibrary open() {
  // By its soname, as a link with it would name it; kept open for the life of the process.
  void* library = dlopen(TALLYVANE_TESSERACT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    throw std::runtime_error("Text recognition is not available.");
  }
  TesseractLibrary functions{};
  find(library, "TessBaseAPICreate", functions.create);
  find(library, "TessBaseAPIDelete", functions.destroy);
  find(library, "TessBaseAPISetVariable", functions.setVariable);
  find(library, "TessBaseAPIInit2", functions.init);
  find(library, "TessBaseAPISetPageSegMode", functions.setPageSegMode);
  find(library, "TessBaseAPISetImage", functions.setImage);
  find(library, "TessBaseAPISetSourceResolution", functions.setSourceResolution);
  find(library, "TessBaseAPIRecognize", functions.recognize);
  find(library, "TessBaseAPIClear", functions.clear);
  find(library, "TessBaseAPIGetIterator", functions.iterator);
  find(library, "TessResultIteratorDelete", functions.deleteIterator);
  find(library, "TessResultIteratorGetUTF8Text", functions.text);
  find(library, "TessResultIteratorGetPageIterator", functions.pageIterator);
  find(library, "TessPageIteratorBoundingBox", functions.boundingBox);
  find(library, "TessResultIteratorNext", functions.next);
  find(library, "TessDeleteText", functions.deleteText);
  find(library, "TessBaseAPIClearPersistentCache", functions.clearPersistentCache);
  return functions;
}

}  // namespace

const TesseractLibrary& TesseractLibrary::get() {
  // A failed open throws out of the initialisation, so the next engine tries again.
  static const TesseractLibrary functions = open();
  return functions;
}

}  // namespace tallyvane

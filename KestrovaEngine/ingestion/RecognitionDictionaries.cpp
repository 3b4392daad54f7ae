#include "KestrovaEngine/ingestion/RecognitionDictionaries.h"

#include <tesseract/baseapi.h>

namespace kestrova {

void releaseRecognitionDictionaries() {
    tesseract::TessBaseAPI::ClearPersistentCache();
}

} // namespace kestrova

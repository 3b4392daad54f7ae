// Tesseract keeps the dictionaries of a language loaded for the whole process once one of its
// engines has read them (about 4 MiB for English), so that each later engine starts without
// reading them again. Between imports nothing needs them; the next recognised page reads them
// anew.
// Thread rules: any thread; what a live engine uses stays until that engine ends.
#pragma once

namespace kestrova {

// Frees the dictionaries no text recognition engine uses now.
void releaseRecognitionDictionaries();

} // namespace kestrova

// The word splitter lives in platform/; this include keeps the older path compiling for the
// programs that still use it.
#pragma once

#include "KestrovaEngine/platform/TextWords.h"

// Sizes of models and downloads as the setup run's texts and the setup views write them:
// decimal units (1 GB is 1,000,000,000 bytes), megabytes below a gigabyte and gigabytes from
// there, trailing zeros of the fraction dropped ("186.1 MB", "5.2 GB", "16 GB"). Pure.
#pragma once

#include <cstdint>
#include <string>

namespace vantorel {

std::string byteCountText(std::int64_t bytes);

} // namespace vantorel

// The percentile every measuring program reports, so their figures compare.
#pragma once

#include <vector>

namespace kestrova::bench {

// The nearest-rank percentile (p in [0, 1]) of values sorted ascending; 0 for none.
double percentile(const std::vector<double>& sorted, double p);

} // namespace kestrova::bench

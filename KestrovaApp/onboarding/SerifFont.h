// The serif family of the onboarding's titles and sample document: the first of Georgia,
// DejaVu Serif and Liberation Serif that this machine has (DejaVu Serif's italic comes with
// fonts-dejavu-extra).
#pragma once

#include <QString>

namespace vantorel {

// The family name to set on a font; the generic "serif" when none of the three is installed.
QString preferredSerifFamily();

} // namespace vantorel

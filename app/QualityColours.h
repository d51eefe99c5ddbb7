#pragma once
#include "quality/Deficit.h"

#include <QColor>

namespace quality {

// The colour a deadline's state shows in: red overdue, yellow due; invalid (no colour) in time.
QColor stateColour(DeficitState state);

} // namespace quality

/*
 * Maps each deficit state to its deadline-mark colour with a switch over all three states.
 */
#include "app/QualityColours.h"

namespace quality {

QColor stateColour(DeficitState state)
{
    switch (state) {
    case DeficitState::Overdue:
        return QColor(208, 40, 40);
    case DeficitState::Due:
        return QColor(232, 184, 0);
    case DeficitState::InTime:
        break;
    }
    return {};
}

} // namespace quality

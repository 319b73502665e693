/*
 * Applies one arithmetic change to a weight and builds the texts of the errors thrown when a
 * draw's point falls outside the weights.
 */
#include "framework/snippets/WeightedRandom.h"

#include <fmt/format.h>

namespace Zembrin::Tessel::Snippets {

float WeightModifier::ModifyWeight(float old) const {
    switch (_operation) {
        case ArithmeticalOperation::Addition:
            return _delta + old;
        case ArithmeticalOperation::Subtract:
            // The old weight is the left operand: 5 with a delta of 2 gives 3.
            return old - _delta;
        case ArithmeticalOperation::Multiply:
            return _delta * old;
        case ArithmeticalOperation::Divide:
            return old / _delta;
    }
    throw Engine::NotImplemented("Such kind of operations is not implemented!");
}

namespace Detail {

std::string NegativePointMessage(float point) {
    return fmt::format("Point target weight can not be negative! Target weight is: {}", point);
}

std::string PointBeyondTotalMessage(float remainder, float totalWeight) {
    // The remainder is what the subtraction of every weight left over: weights 1 and 2 with a
    // point of 5 print 2.
    return fmt::format(
        "Point target weight is greater than total weight! Target weight is: {}. Total weight is "
        ": {}",
        remainder, totalWeight);
}

}  // namespace Detail

}  // namespace Zembrin::Tessel::Snippets

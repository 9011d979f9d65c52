#include "foundation/text/angles.h"

#include <cmath>
#include <numbers>

#include "foundation/text/numbers.h"

namespace qkcom {
namespace {

double WithinOneTurn(double angle) {
    const double rest = std::fmod(angle, 360);
    return rest < 0 ? rest + 360 : std::abs(rest);
}

}  // namespace

double NormalizeAngle360(double angle) {
    const double reduced = WithinOneTurn(angle);
    return RoundEven(reduced * 100) == 36000 ? 0 : reduced;
}

double NormalizeAngle180(double angle) {
    const double reduced = WithinOneTurn(angle);
    return reduced > 180 ? reduced - 360 : reduced;
}

double AngleToPercent(double angle) { return NormalizeAngle180(angle) * 100 / 360; }

double PowerFactorToAngle(double factor) {
    return factor == 0 ? 90 : std::acos(factor) * 180 / std::numbers::pi;
}

}  // namespace qkcom

// Angles, in degrees, brought into one turn.
#pragma once

namespace qkcom {

// In [0, 360); what would be shown as 360.00 is 0.
double NormalizeAngle360(double angle);

// In (-180, 180].
double NormalizeAngle180(double angle);

// NormalizeAngle180 in percent of a full turn.
double AngleToPercent(double angle);

// The angle of a power factor between -1 and 1.
double PowerFactorToAngle(double factor);

}  // namespace qkcom

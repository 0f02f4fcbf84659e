// An axis-parallel box: x_min, x_max, y_min, y_max.  Plain data.
#pragma once

struct ZULExpBoundingBox {
  double x_min;
  double x_max;
  double y_min;
  double y_max;
};

// The picture of `zulexp intersect`: the curves with arrows from
// extremity1 to extremity2 and their indices, the points coloured by kind
// with hover text, and a legend, in a view box fitted to the drawing.
#pragma once

#include <ZULMathExactPredicates.h>

#include <string>
#include <vector>

#include "tools/ZULExpCurveFile.h"

struct ZULExpSvgCurveSet {
  const ZULExpCurveList* curves;
  std::string label_prefix;  // put before each index ("" or "A", "B")
  std::string caption;       // what the legend says of this set
};

// One point of one pair, as the table prints it: index1 and index2 are the
// curves' indices in sets[0] and in sets[1] (or sets[0] again when there is
// one set).
std::string IntersectionSvg(const std::vector<ZULExpSvgCurveSet>& sets,
                            const std::vector<ZULExpIntersectionPoint>& points, const std::string& title);

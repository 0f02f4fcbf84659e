// The order phase of the batch drivers: the points found on one curve
// sorted along it, and the points of a pair list sorted lexicographically
// with location numbers.
#pragma once

#include <deque>
#include <vector>

#include "kernels/ZULExpEvaluationContextInternal.h"
#include "kernels/ZULExpIntersectionRecord.h"
#include "kernels/ZULExpPreparedCurve.h"

// Sorts `list` (records found on `own`) along `own`.  0 done, -1 two points
// at one place under `strict`, -2 undecided, or another negative status.
// Sets context.driver_flag1 (equal positions met as an error) and
// driver_flag2 (a comparison undecided).
int ZULExpSortAlongCurve(std::deque<ZULExpIntersectionRecord*>& list, ZULExpPreparedCurve& own,
                         ZULExpEvaluationContext& context);

// Sorts pair-list records lexicographically by their coordinates (x, then
// y) and writes each record's driver_sequence as the number of its distinct
// location (0 for the first).  Same statuses.
int ZULExpSortLexicographically(std::vector<ZULExpIntersectionRecord*>& list, ZULExpEvaluationContext& context);

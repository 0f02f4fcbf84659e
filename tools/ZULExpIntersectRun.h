// The batch computation behind `zulexp intersect`, in the shape of the
// library's two vector overloads of ZULExpIntersect:
//
//   inside a vector: out is resized to curves.size(); deque i receives the
//   points of curve i with every other curve, curve i as object1; returns
//   half the number of stored points, or a negative status;
//   vector against vector: out1 and out2 are resized to the two inputs;
//   deque i of out1 holds the points of first[i] with curves of second,
//   first[i] as object1, out2 likewise from the other side; returns the
//   number of distinct pair points, or a negative status.
//
// Null elements are skipped (their deques come back empty).  On a negative
// status the deques keep what they held before the call.
#pragma once

#include <ZULMathExactPredicates.h>

#include <deque>
#include <vector>

int RunIntersect(const std::vector<ZULExpObject2D*>& curves, const ZULExpIntersectOptions& options,
                 ZULExpLazinessControl& control, std::vector<std::deque<ZULExpIntersectionPoint>>& out);

int RunIntersect(const std::vector<ZULExpObject2D*>& first, const std::vector<ZULExpObject2D*>& second,
                 const ZULExpIntersectOptions& options, ZULExpLazinessControl& control,
                 std::vector<std::deque<ZULExpIntersectionPoint>>& out1,
                 std::vector<std::deque<ZULExpIntersectionPoint>>& out2);

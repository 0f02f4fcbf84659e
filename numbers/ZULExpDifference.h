// ZULExpDifference<T>(a, b): the difference of two doubles as a number of
// type T.  Every predicate starts from such differences, so the filters'
// bounds start from the computed differences rather than the coordinates.
#pragma once

template <class T>
inline T ZULExpDifference(double a, double b) {
  T r(a);
  r -= T(b);
  return r;
}

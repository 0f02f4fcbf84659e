// The pair table: one entry per pair of curve types, in the order of
// Type(first) * 2 + Type(second).
#include "kernels/ZULExpPairCascadeInternal.h"

const ZULExpPairEntry kZULExpPairTable[4] = {
    &ZULExpIntersectPairEntry<ZULExpArc2D, ZULExpArc2D>,
    &ZULExpIntersectPairEntry<ZULExpArc2D, ZULExpSegment2D>,
    &ZULExpIntersectPairEntry<ZULExpSegment2D, ZULExpArc2D>,
    &ZULExpIntersectSegmentPairEntry,
};

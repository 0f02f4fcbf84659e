// A consumer built with default flags against the installed package.
#include <ZULMathExactPredicates.h>

#include <cstdio>

int main() {
  if (VELDAN_TEMBA_INTERNAL_ZULMathExactPredicates() != 1) return 1;
  ZULExpRounding guard;
  ZULExpInterval i(1.0);
  i *= ZULExpInterval(3.0);
  std::printf("consumer: [%g, %g]\n", i.LowerBound(), i.UpperBound());
  return i.Sign() == ZULExpPOSITIVE ? 0 : 1;
}

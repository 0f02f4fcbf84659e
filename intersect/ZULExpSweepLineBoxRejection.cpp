// Candidate pairs by one sweep along x.
//
// Two closed intervals [a, b] and [c, d] overlap exactly when
//   c <= a <= d            (the other interval contains the start a), or
//   a <  c <= b            (the other interval starts inside (a, b]),
// and never both.  The sweep visits the boxes in ascending x_min; when box i
// starts, the boxes that started before it and whose x_max is not below
// i's x_min are the ones overlapping it in x, and among them those that
// overlap it in y are found in two disjoint parts, by the two cases above
// applied to the y-intervals:
//   stabbing  the active boxes whose y-interval contains y_min(i): a segment
//             tree over the ranks of the distinct y_min values holds every
//             active box in the O(log n) canonical nodes of the ranks its
//             y-interval covers, so the boxes containing a rank are exactly
//             those stored on the leaf-to-root path of that rank;
//   starts    the active boxes whose y_min lies in (y_min(i), y_max(i)]: a
//             contiguous range of positions in the y_min order, read from a
//             bit set of the active positions with a summary level per 64
//             words, so that the next active position costs O(log_64 n).
// Each pair is found once, when its second box starts.  Boxes leave the
// structures lazily: a stored box whose x_max is below the current x_min is
// dropped when a query meets it, and never comes back since the sweep only
// moves right; each box is dropped at most once per stored copy.  So the
// sweep costs O(n log n) for sorting and storing plus O(1) per pair found,
// and pairs that overlap on one axis only are never looked at.
//
// The pairs found are then distributed to their two ends by two counting
// sorts (by partner, then stably by owner), which leaves every element's
// partners in ascending id order; ids are the positions in the list sorted
// by index value, so ascending ids are ascending indices.
//
// Ties: the comparisons are <= on doubles and the sorts use keys that order
// as the doubles do, so -0.0 and +0.0 are the same coordinate and touching
// boxes overlap; infinities order as usual.
// A NaN side or an empty interval makes `x_min <= x_max && y_min <= y_max`
// false, and such a box is left out before anything else.
#include "intersect/ZULExpSweepLineBoxRejectionInternal.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <utility>

namespace {

using Id = std::uint32_t;

// The positions 0..size-1 with a set/cleared state.  Level 0 holds one bit
// per position; bit w of level l+1 is set exactly when word w of level l is
// not zero.  The top level is a single word.
class ActivePositions {
 public:
  explicit ActivePositions(std::size_t size) : size_(size) {
    std::size_t words = (size + 63) / 64;
    do {
      levels_.emplace_back(std::max<std::size_t>(words, 1), 0);
      words = (words + 63) / 64;
    } while (levels_.back().size() > 1);
  }

  std::size_t size() const { return size_; }

  void Set(std::size_t p) {
    for (auto& level : levels_) {
      std::uint64_t& word = level[p >> 6];
      const bool was_empty = word == 0;
      word |= std::uint64_t{1} << (p & 63);
      if (!was_empty) return;
      p >>= 6;
    }
  }

  void Clear(std::size_t p) {
    for (auto& level : levels_) {
      std::uint64_t& word = level[p >> 6];
      word &= ~(std::uint64_t{1} << (p & 63));
      if (word != 0) return;
      p >>= 6;
    }
  }

  // The first set position at or after p, or size() when there is none.
  std::size_t NextAtOrAfter(std::size_t p) const {
    std::size_t l = 0;
    for (;;) {
      if (l == levels_.size()) return size_;
      const std::vector<std::uint64_t>& level = levels_[l];
      const std::size_t w = p >> 6;
      if (w >= level.size()) return size_;
      const std::uint64_t bits = level[w] & (~std::uint64_t{0} << (p & 63));
      if (bits != 0) {
        p = (w << 6) + static_cast<std::size_t>(std::countr_zero(bits));
        break;
      }
      p = w + 1;
      ++l;
    }
    while (l > 0) {
      --l;
      p = (p << 6) + static_cast<std::size_t>(std::countr_zero(levels_[l][p]));
    }
    return p;
  }

 private:
  std::size_t size_;
  std::vector<std::vector<std::uint64_t>> levels_;
};

// Keys that order as the doubles they come from: the sign bit flipped for
// positive values, all bits flipped for negative ones (so more negative is
// smaller), -0.0 taken as +0.0.  Not for NaN.
std::uint64_t OrderKey(double v) {
  if (v == 0) v = 0.0;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
  return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

struct Keyed {
  std::uint64_t key;
  Id id;
};

// A stored box: its id and its x_max, which decides whether it is still
// alive, kept with the id so that the test reads the entry and no array
// indexed by id (a cache miss per test on large inputs).
struct Stored {
  double x_max;
  Id id;
};

// A stable sort by key: least significant byte first, skipping the bytes
// that all keys share.  Eight passes at most over the records, against the
// unpredictable branches of a comparison sort on random coordinates.
void SortByKey(std::vector<Keyed>& v) {
  std::vector<std::size_t> counts(8 * 256, 0);
  for (const Keyed& r : v)
    for (int d = 0; d < 8; ++d) ++counts[256 * static_cast<std::size_t>(d) + ((r.key >> (8 * d)) & 0xFF)];
  std::vector<Keyed> other(v.size());
  for (int d = 0; d < 8; ++d) {
    std::size_t* c = counts.data() + 256 * d;
    if (c[(v.front().key >> (8 * d)) & 0xFF] == v.size()) continue;
    std::size_t sum = 0;
    for (int b = 0; b < 256; ++b) sum += std::exchange(c[b], sum);
    for (const Keyed& r : v) other[c[(r.key >> (8 * d)) & 0xFF]++] = r;
    v.swap(other);
  }
}

// A segment tree over the ranks 0..leaves-1 whose nodes hold lists of box
// ids.  Node 1 is the root, the leaf of rank r is node leaves + r, and the
// children of v are 2v and 2v + 1 (any number of leaves: the bottom-up
// decomposition of a range yields nodes whose leaves partition it, so the
// nodes of a box's interval met on the path of a rank are one node when the
// rank is in the interval and none otherwise).  Every list has its room
// counted before the sweep (Count, then Allocate) and lives in one array;
// a node's two bounds sit side by side, one cache line for both.
class CoverLists {
 public:
  // One node more than the tree: ForEachNode may touch node 2 * leaves.
  explicit CoverLists(std::size_t leaves) : leaves_(leaves), nodes_(2 * leaves + 1) {}

  void Count(Id lo, Id hi) {
    ForEachNode(lo, hi, [this](std::size_t v, Id take) { nodes_[v].end += take; });
  }

  // Every room gets one slot more than counted, so that Insert may write a
  // node it does not take at its end.
  void Allocate() {
    std::size_t total = 0;
    for (Node& node : nodes_) {
      const std::size_t room = std::size_t{node.end} + 1;
      if (total + room > std::numeric_limits<Id>::max()) throw std::length_error("ZULExpSweepLineBoxRejection: too many boxes");
      node.begin = node.end = static_cast<Id>(total);
      total += room;
    }
    entries_.resize(total);
  }

  void Insert(Stored box, Id lo, Id hi) {
    ForEachNode(lo, hi, [this, box](std::size_t v, Id take) {
      Node& node = nodes_[v];
      entries_[node.end] = box;
      node.end += take;
    });
  }

  // Calls report(j) for every stored box j with alive(box) whose interval
  // contains rank r; drops the others it meets.
  template <class Alive, class Report>
  void Stab(Id r, const Alive& alive, const Report& report) {
    for (std::size_t v = leaves_ + r; v != 0; v >>= 1) {
      Node& node = nodes_[v];
      Id k = node.begin, e = node.end;
      while (k < e) {
        const Stored box = entries_[k];
        if (alive(box)) {
          report(box.id);
          ++k;
        } else {
          entries_[k] = entries_[--e];
        }
      }
      node.end = e;
    }
  }

 private:
  struct Node {
    Id begin = 0, end = 0;  // the live entries; the room ends at the next node's begin
  };

  // The canonical nodes of the ranks lo..hi, bottom-up.  Every level calls
  // f(v, 1) for a node taken and f(v, 0) for one not taken, instead of
  // branching on the low bits of the bounds, which are random.
  template <class F>
  void ForEachNode(Id lo, Id hi, const F& f) const {
    for (std::size_t l = lo + leaves_, r = hi + leaves_ + 1; l < r; l >>= 1, r >>= 1) {
      const Id take_l = static_cast<Id>(l & 1), take_r = static_cast<Id>(r & 1);
      f(l, take_l);
      l += take_l;
      r -= take_r;
      f(r, take_r);
    }
  }

  std::size_t leaves_;
  std::vector<Node> nodes_;
  std::vector<Stored> entries_;
};

// The boxes of one call: ids 0..count_a-1 are the first set, the others the
// second (empty in the one-set form), each set in ascending index order.
struct SweepInput {
  std::vector<ZULExpBoundingBox> boxes;
  std::size_t count_a = 0;
  bool two_sets = false;
};

// Every pair {i, j} of ids whose boxes overlap (in the two-set form, one id
// of each set), each once.
std::vector<std::pair<Id, Id>> OverlappingPairs(const SweepInput& in) {
  const std::size_t n = in.boxes.size();
  std::vector<std::pair<Id, Id>> pairs;

  std::vector<Id> valid;
  valid.reserve(n);
  for (std::size_t g = 0; g < n; ++g) {
    const ZULExpBoundingBox& b = in.boxes[g];
    if (b.x_min <= b.x_max && b.y_min <= b.y_max) valid.push_back(static_cast<Id>(g));
  }
  if (valid.size() < 2) return pairs;

  // The y_min order and the ranks of the distinct y_min values: one stable
  // sort of both sides of every box, the y_min listed first so that they
  // come before the y_max at equal values, and when a y_max is met every
  // y_min not above it has been counted.  Slot 2g is y_min(g), slot 2g + 1
  // is y_max(g).  Box g covers the ranks rank_min[g]..rank_max[g], those of
  // the y_min values in its y-interval.
  std::vector<Keyed> ys;
  ys.reserve(2 * valid.size());
  for (const Id g : valid) ys.push_back({OrderKey(in.boxes[g].y_min), 2 * g});
  for (const Id g : valid) ys.push_back({OrderKey(in.boxes[g].y_max), 2 * g + 1});
  SortByKey(ys);
  std::vector<Id> rank_min(n), rank_max(n), position(n);
  std::vector<Stored> at_position;
  at_position.reserve(valid.size());
  std::vector<Id> starts_up_to_rank;  // number of y_min of rank <= r, per rank r
  std::uint64_t last_start = 0;
  for (const auto& [y, slot] : ys) {
    const Id g = slot >> 1;
    if ((slot & 1) == 0) {
      if (at_position.empty() || y != last_start) starts_up_to_rank.push_back(0);
      last_start = y;
      rank_min[g] = static_cast<Id>(starts_up_to_rank.size() - 1);
      position[g] = static_cast<Id>(at_position.size());
      at_position.push_back({in.boxes[g].x_max, g});
      starts_up_to_rank.back() = static_cast<Id>(at_position.size());
    } else {
      rank_max[g] = static_cast<Id>(starts_up_to_rank.size() - 1);
    }
  }
  ys = {};
  const std::size_t ranks = starts_up_to_rank.size();

  // One pair of structures per set; in the one-set form a box queries its
  // own set's, in the two-set form the other set's.
  const std::size_t sets = in.two_sets ? 2 : 1;
  auto set_of = [&in](Id g) -> std::size_t { return g >= in.count_a ? 1 : 0; };
  std::vector<CoverLists> cover(sets, CoverLists(ranks));
  std::vector<ActivePositions> active(sets, ActivePositions(valid.size()));
  for (const Id g : valid) cover[set_of(g)].Count(rank_min[g], rank_max[g]);
  for (CoverLists& c : cover) c.Allocate();

  std::vector<Keyed> starts;
  starts.reserve(valid.size());
  for (const Id g : valid) starts.push_back({OrderKey(in.boxes[g].x_min), g});
  SortByKey(starts);

  for (const Keyed& start : starts) {
    // A plain name, not a structured binding: the lambda below captures
    // it, which clang before 16 refuses for bindings.
    const Id i = start.id;
    const double x = in.boxes[i].x_min;
    const std::size_t own = set_of(i);
    const std::size_t other = in.two_sets ? 1 - own : own;
    auto alive = [x](const Stored& box) { return box.x_max >= x; };
    auto report = [&pairs, i](Id j) { pairs.emplace_back(i, j); };
    cover[other].Stab(rank_min[i], alive, report);
    ActivePositions& bits = active[other];
    const std::size_t hi = starts_up_to_rank[rank_max[i]];
    for (std::size_t p = bits.NextAtOrAfter(starts_up_to_rank[rank_min[i]]); p < hi; p = bits.NextAtOrAfter(p + 1)) {
      const Stored box = at_position[p];
      if (alive(box)) {
        report(box.id);
      } else {
        bits.Clear(p);
      }
    }
    cover[own].Insert({in.boxes[i].x_max, i}, rank_min[i], rank_max[i]);
    active[own].Set(position[i]);
  }
  return pairs;
}

// Appends the partners of every id, ascending, to its element: element
// sorted_a[g] of result_a for g < count_a, element sorted_b[g - count_a] of
// result_b otherwise.
void Distribute(const std::vector<std::pair<Id, Id>>& pairs, std::size_t n, std::size_t count_a,
                const std::vector<std::size_t>& sorted_a, const std::vector<std::size_t>& sorted_b,
                std::vector<std::deque<std::size_t>>& result_a, std::vector<std::deque<std::size_t>>& result_b) {
  if (pairs.empty()) return;
  // Every id is as often an owner as a partner, so one offset table serves
  // both counting sorts.
  std::vector<std::size_t> begin(n + 1, 0);
  for (const auto& [u, v] : pairs) {
    ++begin[u + 1];
    ++begin[v + 1];
  }
  for (std::size_t g = 1; g <= n; ++g) begin[g] += begin[g - 1];
  std::vector<Id> owners_by_partner(begin[n]);
  std::vector<std::size_t> next(begin.begin(), begin.end() - 1);
  for (const auto& [u, v] : pairs) {
    owners_by_partner[next[v]++] = u;
    owners_by_partner[next[u]++] = v;
  }
  std::vector<Id> partners(begin[n]);
  next.assign(begin.begin(), begin.end() - 1);
  for (std::size_t p = 0; p < n; ++p)
    for (std::size_t k = begin[p]; k < begin[p + 1]; ++k) partners[next[owners_by_partner[k]]++] = static_cast<Id>(p);
  owners_by_partner = {};

  auto index_of = [&](Id g) { return g < count_a ? sorted_a[g] : sorted_b[g - count_a]; };
  for (std::size_t g = 0; g < n; ++g) {
    if (begin[g] == begin[g + 1]) continue;
    std::deque<std::size_t>& element = g < count_a ? result_a[sorted_a[g]] : result_b[sorted_b[g - count_a]];
    for (std::size_t k = begin[g]; k < begin[g + 1]; ++k) element.push_back(index_of(partners[k]));
  }
}

// The pairs found as (index of the lower id, index of the higher one),
// sorted lexicographically: two counting sorts, by the higher id and then
// stably by the lower one.  In the two-set form the ids of the first set
// are the lower ones.
void Flatten(const std::vector<std::pair<Id, Id>>& found, std::size_t n, std::size_t count_a,
             const std::vector<std::size_t>& sorted_a, const std::vector<std::size_t>& sorted_b,
             ZULExpSweepLineBoxRejection::PairList& out) {
  out.clear();
  if (found.empty()) return;
  std::vector<std::pair<Id, Id>> by_high(found.size());
  std::vector<std::size_t> next(n + 1, 0);
  for (const auto& [u, v] : found) ++next[std::max(u, v) + 1];
  for (std::size_t g = 1; g <= n; ++g) next[g] += next[g - 1];
  for (const auto& [u, v] : found) by_high[next[std::max(u, v)]++] = {std::min(u, v), std::max(u, v)};
  std::fill(next.begin(), next.end(), 0);
  for (const auto& [lo, hi] : by_high) ++next[lo + 1];
  for (std::size_t g = 1; g <= n; ++g) next[g] += next[g - 1];
  auto index_of = [&](Id g) { return g < count_a ? sorted_a[g] : sorted_b[g - count_a]; };
  out.resize(found.size());
  for (const auto& [lo, hi] : by_high) out[next[lo]++] = {index_of(lo), index_of(hi)};
}

// Ids are 32 bits wide and each box has two slots of them (y_min and y_max).
void CheckCount(std::size_t n) {
  if (n > std::numeric_limits<Id>::max() / 2 - 1) throw std::length_error("ZULExpSweepLineBoxRejection: too many boxes");
}

// The drivers pass their positions in ascending order already.
std::vector<std::size_t> Sorted(const std::vector<std::size_t>& indices) {
  std::vector<std::size_t> sorted(indices);
  if (!std::is_sorted(sorted.begin(), sorted.end())) std::sort(sorted.begin(), sorted.end());
  return sorted;
}

// The boxes of one list in ascending index order (the ids 0..n-1), or of
// two lists one after the other.
SweepInput Gather(const std::vector<std::size_t>& sorted_a,
                  const ZULExpSweepLineBoxRejection::BoxFunction& box_a,
                  const std::vector<std::size_t>* sorted_b,
                  const ZULExpSweepLineBoxRejection::BoxFunction* box_b) {
  SweepInput in;
  in.boxes.reserve(sorted_a.size() + (sorted_b != nullptr ? sorted_b->size() : 0));
  for (const std::size_t i : sorted_a) in.boxes.push_back(box_a(i));
  in.count_a = sorted_a.size();
  if (sorted_b != nullptr) {
    for (const std::size_t j : *sorted_b) in.boxes.push_back((*box_b)(j));
    in.two_sets = true;
  }
  return in;
}

void WriteEmptyInputLines() {
  // One line per axis that found no boxes to sweep.
  for (int axis = 0; axis < 2; ++axis)
    std::cout << "ZULExpSweepLineBoxRejection::ComputeCandidatesAlongOneCoordinate empty input vectors "
              << std::endl;
}

}  // namespace

void ZULExpSweepLineBoxRejection::ComputeCandidates(const std::vector<std::size_t>& indices, const BoxFunction& box,
                                                    std::vector<std::deque<std::size_t>>& result) {
  if (indices.empty()) {
    WriteEmptyInputLines();
    return;
  }
  CheckCount(indices.size());
  const std::vector<std::size_t> sorted = Sorted(indices);
  const SweepInput in = Gather(sorted, box, nullptr, nullptr);
  const auto pairs = OverlappingPairs(in);
  Distribute(pairs, sorted.size(), sorted.size(), sorted, sorted, result, result);
}

void ZULExpSweepLineBoxRejection::ComputeCandidatesBetween(const std::vector<std::size_t>& indices_a,
                                                           const BoxFunction& box_a,
                                                           const std::vector<std::size_t>& indices_b,
                                                           const BoxFunction& box_b,
                                                           std::vector<std::deque<std::size_t>>& result_a,
                                                           std::vector<std::deque<std::size_t>>& result_b) {
  if (indices_a.empty() || indices_b.empty()) return;
  CheckCount(indices_a.size() + indices_b.size());
  const std::vector<std::size_t> sorted_a = Sorted(indices_a), sorted_b = Sorted(indices_b);
  const SweepInput in = Gather(sorted_a, box_a, &sorted_b, &box_b);
  const auto pairs = OverlappingPairs(in);
  Distribute(pairs, in.boxes.size(), in.count_a, sorted_a, sorted_b, result_a, result_b);
}

void ZULExpSweepLineBoxRejection::ComputeCandidatePairs(const std::vector<std::size_t>& indices,
                                                        const BoxFunction& box, PairList& pairs) {
  pairs.clear();
  if (indices.empty()) {
    WriteEmptyInputLines();
    return;
  }
  CheckCount(indices.size());
  const std::vector<std::size_t> sorted = Sorted(indices);
  const SweepInput in = Gather(sorted, box, nullptr, nullptr);
  Flatten(OverlappingPairs(in), sorted.size(), sorted.size(), sorted, sorted, pairs);
}

void ZULExpSweepLineBoxRejection::ComputeCandidatePairsBetween(const std::vector<std::size_t>& indices_a,
                                                               const BoxFunction& box_a,
                                                               const std::vector<std::size_t>& indices_b,
                                                               const BoxFunction& box_b, PairList& pairs) {
  pairs.clear();
  if (indices_a.empty() || indices_b.empty()) return;
  CheckCount(indices_a.size() + indices_b.size());
  const std::vector<std::size_t> sorted_a = Sorted(indices_a), sorted_b = Sorted(indices_b);
  const SweepInput in = Gather(sorted_a, box_a, &sorted_b, &box_b);
  Flatten(OverlappingPairs(in), in.boxes.size(), in.count_a, sorted_a, sorted_b, pairs);
}

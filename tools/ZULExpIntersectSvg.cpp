// Drawing in doubles: circle centres, angles and screen coordinates are
// only for the picture; every fact it shows (which points, where on which
// curve, of which kind) comes from the exact results.
#include "tools/ZULExpIntersectSvg.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "tools/ZULExpToolOutput.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDrawingSide = 760;  // pixels of the longer side of the drawing
constexpr double kFontSize = 12;
constexpr double kLabelOffset = 12;  // pixels from a curve's middle to its index
constexpr double kPointRadius = 4;

const char* const kSetColours[] = {"#404040", "#7a4fb0"};

enum Kind { kOverlapEnd, kShared, kTouching, kCrossing, kKinds };
const char* const kKindColours[kKinds] = {"#ff7f00", "#2b6cc4", "#2ca02c", "#d7301f"};
const char* const kKindNames[kKinds] = {"overlap end", "shared defining point", "touching",
                                           "crossing, or an end of one curve on the other (no flag)"};

// One kind per point, the most specific first: a fillet joint is both
// shared and touching, and is shown as shared.
Kind KindOf(const ZULExpIntersectionPoint& p) {
  if (p.overlap_end) return kOverlapEnd;
  if (p.shared_defining_point) return kShared;
  if (p.touching) return kTouching;
  return kCrossing;
}

double TextWidth(std::size_t chars, double size = kFontSize) { return EstimatedTextWidth(chars, size); }

struct Box {
  double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
  void Add(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
  bool Empty() const { return x0 > x1; }
};

// An arc as drawn: centre, radius, start angle, signed span (positive
// counterclockwise).  `drawable` is false for a degenerate arc and for one
// whose circle is too large for a renderer to draw (it is then drawn as the
// polyline through its three points).
struct ArcShape {
  bool drawable = false;
  double cx = 0, cy = 0, r = 0, start = 0, span = 0;
};

ArcShape ShapeOf(const ZULExpArc2D& a) {
  ArcShape s;
  const ZULExpSign_t o = ZULExpOrientation(a.extremity1(), a.mid_point(), a.extremity2());
  if (o == ZULExpZERO) return s;
  const bool ccw = (o == ZULExpPOSITIVE) == a.is_mid_point();
  const double ax = a.extr1_x(), ay = a.extr1_y();
  const double bx = a.mid_x() - ax, by = a.mid_y() - ay, qx = a.extr2_x() - ax, qy = a.extr2_y() - ay;
  const double d = 2 * (bx * qy - by * qx);
  const double b2 = bx * bx + by * by, q2 = qx * qx + qy * qy;
  const double ux = (qy * b2 - by * q2) / d, uy = (bx * q2 - qx * b2) / d;
  s.cx = ax + ux;
  s.cy = ay + uy;
  s.r = std::hypot(ux, uy);
  const double chord = std::hypot(qx, qy) + std::hypot(bx, by);
  if (!std::isfinite(s.r) || !(s.r < 1e6 * chord)) return s;
  s.start = std::atan2(ay - s.cy, ax - s.cx);
  double span = std::atan2(a.extr2_y() - s.cy, a.extr2_x() - s.cx) - s.start;
  if (ccw) {
    while (span <= 0) span += 2 * kPi;
  } else {
    while (span >= 0) span -= 2 * kPi;
  }
  s.span = span;
  s.drawable = true;
  return s;
}

bool AngleOnArc(const ArcShape& s, double angle) {
  double t = (angle - s.start) * (s.span > 0 ? 1 : -1);
  t = std::fmod(t, 2 * kPi);
  if (t < 0) t += 2 * kPi;
  return t <= std::fabs(s.span);
}

void AddCurveToBox(const ZULExpObject2D& c, Box& box) {
  box.Add(c.extr1_x(), c.extr1_y());
  box.Add(c.extr2_x(), c.extr2_y());
  if (c.Type() != ZULExpObject2D::Arc) return;
  const auto& a = static_cast<const ZULExpArc2D&>(c);
  const ArcShape s = ShapeOf(a);
  if (!s.drawable) {
    box.Add(a.mid_x(), a.mid_y());
    return;
  }
  for (int k = 0; k < 4; ++k) {
    const double angle = k * kPi / 2 - kPi;
    if (AngleOnArc(s, angle)) box.Add(s.cx + s.r * std::cos(angle), s.cy + s.r * std::sin(angle));
  }
}

class Canvas {
 public:
  Canvas(const Box& world, double margin, double top) : world_(world), margin_(margin), top_(top) {
    const double w = world.x1 - world.x0, h = world.y1 - world.y0;
    const double side = std::max(w, h);
    scale_ = side > 0 ? kDrawingSide / side : 1;
    width_ = w * scale_;
    height_ = h * scale_;
  }
  double X(double x) const { return margin_ + (x - world_.x0) * scale_; }
  double Y(double y) const { return top_ + margin_ + (world_.y1 - y) * scale_; }
  double drawing_width() const { return width_; }
  double drawing_bottom() const { return top_ + 2 * margin_ + height_; }

 private:
  Box world_;
  double margin_, top_, scale_, width_, height_;
};

// A filled triangle at (x, y) (screen) pointing along the screen direction
// (dx, dy).
void Arrow(std::string& svg, double x, double y, double dx, double dy, const char* colour) {
  const double n = std::hypot(dx, dy);
  if (!(n > 0)) return;
  dx /= n;
  dy /= n;
  constexpr double kLength = 9, kHalfWidth = 4;
  const double tx = x + dx * kLength / 2, ty = y + dy * kLength / 2;
  const double bx = x - dx * kLength / 2, by = y - dy * kLength / 2;
  Appendf(svg, "<polygon points=\"%.2f,%.2f %.2f,%.2f %.2f,%.2f\" fill=\"%s\"/>\n", tx, ty, bx - dy * kHalfWidth,
          by + dx * kHalfWidth, bx + dy * kHalfWidth, by - dx * kHalfWidth, colour);
}

// A curve on the screen: its SVG path and its points and directions of
// travel by a parameter t from 0 (extremity1) to 1 (extremity2).
struct Trace {
  std::string path;
  bool straightened = false;  // a degenerate or nearly flat curve drawn straight
  bool dashed = false;        // an arc drawn straight
  // Screen points: the extremities, and for an arc drawn straight its
  // third point; for a drawable arc its screen centre and radius.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, xm = 0, ym = 0;
  bool arc = false;
  ArcShape shape;
  const Canvas* cv = nullptr;

  void At(double t, double& x, double& y, double& dx, double& dy) const {
    if (arc) {
      const double angle = shape.start + shape.span * t, sign = shape.span > 0 ? 1 : -1;
      x = cv->X(shape.cx + shape.r * std::cos(angle));
      y = cv->Y(shape.cy + shape.r * std::sin(angle));
      // Screen y points down: the world tangent (-sin, cos) becomes (-sin, -cos).
      dx = -std::sin(angle) * sign;
      dy = -std::cos(angle) * sign;
      return;
    }
    if (straightened) {
      const bool first = t < 0.5;
      const double u = first ? 2 * t : 2 * t - 1;
      const double ax = first ? x1 : xm, ay = first ? y1 : ym, bx = first ? xm : x2, by = first ? ym : y2;
      x = ax + (bx - ax) * u;
      y = ay + (by - ay) * u;
      dx = bx - ax;
      dy = by - ay;
      return;
    }
    x = x1 + (x2 - x1) * t;
    y = y1 + (y2 - y1) * t;
    dx = x2 - x1;
    dy = y2 - y1;
  }
};

Trace TraceOf(const Canvas& cv, const ZULExpObject2D& c) {
  Trace tr;
  tr.cv = &cv;
  tr.x1 = cv.X(c.extr1_x());
  tr.y1 = cv.Y(c.extr1_y());
  tr.x2 = cv.X(c.extr2_x());
  tr.y2 = cv.Y(c.extr2_y());
  tr.xm = (tr.x1 + tr.x2) / 2;
  tr.ym = (tr.y1 + tr.y2) / 2;
  if (c.Type() == ZULExpObject2D::Segment) {
    tr.straightened = c.IsDegenerate();
    if (tr.straightened) {
      // A segment with equal extremities: a small cross where it is.
      Appendf(tr.path, "M %.2f %.2f l 8 8 m 0 -8 l -8 8", tr.x1 - 4, tr.y1 - 4);
    } else {
      Appendf(tr.path, "M %.2f %.2f L %.2f %.2f", tr.x1, tr.y1, tr.x2, tr.y2);
    }
    return tr;
  }
  const auto& a = static_cast<const ZULExpArc2D&>(c);
  tr.shape = ShapeOf(a);
  if (tr.shape.drawable) {
    tr.arc = true;
    const double rs = cv.X(tr.shape.cx + tr.shape.r) - cv.X(tr.shape.cx);
    // A counterclockwise arc of the world is drawn with SVG's sweep flag 0
    // (positive angles turn clockwise on a screen whose y points down).
    Appendf(tr.path, "M %.2f %.2f A %.4f %.4f 0 %d %d %.2f %.2f", tr.x1, tr.y1, rs, rs,
            std::fabs(tr.shape.span) > kPi ? 1 : 0, tr.shape.span > 0 ? 0 : 1, tr.x2, tr.y2);
    return tr;
  }
  tr.straightened = tr.dashed = true;
  tr.xm = cv.X(a.mid_x());
  tr.ym = cv.Y(a.mid_y());
  Appendf(tr.path, "M %.2f %.2f L %.2f %.2f L %.2f %.2f", tr.x1, tr.y1, tr.xm, tr.ym, tr.x2, tr.y2);
  return tr;
}

// What a new label must keep clear of: labels already placed and the point
// markers.
struct Occupied {
  struct Rect {
    double x0, y0, x1, y1;
  };
  std::vector<Rect> labels;
  std::vector<std::pair<double, double>> markers;

  bool Free(const Rect& r) const {
    constexpr double kGap = 2;
    for (const Rect& o : labels) {
      if (r.x0 < o.x1 + kGap && o.x0 < r.x1 + kGap && r.y0 < o.y1 + kGap && o.y0 < r.y1 + kGap) return false;
    }
    for (const auto& [mx, my] : markers) {
      const double nx = std::clamp(mx, r.x0, r.x1), ny = std::clamp(my, r.y0, r.y1);
      if (std::hypot(mx - nx, my - ny) < kPointRadius + kGap) return false;
    }
    return true;
  }
};

// Draws one curve, with its direction arrow and its index beside it: at
// the first place along the curve (middle first), on either side, where
// the index is clear of other indices and of the points.
void DrawCurve(std::string& svg, const Canvas& cv, const ZULExpObject2D& c, const std::string& label,
               const char* colour, Occupied& occupied) {
  const Trace tr = TraceOf(cv, c);
  Appendf(svg, "<path d=\"%s\" fill=\"none\" stroke=\"%s\" stroke-width=\"1.5\"%s><title>%s</title></path>\n",
          tr.path.c_str(), colour, tr.dashed ? " stroke-dasharray=\"4 3\"" : "",
          XmlEscaped("curve " + label + (tr.straightened ? " (degenerate or nearly flat, drawn straight)" : "")).c_str());
  const double half_w = TextWidth(label.size()) / 2, half_h = kFontSize / 2;
  double best_x = 0, best_y = 0, best_t = 0.5, lx = 0, ly = 0;
  bool placed = false;
  for (const double t : {0.5, 0.35, 0.65, 0.2, 0.8}) {
    double x, y, dx, dy;
    tr.At(t, x, y, dx, dy);
    const double n = std::hypot(dx, dy);
    for (const double side : {1.0, -1.0}) {
      // Left of the direction of travel first: (dy, -dx) on the screen.
      const double cx = n > 0 ? x + side * dy / n * kLabelOffset : x;
      const double cy = n > 0 ? y - side * dx / n * kLabelOffset : y - side * kLabelOffset;
      if (!placed) {
        best_x = cx;
        best_y = cy;
      }
      constexpr double kArrowHalf = 5;
      if (occupied.Free({x - kArrowHalf, y - kArrowHalf, x + kArrowHalf, y + kArrowHalf}) &&
          occupied.Free({cx - half_w, cy - half_h, cx + half_w, cy + half_h})) {
        lx = cx;
        ly = cy;
        best_t = t;
        placed = true;
        break;
      }
    }
    if (placed) break;
  }
  if (!placed) {
    lx = best_x;
    ly = best_y;
  }
  occupied.labels.push_back({lx - half_w, ly - half_h, lx + half_w, ly + half_h});
  double x, y, dx, dy;
  tr.At(best_t, x, y, dx, dy);
  occupied.labels.push_back({x - 4, y - 4, x + 4, y + 4});
  Arrow(svg, x, y, dx, dy, colour);
  Appendf(svg,
          "<text x=\"%.2f\" y=\"%.2f\" font-family=\"sans-serif\" font-size=\"%g\" text-anchor=\"middle\" "
          "dominant-baseline=\"central\" fill=\"%s\">%s</text>\n",
          lx, ly, kFontSize, colour, XmlEscaped(label).c_str());
}

std::string PointLine(const ZULExpIntersectionPoint& p, const std::vector<ZULExpSvgCurveSet>& sets) {
  const std::string& a = sets[0].label_prefix;
  const std::string& b = sets.size() > 1 ? sets[1].label_prefix : sets[0].label_prefix;
  std::string s;
  Appendf(s, "curves %s%zu and %s%zu: positions %d, %d; crossing %d", a.c_str(), p.index1, b.c_str(), p.index2,
          p.position1, p.position2, p.crossing);
  if (p.shared_defining_point) s += "; shared defining point";
  if (p.touching) s += "; touching";
  if (p.overlap_end) s += "; overlap end";
  return s;
}

std::string Shortened(const std::string& s, std::size_t n) {
  return s.size() <= n ? s : s.substr(0, n - 3) + "...";
}

}  // namespace

std::string IntersectionSvg(const std::vector<ZULExpSvgCurveSet>& sets,
                            const std::vector<ZULExpIntersectionPoint>& points, const std::string& title) {
  Box world;
  std::size_t longest_label = 1;
  for (const ZULExpSvgCurveSet& set : sets) {
    for (std::size_t i = 0; i < set.curves->curves.size(); ++i) {
      if (const ZULExpObject2D* c = set.curves->curves[i].get()) AddCurveToBox(*c, world);
      longest_label = std::max(longest_label, set.label_prefix.size() + std::to_string(i).size());
    }
  }
  for (const ZULExpIntersectionPoint& p : points) world.Add(p.x, p.y);
  if (world.Empty()) world.Add(0, 0);

  // The margin holds an index label beside a curve on the drawing's edge
  // and a point's marker.
  const double margin = 16 + kLabelOffset + TextWidth(longest_label) / 2 + kFontSize;
  const std::string heading = Shortened(title, 100);
  const double top = 28;  // the heading's row
  const Canvas cv(world, margin, top);

  std::vector<std::string> legend;
  for (int k = 0; k < kKinds; ++k) legend.push_back(kKindNames[k]);
  legend.push_back("arrow: from extremity1 to extremity2; numbers: curve indices");
  for (const ZULExpSvgCurveSet& set : sets) legend.push_back(Shortened(set.caption, 100));
  constexpr double kRow = 18;
  // Legend text starts at x = 40, the heading (font size 14) at x = 16.
  double width = std::max(cv.drawing_width() + 2 * margin, 16 + TextWidth(heading.size(), 14) + 16);
  for (const std::string& l : legend) width = std::max(width, 40 + TextWidth(l.size()) + 16);
  width = std::ceil(width);
  const double legend_top = cv.drawing_bottom();
  const double height = std::ceil(legend_top + kRow * static_cast<double>(legend.size()) + 12);

  std::string svg;
  Appendf(svg,
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\">\n",
          width, height, width, height);
  Appendf(svg, "<rect x=\"0\" y=\"0\" width=\"%.0f\" height=\"%.0f\" fill=\"white\"/>\n", width, height);
  Appendf(svg, "<text x=\"16\" y=\"20\" font-family=\"sans-serif\" font-size=\"14\">%s</text>\n",
          XmlEscaped(heading).c_str());
  // Points less than a pixel apart on the screen (several pairs meeting at
  // one place, or two points an ulp apart) share one marker, whose hover
  // text lists them all.
  struct Marker {
    double x, y;
    std::vector<const ZULExpIntersectionPoint*> at;
  };
  std::vector<Marker> markers;
  for (const ZULExpIntersectionPoint& p : points) {
    const double x = cv.X(p.x), y = cv.Y(p.y);
    auto m = std::find_if(markers.begin(), markers.end(),
                          [&](const Marker& k) { return std::hypot(k.x - x, k.y - y) < 1; });
    if (m == markers.end()) m = markers.insert(markers.end(), Marker{x, y, {}});
    m->at.push_back(&p);
  }
  Occupied occupied;
  for (const Marker& m : markers) occupied.markers.emplace_back(m.x, m.y);
  for (std::size_t s = 0; s < sets.size(); ++s) {
    const ZULExpSvgCurveSet& set = sets[s];
    for (std::size_t i = 0; i < set.curves->curves.size(); ++i) {
      if (const ZULExpObject2D* c = set.curves->curves[i].get()) {
        DrawCurve(svg, cv, *c, set.label_prefix + std::to_string(i), kSetColours[s % 2], occupied);
      }
    }
  }
  for (const Marker& m : markers) {
    Kind kind = kKinds;
    std::string hover;
    for (const ZULExpIntersectionPoint* p : m.at) {
      kind = std::min(kind, KindOf(*p));
      if (!hover.empty()) hover += '\n';
      Appendf(hover, "(%s, %s) ", ShortestDecimal(p->x).c_str(), ShortestDecimal(p->y).c_str());
      hover += PointLine(*p, sets);
    }
    Appendf(svg,
            "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"%g\" fill=\"%s\" stroke=\"black\" stroke-width=\"0.75\">"
            "<title>%s</title></circle>\n",
            m.x, m.y, kPointRadius, kKindColours[kind], XmlEscaped(hover).c_str());
  }
  for (std::size_t k = 0; k < legend.size(); ++k) {
    const double y = legend_top + kRow * static_cast<double>(k) + kRow / 2;
    if (k < kKinds) {
      Appendf(svg, "<circle cx=\"24\" cy=\"%.2f\" r=\"%g\" fill=\"%s\" stroke=\"black\" stroke-width=\"0.75\"/>\n", y,
              kPointRadius, kKindColours[k]);
    } else if (k == kKinds) {
      Arrow(svg, 24, y, 1, 0, kSetColours[0]);
    } else {
      Appendf(svg, "<line x1=\"16\" y1=\"%.2f\" x2=\"32\" y2=\"%.2f\" stroke=\"%s\" stroke-width=\"1.5\"/>\n", y, y,
              kSetColours[(k - kKinds - 1) % 2]);
    }
    Appendf(svg,
            "<text x=\"40\" y=\"%.2f\" font-family=\"sans-serif\" font-size=\"%g\" dominant-baseline=\"central\">%s"
            "</text>\n",
            y, kFontSize, XmlEscaped(legend[k]).c_str());
  }
  svg += "</svg>\n";
  return svg;
}

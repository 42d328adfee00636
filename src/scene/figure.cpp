/*
 * Turns step tables into screen calls, in table order. A colour or fill step draws nothing itself
 * but sets what later steps draw with, even in the next table.
 */
#include "scene/figure.h"

#include <vector>

namespace kudlen::scene {

void Draw(Screen& s, const Step& t, int dx, int dy) {
  switch (t.op) {
    case Op::kColor:
      s.SetColor(t.a);
      break;
    case Op::kFill:
      s.SetFillColor(t.a);
      break;
    case Op::kBar:
      // Both corners move: with dx = -150 the dog's front leg, columns 415 to 430, lands on 265 to
      // 280.
      s.Bar(t.a + dx, t.b + dy, t.c + dx, t.d + dy);
      break;
    case Op::kPieSlice:
      // Only the centre is shifted; angles and radius stay as they are.
      s.PieSlice(t.a + dx, t.b + dy, t.c, t.d, t.e);
      break;
    case Op::kSector:
      s.Sector(t.a + dx, t.b + dy, t.c, t.d, t.e, t.f);
      break;
    case Op::kCircle:
      s.Circle(t.a + dx, t.b + dy, t.c);
      break;
    case Op::kArc:
      s.Arc(t.a + dx, t.b + dy, t.c, t.d, t.e);
      break;
    case Op::kFillEllipse:
      s.FillEllipse(t.a + dx, t.b + dy, t.c, t.d);
      break;
    case Op::kFillPoly: {
      // The step's points are const, so a copy is shifted.
      std::vector<Point> moved(t.points.begin(), t.points.end());
      for (Point& p : moved) p = {int16_t(p.x + dx), int16_t(p.y + dy)};
      s.FillPoly(moved);
      break;
    }
    case Op::kLine:
      s.Line(t.a + dx, t.b + dy, t.c + dx, t.d + dy);
      break;
    case Op::kPutPixel:
      s.PutPixel(t.a + dx, t.b + dy, t.c);
      break;
  }
}

void Draw(Screen& s, std::span<const Step> steps, int dx, int dy) {
  for (const Step& t : steps) Draw(s, t, dx, dy);
}

void Write(Screen& s, std::span<const Text> texts) {
  for (const Text& t : texts) {
    // The last text's colour stays set afterwards.
    s.SetColor(t.color);
    s.OutTextXY(t.x, t.y, t.text);
  }
}

}  // namespace kudlen::scene

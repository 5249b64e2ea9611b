// The rectangle helpers, whose right and bottom edges lie outside the rectangle.
#include <gtest/gtest.h>
#include <windows.h>

namespace {
bool Same(const RECT &a, LONG l, LONG t, LONG r, LONG b) {
  return a.left == l && a.top == t && a.right == r && a.bottom == b;
}
}  // namespace

TEST(Rects, IntersectAndUnion) {
  struct Case {
    RECT a, b;
    BOOL intersects;
    RECT inter, uni;
  } cases[] = {
      {{0, 0, 10, 10}, {5, 5, 15, 15}, TRUE, {5, 5, 10, 10}, {0, 0, 15, 15}},
      {{0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {0, 0, 0, 0}, {0, 0, 20, 10}},  // edges only touch
      {{0, 0, 10, 10}, {3, 3, 3, 8}, FALSE, {0, 0, 0, 0}, {0, 0, 10, 10}},     // empty takes no part
      {{0, 0, 0, 0}, {0, 0, 0, 0}, FALSE, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    RECT r;
    EXPECT_EQ(IntersectRect(&r, &c.a, &c.b), c.intersects);
    EXPECT_TRUE(EqualRect(&r, &c.inter));
    UnionRect(&r, &c.a, &c.b);
    EXPECT_TRUE(EqualRect(&r, &c.uni)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

TEST(Rects, PointsOnTheRightAndBottomEdgesAreOutside) {
  RECT r;
  SetRect(&r, 1, 2, 5, 6);
  EXPECT_TRUE(PtInRect(&r, POINT{1, 2}));
  EXPECT_TRUE(PtInRect(&r, POINT{4, 5}));
  EXPECT_FALSE(PtInRect(&r, POINT{5, 5}));
  EXPECT_FALSE(PtInRect(&r, POINT{4, 6}));
  EXPECT_FALSE(PtInRect(&r, POINT{0, 3}));
}

TEST(Rects, MovingAndSizing) {
  RECT r, copy;
  SetRect(&r, 10, 10, 20, 30);
  InflateRect(&r, 2, -3);
  EXPECT_TRUE(Same(r, 8, 13, 22, 27));
  OffsetRect(&r, -8, 1);
  EXPECT_TRUE(Same(r, 0, 14, 14, 28));
  CopyRect(&copy, &r);
  EXPECT_TRUE(EqualRect(&copy, &r));
  EXPECT_FALSE(IsRectEmpty(&r));
  SetRectEmpty(&r);
  EXPECT_TRUE(IsRectEmpty(&r));
  SetRect(&r, 5, 5, 4, 9);  // inverted: empty
  EXPECT_TRUE(IsRectEmpty(&r));
}

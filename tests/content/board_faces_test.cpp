// The faces of the board's spaces: every rat-race kind has its label, the labels and the pieces of
// neighbouring spaces keep clear of each other, and the board picture is what its layout draws.
#include "ContentFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tarnelle/tnTemplate.h"

namespace {
/// A piece's picture (36 x 44, centred) plus the farthest seat offset of its track.
struct Box {
  double x0, y0, x1, y1;
  bool meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};
Box pieceAround(const BoardSpace& s, double r) { return {s.x - 18 - r, s.y - 22 - r, s.x + 18 + r, s.y + 22 + r}; }
}  // namespace

TEST(BoardFaces, EveryRatRaceKindHasItsLabel) {
  for (const BoardSpace& s : content::board().track(false)) {
    ASSERT_TRUE(content::vocab().contains("board")) << "no labels at all";
    EXPECT_TRUE(content::vocab()["board"].contains(s.kind)) << s.name;
  }
}

TEST(BoardFaces, PiecesKeepOffTheLabelsAndOffTheNeighbouringSpaces) {
  const auto t = tnTemplate::parse(content::gameScreenTemplate(), "GameScreen.xml");
  ASSERT_TRUE(t && t->has("boardSpaceLabel"));
  const double lx = t->number("boardSpaceLabel", "x"), ly = t->number("boardSpaceLabel", "y");
  const double lw = t->number("boardSpaceLabel", "width"), lh = t->number("boardSpaceLabel", "height");
  const BoardTracks& b = content::board();
  std::vector<Box> pieces;
  for (const BoardSpace& s : b.track(false)) pieces.push_back(pieceAround(s, 4));
  for (const BoardSpace& s : b.track(true)) pieces.push_back(pieceAround(s, 5));
  for (const BoardSpace& s : b.track(false)) {
    const Box label{s.x + lx, s.y + ly, s.x + lx + lw, s.y + ly + lh};
    for (const Box& p : pieces) EXPECT_FALSE(label.meets(p)) << "a piece would stand on the label of " << s.name;
  }
  // Pieces of neighbouring spaces do not overlap, on either track.
  for (bool ft : {false, true}) {
    const auto& track = b.track(ft);
    for (size_t i = 0; i < track.size(); ++i) {
      const BoardSpace& a = track[i];
      const BoardSpace& c = track[(i + 1) % track.size()];
      const double r = ft ? 5 : 4;
      const double dx = std::fabs(a.x - c.x), dy = std::fabs(a.y - c.y);
      EXPECT_TRUE(dx >= 36 + 2 * r || dy >= 44 + 2 * r) << a.name << " and " << c.name;
    }
  }
}

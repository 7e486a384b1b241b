/*
 * Checks which window edges a pointer position would resize, for a window of 800 by 600 with a
 * border 6 pixels wide.
 */
#include "platform/edge_resizer.h"

#include <gtest/gtest.h>

namespace tavrel::shell {
namespace {

struct EdgeCase {
    QPoint point;
    Qt::Edges edges;
};

class ResizeEdges : public testing::TestWithParam<EdgeCase> {};

TEST_P(ResizeEdges, FollowTheBorderOfTheWindow) {
    EXPECT_EQ(resize_edges_at(GetParam().point, QSize(800, 600), 6), GetParam().edges);
}

// Positions count from 0, so the left border is x 0 to 5 and the right one x 794 to 799: 6 and 793
// are just inside the window. Near a corner both edges are reported together.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResizeEdges,
    testing::Values(EdgeCase{{400, 300}, {}}, EdgeCase{{6, 300}, {}}, EdgeCase{{5, 300}, Qt::LeftEdge},
                    EdgeCase{{0, 300}, Qt::LeftEdge}, EdgeCase{{794, 300}, Qt::RightEdge}, EdgeCase{{793, 300}, {}},
                    EdgeCase{{400, 0}, Qt::TopEdge}, EdgeCase{{400, 599}, Qt::BottomEdge},
                    EdgeCase{{2, 2}, Qt::TopEdge | Qt::LeftEdge}, EdgeCase{{799, 599}, Qt::BottomEdge | Qt::RightEdge},
                    EdgeCase{{797, 3}, Qt::TopEdge | Qt::RightEdge}, EdgeCase{{3, 597}, Qt::BottomEdge | Qt::LeftEdge},
                    // Outside the window nothing is an edge.
                    EdgeCase{{-1, 300}, {}}, EdgeCase{{800, 300}, {}}, EdgeCase{{400, 600}, {}}));

}  // namespace
}  // namespace tavrel::shell

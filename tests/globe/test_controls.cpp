/* Tests of the globe's per-tick controls: the camera's response to mouse
 * and keys, and which repaints a tick runs, in which order. */
#include <gtest/gtest.h>

#include "app.h"
#include "globe.h"

namespace {

struct INPUT_CASE {
   const char *name;
   double distance; /* camera before the tick; pitch and yaw start at 0 */
   GLOBE_INPUT input;
   double pitch, yaw, new_distance;
};

TEST(GlobeControls, OneTickOfInput)
{
   globe_radius = 5.0;
   globe_rotate_step = 10.0;
   globe_zoom_step = 0.2;
   /*                       mx  my btn  L  R  U  D PU PD */
   const INPUT_CASE cases[] = {
      {"left drag from the centre", 0.0, {1, 2, 1, 0, 0, 0, 0, 0, 0}, -0.4, -0.2, 0.0},
      {"left drag at the surface", 5.0, {3, 4, 1, 0, 0, 0, 0, 0, 0}, 0.0, 0.0, 5.0},
      {"left drag outside", 15.0, {1, -1, 1, 0, 0, 0, 0, 0, 0}, -0.4, 0.4, 15.0},
      {"right drag down moves away", 15.0, {7, 3, 2, 0, 0, 0, 0, 0, 0}, 0.0, 0.0, 15.3},
      {"both buttons: rotation only", 15.0, {1, 1, 3, 0, 0, 0, 0, 0, 0}, 0.4, 0.4, 15.0},
      {"no button: motion ignored", 15.0, {9, 9, 0, 0, 0, 0, 0, 0, 0}, 0.0, 0.0, 15.0},
      {"left arrow", 15.0, {0, 0, 0, 1, 0, 0, 0, 0, 0}, 0.0, 10.0, 15.0},
      {"right arrow", 15.0, {0, 0, 0, 0, 1, 0, 0, 0, 0}, 0.0, -10.0, 15.0},
      {"left and right cancel", 15.0, {0, 0, 0, 1, 1, 0, 0, 0, 0}, 0.0, 0.0, 15.0},
      {"up arrow", 15.0, {0, 0, 0, 0, 0, 1, 0, 0, 0}, 10.0, 0.0, 15.0},
      {"up and down cancel", 15.0, {0, 0, 0, 0, 0, 1, 1, 0, 0}, 0.0, 0.0, 15.0},
      {"page up nearer", 15.0, {0, 0, 0, 0, 0, 0, 0, 1, 0}, 0.0, 0.0, 14.8},
      {"page down farther", 15.0, {0, 0, 0, 0, 0, 0, 0, 0, 1}, 0.0, 0.0, 15.2},
      {"pages cancel", 15.0, {0, 0, 0, 0, 0, 0, 0, 1, 1}, 0.0, 0.0, 15.0},
      {"distance may go negative", 0.1, {0, 0, 0, 0, 0, 0, 0, 1, 0}, 0.0, 0.0, -0.1},
   };
   for (const INPUT_CASE &c : cases) {
      globe_distance = c.distance;
      globe_pitch = 0.0;
      globe_yaw = 0.0;
      apply_globe_input(&c.input);
      EXPECT_NEAR(c.pitch, globe_pitch, 1e-12) << c.name;
      EXPECT_NEAR(c.yaw, globe_yaw, 1e-12) << c.name;
      EXPECT_NEAR(c.new_distance, globe_distance, 1e-12) << c.name;
   }
}

TEST(GlobeControls, RepaintsOfOneTick)
{
   struct {
      const char *name;
      int p, o, k1, k2, k3;
      int count, first, second;
   } cases[] = {
      {"nothing held", 0, 0, 0, 0, 0, 0, -1, -1},
      {"P floods", 1, 0, 0, 0, 0, 1, REPAINT_FLOOD, -1},
      {"O floods", 0, 1, 0, 0, 0, 1, REPAINT_FLOOD, -1},
      {"P and O: one flood", 1, 1, 0, 0, 0, 1, REPAINT_FLOOD, -1},
      {"2 alone", 0, 0, 0, 1, 0, 1, LAYER_INERTIA, -1},
      {"1 and 3: albedo", 0, 0, 1, 0, 1, 1, LAYER_ALBEDO, -1},
      {"1 and 2: inertia", 0, 0, 1, 1, 0, 1, LAYER_INERTIA, -1},
      {"all three: albedo", 0, 0, 1, 1, 1, 1, LAYER_ALBEDO, -1},
      {"P and 1: flood first, then the layer", 1, 0, 1, 0, 0, 2, REPAINT_FLOOD, LAYER_ELEVATION},
   };
   for (auto &c : cases) {
      int out[2] = {-1, -1};
      EXPECT_EQ(c.count, plan_globe_repaints(c.p, c.o, c.k1, c.k2, c.k3, out)) << c.name;
      EXPECT_EQ(c.first, out[0]) << c.name;
      EXPECT_EQ(c.second, out[1]) << c.name;
   }
}

} // namespace

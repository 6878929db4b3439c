/* Tests of the terrain view's per-tick controls: mouse look and flying with
 * the right button only, the wrap at the map's edges, and the water keys,
 * which act whatever the buttons.  The step takes its input as arguments;
 * P and O are set in Allegro's key[] directly. */
#include <gtest/gtest.h>

#include <allegro.h>
#include <math.h>

#include "viewer_state.h"
#include "data.h"
#include "terrain.h"

namespace {

// The camera, water level and key states are globals that terrain_update_step changes in place, so
// a test sets those it depends on, runs one or more ticks and reads them back. Within a tick the
// mouse turns the camera first, then the arrows move it, then the position wraps; these three need
// the right button. The two constants are bits of a button mask, so LEFT | RIGHT is 3.
const int RIGHT = 2, LEFT = 1;

void place_camera(double x, double z, double pitch, double yaw)
{
   terrain_x = x;
   terrain_z = z;
   terrain_pitch = pitch;
   terrain_yaw = yaw;
}

TEST(TerrainUpdate, FlyingAlongTheYaw)
{
   struct {
      const char *name;
      double yaw;
      int buttons, up, down;
      // A tick moves 0.1 along the yaw: forward takes 0.1 * sin(yaw) from x and 0.1 * cos(yaw)
      // from z. Ten ticks make 1.0 even at pitch 25, so looking up or down does not shorten the
      // step.
      double x, z; /* after 10 ticks from (100, 100) */
   } cases[] = {
      {"forward at yaw 0 goes to smaller z", 0.0, RIGHT, 1, 0, 100.0, 99.0},
      {"forward at yaw 90 goes east, to smaller x", 90.0, RIGHT, 1, 0, 99.0, 100.0},
      {"forward at yaw -90 goes west, to larger x", -90.0, RIGHT, 1, 0, 101.0, 100.0},
      {"back at yaw 0", 0.0, RIGHT, 0, 1, 100.0, 101.0},
      {"back at yaw 180", 180.0, RIGHT, 0, 1, 100.0, 99.0},
      {"up and down cancel", 37.0, RIGHT, 1, 1, 100.0, 100.0},
      {"left and right buttons fly too", 0.0, LEFT | RIGHT, 1, 0, 100.0, 99.0},
      {"no button: arrows do nothing", 0.0, 0, 1, 0, 100.0, 100.0},
      {"left button: arrows do nothing", 90.0, LEFT, 1, 0, 100.0, 100.0},
   };
   for (const auto &c : cases) {
      place_camera(100.0, 100.0, 25.0, c.yaw);
      for (int t = 0; t < 10; t++)
         terrain_update_step(0, 0, c.buttons, c.up, c.down);
      // A tolerance is needed because 0.1 has no exact binary form and the sine and cosine leave
      // tiny remainders at right angles.
      EXPECT_NEAR(c.x, terrain_x, 1e-9) << c.name;
      EXPECT_NEAR(c.z, terrain_z, 1e-9) << c.name;
      EXPECT_EQ(25.0, terrain_pitch) << c.name << ": flying leaves the pitch";
   }
}

TEST(TerrainUpdate, MouseLookWithTheRightButtonOnly)
{
   place_camera(50.0, 50.0, 0.0, 0.0);
   terrain_update_step(5, -3, RIGHT, 0, 0);
   terrain_update_step(5, -3, RIGHT, 0, 0);
   // One unit of mouse movement is one degree: 5 + 5 = 10 and -3 - 3 = -6.
   EXPECT_EQ(10.0, terrain_yaw);
   EXPECT_EQ(-6.0, terrain_pitch);

   terrain_update_step(40, 40, LEFT, 0, 0);
   terrain_update_step(40, 40, 0, 1, 0);
   EXPECT_EQ(10.0, terrain_yaw);
   EXPECT_EQ(-6.0, terrain_pitch);
   EXPECT_EQ(50.0, terrain_x);
   EXPECT_EQ(50.0, terrain_z);

   /* The turn of a tick steers that same tick's step; the yaw is not
    * wrapped, so 370 degrees fly like 10. */
   place_camera(50.0, 50.0, 0.0, 0.0);
   // Had the step used the old yaw of 0, z would have dropped to 49.9 and x stayed at 50.
   terrain_update_step(90, 0, RIGHT, 1, 0);
   EXPECT_NEAR(49.9, terrain_x, 1e-12);
   EXPECT_NEAR(50.0, terrain_z, 1e-12);
   place_camera(50.0, 50.0, 0.0, 370.0);
   terrain_update_step(0, 0, RIGHT, 1, 0);
   EXPECT_EQ(370.0, terrain_yaw);
   EXPECT_NEAR(50.0 - 0.1 * sin(10.0 * 0.017453292519943295), terrain_x, 1e-12);
}

TEST(TerrainUpdate, WrapToTheOppositeEdge)
{
   struct {
      const char *name;
      double x, z;
      int buttons;
      double wx, wz;
   } cases[] = {
      {"x below 0", -0.05, 50.0, RIGHT, 359.0, 50.0},
      {"x past 359", 359.05, 50.0, RIGHT, 0.0, 50.0},
      {"x at 359 stays", 359.0, 50.0, RIGHT, 359.0, 50.0},
      {"x at 0 stays", 0.0, 50.0, RIGHT, 0.0, 50.0},
      {"z below 0", 50.0, -0.05, RIGHT, 50.0, 179.0},
      {"z past 179", 50.0, 179.05, RIGHT, 50.0, 0.0},
      {"z at 179 stays", 50.0, 179.0, RIGHT, 50.0, 179.0},
      {"both at once", -1.0, 200.0, RIGHT, 359.0, 0.0},
      {"no wrap with the right button up", -0.05, 179.05, LEFT, -0.05, 179.05},
   };
   for (const auto &c : cases) {
      place_camera(c.x, c.z, 0.0, 0.0);
      // With no arrow down the wrap still runs, so a position set outside the map is brought back
      // by the tick itself.
      terrain_update_step(0, 0, c.buttons, 0, 0);
      // Exact, because a wrap assigns the opposite edge and does not subtract the map's width:
      // 359.05 becomes 0, not 0.05.
      EXPECT_EQ(c.wx, terrain_x) << c.name;
      EXPECT_EQ(c.wz, terrain_z) << c.name;
   }

   /* Flying over the edge: the overshoot is lost. */
   place_camera(0.05, 10.0, 0.0, 90.0);
   // The step leads to -0.05, and the wrap in the same tick sets 359.
   terrain_update_step(0, 0, RIGHT, 1, 0);
   EXPECT_EQ(359.0, terrain_x);
   place_camera(10.0, 0.05, 0.0, 0.0);
   terrain_update_step(0, 0, RIGHT, 1, 0);
   EXPECT_EQ(179.0, terrain_z);
}

TEST(TerrainUpdate, WaterKeysActWhateverTheButtons)
{
   topo_min = -5000.0f;
   topo_max = 5000.0f;
   for (int buttons : {0, LEFT, RIGHT}) {
      water_level = 0;
      key[KEY_P] = 1;
      terrain_update_step(0, 0, buttons, 0, 0);
      // P stays down for both ticks, so the level rises per tick and not per press: 0, 100, 200.
      terrain_update_step(0, 0, buttons, 0, 0);
      // Cleared by hand, or P would still be down in the tick that tests O.
      key[KEY_P] = 0;
      EXPECT_EQ(200, water_level) << "buttons " << buttons;
      key[KEY_O] = 1;
      terrain_update_step(0, 0, buttons, 0, 0);
      key[KEY_O] = 0;
      EXPECT_EQ(100, water_level) << "buttons " << buttons;
   }
}

} // namespace

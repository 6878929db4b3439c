/* Tests of the globe's per-tick controls: the camera's response to mouse
 * and keys, and which repaints a tick runs, in which order. */
#include <gtest/gtest.h>

#include <allegro.h>

#include <vector>

#include "viewer_state.h"
#include "globe.h"

namespace {

// One row of the control table: the camera distance and input going in, and the camera state
// expected after a single tick.
struct INPUT_CASE {
   const char *name;
   double distance; /* camera before the tick; pitch and yaw start at 0 */
   GLOBE_INPUT input;
   // Expected absolute values; since pitch and yaw start at 0, they are also the change made by
   // the tick.
   double pitch, yaw, new_distance;
};

// Drag rotation scales with distance minus radius. The rows fit 0.04 * (distance - 5) per unit of
// mouse motion: at 15 a motion of 1 turns by 0.4, at 5 by nothing, and at 0 a motion of 1 gives
// -0.2, so the direction flips inside the globe.
TEST(GlobeControls, OneTickOfInput)
{
   // The expected numbers in the table depend on these three globals: the arrow rows move by 10.0
   // and the page rows by 0.2. Changing one here means recomputing the rows.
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
      // The camera lives in globals that apply_globe_input updates in place, so each case sets all
      // three first; otherwise one row's turn would add to the next.
      globe_distance = c.distance;
      globe_pitch = 0.0;
      globe_yaw = 0.0;
      apply_globe_input(&c.input);
      // A tolerance, because results such as 15.0 - 0.2 need not equal the decimal literal
      // exactly.
      EXPECT_NEAR(c.pitch, globe_pitch, 1e-12) << c.name;
      EXPECT_NEAR(c.yaw, globe_yaw, 1e-12) << c.name;
      EXPECT_NEAR(c.new_distance, globe_distance, 1e-12) << c.name;
   }
}

/* A fake key array and the repaints a tick asked for, in order: 0 for the
 * flood, OCEAN for the ocean toggle, ADD_OCEAN for an added source,
 * COLOUR for K, RELIEF for H, else the
 * layer.  The flood may press or release keys. */
const int OCEAN = 9, COLOUR = 10, RELIEF = 11, ADD_OCEAN = 12;
// Stands in for Allegro's key array, with the same volatile char elements indexed by KEY_ codes.
// It is shared because record_flood changes it while run_globe_repaints is still reading it.
volatile char keys[KEY_MAX];
std::vector<int> repaints_run;
// Keys that change in the middle of a tick; record_flood applies them, so they have no effect in a
// tick without a flood.
std::vector<int> keys_pressed_by_flood, keys_released_by_flood;

// Logs the flood, then alters the keys before returning, as if the user had moved fingers during a
// long repaint. Keys read afterwards show the new state.
void record_flood(void)
{
   repaints_run.push_back(0);
   for (int k : keys_pressed_by_flood)
      keys[k] = 1;
   for (int k : keys_released_by_flood)
      keys[k] = 0;
}

void record_ocean(void)
{
   repaints_run.push_back(OCEAN);
}

void record_add_ocean(void)
{
   repaints_run.push_back(ADD_OCEAN);
}

// Logs the layer number itself, so an expected list shows which layer was chosen as well as when.
void record_layer(int layer)
{
   repaints_run.push_back(layer);
}

void record_colour(void)
{
   repaints_run.push_back(COLOUR);
}

void record_relief(void)
{
   repaints_run.push_back(RELIEF);
}

// Filled by position, and five of the six callbacks share one signature, so swapping two of those
// would still compile. This is the order of the fields, not of the calls: the layer comes fourth
// here but runs last in a tick.
const GLOBE_REPAINTS RECORDER = {record_flood,  record_ocean,  record_add_ocean,
                                 record_layer,  record_colour, record_relief};

/* One tick with the keys HELD (all others up); returns its repaints. */
std::vector<int> tick_with(const std::vector<int> &held)
{
   // Clearing the array does not make the code under test forget an earlier press; that takes a
   // tick run with the key up.
   for (volatile char &k : keys)
      k = 0;
   for (int k : held)
      keys[k] = 1;
   // Drops key changes left by a table case, which a flood in this tick would otherwise replay.
   keys_pressed_by_flood.clear();
   keys_released_by_flood.clear();
   repaints_run.clear();
   run_globe_repaints(keys, &RECORDER);
   return repaints_run;
}

// Compares the whole sequence, so order and repeats count. For "2 pressed during the flood beats
// 1", O logs 0 and record_flood sets KEY_2; the layer choice then sees 1 and 2 together and logs
// LAYER_INERTIA, giving {0, LAYER_INERTIA}.
TEST(GlobeControls, RepaintsOfOneTick)
{
   struct {
      const char *name;
      std::vector<int> held, pressed_by_flood, released_by_flood;
      std::vector<int> repaints;
   } cases[] = {
      {"nothing held", {}, {}, {}, {}},
      {"P floods", {KEY_P}, {}, {}, {0}},
      {"O floods", {KEY_O}, {}, {}, {0}},
      {"P and O: one flood", {KEY_P, KEY_O}, {}, {}, {0}},
      {"2 alone", {KEY_2}, {}, {}, {LAYER_INERTIA}},
      {"1 and 3: albedo", {KEY_1, KEY_3}, {}, {}, {LAYER_ALBEDO}},
      {"1 and 2: inertia", {KEY_1, KEY_2}, {}, {}, {LAYER_INERTIA}},
      {"all three: albedo", {KEY_1, KEY_2, KEY_3}, {}, {}, {LAYER_ALBEDO}},
      {"P and 1: flood first, then the layer", {KEY_P, KEY_1}, {}, {}, {0, LAYER_ELEVATION}},
      /* The number keys are read after the flood repaint. */
      {"3 pressed during the flood counts", {KEY_P}, {KEY_3}, {}, {0, LAYER_ALBEDO}},
      {"2 pressed during the flood beats 1", {KEY_O, KEY_1}, {KEY_2}, {}, {0, LAYER_INERTIA}},
      {"2 released during the flood is not read", {KEY_P, KEY_2}, {}, {KEY_2}, {0}},
      {"no flood: nothing read late", {KEY_1}, {KEY_3}, {}, {LAYER_ELEVATION}},
      {"C toggles the ocean", {KEY_C}, {}, {}, {OCEAN}},
      {"left Shift and C add a source", {KEY_LSHIFT, KEY_C}, {}, {}, {ADD_OCEAN}},
      {"right Shift and C add a source", {KEY_RSHIFT, KEY_C}, {}, {}, {ADD_OCEAN}},
      {"Shift alone does nothing", {KEY_LSHIFT}, {}, {}, {}},
      {"P and C: the flood, then the ocean", {KEY_P, KEY_C}, {}, {}, {0, OCEAN}},
      {"C and 2: the ocean, then the layer", {KEY_C, KEY_2}, {}, {}, {OCEAN, LAYER_INERTIA}},
      {"C pressed during the flood counts", {KEY_O}, {KEY_C}, {}, {0, OCEAN}},
      {"C released during the flood is not read", {KEY_P, KEY_C}, {}, {KEY_C}, {0}},
      {"K: the next colour", {KEY_K}, {}, {}, {COLOUR}},
      {"H: the relief", {KEY_H}, {}, {}, {RELIEF}},
      {"all at once, in order", {KEY_P, KEY_C, KEY_K, KEY_H, KEY_2}, {}, {},
       {0, OCEAN, COLOUR, RELIEF, LAYER_INERTIA}},
      {"K pressed during the flood counts", {KEY_P}, {KEY_K}, {}, {0, COLOUR}},
   };
   for (auto &c : cases) {
      tick_with({}); /* C up before each case: its press is fresh */
      for (volatile char &k : keys)
         k = 0;
      for (int k : c.held)
         keys[k] = 1;
      // Set after the tick_with call above, which empties both lists; for the same reason the tick
      // itself is run directly instead of through tick_with.
      keys_pressed_by_flood = c.pressed_by_flood;
      keys_released_by_flood = c.released_by_flood;
      repaints_run.clear();
      run_globe_repaints(keys, &RECORDER);
      EXPECT_EQ(c.repaints, repaints_run) << c.name;
   }
}

TEST(GlobeControls, ColourAndReliefOncePerPress)
{
   const std::vector<int> none, colour = {COLOUR}, relief = {RELIEF};
   // A tick with nothing held first, so a K or H left down by an earlier test does not hide the
   // first press.
   tick_with({});
   EXPECT_EQ(tick_with({KEY_K}), colour) << "pressed";
   EXPECT_EQ(tick_with({KEY_K}), none) << "held";
   // Presses are tracked per key: K still being held neither repeats its own repaint nor blocks
   // the one for H.
   EXPECT_EQ(tick_with({KEY_K, KEY_H}), relief) << "K held, H pressed";
   EXPECT_EQ(tick_with({}), none);
   EXPECT_EQ(tick_with({KEY_K}), colour) << "pressed again";
}

TEST(GlobeControls, OceanOncePerPressOfC)
{
   const std::vector<int> none, ocean = {OCEAN};
   tick_with({});
   EXPECT_EQ(tick_with({KEY_C}), ocean) << "pressed";
   EXPECT_EQ(tick_with({KEY_C}), none) << "held: no second toggle";
   // Shift picks the action only at the moment C goes down; adding it later does not turn a held C
   // into a new press.
   EXPECT_EQ(tick_with({KEY_C, KEY_LSHIFT}), none) << "Shift with C held: no source added";
   EXPECT_EQ(tick_with({KEY_C, KEY_P}), std::vector<int>{0}) << "held with P: the flood only";
   EXPECT_EQ(tick_with({}), none) << "released";
   EXPECT_EQ(tick_with({KEY_C}), ocean) << "pressed again";
   /* A press seen by the other view is not fresh here either. */
   tick_with({});
   // Reports C as down from outside run_globe_repaints. The call uses up the press, as both share
   // one record of C's last state, so the next tick sees C as held. The empty tick before it is
   // needed because C was still down.
   EXPECT_EQ(fresh_ocean_press(1), 1);
   EXPECT_EQ(tick_with({KEY_C}), none) << "held since the other view's tick";
}

} // namespace

/* korvi-grid example as scripts/run uses it (--keep, into a folder that is
 * not there yet): the default planet's elevation is Mars's, with its
 * features where they belong, and its other layers the synthetic planet's.
 * The command finds the product itself: in the source tree, run from here. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gridtool.h"
#include "synth.h"
#include "surface.h"
#include "temp_folder.h"

namespace {

/* The three grids of a folder as the viewer reads them. */
struct LAYERS {
   std::vector<float> grids[3];
};

/* Runs korvi-grid example --keep -q into a new folder run/ of a scratch
 * folder and loads what it wrote; empty grids if either fails. */
LAYERS default_planet(void)
{
   LAYERS layers;
   std::string scratch = make_temp_folder("example");
   std::string run = scratch + "/run";
   std::string args[4] = {"example", "--keep", "-q", run};
   char *argv[4] = {&args[0][0], &args[1][0], &args[2][0], &args[3][0]};
   int status = cmd_example(4, argv);
   for (int k = 0; k < 3 && status == 0; k++) {
      float lo, hi;
      layers.grids[k].assign(GRID_CELLS, 0.0f);
      std::string path = run + "/" + GRID_LAYER_FILES[k];
      if (load_grid_file(path.c_str(), layers.grids[k].data(), &lo, &hi) != 0)
         layers.grids[k].clear();
   }
   remove_folder(scratch);
   return layers;
}

const LAYERS &planet(void)
{
   static LAYERS layers = default_planet();
   return layers;
}

/* The cell of the grid's extreme value: the lowest, or with HIGHEST the
 * highest (the first of equals). */
int extreme_cell(const std::vector<float> &g, int highest)
{
   int best = 0;
   for (int i = 1; i < GRID_CELLS; i++)
      if (highest ? g[i] > g[best] : g[i] < g[best])
         best = i;
   return best;
}

/* The area-weighted mean of rows FIRST ... END - 1. */
double area_mean(const std::vector<float> &g, int first, int end)
{
   double sum = 0.0, area = 0.0;
   for (int r = first; r < end; r++)
      for (int c = 0; c < GRID_COLS; c++) {
         sum += cell_area(r, 1.0) * g[r * GRID_COLS + c];
         area += cell_area(r, 1.0);
      }
   return sum / area;
}

} // namespace

class DefaultPlanet : public ::testing::Test {
 protected:
   void SetUp() override
   {
      for (int k = 0; k < 3; k++)
         ASSERT_EQ(planet().grids[k].size(), (size_t)GRID_CELLS) << GRID_LAYER_FILES[k] << " missing";
   }
};

TEST_F(DefaultPlanet, ExtremesInHellasAndOnOlympusMons)
{
   struct PLACE {
      const char *name;
      int highest;
      double lat, east, metres;
   } places[] = {{"Hellas", 0, -33.5, 63.5, -7487.36}, {"Olympus Mons", 1, 17.5, -132.5, 20474.71}};
   const std::vector<float> &topo = planet().grids[0];
   for (const PLACE &p : places) {
      int cell = extreme_cell(topo, p.highest);
      EXPECT_EQ(cell, cell_at(p.lat, p.east)) << p.name;
      EXPECT_NEAR(topo[cell], p.metres, 0.001) << p.name;
   }
}

TEST_F(DefaultPlanet, NorthernLowlandsLieBelowTheSouthernHighlands)
{
   const std::vector<float> &topo = planet().grids[0];
   double north = area_mean(topo, 0, GRID_ROWS / 2), south = area_mean(topo, GRID_ROWS / 2, GRID_ROWS);
   /* MOLA: the dichotomy puts the north some kilometres below the south. */
   EXPECT_LT(north + 2000.0, south) << "north " << north << ", south " << south;
   EXPECT_LT(north, 0.0);
   EXPECT_GT(south, 0.0);
}

TEST_F(DefaultPlanet, InertiaAndAlbedoAreTheSyntheticPlanetsOfSeedOne)
{
   std::vector<int32_t> topo(GRID_CELLS), inertia(GRID_CELLS), albedo(GRID_CELLS);
   synth_planet(SYNTH_DEFAULT_SEED, topo.data(), inertia.data(), albedo.data());
   const int32_t *stored[3] = {NULL, inertia.data(), albedo.data()};
   for (int k = 1; k < 3; k++) {
      int differ = 0;
      for (int i = 0; i < GRID_CELLS; i++)
         differ += planet().grids[k][i] != grid_value_from_stored(stored[k][i]);
      EXPECT_EQ(differ, 0) << GRID_LAYER_FILES[k];
   }
}

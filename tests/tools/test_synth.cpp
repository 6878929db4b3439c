/* Tests of the synthetic planet: the same seed gives the same bytes, the
 * files are complete grid files with true bounds, the relief spans the range
 * the flooding needs, the sphere has no seam or pinched poles, and the
 * surface layers follow the terrain. */
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "gridtool.h"
#include "synth.h"
#include "surface.h"
#include "temp_folder.h"

namespace {

typedef std::vector<int32_t> GRID;

struct PLANET {
   GRID topo, inertia, albedo;
};

PLANET make_planet(uint32_t seed)
{
   PLANET p;
   p.topo.resize(GRID_CELLS);
   p.inertia.resize(GRID_CELLS);
   p.albedo.resize(GRID_CELLS);
   synth_planet(seed, p.topo.data(), p.inertia.data(), p.albedo.data());
   return p;
}

/* One planet per seed for the whole run: generating costs a tenth of a
 * second.  A map, so references stay valid as planets are added. */
const PLANET &planet(uint32_t seed)
{
   static std::map<uint32_t, PLANET> cache;
   auto found = cache.find(seed);
   if (found == cache.end())
      found = cache.emplace(seed, make_planet(seed)).first;
   return found->second;
}

std::vector<unsigned char> read_bytes(const std::string &path)
{
   std::vector<unsigned char> bytes;
   FILE *f = fopen(path.c_str(), "rb");
   if (!f)
      return bytes;
   int c;
   while ((c = fgetc(f)) != EOF)
      bytes.push_back((unsigned char)c);
   fclose(f);
   return bytes;
}

int32_t le32(const std::vector<unsigned char> &b, size_t at)
{
   return (int32_t)((uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 |
                    (uint32_t)b[at + 3] << 24);
}

/* Average ranks (ties share their mean rank). */
std::vector<double> ranks(const std::vector<double> &x)
{
   std::vector<size_t> order(x.size());
   for (size_t i = 0; i < order.size(); i++)
      order[i] = i;
   std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return x[a] < x[b]; });
   std::vector<double> r(x.size());
   for (size_t i = 0; i < order.size();) {
      size_t j = i;
      while (j + 1 < order.size() && x[order[j + 1]] == x[order[i]])
         j++;
      for (size_t k = i; k <= j; k++)
         r[order[k]] = 0.5 * (double)(i + j);
      i = j + 1;
   }
   return r;
}

double spearman(const std::vector<double> &a, const std::vector<double> &b)
{
   std::vector<double> ra = ranks(a), rb = ranks(b);
   double n = (double)a.size(), ma = 0, mb = 0;
   for (size_t i = 0; i < a.size(); i++) {
      ma += ra[i] / n;
      mb += rb[i] / n;
   }
   double sab = 0, saa = 0, sbb = 0;
   for (size_t i = 0; i < a.size(); i++) {
      sab += (ra[i] - ma) * (rb[i] - mb);
      saa += (ra[i] - ma) * (ra[i] - ma);
      sbb += (rb[i] - mb) * (rb[i] - mb);
   }
   return sab / sqrt(saa * sbb);
}

/* Slope written straight from its definition, with libm: rise over the
 * true distance between the neighbouring cell centres, in degrees of arc. */
std::vector<double> naive_slope(const GRID &topo)
{
   std::vector<double> s(GRID_CELLS);
   for (int r = 0; r < GRID_ROWS; r++) {
      int n = std::max(r - 1, 0), so = std::min(r + 1, GRID_ROWS - 1);
      double coslat = cos((89.5 - r) * M_PI / 180.0);
      for (int c = 0; c < GRID_COLS; c++) {
         double dy = (topo[n * GRID_COLS + c] - topo[so * GRID_COLS + c]) / (double)(so - n);
         double dx = (topo[r * GRID_COLS + (c + 1) % GRID_COLS] -
                      topo[r * GRID_COLS + (c + GRID_COLS - 1) % GRID_COLS]) /
                     (2.0 * coslat);
         s[r * GRID_COLS + c] = hypot(dx, dy);
      }
   }
   return s;
}

std::vector<double> as_doubles(const GRID &g)
{
   return std::vector<double>(g.begin(), g.end());
}

} // namespace

TEST(SynthArithmetic, NoiseIsSmoothAndZeroOnTheLattice)
{
   EXPECT_EQ(synth_noise(3.0, -2.0, 5.0, 7u), 0.0);
   double worst_step = 0.0, lo = 0.0, hi = 0.0;
   for (int i = 0; i < 20000; i++) {
      double x = i * 0.0137, y = 1.0 + i * 0.0071, z = -2.0 + i * 0.0029;
      double a = synth_noise(x, y, z, 7u), b = synth_noise(x + 1e-3, y, z, 7u);
      worst_step = std::max(worst_step, fabs(a - b));
      lo = std::min(lo, a);
      hi = std::max(hi, a);
   }
   EXPECT_LT(worst_step, 5e-3); /* a 1e-3 step moves the noise by a few e-3 at most */
   EXPECT_LT(lo, -0.4);
   EXPECT_GT(hi, 0.4);
   EXPECT_GE(lo, -1.5);
   EXPECT_LE(hi, 1.5);
}

TEST(Synth, SameSeedSameGridsOtherSeedOtherGrids)
{
   PLANET again = make_planet(1u);
   EXPECT_TRUE(again.topo == planet(1u).topo);
   EXPECT_TRUE(again.inertia == planet(1u).inertia);
   EXPECT_TRUE(again.albedo == planet(1u).albedo);
   EXPECT_FALSE(planet(2u).topo == planet(1u).topo);
   EXPECT_FALSE(planet(2u).albedo == planet(1u).albedo);
}

/* The bytes for seed 1, as an FNV-1a hash over the three grids.  A machine
 * that computes anything differently (a fused multiply-add, a libm call)
 * fails here.  Change it only together with an intended change of the
 * generator. */
TEST(Synth, SeedOneIsTheSameOnEveryMachine)
{
   uint64_t h = 1469598103934665603ull;
   const GRID *grids[3] = {&planet(1u).topo, &planet(1u).inertia, &planet(1u).albedo};
   for (const GRID *g : grids)
      for (int32_t v : *g)
         for (int k = 0; k < 4; k++) {
            h ^= ((uint32_t)v >> (8 * k)) & 0xFF;
            h *= 1099511628211ull;
         }
   EXPECT_EQ(h, 0x3b33080371eed449ull) << std::hex << h;
}

TEST(Synth, RangesAsTheViewerNeedsThemForSeveralSeeds)
{
   for (uint32_t seed : {1u, 2u, 3u, 4242u}) {
      SCOPED_TRACE(seed);
      const PLANET &p = planet(seed);
      int32_t lo, hi;
      stored_bounds(p.topo.data(), GRID_CELLS, &lo, &hi);
      EXPECT_GE(lo, -10500 * 1000);
      EXPECT_LE(lo, -6000 * 1000);
      EXPECT_GE(hi, 14000 * 1000);
      EXPECT_LE(hi, 23000 * 1000);
      /* Flooding at level 0 covers neither nothing nor everything. */
      long below = std::count_if(p.topo.begin(), p.topo.end(), [](int32_t v) { return v < 0; });
      EXPECT_GT(below, GRID_CELLS / 5);
      EXPECT_LT(below, GRID_CELLS * 4 / 5);
      stored_bounds(p.inertia.data(), GRID_CELLS, &lo, &hi);
      EXPECT_GT(lo, 0);
      EXPECT_LT(hi, 3000 * 1000);
      stored_bounds(p.albedo.data(), GRID_CELLS, &lo, &hi);
      EXPECT_GT(lo, 0);
      EXPECT_LT(hi, 1000);
      EXPECT_GT(hi - lo, 150); /* a visible spread of shades */
   }
}

TEST(Synth, NoSeamAtLongitudeZeroAndNoPinchedPoles)
{
   const GRID &t = planet(1u).topo;
   /* Summed jumps between neighbouring columns, per column boundary; the
    * boundary between column 359 and column 0 is the seam. */
   std::vector<double> jump(GRID_COLS, 0.0);
   for (int c = 0; c < GRID_COLS; c++)
      for (int r = 0; r < GRID_ROWS; r++)
         jump[c] += fabs((double)t[r * GRID_COLS + c] - t[r * GRID_COLS + (c + 1) % GRID_COLS]);
   std::vector<double> sorted = jump;
   std::sort(sorted.begin(), sorted.end());
   EXPECT_LT(jump[GRID_COLS - 1], 2.0 * sorted[GRID_COLS / 2]);
   /* The 360 cells of a polar row lie within one degree of the pole, so they
    * must be nearly alike; the equator's 360 cells span the whole planet. */
   auto spread = [&](int r) {
      auto first = t.begin() + r * GRID_COLS;
      auto mm = std::minmax_element(first, first + GRID_COLS);
      return (double)*mm.second - *mm.first;
   };
   EXPECT_LT(spread(0), 0.1 * spread(90));
   EXPECT_LT(spread(179), 0.1 * spread(90));
}

TEST(Synth, InertiaFollowsSlopeAndAlbedoFallsWithInertia)
{
   const PLANET &p = planet(1u);
   EXPECT_GT(spearman(naive_slope(p.topo), as_doubles(p.inertia)), 0.3);
   EXPECT_LT(spearman(as_doubles(p.inertia), as_doubles(p.albedo)), -0.5);
}

TEST(SynthFiles, CommandWritesThreeCompleteFilesWithTrueBounds)
{
   std::string dir = make_temp_folder("synth");
   ASSERT_FALSE(dir.empty());
   char cmd[] = "synth", seed_flag[] = "--seed", seed[] = "1";
   std::vector<char> dir_arg(dir.begin(), dir.end());
   dir_arg.push_back('\0');
   char *argv[] = {cmd, seed_flag, seed, dir_arg.data()};
   ASSERT_EQ(cmd_synth(4, argv), 0);
   const char *names[3] = {"topo.dat", "inertia.dat", "albedo.dat"};
   const GRID *grids[3] = {&planet(1u).topo, &planet(1u).inertia, &planet(1u).albedo};
   for (int k = 0; k < 3; k++) {
      SCOPED_TRACE(names[k]);
      std::string path = dir + "/" + names[k];
      std::vector<unsigned char> b = read_bytes(path);
      ASSERT_EQ(b.size(), (size_t)GRID_FILE_BYTES);
      int32_t lo = le32(b, 4 * 2), hi = lo;
      for (int i = 0; i < GRID_CELLS; i++) {
         int32_t v = le32(b, 8 + 4 * (size_t)i);
         ASSERT_EQ(v, (*grids[k])[i]) << "cell " << i;
         lo = std::min(lo, v);
         hi = std::max(hi, v);
      }
      EXPECT_EQ(le32(b, 0), lo);
      EXPECT_EQ(le32(b, 4), hi);
      remove(path.c_str());
   }
   rmdir(dir.c_str());
}

TEST(SynthFiles, FailedWriteLeavesNoFileBehind)
{
   std::string dir = make_temp_folder("synth");
   ASSERT_FALSE(dir.empty());
   std::string target = dir + "/missing/topo.dat";
   EXPECT_EQ(write_grid_atomic(target.c_str(), planet(1u).topo.data()), -1);
   struct stat st;
   EXPECT_NE(stat(target.c_str(), &st), 0);

   /* Over an existing file: replaced whole, and no temporary left over. */
   target = dir + "/topo.dat";
   FILE *f = fopen(target.c_str(), "wb");
   ASSERT_TRUE(f);
   fputs("old", f);
   fclose(f);
   EXPECT_EQ(write_grid_atomic(target.c_str(), planet(1u).topo.data()), 0);
   EXPECT_EQ(read_bytes(target).size(), (size_t)GRID_FILE_BYTES);
   EXPECT_EQ(system(("test \"$(ls -A " + dir + ")\" = topo.dat").c_str()), 0)
      << "a temporary was left beside the file";
   remove(target.c_str());
   rmdir(dir.c_str());
}

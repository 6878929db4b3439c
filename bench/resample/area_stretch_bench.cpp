/* area_stretch_bench.cpp: speed of the area-averaging stretch beside its
 * peers, on the map's own job (360 x 180 onto 512 x 256) and one reduction
 * (onto 180 x 90).
 *
 * Allegro's stretch_blit copies the nearest pixel and is the floor for any
 * resize; pixman's bilinear scaling of a8r8g8b8 images is the fastest
 * blending resampler at hand; reading every source row once and writing
 * every destination row once, by memcpy, is the floor of memory traffic.  Compare times within one run only; on a
 * shared machine run with --benchmark_repetitions=9
 * --benchmark_enable_random_interleaving=true, so that a change of load
 * falls on all of them alike.
 */
#include "resample.h"

#include <allegro.h>
#include <benchmark/benchmark.h>
#include <errno.h>
#include <pixman.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <vector>

static const int SOURCE_W = 360, SOURCE_H = 180;

static BITMAP *random_bitmap(int depth, int w, int h)
{
   std::mt19937 rng(1);
   BITMAP *bmp = create_bitmap_ex(depth, w, h);
   int bytes = w * ((depth + 7) / 8);
   for (int y = 0; y < h; y++)
      for (int i = 0; i < bytes; i++)
         bmp->line[y][i] = (unsigned char)rng();
   return bmp;
}

typedef void (*BITMAP_STRETCH)(BITMAP *, BITMAP *, int, int, int, int, int, int, int, int);

/* Arguments: depth, destination width, destination height. */
static void time_bitmap_stretch(benchmark::State &state, BITMAP_STRETCH stretch)
{
   int depth = (int)state.range(0), dw = (int)state.range(1), dh = (int)state.range(2);
   BITMAP *source = random_bitmap(depth, SOURCE_W, SOURCE_H);
   BITMAP *dest = create_bitmap_ex(depth, dw, dh);
   for (auto _ : state) {
      stretch(source, dest, 0, 0, SOURCE_W, SOURCE_H, 0, 0, dw, dh);
      benchmark::ClobberMemory();
   }
   state.SetItemsProcessed(state.iterations() * dw * dh);
   destroy_bitmap(source);
   destroy_bitmap(dest);
}

static void bm_area_stretch_blit(benchmark::State &state)
{
   time_bitmap_stretch(state, area_stretch_blit);
}

static void bm_allegro_stretch_blit(benchmark::State &state)
{
   time_bitmap_stretch(state, stretch_blit);
}

/* Every source row read and every destination row written once, as memcpy
 * does it.  Arguments: depth, destination width, destination height. */
static void bm_read_write_floor(benchmark::State &state)
{
   int depth = (int)state.range(0), dw = (int)state.range(1), dh = (int)state.range(2);
   int bytes = (depth + 7) / 8;
   BITMAP *source = random_bitmap(depth, SOURCE_W, SOURCE_H);
   BITMAP *dest = create_bitmap_ex(depth, dw, dh);
   std::vector<unsigned char> row((size_t)MAX(SOURCE_W, dw) * bytes);
   for (auto _ : state) {
      for (int y = 0; y < SOURCE_H; y++)
         memcpy(row.data(), source->line[y], (size_t)SOURCE_W * bytes);
      benchmark::DoNotOptimize(row.data());
      for (int y = 0; y < dh; y++)
         memcpy(dest->line[y], row.data(), (size_t)dw * bytes);
      benchmark::ClobberMemory();
   }
   state.SetItemsProcessed(state.iterations() * dw * dh);
   destroy_bitmap(source);
   destroy_bitmap(dest);
}

/* Arguments: destination width, destination height.  Pad repeat keeps the
 * edge samples inside the image, as the area stretch does. */
static void bm_pixman_bilinear(benchmark::State &state)
{
   int dw = (int)state.range(0), dh = (int)state.range(1);
   std::mt19937 rng(1);
   std::vector<uint32_t> source_bits(SOURCE_W * SOURCE_H);
   for (uint32_t &p : source_bits)
      p = rng();
   pixman_image_t *source = pixman_image_create_bits(PIXMAN_a8r8g8b8, SOURCE_W, SOURCE_H,
                                                     source_bits.data(), SOURCE_W * 4);
   pixman_image_t *dest = pixman_image_create_bits(PIXMAN_a8r8g8b8, dw, dh, NULL, dw * 4);
   pixman_transform_t scale;
   pixman_transform_init_scale(&scale, pixman_double_to_fixed((double)SOURCE_W / dw),
                               pixman_double_to_fixed((double)SOURCE_H / dh));
   pixman_image_set_transform(source, &scale);
   pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, NULL, 0);
   pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
   for (auto _ : state) {
      pixman_image_composite32(PIXMAN_OP_SRC, source, NULL, dest, 0, 0, 0, 0, 0, 0, dw, dh);
      benchmark::ClobberMemory();
   }
   state.SetItemsProcessed(state.iterations() * dw * dh);
   pixman_image_unref(source);
   pixman_image_unref(dest);
}

/* The map's enlargement and the reduction, at 16 and 32 bits. */
static void bitmap_sizes(benchmark::internal::Benchmark *b)
{
   b->ArgNames({"depth", "w", "h"});
   for (int depth : {16, 32})
      for (int w : {512, 180})
         b->Args({depth, w, w / 2});
   b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(bm_area_stretch_blit)->Apply(bitmap_sizes);
BENCHMARK(bm_allegro_stretch_blit)->Apply(bitmap_sizes);
BENCHMARK(bm_read_write_floor)->Apply(bitmap_sizes);
BENCHMARK(bm_pixman_bilinear)
   ->ArgNames({"w", "h"})
   ->Args({512, 256})
   ->Args({180, 90})
   ->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
      return 1;
   benchmark::Initialize(&argc, argv);
   if (benchmark::ReportUnrecognizedArguments(argc, argv))
      return 1;
   benchmark::RunSpecifiedBenchmarks();
   benchmark::Shutdown();
   return 0;
}

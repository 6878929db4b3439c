/* view_bench.h: what the benchmarks of the views share: the viewer started
 * for real on the default planet in a temporary folder, and loops timed in
 * interleaved rounds.
 *
 * The machine is shared: loops measured far apart in time mostly measure
 * the load, so each round runs every loop once, and the figures reported
 * are medians over the rounds, ratios taken within a round. */
#ifndef KORVI_VIEW_BENCH_H
#define KORVI_VIEW_BENCH_H

#define BENCH_ROUNDS 41

typedef struct BENCH_LOOP {
   const char *name;
   void (*step)(void);
   double per_second[BENCH_ROUNDS]; /* steps a second, one figure a round */
} BENCH_LOOP;

/* Makes a temporary folder with the default planet's three grid files and,
 * when INI is not null, a korvi.ini holding it, and enters it.  Returns 0
 * or -1. */
int enter_default_planet(const char *ini);

/* Leaves and removes that folder. */
void leave_default_planet(void);

/* The heap thresholds of the viewer's main (Mesa's software rasteriser
 * frees and re-obtains about 1 MB in every draw call). */
void use_viewer_heap_settings(void);

/* Runs each loop's step for SECONDS in every round, the loops in turn, each
 * round starting one loop further on. */
void run_rounds(BENCH_LOOP *loops, int count, double seconds);

double median_per_second(const BENCH_LOOP *loop);
/* The median over the rounds of TOP's rate over BOTTOM's in the same round. */
double median_ratio(const BENCH_LOOP *top, const BENCH_LOOP *bottom);

/* One line a loop: median rate and time a step, slowest and fastest round. */
void print_loops(const BENCH_LOOP *loops, int count);

#endif

/* water_choice.h: the water a command measures or exports: everywhere
 * below a level, or the ocean from one or more places; at a level given,
 * or at the least whole-number level that reaches a share, a GEL or a
 * volume.  Shared by flood and export, which take these options alike. */
#ifndef KORVI_GRIDTOOL_WATER_CHOICE_H
#define KORVI_GRIDTOOL_WATER_CHOICE_H

#include <getopt.h>

#include <string>
#include <vector>

#include "front.h"
#include "surface.h"

/* The codes of the water's options. */
enum { WATER_OCEAN = 300, WATER_SHARE, WATER_GEL, WATER_VOLUME, WATER_RADIUS };

/* The water's long options, for a command's own table of them. */
#define WATER_OPTIONS                                                 \
   {"ocean", required_argument, NULL, WATER_OCEAN},                   \
      {"share", required_argument, NULL, WATER_SHARE},                \
      {"gel", required_argument, NULL, WATER_GEL},                    \
      {"volume", required_argument, NULL, WATER_VOLUME},              \
   {                                                                  \
      "radius", required_argument, NULL, WATER_RADIUS                 \
   }

/* What the options chose. */
typedef struct WATER_CHOICE {
   int ocean;                  /* only the ocean from SOURCES */
   std::vector<int> sources;   /* its cells, in order given; -1 for the grid's lowest */
   int has_target;             /* the level is solved for TARGET */
   WATER_TARGET target;
   const char *target_name, *target_text; /* its option's name, its value as given */
   const char *radius_text;    /* --radius as given, NULL for the sidecar's */
   double radius;              /* km: as given, else radius_for's */
} WATER_CHOICE;

/* Reads the water's options of GIVEN (--ocean any number of times, one
 * target at most, once) into WATER.  Returns 0, or EXIT_USAGE after a
 * usage error with LINE. */
int read_water_choice(const std::vector<ARGUMENT> &given, const COMMAND_LINE *line,
                      WATER_CHOICE *water);

/* The water's table over GRID on its radius: the ocean from its sources
 * (SPILL gets their spill levels; a source -1 becomes the grid's lowest
 * cell), else every cell by its height. */
void build_water_table(const float *grid, WATER_CHOICE *water, FLOOD_TABLE *table,
                       std::vector<float> *spill);

/* The level the water stands at: LEVEL, or the one solved for its target.
 * Returns 0, or 1 after printing (naming COMMAND) that none reaches it. */
int water_level_for(const char *command, const WATER_CHOICE *water, const FLOOD_TABLE *table,
                    double level, double *out);

/* The sources as the title names cells, joined by ", ". */
std::string sources_text(const std::vector<int> &sources);

/* Says on standard error, naming COMMAND, of each source that does not
 * lie below the water LINE that its ocean floods nothing. */
void warn_dry_sources(const char *command, const float *grid, const std::vector<int> &sources,
                      double line);

#endif

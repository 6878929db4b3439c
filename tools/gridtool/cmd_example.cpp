/* cmd_example.cpp: korvi-grid example: a viewer folder with Mars, the
 * Moon or the Earth: its elevation imported from the real product (NASA's
 * MOLA and LOLA gridded topography that come with korvi, NOAA's ETOPO5
 * that Debian's ferret-datasets installs), and the synthetic planet's
 * thermal inertia and albedo (seed 1), since no public-domain global maps
 * of those come with it.
 *
 * The design decision: a shipped product is looked for first in the data folder
 * of the install the running binary belongs to (found from /proc/self/exe
 * and the path from the binary's folder to the data folder, fixed when it
 * was built), then in the source tree it was built from, so the same
 * command works installed under any prefix, unpacked from the package and
 * from a build tree; the files go in place together, as folder's do.
 */
#include "gridtool.h"
#include "synth.h"
#include "sidecar.h"
#include "source_options.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#ifndef KORVI_DATA_FROM_BINARY
#error "KORVI_DATA_FROM_BINARY: the path from the installed binary's folder to korvi's data folder"
#endif
#ifndef KORVI_SOURCE_DATA
#error "KORVI_SOURCE_DATA: the source tree's data folder"
#endif

/* The bodies example knows: where the elevation product is, and what the
 * sidecar says of a body the product does not name. */
typedef struct EXAMPLE_BODY {
   const char *name;    /* --body's word */
   const char *product; /* relative to a data folder; or absolute, installed by PACKAGE */
   const char *package; /* the Debian package that installs it; NULL if korvi ships it */
   const char *body;    /* for a product naming no body: the body, its radii and data set */
   double radius_km, equatorial_km, polar_km;
   const char *data_set;
} EXAMPLE_BODY;

static const EXAMPLE_BODY BODIES[] = {
   {"mars", "/mars/megt90n000cb.lbl", NULL, NULL, 0, 0, 0, NULL},
   {"moon", "/moon/LDEM_4.LBL", NULL, NULL, 0, 0, 0, NULL},
   {"earth", "/usr/share/ferret-vis/data/etopo5.cdf", "ferret-datasets", "Earth", 6371.0,
    6378.137, 6356.752, "ETOPO5"},
};

static const char *EXAMPLE_USAGE =
   "usage: korvi-grid example [--body mars|moon|earth] [--force | --keep] [-q] DIR\n"
   "\n"
   "Makes DIR (made if missing; its parent must exist) a folder the viewer starts\n"
   "in, with a real body's elevation in topo.dat, imported as korvi-grid import\n"
   "does:\n"
   "  mars    (the default) metres above the areoid, from NASA's MOLA gridded\n"
   "          topography (MGS-M-MOLA-5-MEGDR-L3-V1.0, MEGT90N000CB, public domain)\n"
   "  moon    metres above the 1737.4 km sphere, from NASA's LRO LOLA gridded\n"
   "          topography at 4 pixels per degree (LRO-L-LOLA-4-GDR-V1.0, LDEM_4,\n"
   "          public domain)\n"
   "  earth   metres above sea level, from NOAA's ETOPO5 (5 arc-minutes), which\n"
   "          Debian's ferret-datasets package installs as\n"
   "          /usr/share/ferret-vis/data/etopo5.cdf\n"
   "inertia.dat and albedo.dat are synthetic: the synthetic planet's of seed 1\n"
   "(korvi-grid synth), since no public-domain global maps of thermal inertia and\n"
   "albedo come with korvi.  Each file gets its sidecar, naming the body.  The\n"
   "files are written and checked first, then put in place together, as\n"
   "korvi-grid folder does; otherwise DIR is left as it was.\n"
   "\n"
   "MOLA and LOLA come with korvi: they are looked for in the data folder of\n"
   "korvi's install (share/korvi beside the bin folder that holds korvi-grid),\n"
   "then in the data folder of the source tree korvi-grid was built from.\n"
   "\n"
   "Options:\n"
   "  --body B  the body: mars, moon or earth (default mars)\n"
   "  --force   replace files that are not grid files (259208 bytes)\n"
   "  --keep    keep the files already in DIR, whatever they are: write only the\n"
   "            missing ones\n"
   "  -q        quiet: errors only\n";

enum { EXAMPLE_FORCE = 256, EXAMPLE_KEEP, EXAMPLE_BODY_OPTION };

static const struct option EXAMPLE_OPTIONS[] = {{"body", required_argument, NULL, EXAMPLE_BODY_OPTION},
                                                {"force", no_argument, NULL, EXAMPLE_FORCE},
                                                {"keep", no_argument, NULL, EXAMPLE_KEEP},
                                                {NULL, 0, NULL, 0}};

static const COMMAND_LINE EXAMPLE_LINE = {"example", EXAMPLE_USAGE, "q", EXAMPLE_OPTIONS};

/* What the command line chose, and the folder's files. */
typedef struct EXAMPLE_PLAN {
   const char *dir;
   const EXAMPLE_BODY *body;
   int force, keep, quiet;
   int make_dir;        /* DIR does not exist yet */
   int write[3];        /* GRID_LAYER_FILES[k] is to be written (else kept) */
   std::string paths[3];
   std::string product; /* the label, once found */
} EXAMPLE_PLAN;

/* The folder the running binary is in, with a trailing '/'; "" if it
 * cannot be told. */
static std::string binary_folder(void)
{
   char path[4096];
   ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
   if (n <= 0)
      return "";
   std::string exe(path, (size_t)n);
   return exe.substr(0, exe.find_last_of('/') + 1);
}

/* Finds the body's product (PLAN->product); returns 0, or 1 after
 * printing where it looked, or which package installs it. */
static int find_product(EXAMPLE_PLAN *plan)
{
   const EXAMPLE_BODY *body = plan->body;
   std::vector<std::string> tried;
   std::string installed = binary_folder();
   if (body->package)
      tried.push_back(body->product);
   else if (!installed.empty())
      tried.push_back(installed + KORVI_DATA_FROM_BINARY + body->product);
   if (!body->package)
      tried.push_back(std::string(KORVI_SOURCE_DATA) + body->product);
   for (const std::string &path : tried)
      if (access(path.c_str(), R_OK) == 0) {
         plan->product = path;
         return 0;
      }
   fprintf(stderr, "korvi-grid example: the elevation product of --body %s is missing: looked for",
           body->name);
   for (size_t k = 0; k < tried.size(); k++)
      fprintf(stderr, "%s %s", k ? " and" : "", tried[k].c_str());
   if (body->package)
      fprintf(stderr, "; install Debian's %s package, which puts it there", body->package);
   fprintf(stderr, "\n");
   return 1;
}

/* The body WORD names (any case); NULL if none. */
static const EXAMPLE_BODY *body_named(const char *word)
{
   for (const EXAMPLE_BODY &b : BODIES)
      if (strcasecmp(word, b.name) == 0)
         return &b;
   return NULL;
}

/* Reads the command line into PLAN; returns 0, or -1 when the command is
 * done: the usage printed for --help (*STATUS 0) or a usage error
 * (*STATUS EXIT_USAGE). */
static int read_example_arguments(int argc, char **argv, EXAMPLE_PLAN *plan, int *status)
{
   std::vector<ARGUMENT> given;
   if (parse_command_line(argc, argv, &EXAMPLE_LINE, &given, status) < 0)
      return -1;
   std::vector<const char *> args = positionals(given);
   plan->force = option_value(given, EXAMPLE_FORCE) != NULL;
   plan->keep = option_value(given, EXAMPLE_KEEP) != NULL;
   plan->quiet = option_value(given, IMPORT_QUIET) != NULL;
   const char *body = option_value(given, EXAMPLE_BODY_OPTION);
   plan->body = body_named(body ? body : "mars");
   if (!plan->body)
      *status = usage_error(&EXAMPLE_LINE, "no such body (mars, moon or earth)", body);
   else if (args.size() != 1)
      *status = usage_error(&EXAMPLE_LINE, args.empty() ? "needs a DIR" : "unexpected argument",
                            args.empty() ? NULL : args[1]);
   else if (plan->force && plan->keep)
      *status = usage_error(&EXAMPLE_LINE, "--force and --keep exclude each other", NULL);
   else
      plan->dir = args[0];
   return plan->dir ? 0 : -1;
}

/* Decides which files to write: with --keep only those that are not
 * there, and each one only if it may be replaced (as import decides).
 * Returns 0, or 1 after printing why not. */
static int choose_files(EXAMPLE_PLAN *plan)
{
   struct stat st;
   if (stat(plan->dir, &st) != 0 && errno == ENOENT && lstat(plan->dir, &st) != 0)
      plan->make_dir = 1;
   else if (require_directory("example", plan->dir) < 0)
      return 1;
   for (int k = 0; k < 3; k++) {
      plan->paths[k] = std::string(plan->dir) + "/" + GRID_LAYER_FILES[k];
      plan->write[k] = !(plan->keep && lstat(plan->paths[k].c_str(), &st) == 0);
      if (plan->write[k] &&
          refuse_output("example", plan->product.c_str(), plan->paths[k].c_str(), plan->force) < 0)
         return 1;
   }
   return 0;
}

/* The body's elevation from its product into TOPO (stored integers), and
 * into INFO the body where the product names none; returns 0, or 1 after
 * printing why not. */
static int import_elevation(EXAMPLE_PLAN *plan, int32_t *topo, IMPORT_INFO *info)
{
   SOURCE_OPTIONS none = SOURCE_OPTIONS();
   SOURCE_CHOICE choice;
   choose_source(&none, &EXAMPLE_LINE, &choice);
   choice.source = plan->product.c_str();
   choice.plan.output = plan->paths[0].c_str();
   if (import_to_stored("example", &choice, plan->quiet, topo, info) != 0)
      return 1;
   const EXAMPLE_BODY *body = plan->body;
   if (body->body && info->body.empty()) {
      info->body = body->body;
      info->mean_radius = body->radius_km;
      info->equatorial_km = body->equatorial_km;
      info->polar_km = body->polar_km;
      info->data_set = body->data_set;
   }
   return 0;
}

/* Prints what became of each file: the import's summary, the synthetic
 * layers' bounds, or that it was kept. */
static void print_example_summary(const EXAMPLE_PLAN *plan, const IMPORT_INFO *info,
                                  const int32_t *const grids[3])
{
   static const char *SYNTHETIC[3] = {"", "thermal inertia", "albedo"};
   for (int k = 0; k < 3; k++) {
      int32_t lo, hi;
      if (!plan->write[k]) {
         printf("kept %s: it was there\n", plan->paths[k].c_str());
      } else if (k == 0) {
         print_import_summary(plan->product.c_str(), info, plan->paths[0].c_str(), grids[0]);
         if (plan->body->body)
            printf("body: %s, mean radius %g km (korvi-grid example --body %s; the product names "
                   "none)\n",
                   info->body.c_str(), info->mean_radius, plan->body->name);
      } else {
         stored_bounds(grids[k], GRID_CELLS, &lo, &hi);
         printf("wrote %s: synthetic %s (korvi-grid synth, seed %u): minimum %.3f, maximum "
                "%.3f\n",
                plan->paths[k].c_str(), SYNTHETIC[k], SYNTH_DEFAULT_SEED, lo / 1000.0,
                hi / 1000.0);
      }
   }
}

/* The sidecars of the files PLAN wrote: the elevation the product's, the
 * synthetic layers the synthetic planet's, on the product's body. */
static int place_example_sidecars(const EXAMPLE_PLAN *plan, const IMPORT_INFO *info)
{
   GRID_ORIGIN topo;
   origin_from_import(plan->product.c_str(), info, "elevation", &topo);
   int failed = 0;
   for (int k = 0; k < 3; k++) {
      if (!plan->write[k])
         continue;
      GRID_ORIGIN origin = topo;
      if (k > 0) {
         synthetic_origin(layer_of_path(plan->paths[k].c_str()).c_str(), SYNTH_DEFAULT_SEED,
                          &origin);
         origin.facts.body = topo.facts.body;
         origin.facts.radius_km = topo.facts.radius_km;
         origin.equatorial_km = topo.equatorial_km;
         origin.polar_km = topo.polar_km;
      }
      failed |= place_sidecar("example", plan->paths[k].c_str(), &origin);
   }
   return failed;
}

/* Makes the grids PLAN writes and puts them in place together, the folder
 * first made if it is missing (and removed again if nothing is put in
 * place).  Returns 0, or 1 after printing why not. */
static int make_example(EXAMPLE_PLAN *plan)
{
   std::vector<int32_t> topo(GRID_CELLS), inertia(GRID_CELLS), albedo(GRID_CELLS);
   std::vector<int32_t> synthetic_topo(GRID_CELLS);
   /* The synthetic layers are made beside the import, on a core of their own. */
   std::thread synth(synth_planet, SYNTH_DEFAULT_SEED, synthetic_topo.data(), inertia.data(),
                     albedo.data());
   IMPORT_INFO info;
   int failed = plan->write[0] && import_elevation(plan, topo.data(), &info) != 0;
   synth.join();
   if (failed)
      return 1;
   if (plan->make_dir && mkdir(plan->dir, 0777) != 0) {
      fprintf(stderr, "korvi-grid example: cannot make %s: %s\n", plan->dir, strerror(errno));
      return 1;
   }
   const int32_t *const grids[3] = {topo.data(), inertia.data(), albedo.data()};
   std::vector<GRID_TO_PLACE> placing;
   for (int k = 0; k < 3; k++)
      if (plan->write[k])
         placing.push_back({plan->paths[k], grids[k]});
   int placed = place_grids_together("example", placing);
   if (placed == PLACED_NONE && plan->make_dir && rmdir(plan->dir) == 0)
      fprintf(stderr, "korvi-grid example: %s removed again\n", plan->dir);
   else if (placed == PLACED_NONE)
      fprintf(stderr, "korvi-grid example: %s left as it was\n", plan->dir);
   if (placed != 0)
      return 1;
   if (!plan->quiet)
      print_example_summary(plan, &info, grids);
   return place_example_sidecars(plan, &info);
}

int cmd_example(int argc, char **argv)
{
   EXAMPLE_PLAN plan = EXAMPLE_PLAN();
   int status;
   if (read_example_arguments(argc, argv, &plan, &status) < 0)
      return status;
   if (find_product(&plan) != 0 || choose_files(&plan) != 0)
      return 1;
   if (!plan.write[0] && !plan.write[1] && !plan.write[2]) {
      if (!plan.quiet)
         print_example_summary(&plan, NULL, NULL);
      return 0;
   }
   return make_example(&plan);
}

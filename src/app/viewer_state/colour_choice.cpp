/* colour_choice.cpp: the colour tables the viewer offers, each layer's
 * choice among them, and relief shading.
 *
 * The design decision: every table is read and sampled once, at start-up,
 * so that K only moves an index and a repaint reads samples; a table that
 * does not read is left out and said so, and the others stay offered.
 */
#include "viewer_state.h"

#include <dirent.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

int colour_choice_count = 1;
int layer_colour[3] = {COLOUR_GREY, COLOUR_GREY, COLOUR_GREY};
int relief_on = 0;
int colour_changes = 0;
double body_radius_km = 6371.0;

/* GMT's tables offered by default, in this order (the README says why):
 * topography with a hinge at sea level, perceptually uniform (oleron) and
 * GMT's own (globe); one for any layer (batlow); one of heat for thermal
 * inertia (lajolla); one from light to dark for albedo (bilbao). */
static const char *const DEFAULT_TABLES[] = {"SCM/oleron", "gmt/globe", "SCM/batlow",
                                             "SCM/lajolla", "SCM/bilbao"};

/* The tables offered, choice k at k - 1; owned by load_colour_choices. */
static std::vector<std::unique_ptr<COLOUR_TABLE>> tables;
static std::vector<std::unique_ptr<TABLE_SAMPLES_RGB>> samples;

/* Offers the table at PATH named NAME, or says why not. */
static void offer(const std::string &path, const std::string &name)
{
   if ((int)tables.size() + 1 >= MAX_COLOUR_CHOICES)
      return;
   std::unique_ptr<COLOUR_TABLE> t(new COLOUR_TABLE);
   std::string error;
   if (read_colour_table(path.c_str(), name.c_str(), t.get(), &error) < 0) {
      fprintf(stderr, "korvi: %s; that colour table is left out\n", error.c_str());
      return;
   }
   std::unique_ptr<TABLE_SAMPLES_RGB> s;
   if (is_master_table(t.get())) {
      s.reset(new TABLE_SAMPLES_RGB);
      sample_master_table(t.get(), s.get());
   }
   tables.push_back(std::move(t));
   samples.push_back(std::move(s));
}

/* The regular files *.cpt of the current folder, in name order. */
static std::vector<std::string> folder_tables(void)
{
   std::vector<std::string> names;
   DIR *d = opendir(".");
   while (d) {
      struct dirent *e = readdir(d);
      if (!e)
         break;
      size_t n = strlen(e->d_name);
      struct stat st;
      if (n > 4 && strcmp(e->d_name + n - 4, ".cpt") == 0 && stat(e->d_name, &st) == 0 &&
          S_ISREG(st.st_mode))
         names.push_back(e->d_name);
   }
   if (d)
      closedir(d);
   std::sort(names.begin(), names.end());
   return names;
}

int load_colour_choices(const char *gmt_folder)
{
   tables.clear();
   samples.clear();
   for (const std::string &name : folder_tables())
      offer(name, name);
   struct stat st;
   if (gmt_folder && stat(gmt_folder, &st) == 0 && S_ISDIR(st.st_mode))
      for (const char *name : DEFAULT_TABLES)
         offer(std::string(gmt_folder) + "/" + name + ".cpt", name);
   colour_choice_count = 1 + (int)tables.size();
   return colour_choice_count;
}

const COLOUR_TABLE *choice_table(int k)
{
   return k >= 1 && k < colour_choice_count ? tables[k - 1].get() : NULL;
}

const TABLE_SAMPLES_RGB *choice_samples(int k)
{
   return k >= 1 && k < colour_choice_count ? samples[k - 1].get() : NULL;
}

int cycle_colour(int layer)
{
   if (layer < 1 || layer > 3)
      return COLOUR_GREY;
   int *choice = &layer_colour[layer - 1];
   *choice = (*choice + 1) % colour_choice_count;
   colour_changes++;
   return *choice;
}

int toggle_relief(void)
{
   relief_on = !relief_on;
   colour_changes++;
   return relief_on;
}

const signed char *elevation_relief(void)
{
   static std::vector<signed char> shade;
   if (shade.empty()) {
      shade.resize(GRID_CELLS);
      relief_shading(topo_grid, body_radius_km, shade.data());
   }
   return shade.data();
}

GRID_FACTS layer_facts[3];

void read_layer_facts(void)
{
   for (int k = 0; k < 3; k++)
      read_grid_facts(GRID_LAYER_FILES[k], &layer_facts[k]);
   if (layer_facts[0].radius_km > 0.0)
      body_radius_km = layer_facts[0].radius_km;
}

int layer_in_colour(int layer)
{
   return relief_on || (layer >= 1 && layer <= 3 && layer_colour[layer - 1] != COLOUR_GREY);
}

void plan_layer_paint(int layer, int water, int level, const float *spill, PAINT_PLAN *p)
{
   static const struct {
      const float *grid;
      const float *lo, *hi;
   } LAYERS[3] = {{topo_grid, &topo_min, &topo_max},
                  {inertia_grid, &inertia_min, &inertia_max},
                  {albedo_grid, &albedo_min, &albedo_max}};
   int k = layer >= 1 && layer <= 3 ? layer - 1 : 0;
   int choice = layer_colour[k];
   *p = PAINT_PLAN();
   p->grid = LAYERS[k].grid;
   p->lo = *LAYERS[k].lo;
   p->hi = *LAYERS[k].hi;
   p->layer_is_elevation = k == 0;
   p->table = choice_table(choice);
   p->samples = choice_samples(choice);
   p->water = water;
   p->level = level;
   p->spill = spill;
   p->heights = topo_grid;
   p->heights_lo = topo_min;
   p->relief = relief_on ? elevation_relief() : NULL;
}

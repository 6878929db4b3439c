/* cpt_read.cpp: reading colour tables in GMT's CPT format.
 *
 * The design decision: a line is cut into words and read by its shape, as
 * GMT reads it: "z0 c0 z1 c1" where a colour is one word, "z0 r g b z1 r g
 * b" where it is three numbers, "z c" for a key of a categorical table;
 * whatever follows the second colour (L, U, B, a label) is left alone.
 * Every colour is stored in the table's own model, converted there if it
 * was written in the other, so that interpolation runs in that model.
 */
#include "colour.h"

#include <ctype.h>
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

/* One line under reading, for its messages. */
typedef struct CPT_LINE {
   const char *path;
   int number;
   std::vector<std::string> words;
} CPT_LINE;

/* The table read so far. */
typedef struct CPT_READING {
   COLOUR_TABLE *table;
   std::vector<std::pair<double, std::vector<double>>> keys; /* "z c" lines */
   std::string *error;
} CPT_READING;

static int fail(CPT_READING *r, const CPT_LINE *line, const std::string &what)
{
   char where[64];
   snprintf(where, sizeof where, ":%d: ", line->number);
   *r->error = std::string(line->path) + where + what;
   return -1;
}

/* WORD as a finite number; 0, or -1. */
static int number_of(const std::string &word, double *out)
{
   if (word.empty())
      return -1;
   errno = 0;
   char *end;
   double v = strtod(word.c_str(), &end);
   if (errno || *end || !isfinite(v) || word.find_first_of("xXnN") != std::string::npos)
      return -1;
   *out = v;
   return 0;
}

static int is_number(const std::string &word)
{
   double v;
   return number_of(word, &v) == 0;
}

/* WORD cut at every SEP into numbers: how many, or -1 if any is none. */
static int numbers_split(const std::string &word, char sep, double *out, int room)
{
   int count = 0;
   size_t start = 0;
   for (;;) {
      size_t at = word.find(sep, start);
      std::string part = word.substr(start, at == std::string::npos ? std::string::npos : at - start);
      if (count == room || number_of(part, &out[count]) < 0)
         return -1;
      count++;
      if (at == std::string::npos)
         return count;
      start = at + 1;
   }
}

static void rgb_to_hsv(const double rgb[3], double hsv[3])
{
   double r = rgb[0] / 255.0, g = rgb[1] / 255.0, b = rgb[2] / 255.0;
   double max = std::max(r, std::max(g, b)), min = std::min(r, std::min(g, b));
   double d = max - min, h = 0.0;
   if (d > 0.0) {
      if (max == r)
         h = 60.0 * fmod((g - b) / d + 6.0, 6.0);
      else if (max == g)
         h = 60.0 * ((b - r) / d + 2.0);
      else
         h = 60.0 * ((r - g) / d + 4.0);
   }
   hsv[0] = h;
   hsv[1] = max > 0.0 ? d / max : 0.0;
   hsv[2] = max;
}

/* A colour written as HSV (IS_HSV) or RGB, stored in MODEL. */
static void store_colour(const double c[3], int is_hsv, int model, double out[3])
{
   if (is_hsv == (model == CPT_HSV))
      memcpy(out, c, 3 * sizeof(double));
   else if (is_hsv)
      hsv_to_rgb(c, out);
   else
      rgb_to_hsv(c, out);
}

static int in_range(const double c[3], int is_hsv)
{
   if (is_hsv)
      return c[0] >= 0.0 && c[0] <= 360.0 && c[1] >= 0.0 && c[1] <= 1.0 && c[2] >= 0.0 &&
             c[2] <= 1.0;
   for (int k = 0; k < 3; k++)
      if (!(c[k] >= 0.0 && c[k] <= 255.0))
         return 0;
   return 1;
}

/* The colour of the words of LINE from *AT on (one word, or three numbers
 * when THREE), into OUT in the table's model; *AT moves past it. */
static int read_colour(CPT_READING *r, const CPT_LINE *line, size_t *at, int three, double out[3])
{
   const std::vector<std::string> &w = line->words;
   int model = r->table->model;
   double c[3];
   int is_hsv = model == CPT_HSV;
   if (*at >= w.size())
      return fail(r, line, "a colour is missing");
   const std::string &word = w[*at];
   if (three) {
      for (int k = 0; k < 3; k++)
         number_of(w[*at + k], &c[k]);
      *at += 3;
   } else if (word[0] == '#') {
      unsigned v;
      if (word.size() != 7 || sscanf(word.c_str() + 1, "%6x", &v) != 1 ||
          strspn(word.c_str() + 1, "0123456789abcdefABCDEF") != 6)
         return fail(r, line, "not a colour: " + word);
      c[0] = (v >> 16) & 255, c[1] = (v >> 8) & 255, c[2] = v & 255;
      is_hsv = 0;
      *at += 1;
   } else if (word.find('/') != std::string::npos) {
      if (numbers_split(word, '/', c, 3) != 3)
         return fail(r, line, "not a colour: " + word + " (r/g/b, or h/s/v in an HSV table)");
      *at += 1;
   } else if (word.find('-', 1) != std::string::npos && isdigit((unsigned char)word[0])) {
      if (numbers_split(word, '-', c, 3) != 3)
         return fail(r, line, "not a colour: " + word + " (h-s-v)");
      is_hsv = 1;
      *at += 1;
   } else if (is_number(word)) {
      number_of(word, &c[0]);
      c[1] = c[2] = c[0];
      is_hsv = 0;
      *at += 1;
   } else {
      if (named_colour(word.c_str(), c) < 0)
         return fail(r, line, "unknown colour name: " + word);
      is_hsv = 0;
      *at += 1;
   }
   if (!in_range(c, is_hsv))
      return fail(r, line, "colour out of range: " + word);
   store_colour(c, is_hsv, model, out);
   return 0;
}

/* A comment line's header key, if any. */
static int read_comment(CPT_READING *r, const CPT_LINE *line, const std::string &text)
{
   std::string key = text.substr(text.find_first_not_of("# \t") == std::string::npos
                                    ? text.size()
                                    : text.find_first_not_of("# \t"));
   COLOUR_TABLE *t = r->table;
   if (key.rfind("HARD_HINGE", 0) == 0)
      t->hinge = HINGE_HARD;
   else if (key.rfind("SOFT_HINGE", 0) == 0)
      t->hinge = HINGE_SOFT;
   else if (key.rfind("COLOR_MODEL", 0) == 0) {
      size_t eq = key.find('=');
      std::string model;
      std::istringstream(eq == std::string::npos ? "" : key.substr(eq + 1)) >> model;
      if (strcasecmp(model.c_str(), "rgb") == 0)
         t->model = CPT_RGB;
      else if (strcasecmp(model.c_str(), "hsv") == 0)
         t->model = CPT_HSV;
      else
         return fail(r, line, "colour model " + model + " is not RGB or HSV");
   } else if (key.rfind("RANGE", 0) == 0) {
      size_t eq = key.find('=');
      std::string range;
      std::istringstream(eq == std::string::npos ? "" : key.substr(eq + 1)) >> range;
      double v[2];
      if (numbers_split(range, '/', v, 2) != 2)
         return fail(r, line, "RANGE needs LO/HI: " + range);
      t->has_range = 1;
      t->range[0] = v[0];
      t->range[1] = v[1];
   }
   return 0;
}

/* A B, F or N line. */
static int read_special(CPT_READING *r, const CPT_LINE *line)
{
   COLOUR_TABLE *t = r->table;
   const std::vector<std::string> &w = line->words;
   char which = (char)toupper((unsigned char)w[0][0]);
   double *to = which == 'B' ? t->background : which == 'F' ? t->foreground : t->nan_colour;
   int *has = which == 'B' ? &t->has_background : which == 'F' ? &t->has_foreground : &t->has_nan;
   if (w.size() >= 2 && w[1] == "-")
      return 0; /* GMT's "no colour": the default */
   size_t at = 1;
   int three = w.size() >= 4 && is_number(w[1]) && is_number(w[2]) && is_number(w[3]);
   if (read_colour(r, line, &at, three, to) < 0)
      return -1;
   *has = 1;
   return 0;
}

/* A slice "z0 c0 z1 c1", or a key "z c". */
static int read_slice(CPT_READING *r, const CPT_LINE *line)
{
   const std::vector<std::string> &w = line->words;
   double z0, z1;
   if (number_of(w[0], &z0) < 0)
      return fail(r, line, "not a number: " + w[0]);
   int three = w.size() >= 8;
   for (int k = 1; three && k < 8; k++)
      three = is_number(w[k]);
   CPT_SLICE s;
   s.z0 = z0;
   size_t at = 1;
   if (w.size() == 2) {
      std::vector<double> c(3);
      if (read_colour(r, line, &at, 0, c.data()) < 0)
         return -1;
      r->keys.push_back({z0, c});
      return 0;
   }
   if (read_colour(r, line, &at, three, s.c0) < 0)
      return -1;
   if (at >= w.size() || number_of(w[at], &z1) < 0)
      return fail(r, line, "a slice needs z0 colour z1 colour");
   at++;
   if (read_colour(r, line, &at, three, s.c1) < 0)
      return -1;
   if (z1 < z0)
      return fail(r, line, "the slice runs backwards (z1 below z0)");
   std::vector<CPT_SLICE> &slices = r->table->slices;
   if (!slices.empty() && z0 < slices.back().z1 - 1e-9 * (1.0 + fabs(z0)))
      return fail(r, line, "the slice overlaps the one before it");
   s.z1 = z1;
   slices.push_back(s);
   return 0;
}

/* A categorical table's keys as steps: each key's colour up to the next. */
static int finish_keys(CPT_READING *r, const char *path)
{
   COLOUR_TABLE *t = r->table;
   if (r->keys.empty())
      return 0;
   if (!t->slices.empty()) {
      *r->error = std::string(path) + ": mixes keys (z colour) with slices (z0 c0 z1 c1)";
      return -1;
   }
   std::stable_sort(r->keys.begin(), r->keys.end(),
                    [](const auto &a, const auto &b) { return a.first < b.first; });
   for (size_t k = 0; k < r->keys.size(); k++) {
      CPT_SLICE s;
      s.z0 = r->keys[k].first;
      s.z1 = k + 1 < r->keys.size() ? r->keys[k + 1].first : s.z0 + 1.0;
      memcpy(s.c0, r->keys[k].second.data(), sizeof s.c0);
      memcpy(s.c1, s.c0, sizeof s.c1);
      t->slices.push_back(s);
   }
   return 0;
}

static std::vector<std::string> words_of(const std::string &text)
{
   std::vector<std::string> words;
   std::istringstream in(text);
   std::string w;
   while (in >> w)
      words.push_back(w);
   return words;
}

static void clear_table(COLOUR_TABLE *table, const char *name)
{
   *table = COLOUR_TABLE();
   table->name = name ? name : "";
   table->model = CPT_RGB;
   table->hinge = HINGE_NONE;
}

int parse_colour_table(const std::string &text, const char *path, const char *name,
                       COLOUR_TABLE *table, std::string *error)
{
   clear_table(table, name);
   CPT_READING r = {table, {}, error};
   std::istringstream in(text);
   std::string raw;
   CPT_LINE line = {path, 0, {}};
   while (std::getline(in, raw)) {
      line.number++;
      if (!raw.empty() && raw.back() == '\r')
         raw.pop_back();
      size_t first = raw.find_first_not_of(" \t");
      if (first == std::string::npos)
         continue;
      int status;
      if (raw[first] == '#')
         status = read_comment(&r, &line, raw.substr(first));
      else {
         line.words = words_of(raw);
         const std::string &w0 = line.words[0];
         int special = w0.size() == 1 && strchr("BFNbfn", w0[0]);
         status = special ? read_special(&r, &line) : read_slice(&r, &line);
      }
      if (status < 0)
         return -1;
   }
   if (finish_keys(&r, path) < 0)
      return -1;
   if (table->slices.empty()) {
      *error = std::string(path) + ": holds no colour slice";
      return -1;
   }
   return 0;
}

int read_colour_table(const char *path, const char *name, COLOUR_TABLE *table,
                      std::string *error)
{
   FILE *f = fopen(path, "rb");
   if (!f) {
      *error = std::string(path) + ": " + strerror(errno);
      return -1;
   }
   std::string text;
   char buffer[65536];
   size_t n;
   /* A table is a few kilobytes; a file of megabytes is no table. */
   while ((n = fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() < (16u << 20))
      text.append(buffer, n);
   int failed = ferror(f);
   fclose(f);
   if (failed || text.size() >= (16u << 20)) {
      *error = std::string(path) + (failed ? ": cannot be read" : ": too large for a colour table");
      return -1;
   }
   return parse_colour_table(text, path, name, table, error);
}

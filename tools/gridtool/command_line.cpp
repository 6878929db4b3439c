/* command_line.cpp: reading a korvi-grid command's arguments: options and
 * positionals in order, usage errors, and the numbers options carry.
 *
 * The design decision: glibc's getopt_long reads the options, in order
 * (optstring "-", so that an option of folder binds to the source after
 * it), with our own messages (opterr 0) that name the command; around it,
 * a negative number is taken as a positional before getopt can read it as
 * a cluster of short options, and a long option must be named in full,
 * since getopt would take an abbreviation.
 */
#include "front.h"

#include <ctype.h>
#include <errno.h>
#include <getopt.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

int usage_error(const COMMAND_LINE *line, const char *message, const char *detail)
{
   fprintf(stderr, "korvi-grid %s: %s%s%s\n\n%s", line->command, message, detail ? ": " : "",
           detail ? detail : "", line->usage);
   return EXIT_USAGE;
}

/* Whether --help or -h is among the arguments, wherever it stands (as an
 * option's value or after "--" too). */
static int wants_help(int argc, char **argv)
{
   for (int i = 1; i < argc; i++)
      if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0)
         return 1;
   return 0;
}

/* Whole decimal number in LO ... HI; returns 0, or -1 if TEXT is anything else. */
int parse_long(const char *text, long long lo, long long hi, long long *out)
{
   if (!text || !*text)
      return -1;
   errno = 0;
   char *end;
   long long v = strtoll(text, &end, 10);
   if (errno || *end || v < lo || v > hi)
      return -1;
   *out = v;
   return 0;
}

/* Whether TEXT is written as a decimal number: a sign, digits with at
 * most one point among them, and an exponent (strtod would also take
 * hexadecimal, "inf" and "nan"). */
static int is_decimal(const char *text)
{
   const char *p = text + (*text == '+' || *text == '-');
   int digits = 0, points = 0;
   for (; isdigit((unsigned char)*p) || *p == '.'; p++)
      *p == '.' ? points++ : digits++;
   if (!digits || points > 1)
      return 0;
   if (*p == 'e' || *p == 'E') {
      p++;
      p += *p == '+' || *p == '-';
      if (!isdigit((unsigned char)*p))
         return 0;
      while (isdigit((unsigned char)*p))
         p++;
   }
   return *p == '\0';
}

/* A finite decimal number; returns 0, or -1 if TEXT is anything else. */
int parse_double(const char *text, double *out)
{
   if (!text || !*text || !is_decimal(text))
      return -1;
   errno = 0;
   char *end;
   double v = strtod(text, &end);
   if (errno || *end || !(v == v) || v > 1e300 || v < -1e300)
      return -1;
   *out = v;
   return 0;
}

/* One coordinate of a position: a number and optionally, unsigned, the
 * letter of its hemisphere, POSITIVE or NEGATIVE.  Returns 0, or -1. */
static int parse_coordinate(const std::string &text, char positive, char negative, double limit,
                            double *out)
{
   std::string number = text;
   double sign = 1.0;
   char last = text.empty() ? '\0' : (char)toupper((unsigned char)text.back());
   if (last == positive || last == negative) {
      number.pop_back();
      sign = last == negative ? -1.0 : 1.0;
      if (number.empty() || number[0] == '-' || number[0] == '+')
         return -1;
   }
   double v;
   if (parse_double(number.c_str(), &v) < 0 || !(v * sign >= -limit && v * sign <= limit))
      return -1;
   *out = v * sign;
   return 0;
}

/* TEXT without the blanks around it. */
static std::string trimmed(const std::string &text)
{
   size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
   return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

/* The two parts of a position: split at its one comma, or else at the
 * blanks between two words ("33.5S 2.5E", as the title writes it). */
static int split_position(const char *text, std::string *a, std::string *b)
{
   std::string all = trimmed(text ? text : "");
   size_t cut = all.find(',');
   if (cut != std::string::npos) {
      if (all.find(',', cut + 1) != std::string::npos)
         return -1;
      *a = trimmed(all.substr(0, cut));
      *b = trimmed(all.substr(cut + 1));
   }
   else {
      cut = all.find_first_of(" \t");
      if (cut == std::string::npos)
         return -1;
      *a = all.substr(0, cut);
      *b = trimmed(all.substr(cut));
   }
   return a->empty() || b->empty() || b->find_first_of(" \t") != std::string::npos ? -1 : 0;
}

int parse_position(const char *text, double *lat, double *east)
{
   std::string a, b;
   double north, eastward;
   if (split_position(text, &a, &b) < 0 ||
       parse_coordinate(a, 'N', 'S', 90.0, &north) < 0 ||
       parse_coordinate(b, 'E', 'W', 360.0, &eastward) < 0)
      return -1;
   *lat = north;
   *east = eastward;
   return 0;
}

/* Whether ARG is a negative number, which is a value, never options. */
static int is_negative_number(const char *arg)
{
   return arg[0] == '-' && ((arg[1] >= '0' && arg[1] <= '9') || arg[1] == '.');
}

/* Whether ARG (--name or --name=value) names one of LONGS in full:
 * getopt_long would also take an abbreviation, which the tool never has. */
static int names_long_option(const char *arg, const struct option *longs)
{
   size_t length = strcspn(arg + 2, "=");
   for (const struct option *o = longs; o && o->name; o++)
      if (strlen(o->name) == length && strncmp(arg + 2, o->name, length) == 0)
         return 1;
   return 0;
}

/* The usage error for getopt_long's CODE, returned for the option in ARG
 * (the argument it started from): prints it and returns EXIT_USAGE, or
 * returns 0 when CODE is an option LINE takes, named in full. */
static int option_error(const COMMAND_LINE *line, int code, const char *arg)
{
   int is_long = strncmp(arg, "--", 2) == 0;
   char letter[3] = {'-', (char)optopt, '\0'};
   if (is_long && !names_long_option(arg, line->longs))
      return usage_error(line, "unknown option", arg);
   if (code == ':')
      return usage_error(line, "option needs a value", is_long ? arg : letter);
   if (code == '?' && is_long)
      return usage_error(line, "option takes no value", arg);
   if (code == '?')
      return usage_error(line, "unknown option", letter);
   return 0;
}

/* Reads ARGV in order into ARGS with getopt_long, each positional with
 * ARG_POSITIONAL, as are the arguments after "--" and every negative
 * number not taken as an option's value.  Returns 0, or EXIT_USAGE after
 * printing a usage error.  glibc's getopt starts afresh only from optind 0
 * and then reads the first argument itself, so leading negative numbers
 * are taken here first and getopt starts on the rest, the last of them
 * standing in for its program name. */
static int read_arguments(int argc, char **argv, const COMMAND_LINE *line,
                          std::vector<ARGUMENT> *args)
{
   int skip = 0;
   for (; 1 + skip < argc && is_negative_number(argv[1 + skip]); skip++)
      args->push_back(ARGUMENT{ARG_POSITIONAL, argv[1 + skip]});
   int count = argc - skip;
   char **view = argv + skip;
   std::string letters = std::string("-:") + line->letters;
   opterr = 0;
   optind = 0;
   for (;;) {
      while (optind > 0 && optind < count && is_negative_number(view[optind]))
         args->push_back(ARGUMENT{ARG_POSITIONAL, view[optind++]});
      int at = optind > 0 ? optind : 1;
      int code = getopt_long(count, view, letters.c_str(), line->longs, NULL);
      if (code == -1)
         break;
      int status = code == ARG_POSITIONAL ? 0 : option_error(line, code, view[at]);
      if (status)
         return status;
      args->push_back(ARGUMENT{code, optarg});
   }
   for (int i = optind; i < count; i++)
      args->push_back(ARGUMENT{ARG_POSITIONAL, view[i]});
   return 0;
}

int parse_command_line(int argc, char **argv, const COMMAND_LINE *line,
                       std::vector<ARGUMENT> *args, int *status)
{
   if (wants_help(argc, argv)) {
      fputs(line->usage, stdout);
      *status = 0;
      return -1;
   }
   *status = read_arguments(argc, argv, line, args);
   return *status ? -1 : 0;
}

int option_count(const std::vector<ARGUMENT> &args, int code)
{
   int count = 0;
   for (const ARGUMENT &a : args)
      count += a.code == code;
   return count;
}

int parse_radius(const char *text, double *km)
{
   double v;
   if (parse_double(text, &v) < 0 || !(v >= RADIUS_MIN_KM && v <= RADIUS_MAX_KM))
      return -1;
   *km = v;
   return 0;
}

int parse_level(const char *text, double *level)
{
   double v;
   if (parse_double(text, &v) < 0 || !(fabs(v) <= LEVEL_LIMIT))
      return -1;
   *level = v == 0.0 ? 0.0 : v; /* never -0 */
   return 0;
}

/* The value of option CODE the last time ARGS gives it: "" for an option
 * that takes no value, NULL if it is not given. */
const char *option_value(const std::vector<ARGUMENT> &args, int code)
{
   const char *value = NULL;
   for (const ARGUMENT &a : args)
      if (a.code == code)
         value = a.value ? a.value : "";
   return value;
}

/* The positional arguments of ARGS, in order. */
std::vector<const char *> positionals(const std::vector<ARGUMENT> &args)
{
   std::vector<const char *> found;
   for (const ARGUMENT &a : args)
      if (a.code == ARG_POSITIONAL)
         found.push_back(a.value);
   return found;
}

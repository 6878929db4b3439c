/* colour_names.cpp: colour names as GMT takes them in a CPT file: X11's
 * names (those Debian's tables use and the common ones), and grayN or
 * greyN for N from 0 to 100.
 *
 * The values are X11's, which GMT uses; X11's grey levels are its own
 * roundings of N percent, so they are listed, not computed.
 */
#include "colour.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

// Turns a colour word into red, green and blue on a 0 to 255 scale. named_colour first lets
// grey_percent look for a numbered grey, which indexes GREY_LEVELS directly; anything else goes to
// a binary search of NAMES. Both tables are constant, so calls share no changing state. In the CPT
// reader, read_colour comes here last, once a word has matched none of its other colour forms, and
// then converts the result if the table's model is HSV.
typedef struct COLOUR_NAME {
   const char *name;
   unsigned char r, g, b;
} COLOUR_NAME;

/* In name order, for the search. */
static const COLOUR_NAME NAMES[] = {
   {"aquamarine", 127,255,212},
   {"azure", 240,255,255},
   {"beige", 245,245,220},
   {"bisque", 255,228,196},
   {"bisque1", 255,228,196},
   {"bisque2", 238,213,183},
   {"bisque3", 205,183,158},
   {"bisque4", 139,125,107},
   {"black", 0,0,0},
   {"blue", 0,0,255},
   {"brown", 165,42,42},
   {"burlywood", 222,184,135},
   {"chartreuse", 127,255,0},
   {"chocolate", 210,105,30},
   {"coral", 255,127,80},
   {"cornflowerblue", 100,149,237},
   {"cyan", 0,255,255},
   {"darkblue", 0,0,139},
   {"darkcyan", 0,139,139},
   {"darkgray", 169,169,169},
   {"darkgreen", 0,100,0},
   {"darkgrey", 169,169,169},
   {"darkmagenta", 139,0,139},
   {"darkolivegreen", 85,107,47},
   {"darkorange", 255,140,0},
   {"darkorange1", 255,127,0},
   {"darkorange2", 238,118,0},
   {"darkorange3", 205,102,0},
   {"darkorange4", 139,69,0},
   {"darkred", 139,0,0},
   {"darkseagreen", 143,188,143},
   {"darkslateblue", 72,61,139},
   {"darkslategray", 47,79,79},
   {"darkviolet", 148,0,211},
   {"deepskyblue", 0,191,255},
   {"dodgerblue", 30,144,255},
   {"firebrick", 178,34,34},
   {"forestgreen", 34,139,34},
   {"gold", 255,215,0},
   {"goldenrod", 218,165,32},
   {"gray", 190,190,190},
   {"green", 0,255,0},
   {"grey", 190,190,190},
   {"ivory", 255,255,240},
   {"ivory1", 255,255,240},
   {"ivory2", 238,238,224},
   {"ivory3", 205,205,193},
   {"ivory4", 139,139,131},
   {"khaki", 240,230,140},
   {"lavender", 230,230,250},
   {"lawngreen", 124,252,0},
   {"lightblue", 173,216,230},
   {"lightcyan", 224,255,255},
   {"lightgray", 211,211,211},
   {"lightgreen", 144,238,144},
   {"lightgrey", 211,211,211},
   {"lightpink", 255,182,193},
   {"lightsalmon", 255,160,122},
   {"lightseagreen", 32,178,170},
   {"lightskyblue", 135,206,250},
   {"lightsteelblue", 176,196,222},
   {"lightyellow", 255,255,224},
   {"limegreen", 50,205,50},
   {"linen", 250,240,230},
   {"magenta", 255,0,255},
   {"maroon", 176,48,96},
   {"mediumaquamarine", 102,205,170},
   {"mediumblue", 0,0,205},
   {"mediumseagreen", 60,179,113},
   {"midnightblue", 25,25,112},
   {"mintcream", 245,255,250},
   {"moccasin", 255,228,181},
   {"navy", 0,0,128},
   {"olivedrab", 107,142,35},
   {"orange", 255,165,0},
   {"orangered", 255,69,0},
   {"orchid", 218,112,214},
   {"peru", 205,133,63},
   {"pink", 255,192,203},
   {"plum", 221,160,221},
   {"powderblue", 176,224,230},
   {"purple", 160,32,240},
   {"red", 255,0,0},
   {"royalblue", 65,105,225},
   {"saddlebrown", 139,69,19},
   {"salmon", 250,128,114},
   {"sandybrown", 244,164,96},
   {"seagreen", 46,139,87},
   {"sienna", 160,82,45},
   {"skyblue", 135,206,235},
   {"slateblue", 106,90,205},
   {"snow", 255,250,250},
   {"springgreen", 0,255,127},
   {"steelblue", 70,130,180},
   {"tan", 210,180,140},
   {"tomato", 255,99,71},
   {"turquoise", 64,224,208},
   {"violet", 238,130,238},
   {"wheat", 245,222,179},
   {"white", 255,255,255},
   {"yellow", 255,255,0},
   {"yellowgreen", 154,205,50},
};

// Indexed by the percentage itself, hence 101 entries for 0 to 100 inclusive. Entry 50 is 127,
// where rounding 127.5 up would give 128, so a formula could shift some greys by one.
static const unsigned char GREY_LEVELS[101] = {
   0,   3,   5,   8,   10,  13,  15,  18,  20,  23,  26,  28,  31,  33,  36,  38,  41,
   43,  46,  48,  51,  54,  56,  59,  61,  64,  66,  69,  71,  74,  77,  79,  82,  84,
   87,  89,  92,  94,  97,  99,  102, 105, 107, 110, 112, 115, 117, 120, 122, 125, 127,
   130, 133, 135, 138, 140, 143, 145, 148, 150, 153, 156, 158, 161, 163, 166, 168, 171,
   173, 176, 179, 181, 184, 186, 189, 191, 194, 196, 199, 201, 204, 207, 209, 212, 214,
   217, 219, 222, 224, 227, 229, 232, 235, 237, 240, 242, 245, 247, 250, 252, 255};

/* N of "grayN" or "greyN" (0 ... 100); -1 for any other name. */
static int grey_percent(const char *text)
{
   // A match on four characters also proves that text + 4 is still inside the string, at worst on
   // its terminator.
   if (strncasecmp(text, "gray", 4) != 0 && strncasecmp(text, "grey", 4) != 0)
      return -1;
   const char *digits = text + 4;
   // Bare "gray" and "grey" fail here for want of digits and are found in NAMES as 190. Admitting
   // digits alone rejects signs and blanks, and the limit of three keeps atoi far from overflow;
   // "gray007" still passes as 7.
   if (!*digits || strlen(digits) > 3 || strspn(digits, "0123456789") != strlen(digits))
      return -1;
   int n = atoi(digits);
   // Three digits can reach 999, so this bound is what keeps the index within GREY_LEVELS:
   // "grey101" gives -1 and then fails the name search too.
   return n <= 100 ? n : -1;
}

// Returns 0 with rgb filled, or -1 with rgb left as it was. Case is ignored, but the whole word
// must match.
int named_colour(const char *text, double rgb[3])
{
   int n = grey_percent(text);
   if (n >= 0) {
      rgb[0] = rgb[1] = rgb[2] = GREY_LEVELS[n];
      return 0;
   }
   // The candidates are lo up to but not including hi.
   size_t lo = 0, hi = sizeof NAMES / sizeof NAMES[0];
   while (lo < hi) {
      size_t mid = (lo + hi) / 2;
      // The search ignores case, so NAMES must stay sorted as strcasecmp orders it; an entry out
      // of place could make itself or others unreachable.
      int order = strcasecmp(text, NAMES[mid].name);
      if (order == 0) {
         rgb[0] = NAMES[mid].r;
         rgb[1] = NAMES[mid].g;
         rgb[2] = NAMES[mid].b;
         return 0;
      }
      // Both branches leave mid out of the next range, so the range shrinks on every pass and the
      // loop ends.
      if (order < 0)
         hi = mid;
      else
         lo = mid + 1;
   }
   return -1;
}

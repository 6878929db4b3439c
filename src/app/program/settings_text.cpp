/* settings_text.cpp: the five keys found, read and set in korvi.ini's text;
 * pure computation, no Allegro.
 *
 * Lines are split and read by the rules Allegro 4.4 applies to its
 * configuration files (measured on it), but on bytes: Allegro decodes the
 * text as UTF-8 first, so a Latin-1 letter at the end of a comment swallows
 * the line break after it and hides the key on the next line.  Reading bytes
 * finds every key where the file shows it.
 */
#include "program.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <utility>

const char *const SETTING_NAMES[SETTING_COUNT] = {"Color_depth", "Fullscreen", "Width",
                                                  "Height", "Use_hardware"};
const int SETTING_DEFAULTS[SETTING_COUNT] = {16, 0, 640, 480, 1};

/* One line of the text, as offsets into it.  NAME is empty on blank and
 * comment lines; VALUE follows the blanks and '=' signs after the name, its
 * trailing blanks left out. */
typedef struct CONFIG_LINE {
   size_t end;                    /* where its line ending starts */
   size_t next;                   /* where the next line starts */
   size_t name_start, name_end;
   size_t value_start, value_end;
} CONFIG_LINE;

static int is_blank(char c)
{
   return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

static int is_line_break(char c)
{
   return c == '\n' || c == '\r';
}

/* Reads the line that starts at POS.  A line ends at "\n", "\r", "\r\n" or
 * "\n\r", or at the end of the text.  The name runs up to a blank, '=' or
 * '#' (so a line that starts with '#' is a comment). */
static void scan_line(const std::string &text, size_t pos, CONFIG_LINE *line)
{
   size_t size = text.size();
   size_t end = pos;
   while (end < size && !is_line_break(text[end]))
      end++;
   size_t next = end;
   if (next < size) {
      char first = text[next++];
      if (next < size && is_line_break(text[next]) && text[next] != first)
         next++;
   }
   size_t i = pos;
   while (i < end && is_blank(text[i]))
      i++;
   line->name_start = i;
   while (i < end && !is_blank(text[i]) && text[i] != '=' && text[i] != '#')
      i++;
   line->name_end = i;
   while (i < end && (is_blank(text[i]) || text[i] == '='))
      i++;
   size_t value_end = end;
   while (value_end > i && is_blank(text[value_end - 1]))
      value_end--;
   line->value_start = i;
   line->value_end = value_end;
   line->end = end;
   line->next = next;
}

/* A section heading: a name that starts with '[' and ends with ']'. */
static int is_section(const std::string &text, const CONFIG_LINE *line)
{
   return line->name_end - line->name_start >= 2 && text[line->name_start] == '[' &&
          text[line->name_end - 1] == ']';
}

static char ascii_lower(char c)
{
   return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

static int name_is(const std::string &text, const CONFIG_LINE *line, const char *name)
{
   size_t length = strlen(name);
   if (line->name_end - line->name_start != length)
      return 0;
   for (size_t i = 0; i < length; i++)
      if (ascii_lower(text[line->name_start + i]) != ascii_lower(name[i]))
         return 0;
   return 1;
}

/* The first line of NAME before the first section heading.  Returns 1 and
 * fills LINE, or 0 when there is none. */
static int find_key(const std::string &text, const char *name, CONFIG_LINE *line)
{
   for (size_t pos = 0; pos < text.size(); pos = line->next) {
      scan_line(text, pos, line);
      if (is_section(text, line))
         return 0;
      if (name_is(text, line, name))
         return 1;
   }
   return 0;
}

/* The value's text read as strtol reads it.  Sets *WHOLE to whether the
 * text starts with a number that fits a long. */
static long read_number(const std::string &text, const CONFIG_LINE *line, int *whole)
{
   std::string value(text, line->value_start, line->value_end - line->value_start);
   char *end;
   errno = 0;
   long number = strtol(value.c_str(), &end, 0);
   *whole = end != value.c_str() && errno != ERANGE;
   return number;
}

void read_settings_text(const std::string &text, int values[SETTING_COUNT])
{
   for (int k = 0; k < SETTING_COUNT; k++) {
      CONFIG_LINE line;
      int whole;
      if (find_key(text, SETTING_NAMES[k], &line) && line.value_end > line.value_start)
         values[k] = (int)read_number(text, &line, &whole); /* cut as Allegro cuts it */
      else
         values[k] = SETTING_DEFAULTS[k];
   }
}

/* The text's first line ending, or "\n" when it has none. */
static std::string first_line_ending(const std::string &text)
{
   CONFIG_LINE line;
   for (size_t pos = 0; pos < text.size(); pos = line.next) {
      scan_line(text, pos, &line);
      if (line.next > line.end)
         return text.substr(line.end, line.next - line.end);
   }
   return "\n";
}

/* A key's line whose text from FROM to TO becomes " = N". */
typedef struct VALUE_EDIT {
   size_t from, to;
   int key;
} VALUE_EDIT;

int edit_settings_text(const std::string &text, const int values[SETTING_COUNT],
                       std::string *edited)
{
   std::string added;
   int added_count = 0;
   VALUE_EDIT edits[SETTING_COUNT];
   int edit_count = 0;
   for (int k = 0; k < SETTING_COUNT; k++) {
      CONFIG_LINE line;
      int whole;
      if (!find_key(text, SETTING_NAMES[k], &line)) {
         added += SETTING_NAMES[k] + (" = " + std::to_string(values[k])) +
                  first_line_ending(text);
         added_count++;
      }
      else if (read_number(text, &line, &whole) != values[k] || !whole)
         edits[edit_count++] = VALUE_EDIT{line.name_end, line.end, k};
   }
   /* Into the order of the lines: at most five, so by insertion. */
   for (int i = 1; i < edit_count; i++)
      for (int j = i; j > 0 && edits[j - 1].from > edits[j].from; j--)
         std::swap(edits[j - 1], edits[j]);
   edited->assign(added);
   size_t copied = 0;
   for (int i = 0; i < edit_count; i++) {
      edited->append(text, copied, edits[i].from - copied);
      edited->append(" = " + std::to_string(values[edits[i].key]));
      copied = edits[i].to;
   }
   edited->append(text, copied, std::string::npos);
   return added_count + edit_count;
}

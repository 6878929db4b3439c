/* settings_text.cpp: the five keys found, read and set in korvi.ini's text;
 * pure computation, no Allegro.
 *
 * Lines are split and read by the rules Allegro 4.4 applies to its
 * configuration files (measured on it), on bytes where they are not UTF-8:
 * Allegro decodes the whole text as UTF-8, so a Latin-1 letter at the end of
 * a comment swallows the line break after it and hides the key on the next
 * line.  Valid UTF-8 is read as Allegro reads it, Unicode blanks and all;
 * any other byte stands for itself, so every key is found where the file
 * shows it.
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

/* The length of the valid UTF-8 sequence at POS, before END, its code
 * point in *CODE; 0 where there is none (a stray or cut byte, an overlong
 * form, a surrogate, a code point past U+10FFFF). */
static size_t utf8_at(const std::string &text, size_t pos, size_t end, unsigned *code)
{
   static const unsigned LEAST[5] = {0, 0, 0x80, 0x800, 0x10000};
   unsigned char lead = (unsigned char)text[pos];
   if (lead < 0x80) {
      *code = lead;
      return 1;
   }
   size_t length = lead >= 0xF0 ? (lead < 0xF8 ? 4 : 0) : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
   if (length == 0 || end - pos < length)
      return 0;
   *code = lead & (0x7Fu >> length);
   for (size_t k = 1; k < length; k++) {
      unsigned char next = (unsigned char)text[pos + k];
      if ((next & 0xC0) != 0x80)
         return 0;
      *code = (*code << 6) | (next & 0x3Fu);
   }
   if (*code < LEAST[length] || *code > 0x10FFFF || (*code >= 0xD800 && *code <= 0xDFFF))
      return 0;
   return length;
}

/* The blanks of Allegro's uisspace, line breaks left out (they end the
 * line first): measured on Allegro 4.4 for every code point. */
static int is_blank_code(unsigned code)
{
   return code == ' ' || code == '\t' || code == '\v' || code == '\f' || code == 0x1680 ||
          (code >= 0x2000 && code <= 0x200A) || code == 0x2028 || code == 0x202F ||
          code == 0x3000;
}

/* The length of the blank at POS, before END; 0 where there is none. */
static size_t blank_at(const std::string &text, size_t pos, size_t end)
{
   unsigned code;
   size_t length = utf8_at(text, pos, end, &code);
   return length > 0 && is_blank_code(code) ? length : 0;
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
   size_t i = pos, n;
   while (i < end && (n = blank_at(text, i, end)) > 0)
      i += n;
   line->name_start = i;
   while (i < end && !blank_at(text, i, end) && text[i] != '=' && text[i] != '#')
      i++;
   line->name_end = i;
   while (i < end && ((n = blank_at(text, i, end)) > 0 || text[i] == '='))
      i += n > 0 ? n : 1;
   /* The value ends after its last byte that is no part of a blank. */
   size_t value_end = i;
   for (size_t j = i; j < end;) {
      n = blank_at(text, j, end);
      j += n > 0 ? n : 1;
      if (n == 0)
         value_end = j;
   }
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

/* A character as Allegro's utolower leaves it for a comparison with an
 * ASCII name: ASCII letters in lower case, and U+0130 (capital I with a dot
 * above) as 'i'; every other non-ASCII character matches no ASCII one. */
static unsigned fold_for_name(unsigned code)
{
   if (code >= 'A' && code <= 'Z')
      return code - 'A' + 'a';
   return code == 0x130 ? 'i' : code;
}

/* Whether LINE's name is NAME (ASCII), as Allegro compares them: character
 * by character, case folded.  A byte that is no valid UTF-8 matches
 * nothing. */
static int name_is(const std::string &text, const CONFIG_LINE *line, const char *name)
{
   size_t pos = line->name_start;
   for (; *name; name++) {
      unsigned code;
      size_t length = pos < line->name_end ? utf8_at(text, pos, line->name_end, &code) : 0;
      if (length == 0 || fold_for_name(code) != fold_for_name((unsigned char)*name))
         return 0;
      pos += length;
   }
   return pos == line->name_end;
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

/* temp_folder.h: a scratch folder of a test's own under /tmp, and its
 * removal with everything in it.
 *
 * Header only, and without a shell: a test program takes the two functions
 * it uses, and a folder name with any character in it is removed as it is.
 */
#ifndef KORVI_TEST_TEMP_FOLDER_H
#define KORVI_TEST_TEMP_FOLDER_H

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

/* A new empty folder /tmp/korvi-NAME-XXXXXX; "" when it cannot be made. */
static inline std::string make_temp_folder(const char *name)
{
   std::string pattern = std::string("/tmp/korvi-") + name + "-XXXXXX";
   return mkdtemp(&pattern[0]) ? pattern : std::string();
}

static inline int remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
   return remove(path);
}

/* Removes PATH and everything in it, deepest first, without following
 * symbolic links.  Returns 0, or -1 when something could not be removed
 * (PATH itself missing included). */
static inline int remove_folder(const std::string &path)
{
   return nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

#endif

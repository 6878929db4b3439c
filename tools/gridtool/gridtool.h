/* gridtool.h: korvi-grid, the command-line companion of the viewer: it makes,
 * checks, measures and pictures grid files.  Its commands are declared here,
 * the one header the program's main and the command tests start from.
 *
 * The tool's files share their other parts through headers by role:
 * synth.h (the synthetic planet), measure.h (statistics and pictures),
 * import.h (the import through GDAL; import_cells.h and import_gdal.h stay
 * behind it), front.h (command lines, checks, progress, signals, files put
 * in place) and source_options.h (what import and folder share).  Pure
 * computation is kept apart from file and library I/O so the tests can call
 * it directly; only the commands (cmd_*.cpp) and their front print or parse
 * arguments.
 */
#ifndef KORVI_GRIDTOOL_GRIDTOOL_H
#define KORVI_GRIDTOOL_GRIDTOOL_H

/* The exit status of a usage error. */
#define EXIT_USAGE 2

/* ---- Commands (cmd_*.cpp, one file each, listed in main.cpp's table) ----
 * Each takes the arguments from its own name on (ARGV[0] the command's
 * name) and returns the process's exit status: 0 done, 1 the work failed,
 * EXIT_USAGE a usage error.  Each answers --help (or -h) anywhere with its
 * usage on standard output and status 0. */

int cmd_synth(int argc, char **argv);
int cmd_import(int argc, char **argv);
int cmd_folder(int argc, char **argv);
int cmd_info(int argc, char **argv);
int cmd_flood(int argc, char **argv);
int cmd_render(int argc, char **argv);
int cmd_basins(int argc, char **argv);
int cmd_example(int argc, char **argv);
int cmd_export(int argc, char **argv);

#endif

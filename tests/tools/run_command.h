/* run_command.h: a korvi-grid command run in the test's own process, its
 * standard output and error caught, for the command tests.  Header only. */
#ifndef KORVI_TEST_RUN_COMMAND_H
#define KORVI_TEST_RUN_COMMAND_H

#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

/* Everything written to STREAM, which is closed. */
static inline std::string read_all(FILE *stream)
{
   std::string text;
   rewind(stream);
   int c;
   while ((c = fgetc(stream)) != EOF)
      text += (char)c;
   fclose(stream);
   return text;
}

/* What a command printed and returned. */
struct RUN {
   int status;
   std::string out, err;
};

/* Runs COMMAND with ARGS (ARGS[0] its name) in this process, its standard
 * output and error caught; an argument starting with '@' is the name of a
 * file in DIR. */
static inline RUN run_command(int (*command)(int, char **), std::vector<std::string> args, const std::string &dir)
{
   for (std::string &a : args)
      if (!a.empty() && a[0] == '@')
         a = dir + "/" + a.substr(1);
   std::vector<char *> argv;
   for (std::string &a : args)
      argv.push_back(&a[0]);
   argv.push_back(NULL);
   FILE *out = tmpfile(), *err = tmpfile();
   if (!out || !err)
      return RUN{-1, "<no temporary file>", ""};
   fflush(stdout);
   fflush(stderr);
   int saved_out = dup(STDOUT_FILENO), saved_err = dup(STDERR_FILENO);
   dup2(fileno(out), STDOUT_FILENO);
   dup2(fileno(err), STDERR_FILENO);
   RUN run;
   run.status = command((int)args.size(), argv.data());
   fflush(stdout);
   fflush(stderr);
   dup2(saved_out, STDOUT_FILENO);
   dup2(saved_err, STDERR_FILENO);
   close(saved_out);
   close(saved_err);
   run.out = read_all(out);
   run.err = read_all(err);
   return run;
}

/* ERR without the line flood and basins print for a grid without a
 * sidecar (the Earth's radius used). */
static inline std::string without_radius_note(const std::string &err)
{
   size_t at = err.find(" has no sidecar (");
   if (at == std::string::npos)
      return err;
   size_t start = err.rfind('\n', at), end = err.find('\n', at);
   start = start == std::string::npos ? 0 : start + 1;
   return err.substr(0, start) + err.substr(end == std::string::npos ? err.size() : end + 1);
}

#endif

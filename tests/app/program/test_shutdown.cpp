/* Tests of the stop signals: the handler only records the signal, the
 * process goes on, a slow system call is cut short, and the exit status
 * tells which signal ended the run. */
#include <gtest/gtest.h>

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

#include "program.h"
#include "files.h"

namespace {

void restore_default_handlers(void)
{
   for (int number : {SIGTERM, SIGINT, SIGHUP})
      signal(number, SIG_DFL);
   stop_signal = 0;
}

TEST(StopSignals, AreRecordedAndGiveTheirStatus)
{
   catch_stop_signals();
   EXPECT_EQ(1, exit_status(1)) << "no signal yet";
   for (int number : {SIGTERM, SIGINT, SIGHUP}) {
      stop_signal = 0;
      ASSERT_EQ(0, raise(number));
      EXPECT_EQ(number, stop_signal);
      EXPECT_EQ(128 + number, exit_status(0));
      EXPECT_EQ(128 + number, exit_status(1));
   }
   restore_default_handlers();
}

/* A read that waits for ever (as the loader waits on a pipe nobody writes)
 * ends with EINTR when the signal comes. */
TEST(StopSignals, CutAWaitingSystemCallShort)
{
   catch_stop_signals();
   int pipe_ends[2];
   ASSERT_EQ(0, pipe(pipe_ends));
   pthread_t reader = pthread_self();
   int write_end = pipe_ends[1];
   std::thread sender([reader, write_end] {
      usleep(100000);
      pthread_kill(reader, SIGTERM);
      /* A read restarted after the signal ends here, with nothing read. */
      usleep(1000000);
      close(write_end);
   });
   char byte;
   ssize_t got = read(pipe_ends[0], &byte, 1);
   int error = errno;
   sender.join();
   EXPECT_EQ(-1, got);
   EXPECT_EQ(EINTR, error);
   EXPECT_EQ(SIGTERM, stop_signal);
   close(pipe_ends[0]);
   restore_default_handlers();
}

} // namespace

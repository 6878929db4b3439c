/* scratch_fixture.h: GoogleTest fixtures that give each test a scratch
 * folder of its own under /tmp, removed with everything in it afterwards;
 * ScratchWorkingFolder also makes it the working folder for the test.
 */
#ifndef KORVI_TEST_SCRATCH_FIXTURE_H
#define KORVI_TEST_SCRATCH_FIXTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "temp_folder.h"

/* DIR is a new empty folder /tmp/korvi-NAME-XXXXXX during each test. */
class ScratchFolder : public ::testing::Test {
protected:
   explicit ScratchFolder(const char *name) : name(name) {}

   void SetUp() override
   {
      dir = make_temp_folder(name);
      ASSERT_FALSE(dir.empty());
   }

   void TearDown() override { EXPECT_EQ(remove_folder(dir), 0); }

   std::string path(const std::string &file) const { return dir + "/" + file; }

   std::string dir;

private:
   const char *name;
};

/* A ScratchFolder that is the working folder during each test; the one
 * before comes back afterwards. */
class ScratchWorkingFolder : public ScratchFolder {
protected:
   explicit ScratchWorkingFolder(const char *name) : ScratchFolder(name) {}

   void SetUp() override
   {
      ScratchFolder::SetUp();
      char cwd[4096];
      ASSERT_TRUE(getcwd(cwd, sizeof cwd) != NULL);
      home = cwd;
      ASSERT_EQ(chdir(dir.c_str()), 0);
   }

   void TearDown() override
   {
      EXPECT_EQ(chdir(home.c_str()), 0);
      ScratchFolder::TearDown();
   }

   std::string home;
};

#endif

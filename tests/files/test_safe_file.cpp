/* Tests of the safe file replacement: the new bytes arrive whole or not at
 * all, the old file survives every failure, no temporary stays behind, and
 * links and permissions are honoured. */
#include <gtest/gtest.h>

#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include "files.h"
#include "scratch_fixture.h"

namespace {

class SafeFile : public ScratchFolder {
protected:
   SafeFile() : ScratchFolder("safe") {}

   void put(const char *name, const std::string &bytes, mode_t mode = 0644)
   {
      FILE *f = fopen(path(name).c_str(), "wb");
      ASSERT_TRUE(f);
      fwrite(bytes.data(), 1, bytes.size(), f);
      fclose(f);
      chmod(path(name).c_str(), mode);
   }

   std::string get(const char *name) const
   {
      std::string bytes;
      FILE *f = fopen(path(name).c_str(), "rb");
      if (!f)
         return "<missing>";
      int c;
      while ((c = fgetc(f)) != EOF)
         bytes += (char)c;
      fclose(f);
      return bytes;
   }

   std::set<std::string> names() const
   {
      std::set<std::string> found;
      DIR *d = opendir(dir.c_str());
      while (struct dirent *e = d ? readdir(d) : NULL)
         if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, ".."))
            found.insert(e->d_name);
      if (d)
         closedir(d);
      return found;
   }

   mode_t mode_of(const char *name) const
   {
      struct stat st;
      return stat(path(name).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
   }
};

TEST_F(SafeFile, NewFileGetsTheUmaskModeAndNoTemporaryStays)
{
   mode_t old_mask = umask(027);
   ASSERT_EQ(safe_write_file(path("a.ini").c_str(), "abc\n", 4), 0);
   umask(old_mask);
   EXPECT_EQ(get("a.ini"), "abc\n");
   EXPECT_EQ(mode_of("a.ini"), (mode_t)0640);
   EXPECT_EQ(names(), std::set<std::string>{"a.ini"});
}

TEST_F(SafeFile, ReplacingKeepsTheOldFilesMode)
{
   put("a.ini", "old contents, longer than the new\n", 0604);
   ASSERT_EQ(safe_write_file(path("a.ini").c_str(), "new", 3), 0);
   EXPECT_EQ(get("a.ini"), "new");
   EXPECT_EQ(mode_of("a.ini"), (mode_t)0604);
   EXPECT_EQ(names(), std::set<std::string>{"a.ini"});
}

/* A file only its owner may write, and not even read: the owner replaces
 * it all the same, the mode kept.  The temporary takes that mode before it
 * is flushed, so it must be flushed through the descriptor that wrote it,
 * never opened again by name.  Root may open anything, so as root the
 * write runs as another user, who owns the file and the folder. */
TEST_F(SafeFile, AFileOnlyItsOwnerMayWriteIsReplacedByItsOwner)
{
   const uid_t OWNER = 65534;
   put("a.ini", "old", 0200);
   bool as_root = geteuid() == 0;
   if (as_root) {
      ASSERT_EQ(0, chown(dir.c_str(), OWNER, OWNER));
      ASSERT_EQ(0, chown(path("a.ini").c_str(), OWNER, OWNER));
   }
   pid_t child = fork();
   ASSERT_GE(child, 0);
   if (child == 0) {
      if (as_root && (setgid(OWNER) != 0 || setuid(OWNER) != 0))
         _exit(2);
      _exit(safe_write_file(path("a.ini").c_str(), "new", 3) == 0 ? 0 : 1);
   }
   int status = 0;
   ASSERT_EQ(waitpid(child, &status, 0), child);
   EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write failed";
   EXPECT_EQ(mode_of("a.ini"), (mode_t)0200);
   chmod(path("a.ini").c_str(), 0600);
   EXPECT_EQ(get("a.ini"), "new");
   EXPECT_EQ(names(), std::set<std::string>{"a.ini"});
}

TEST_F(SafeFile, SymbolicLinksAreWrittenThrough)
{
   ASSERT_EQ(mkdir(path("real").c_str(), 0755), 0);
   put("real/a.ini", "old");
   ASSERT_EQ(symlink("real/a.ini", path("link").c_str()), 0);
   ASSERT_EQ(symlink("link", path("link2").c_str()), 0);   /* a chain */
   ASSERT_EQ(symlink("real/b.ini", path("dangling").c_str()), 0);

   ASSERT_EQ(safe_write_file(path("link2").c_str(), "new", 3), 0);
   EXPECT_EQ(get("real/a.ini"), "new");
   ASSERT_EQ(safe_write_file(path("dangling").c_str(), "made", 4), 0);
   EXPECT_EQ(get("real/b.ini"), "made");

   struct stat st;
   for (const char *link : {"link", "link2", "dangling"}) {
      ASSERT_EQ(lstat(path(link).c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode)) << link << " is no longer a link";
   }
   EXPECT_EQ(names(), (std::set<std::string>{"real", "link", "link2", "dangling"}));

   ASSERT_EQ(symlink("loop2", path("loop1").c_str()), 0);
   ASSERT_EQ(symlink("loop1", path("loop2").c_str()), 0);
   EXPECT_EQ(safe_write_file(path("loop1").c_str(), "x", 1), -1);
   EXPECT_EQ(errno, ELOOP);
}

TEST_F(SafeFile, FailuresLeaveTheOldFileAndNoTemporary)
{
   /* A missing folder: nothing to write into. */
   EXPECT_EQ(safe_write_file(path("none/a.ini").c_str(), "x", 1), -1);
   EXPECT_EQ(errno, ENOENT);

   /* A write that meets the end of the space (a file size limit stands in
    * for a full disk: the kernel refuses the bytes past it with EFBIG). */
   put("a.ini", "the old settings\n");
   std::string big(1 << 20, 'x');
   struct rlimit old_limit, limit;
   getrlimit(RLIMIT_FSIZE, &old_limit);
   limit = old_limit;
   limit.rlim_cur = 4096;
   void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
   ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
   int result = safe_write_file(path("a.ini").c_str(), big.data(), big.size());
   int error = errno;
   setrlimit(RLIMIT_FSIZE, &old_limit);
   signal(SIGXFSZ, old_handler);
   EXPECT_EQ(result, -1);
   EXPECT_EQ(error, EFBIG);
   EXPECT_EQ(get("a.ini"), "the old settings\n");
   EXPECT_EQ(names(), std::set<std::string>{"a.ini"});
}

TEST_F(SafeFile, NoReplaceNeverTakesATakenName)
{
   put("shot.png", "keep me");
   SAFE_FILE file;
   ASSERT_EQ(safe_file_open(&file, path("shot.png").c_str()), 0);
   fputs("new picture", file.stream);
   EXPECT_EQ(safe_file_commit(&file, SAFE_FILE_NO_REPLACE), -1);
   EXPECT_EQ(errno, EEXIST);
   EXPECT_EQ(get("shot.png"), "keep me");
   EXPECT_EQ(names(), std::set<std::string>{"shot.png"});

   /* Written by name after the stream is closed, as a library that opens
    * the file itself does. */
   ASSERT_EQ(safe_file_open(&file, path("shot2.png").c_str()), 0);
   ASSERT_EQ(safe_file_close_stream(&file), 0);
   FILE *f = fopen(file.temporary, "wb");
   ASSERT_TRUE(f);
   fputs("second", f);
   fclose(f);
   ASSERT_EQ(safe_file_commit(&file, SAFE_FILE_NO_REPLACE), 0);
   EXPECT_EQ(get("shot2.png"), "second");
   EXPECT_EQ(names(), (std::set<std::string>{"shot.png", "shot2.png"}));
}

TEST_F(SafeFile, PendingTemporaryIsRemovedOnRequest)
{
   SAFE_FILE file;
   ASSERT_EQ(safe_file_open(&file, path("a.dat").c_str()), 0);
   fputs("half", file.stream);
   EXPECT_EQ(names().size(), 1u);
   safe_file_remove_pending();
   EXPECT_TRUE(names().empty());
   fclose(file.stream);

   /* Nothing pending after a commit: the committed file stays. */
   ASSERT_EQ(safe_write_file(path("b.dat").c_str(), "b", 1), 0);
   safe_file_remove_pending();
   EXPECT_EQ(names(), std::set<std::string>{"b.dat"});
}

TEST_F(SafeFile, EveryPendingTemporaryIsRemovedAndOnlyItsOwnReleased)
{
   /* Three writes under way at once, as korvi-grid's folder command holds
    * them: the first is committed, the other two are pending. */
   SAFE_FILE files[3];
   const char *layers[3] = {"topo.dat", "inertia.dat", "albedo.dat"};
   for (int k = 0; k < 3; k++) {
      ASSERT_EQ(safe_file_open(&files[k], path(layers[k]).c_str()), 0);
      fputs(layers[k], files[k].stream);
   }
   EXPECT_EQ(names().size(), 3u);
   ASSERT_EQ(safe_file_commit(&files[0], SAFE_FILE_REPLACE), 0);
   safe_file_remove_pending();
   EXPECT_EQ(names(), std::set<std::string>{"topo.dat"});
   fclose(files[1].stream);
   fclose(files[2].stream);

   /* Slots come back: more writes than there are slots, one after the
    * other, all succeed; at once, the one too many is refused. */
   for (int k = 0; k < 2 * SAFE_FILE_MAX_PENDING; k++)
      ASSERT_EQ(safe_write_file(path("again.dat").c_str(), "x", 1), 0) << k;
   SAFE_FILE many[SAFE_FILE_MAX_PENDING + 1];
   for (int k = 0; k < SAFE_FILE_MAX_PENDING; k++)
      ASSERT_EQ(safe_file_open(&many[k], path("many.dat").c_str()), 0) << k;
   EXPECT_EQ(safe_file_open(&many[SAFE_FILE_MAX_PENDING], path("many.dat").c_str()), -1);
   EXPECT_EQ(errno, EMFILE);
   for (int k = 0; k < SAFE_FILE_MAX_PENDING; k++)
      safe_file_discard(&many[k]);
   EXPECT_EQ(names(), (std::set<std::string>{"topo.dat", "again.dat"}));
}

/* Files put in place together: each synced first, the targets untouched
 * until each is placed; a synced temporary is still pending, so a failure
 * or a signal before the places removes it. */
TEST_F(SafeFile, SyncedFirstPlacedLater)
{
   put("topo.dat", "old topo");
   put("albedo.dat", "old albedo");
   SAFE_FILE topo, albedo;
   ASSERT_EQ(safe_file_open(&topo, path("topo.dat").c_str()), 0);
   ASSERT_EQ(safe_file_open(&albedo, path("albedo.dat").c_str()), 0);
   fputs("new topo", topo.stream);
   fputs("new albedo", albedo.stream);
   ASSERT_EQ(safe_file_sync(&topo), 0);
   ASSERT_EQ(safe_file_sync(&albedo), 0);
   EXPECT_EQ(topo.stream, (FILE *)NULL);
   EXPECT_EQ(topo.descriptor, -1);
   /* Whole on the disk beside the targets, which are as they were. */
   EXPECT_EQ(names().size(), 4u);
   EXPECT_EQ(get(strrchr(topo.temporary, '/') + 1), "new topo");
   EXPECT_EQ(get("topo.dat"), "old topo");
   ASSERT_EQ(safe_file_place(&topo, SAFE_FILE_REPLACE), 0);
   ASSERT_EQ(safe_file_place(&albedo, SAFE_FILE_REPLACE), 0);
   EXPECT_EQ(get("topo.dat"), "new topo");
   EXPECT_EQ(get("albedo.dat"), "new albedo");
   EXPECT_EQ(names(), (std::set<std::string>{"topo.dat", "albedo.dat"}));

   /* Synced, then given up: discarded, or removed as a signal removes the
    * pending ones. */
   ASSERT_EQ(safe_file_open(&topo, path("topo.dat").c_str()), 0);
   ASSERT_EQ(safe_file_open(&albedo, path("albedo.dat").c_str()), 0);
   fputs("third topo", topo.stream);
   ASSERT_EQ(safe_file_sync(&topo), 0);
   ASSERT_EQ(safe_file_sync(&albedo), 0);
   safe_file_discard(&topo);
   EXPECT_EQ(names().size(), 3u);
   safe_file_remove_pending();
   EXPECT_EQ(names(), (std::set<std::string>{"topo.dat", "albedo.dat"}));
   EXPECT_EQ(get("topo.dat"), "new topo");

   /* Placed without a sync: synced first.  Placed under a taken name with
    * SAFE_FILE_NO_REPLACE: refused, the temporary removed. */
   ASSERT_EQ(safe_file_open(&topo, path("topo.dat").c_str()), 0);
   fputs("fourth topo", topo.stream);
   ASSERT_EQ(safe_file_place(&topo, SAFE_FILE_REPLACE), 0);
   EXPECT_EQ(get("topo.dat"), "fourth topo");
   ASSERT_EQ(safe_file_open(&albedo, path("albedo.dat").c_str()), 0);
   ASSERT_EQ(safe_file_sync(&albedo), 0);
   EXPECT_EQ(safe_file_place(&albedo, SAFE_FILE_NO_REPLACE), -1);
   EXPECT_EQ(errno, EEXIST);
   EXPECT_EQ(get("albedo.dat"), "new albedo");
   EXPECT_EQ(names(), (std::set<std::string>{"topo.dat", "albedo.dat"}));
}

TEST_F(SafeFile, AFailedSyncRemovesTheTemporaryAndLeavesTheTarget)
{
   /* The descriptor the sync goes through is closed behind the writer's
    * back: the sync fails as a disk's failing sync would. */
   put("inertia.dat", "old inertia");
   SAFE_FILE file;
   ASSERT_EQ(safe_file_open(&file, path("inertia.dat").c_str()), 0);
   fputs("new inertia", file.stream);
   ASSERT_EQ(close(file.descriptor), 0);
   EXPECT_EQ(safe_file_sync(&file), -1);
   EXPECT_EQ(errno, EBADF);
   EXPECT_EQ(get("inertia.dat"), "old inertia");
   EXPECT_EQ(names(), std::set<std::string>{"inertia.dat"});
   EXPECT_EQ(file.temporary[0], '\0');
}

/* Whether the file's own permission lets it be replaced, by its mode for
 * root (who may write anything) and by the usual rules for anyone else. */
TEST_F(SafeFile, WriteAllowedFollowsTheFilesMode)
{
   put("rw", "x", 0644);
   put("ro", "x", 0444);
   put("owner_only", "x", 0200);
   put("all", "x", 0666);
   ASSERT_EQ(symlink("ro", path("link_to_ro").c_str()), 0);
   ASSERT_EQ(symlink("absent", path("dangling").c_str()), 0);
   ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
   struct {
      const char *name;
      int as_owner, as_stranger; /* a process of the file's owner, of another user */
   } cases[] = {
      {"rw", 1, 0},
      {"ro", 0, 0},
      {"owner_only", 1, 0},
      {"all", 1, 1},
      {"link_to_ro", 0, 0},
      {"dangling", 1, 1}, /* the file the write would create */
      {"missing", 1, 1},
   };
   for (auto &c : cases)
      EXPECT_EQ(c.as_owner, file_write_allowed(path(c.name).c_str())) << c.name;
   if (geteuid() != 0)
      return; /* no other user to become */
   pid_t child = fork();
   ASSERT_GE(child, 0);
   if (child == 0) {
      int wrong = setgid(65534) != 0 || setuid(65534) != 0;
      for (auto &c : cases)
         wrong |= file_write_allowed(path(c.name).c_str()) != c.as_stranger;
      _exit(wrong);
   }
   int status = 0;
   ASSERT_EQ(waitpid(child, &status, 0), child);
   EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "another user's answers differ";
}

} // namespace

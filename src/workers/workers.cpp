/* workers.cpp: the pool behind run_pieces.
 *
 * A job is open from the moment it is handed out until the caller has run
 * out of pieces.  A worker counts itself in, then looks whether a job is
 * open, and counts itself out when it has run out of pieces or found none;
 * the caller, having closed its job, waits until no worker is counted in.
 * So a worker that wakes late is not waited for, and no worker can still
 * be reading a job's fields when the next job writes them.  All of it by
 * atomics: a lock is taken only to sleep and to wake a sleeper, and a
 * worker that has just finished watches for the next job for a while
 * before it sleeps.  The pool lives on the heap and is never freed, so
 * nothing destroys a condition a sleeping worker waits on at exit.  Each
 * piece that returns is counted, so that a caller with work beside the
 * pieces knows when the last has returned.
 */
#include "workers.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

/* Owned by this file: the pool, made by the first run_pieces that needs a
 * thread.  The job's fields are written by the caller while no worker is
 * counted in and no job is open, and read by workers only after they have
 * found the job open.  What is written at different moments lies in cache
 * lines of its own: the job's fields, the generation the watching workers
 * read over and over, the next piece, the count of workers in; so handing
 * out a job moves each line between the cores once, not once a store. */
#define CACHE_LINE 64
typedef struct POOL {
   PIECE_JOB job;
   void *arg;
   int pieces;
   int slots;                      /* slots 1 ... slots - 1 may take pieces */
   int threads;                    /* workers started: slots 1 ... threads */
   alignas(CACHE_LINE) std::atomic<unsigned> generation; /* counts the jobs handed out */
   std::atomic<unsigned> open;     /* the open job's generation, 0 for none */
   alignas(CACHE_LINE) std::atomic<int> next; /* the next piece to take */
   alignas(CACHE_LINE) std::atomic<int> finished; /* the pieces that have returned */
   alignas(CACHE_LINE) std::atomic<int> joined; /* workers counted in */
   alignas(CACHE_LINE) std::atomic<int> sleeping; /* workers asleep, or about to be */
   std::mutex lock;                /* for sleeping and waking only */
   std::condition_variable start;
} POOL;

static POOL *pool = NULL;
/* Owned by set_worker_slots: 0 for the machine's cores. */
static int chosen_slots = 0;

static int clamp_slots(int n)
{
   return n < 1 ? 1 : n > WORKER_SLOTS_MAX ? WORKER_SLOTS_MAX : n;
}

/* The machine's cores, asked once: the answer reads a file of the system's
 * each time, which costs more than a repaint's handing out. */
static int machine_slots(void)
{
   static const int cores = clamp_slots((int)std::thread::hardware_concurrency());
   return cores;
}

int worker_slots(void)
{
   return chosen_slots ? chosen_slots : machine_slots();
}

void set_worker_slots(int count)
{
   chosen_slots = count ? clamp_slots(count) : 0;
}

/* A moment's pause in a watching loop, which leaves the core's other
 * thread (where the core has two) the core's resources. */
static inline void relax(void)
{
#if defined(__x86_64__) || defined(__i386__)
   __builtin_ia32_pause();
#else
   std::this_thread::yield();
#endif
}

/* Runs pieces of JOB until none is left, counting each that returns. */
static void take_pieces(PIECE_JOB job, void *arg, int pieces, int slot)
{
   for (int p = pool->next.fetch_add(1); p < pieces; p = pool->next.fetch_add(1)) {
      job(arg, p, slot);
      pool->finished.fetch_add(1);
   }
}

/* The caller's share beside ASIDE: ASIDE, then a piece, while pieces are
 * left; then ASIDE until every piece has returned and ASIDE has nothing
 * left to do. */
static void take_pieces_beside(PIECE_JOB job, void *arg, int pieces, ASIDE_JOB aside)
{
   for (;;) {
      aside(arg);
      int p = pool->next.fetch_add(1);
      if (p >= pieces)
         break;
      job(arg, p, 0);
      pool->finished.fetch_add(1);
   }
   for (;;) {
      bool all = pool->finished.load() == pieces;
      if (aside(arg))
         continue;
      if (all)
         return;
      relax();
   }
}

/* How long a worker that has finished watches for the next job before it
 * sleeps: a sleeping core of a virtual machine can take a tenth of a
 * millisecond to wake, longer than a repaint's pieces, and repaints come
 * in runs (a held key, the layer keys). */
static const std::chrono::microseconds WATCH_FOR_NEXT_JOB(300);

/* Waits for a job after SEEN: watches for a while, then sleeps.  Returns
 * the generation it found. */
static unsigned wait_for_job(unsigned seen)
{
   auto until = std::chrono::steady_clock::now() + WATCH_FOR_NEXT_JOB;
   for (unsigned n = 1; pool->generation.load() == seen; n++) {
      relax();
      if (n % 64 == 0 && std::chrono::steady_clock::now() > until)
         break;
   }
   if (pool->generation.load() == seen) {
      std::unique_lock<std::mutex> hold(pool->lock);
      pool->sleeping++;
      pool->start.wait(hold, [=] { return pool->generation.load() != seen; });
      pool->sleeping--;
   }
   return pool->generation.load();
}

/* Worker SLOT's loop: the pieces it can take of each job it finds open. */
static void work(int slot)
{
   for (unsigned seen = 0;;) {
      seen = wait_for_job(seen);
      pool->joined++;
      if (pool->open.load() != 0 && slot < pool->slots)
         take_pieces(pool->job, pool->arg, pool->pieces, slot);
      pool->joined--;
   }
}

/* Starts workers until slots 1 ... SLOTS - 1 each have one, or one cannot
 * be started; returns the slots that then have a thread, the caller's
 * included. */
static int start_workers(int slots)
{
   if (!pool)
      pool = new POOL();
   while (pool->threads < slots - 1) {
      try {
         std::thread(work, pool->threads + 1).detach();
      } catch (const std::system_error &) {
         break;
      }
      pool->threads++;
   }
   return pool->threads + 1 < slots ? pool->threads + 1 : slots;
}

/* Hands the job out: its fields, then open, then the generation that wakes
 * the workers; the lock is taken only when one sleeps. */
static void hand_out(PIECE_JOB job, void *arg, int pieces, int slots)
{
   pool->job = job;
   pool->arg = arg;
   pool->pieces = pieces;
   pool->slots = slots;
   pool->next.store(0);
   pool->finished.store(0);
   unsigned generation = pool->generation.load() + 1;
   if (generation == 0)
      generation = 1; /* 0 means no job open */
   pool->open.store(generation);
   pool->generation.store(generation);
   if (pool->sleeping.load() > 0) {
      { std::lock_guard<std::mutex> hold(pool->lock); }
      pool->start.notify_all();
   }
}

void run_pieces(PIECE_JOB job, void *arg, int pieces)
{
   run_pieces_beside(job, arg, pieces, NULL);
}

void run_pieces_beside(PIECE_JOB job, void *arg, int pieces, ASIDE_JOB aside)
{
   int slots = worker_slots();
   if (slots > 1 && pieces > 1)
      slots = start_workers(slots);
   if (slots == 1 || pieces <= 1) {
      for (int p = 0; p < pieces; p++) {
         if (aside)
            aside(arg);
         job(arg, p, 0);
      }
      while (aside && aside(arg)) {
      }
      return;
   }
   hand_out(job, arg, pieces, slots);
   if (aside)
      take_pieces_beside(job, arg, pieces, aside);
   else
      take_pieces(job, arg, pieces, 0);
   pool->open.store(0);
   while (pool->joined.load() != 0)
      std::this_thread::yield();
}

/* workers.cpp: the pool behind run_pieces.
 *
 * A job is open from the moment it is handed out until the caller has run
 * out of pieces; a worker joins it only while it is open, under the lock,
 * and the caller then waits only for the workers that joined.  The pieces
 * are handed out by one atomic counter.  The pool lives on the heap and is
 * never freed, so that nothing destroys a condition a sleeping worker
 * waits on when the process exits.
 */
#include "workers.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

/* Owned by this file: the pool, made by the first run_pieces that needs a
 * thread. */
typedef struct POOL {
   std::mutex lock;
   std::condition_variable start, done;
   std::atomic<unsigned> generation; /* counts the jobs handed out */
   bool open;              /* the current job takes workers */
   PIECE_JOB job;
   void *arg;
   int pieces;
   std::atomic<int> next;  /* the next piece to take */
   int joined;             /* workers in the current job, not yet out of it */
   int slots;              /* of the current job: slots 1 ... slots - 1 may join */
   int threads;            /* workers started: they are slots 1 ... threads */
} POOL;

static POOL *pool = NULL;
/* Owned by set_worker_slots: 0 for the machine's cores. */
static int chosen_slots = 0;

static int clamp_slots(int n)
{
   return n < 1 ? 1 : n > WORKER_SLOTS_MAX ? WORKER_SLOTS_MAX : n;
}

int worker_slots(void)
{
   if (chosen_slots)
      return chosen_slots;
   return clamp_slots((int)std::thread::hardware_concurrency());
}

void set_worker_slots(int count)
{
   chosen_slots = count ? clamp_slots(count) : 0;
}

/* Runs pieces of JOB until none is left. */
static void take_pieces(PIECE_JOB job, void *arg, int pieces, int slot)
{
   for (int p = pool->next.fetch_add(1); p < pieces; p = pool->next.fetch_add(1))
      job(arg, p, slot);
}

/* How long a worker that has finished keeps watching for the next job
 * before it sleeps: a sleeping core of a virtual machine can take a tenth
 * of a millisecond to wake, longer than a repaint's pieces, and repaints
 * come in runs (a held key, the layer keys). */
static const std::chrono::microseconds WATCH_FOR_NEXT_JOB(300);

/* Watches without the lock for a job after SEEN, for a while. */
static void watch_for_job(unsigned seen)
{
   auto until = std::chrono::steady_clock::now() + WATCH_FOR_NEXT_JOB;
   while (pool->generation.load(std::memory_order_relaxed) == seen)
      if (std::chrono::steady_clock::now() > until)
         return;
}

/* Worker SLOT's loop: the pieces it can take of each job it wakes in time
 * for. */
static void work(int slot)
{
   unsigned seen = 0;
   std::unique_lock<std::mutex> hold(pool->lock);
   for (;;) {
      pool->start.wait(hold, [&] { return pool->generation != seen; });
      seen = pool->generation;
      if (!pool->open || slot >= pool->slots)
         continue;
      pool->joined++;
      PIECE_JOB job = pool->job;
      void *arg = pool->arg;
      int pieces = pool->pieces;
      hold.unlock();
      take_pieces(job, arg, pieces, slot);
      hold.lock();
      if (--pool->joined == 0)
         pool->done.notify_one();
      hold.unlock();
      watch_for_job(seen);
      hold.lock();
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

void run_pieces(PIECE_JOB job, void *arg, int pieces)
{
   int slots = worker_slots();
   if (slots > 1 && pieces > 1)
      slots = start_workers(slots);
   if (slots == 1 || pieces <= 1) {
      for (int p = 0; p < pieces; p++)
         job(arg, p, 0);
      return;
   }
   {
      std::lock_guard<std::mutex> hold(pool->lock);
      pool->job = job;
      pool->arg = arg;
      pool->pieces = pieces;
      pool->slots = slots;
      pool->next.store(0);
      pool->open = true;
      pool->generation++;
   }
   pool->start.notify_all();
   take_pieces(job, arg, pieces, 0);
   std::unique_lock<std::mutex> hold(pool->lock);
   pool->open = false;
   pool->done.wait(hold, [] { return pool->joined == 0; });
}

/* Tests of run_pieces: every piece once, on a slot in range, one piece at
 * a time a slot, the writes seen by the caller; job after job, as the
 * repaints hand them out, with slow pieces that let late threads join. */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "workers.h"

namespace {

typedef struct RECORD {
   int pieces;
   int slots;
   int pause_us;                 /* how long each piece takes */
   std::vector<int> runs;        /* times each piece ran, written by the piece */
   std::vector<int> slot_of;     /* the slot that ran it */
   std::atomic<int> inside[WORKER_SLOTS_MAX]; /* pieces running on each slot */
   std::atomic<int> overlaps;    /* a slot found running two pieces */
   std::atomic<int> bad_slots;
} RECORD;

void note_piece(void *arg, int piece, int slot)
{
   RECORD *r = (RECORD *)arg;
   if (slot < 0 || slot >= r->slots) {
      r->bad_slots++;
      return;
   }
   if (r->inside[slot].fetch_add(1) != 0)
      r->overlaps++;
   if (r->pause_us)
      std::this_thread::sleep_for(std::chrono::microseconds(r->pause_us));
   r->runs[piece]++;
   r->slot_of[piece] = slot;
   r->inside[slot].fetch_sub(1);
}

TEST(Workers, EveryPieceOnceOnASlotOfItsOwn)
{
   const struct {
      const char *name;
      int slots, pieces, pause_us, jobs;
      bool workers_join;
   } cases[] = {
      {"one slot runs everything on the caller", 1, 16, 0, 3, false},
      {"two slots, many quick pieces", 2, 200, 0, 20, false},
      {"every slot, slow pieces let late threads join", WORKER_SLOTS_MAX, 24, 2000, 5, true},
      {"fewer pieces than slots", WORKER_SLOTS_MAX, 3, 100, 10, false},
      {"one piece", 4, 1, 0, 5, false},
      {"no piece", 4, 0, 0, 5, false},
      {"job after job, no pause", 5, 16, 0, 500, false},
   };
   for (const auto &c : cases) {
      set_worker_slots(c.slots);
      ASSERT_EQ(c.slots, worker_slots()) << c.name;
      for (int job = 0; job < c.jobs; job++) {
         RECORD r;
         r.pieces = c.pieces;
         r.slots = c.slots;
         r.pause_us = c.pause_us;
         r.runs.assign(c.pieces, 0);
         r.slot_of.assign(c.pieces, -1);
         for (auto &n : r.inside)
            n = 0;
         r.overlaps = 0;
         r.bad_slots = 0;
         run_pieces(note_piece, &r, c.pieces);
         int twice = 0;
         for (int p = 0; p < c.pieces; p++)
            twice += r.runs[p] != 1;
         ASSERT_EQ(0, twice) << c.name << ", job " << job << ": pieces not run exactly once";
         ASSERT_EQ(0, r.bad_slots.load()) << c.name;
         ASSERT_EQ(0, r.overlaps.load()) << c.name;
         int on_workers = 0;
         for (int p = 0; p < c.pieces; p++)
            on_workers += r.slot_of[p] != 0;
         if (c.slots == 1) {
            ASSERT_EQ(0, on_workers) << c.name;
         }
         if (c.workers_join) {
            /* The caller sleeps in each piece, so the workers get the
             * cores even on a machine of one. */
            ASSERT_LT(0, on_workers) << c.name << ", job " << job << ": the caller ran all";
         }
      }
   }
   set_worker_slots(0);
}

/* A job whose pieces each say, last, that they are done, and the caller's
 * aside that takes each done piece once. */
typedef struct BESIDE {
   int pauses_us;
   std::vector<std::atomic<int>> done;
   std::vector<int> taken;          /* whether the aside took each piece */
   std::thread::id caller;
   int aside_elsewhere = 0;         /* the aside ran on another thread */
} BESIDE;

void finish_piece(void *arg, int piece, int slot)
{
   (void)slot;
   BESIDE *b = (BESIDE *)arg;
   if (b->pauses_us)
      std::this_thread::sleep_for(std::chrono::microseconds(b->pauses_us));
   b->done[piece].store(1, std::memory_order_release);
}

int take_done(void *arg)
{
   BESIDE *b = (BESIDE *)arg;
   if (std::this_thread::get_id() != b->caller)
      b->aside_elsewhere++;
   int took = 0;
   for (size_t p = 0; p < b->done.size(); p++)
      if (!b->taken[p] && b->done[p].load(std::memory_order_acquire))
         b->taken[p] = took = 1;
   return took;
}

TEST(Workers, BesideThePiecesTheCallerTakesEveryFinishedPiece)
{
   const struct {
      const char *name;
      int slots, pieces, pause_us;
   } cases[] = {
      {"one slot", 1, 16, 0},
      {"every slot, quick pieces", WORKER_SLOTS_MAX, 16, 0},
      {"every slot, slow pieces finish after the caller's", WORKER_SLOTS_MAX, 16, 3000},
      {"two slots, many pieces", 2, 100, 0},
      {"no piece", 4, 0, 0},
   };
   for (const auto &c : cases) {
      set_worker_slots(c.slots);
      for (int job = 0; job < 20; job++) {
         BESIDE b;
         b.pauses_us = c.pause_us;
         b.done = std::vector<std::atomic<int>>(c.pieces);
         b.taken.assign(c.pieces, 0);
         b.caller = std::this_thread::get_id();
         run_pieces_beside(finish_piece, &b, c.pieces, take_done);
         int left = 0;
         for (int p = 0; p < c.pieces; p++)
            left += !b.taken[p];
         ASSERT_EQ(0, left) << c.name << ", job " << job << ": finished pieces the aside missed";
         ASSERT_EQ(0, b.aside_elsewhere) << c.name;
      }
   }
   set_worker_slots(0);
}

TEST(Workers, SlotCountsClampAndFollowTheMachine)
{
   const struct {
      const char *name;
      int asked, given;
   } cases[] = {
      {"below one", -3, 1},
      {"one", 1, 1},
      {"the most", WORKER_SLOTS_MAX, WORKER_SLOTS_MAX},
      {"above the most", 1000, WORKER_SLOTS_MAX},
   };
   for (const auto &c : cases) {
      set_worker_slots(c.asked);
      EXPECT_EQ(c.given, worker_slots()) << c.name;
   }
   set_worker_slots(0);
   unsigned cores = std::thread::hardware_concurrency();
   int expected = cores < 1 ? 1 : cores > WORKER_SLOTS_MAX ? WORKER_SLOTS_MAX : (int)cores;
   EXPECT_EQ(expected, worker_slots()) << "0: the machine's cores again";
}

} // namespace

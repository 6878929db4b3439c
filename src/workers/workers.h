/* workers.h: work cut into pieces run side by side on the machine's cores;
 * GL-free and Allegro-free, for work of a few hundred microseconds that
 * cuts into independent pieces.
 *
 * Design decision: the calling thread starts on the pieces at once and the
 * pool's threads join as they wake, each taking the next piece left; a
 * thread that wakes after the last piece is taken is not waited for.  So a
 * job is never slower than on the calling thread alone by more than the
 * handing out, however slowly a sleeping core wakes.  The pool is started
 * on first use and kept to the process's end, never torn down: at exit its
 * threads sleep where they are, and nothing is destroyed under them.
 */
#ifndef KORVI_WORKERS_H
#define KORVI_WORKERS_H

/* The most threads a job runs on, the caller's included. */
#define WORKER_SLOTS_MAX 8

/* One piece of a job: ARG the job's own record, PIECE in 0 ... pieces - 1,
 * SLOT the thread running it (0 the caller, 1 ... worker_slots() - 1 the
 * pool's).  Pieces run at the same time, so each may write only what is
 * its own; a slot runs one piece at a time, so what is kept per slot is
 * the running piece's own. */
typedef void (*PIECE_JOB)(void *arg, int piece, int slot);

/* The threads run_pieces uses: the machine's cores, 1 ... WORKER_SLOTS_MAX,
 * unless set_worker_slots chose. */
int worker_slots(void);

/* Makes run_pieces use COUNT threads from now on (clamped to
 * 1 ... WORKER_SLOTS_MAX), 0 for the machine's cores again: for tests and
 * benchmarks that hold the result on several threads to the one on one. */
void set_worker_slots(int count);

/* Runs JOB(ARG, p, slot) once for every piece p of PIECES, the pieces
 * taken in order by the calling thread and by the pool's threads that wake
 * in time (started the first time they are needed; without them the
 * caller runs every piece).  Returns when every piece has returned; what
 * they wrote is then visible to the caller.  One caller at a time, never
 * from a piece. */
void run_pieces(PIECE_JOB job, void *arg, int pieces);

/* What the calling thread does beside a job's pieces: returns 1 when it
 * did something, 0 when there is nothing for it to do just now. */
typedef int (*ASIDE_JOB)(void *arg);

/* run_pieces, the calling thread running ASIDE(ARG) before each piece it
 * takes and, once no piece is left to take, again and again until every
 * piece has returned and ASIDE has then returned 0: for work only the
 * calling thread may do with what the pieces have finished (GL calls).
 * What a piece wrote before it returned is visible to ASIDE once ASIDE
 * can tell it is finished by what the piece wrote last. */
void run_pieces_beside(PIECE_JOB job, void *arg, int pieces, ASIDE_JOB aside);

#endif

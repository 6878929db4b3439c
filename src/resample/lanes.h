/* lanes.h: the stretch's vector lanes, private to src/resample.
 *
 * Eight 16-bit lanes, four 32-bit lanes and sixteen bytes, written with the
 * generic vector types of gcc and clang, which map them to the machine's
 * vector registers (or to plain code where there are none), and the lane
 * orders that __builtin_shufflevector takes, in both compilers alike.
 * Reinterpreting lanes as words pairs lanes 2i and 2i + 1 into word i, low
 * lane first: only on a little-endian machine, which is asserted.
 */
#ifndef KORVI_RESAMPLE_LANES_H
#define KORVI_RESAMPLE_LANES_H

#include <stdint.h>
#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

typedef uint16_t LANES __attribute__((vector_size(16)));
typedef uint32_t WORDS __attribute__((vector_size(16)));
typedef uint8_t BYTES __attribute__((vector_size(16)));
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "lanes pair into words low first");

/* The first or second halves of two vectors, and the first or second halves
 * of two vectors interleaved lane by lane or two lanes at a time. */
#define FIRST_HALVES 0, 1, 2, 3, 8, 9, 10, 11
#define SECOND_HALVES 4, 5, 6, 7, 12, 13, 14, 15
#define INTERLEAVE_FIRST 0, 8, 1, 9, 2, 10, 3, 11
#define INTERLEAVE_SECOND 4, 12, 5, 13, 6, 14, 7, 15
#define INTERLEAVE_PAIRS_FIRST 0, 1, 8, 9, 2, 3, 10, 11
#define INTERLEAVE_PAIRS_SECOND 4, 5, 12, 13, 6, 7, 14, 15
#define INTERLEAVE_FIRST_BYTES 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23
#define INTERLEAVE_SECOND_BYTES 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31

static const LANES NO_LANES = {0, 0, 0, 0, 0, 0, 0, 0};
static const BYTES NO_BYTES = {0};

/* Stores the 16 bytes of V at TO, which is 16-byte aligned, past the
 * caches where the machine has a streaming store (SSE2), else as memcpy
 * stores them: for a destination another core reads next, which then
 * finds it in memory instead of taking it from this core's cache line by
 * line.  finish_streaming makes such stores visible before anything the
 * thread stores after it. */
static inline void stream_lanes(void *to, LANES v)
{
#if defined(__SSE2__)
   _mm_stream_si128((__m128i *)to, (__m128i)v);
#else
   memcpy(to, &v, sizeof v);
#endif
}

static inline void finish_streaming(void)
{
#if defined(__SSE2__)
   _mm_sfence();
#endif
}

/* Four 16-bit lanes, the first or second half of v, as 32-bit lanes. */
static inline WORDS widen_first(LANES v)
{
   return (WORDS)__builtin_shufflevector(v, NO_LANES, INTERLEAVE_FIRST);
}

static inline WORDS widen_second(LANES v)
{
   return (WORDS)__builtin_shufflevector(v, NO_LANES, INTERLEAVE_SECOND);
}

#endif

/* area_stretch.cpp: the area-averaging stretch blit (not yet written). */
#include "resample.h"

void area_stretch_blit(BITMAP *, BITMAP *, int, int, int, int, int, int, int, int)
{
}

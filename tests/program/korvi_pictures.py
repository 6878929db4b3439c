"""What the tests read from korvi's screenshots: the picture itself, the
pointer and the green grid in it, and the lit globe's disc and colours.
korvi_driver takes these in, so tests import them from there."""
import re


class Picture:
    """A screenshot: width, height and packed 8-bit RGB rows."""

    def __init__(self, ppm):
        match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", ppm)
        self.width, self.height = int(match.group(1)), int(match.group(2))
        self.data = ppm[match.end():]

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def count(self, test, x0=0, y0=0, x1=None, y1=None):
        """How many pixels of the rectangle satisfy test((r, g, b))."""
        x1 = self.width if x1 is None else x1
        y1 = self.height if y1 is None else y1
        return sum(1 for y in range(y0, y1) for x in range(x0, x1)
                   if test(self.pixel(x, y)))

    def mean(self, x0, y0, x1, y1):
        n = (x1 - x0) * (y1 - y0)
        sums = [0, 0, 0]
        for y in range(y0, y1):
            for x in range(x0, x1):
                for k, v in enumerate(self.pixel(x, y)):
                    sums[k] += v
        return tuple(s / n for s in sums)


def is_pointer(p):
    """The pointer's cyan, over whatever it lies on.  The green grid over
    blue water passes too: look for the pointer with the grid hidden."""
    return min(p[1], p[2]) > p[0] + 40


def is_grid(p):
    """The globe's green latitude and longitude lines."""
    return p[1] - p[0] > 60 and p[1] - p[2] > 60


def shows_grid(picture):
    """Whether any pixel is the grid's green."""
    data = picture.data
    for i in range(0, 3 * picture.width * picture.height, 3):
        if data[i + 1] - data[i] > 60 and data[i + 1] - data[i + 2] > 60:
            return True
    return False


def pointer_tip(picture, x0=0, y0=0, x1=None, y1=None):
    """(x, y) of the pointer's tip, the top-left corner of its triangle, in
    the given part of the picture; None if the pointer is not there."""
    x1 = picture.width if x1 is None else x1
    y1 = picture.height if y1 is None else y1
    data, left, top = picture.data, None, None
    for y in range(y0, y1):
        row = 3 * y * picture.width
        for x in range(x0, x1):
            i = row + 3 * x
            if min(data[i + 1], data[i + 2]) > data[i] + 40:
                left = x if left is None else min(left, x)
                top = y if top is None else top
    return None if left is None else (left, top)


def lit_extent(picture):
    """(x0, y0, x1, y1): the extent of the lit pixels, away from the
    pointer, which tests keep in the top-left corner, and leaving out its
    colour wherever it is; sampled at every other pixel.  None if
    nothing is lit."""
    xs, ys = [], []
    for y in range(0, picture.height, 2):
        for x in range(0, picture.width, 2):
            p = picture.pixel(x, y)
            if (x > 24 or y > 24) and sum(p) > 40 and not is_pointer(p):
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return min(xs), min(ys), max(xs), max(ys)


def lit_disc(picture):
    """Centre (x, y) and radius of the globe: from the extent of its lit
    pixels."""
    extent = lit_extent(picture)
    if extent is None:
        return None
    x0, y0, x1, y1 = extent
    return (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0 + y1 - y0) / 4


def in_full_view(picture):
    """Whether the lit globe lies wholly inside the window: lit, and
    touching none of its edges."""
    extent = lit_extent(picture)
    return (extent is not None and extent[0] >= 2 and extent[1] >= 2 and
            extent[2] < picture.width - 3 and extent[3] < picture.height - 3)


def sample(picture, disc, fx, fy, size=3):
    """Mean colour of a patch at (fx, fy) radii from the disc's centre
    (fy upward)."""
    cx, cy, r = disc
    x, y = int(cx + fx * r), int(cy - fy * r)
    return picture.mean(x - size, y - size, x + size + 1, y + size + 1)

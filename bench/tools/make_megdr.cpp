/* make_megdr.cpp: writes a global elevation product shaped like a MOLA
 * MEGDR, for the import benchmark: a detached PDS3 label and a raw image of
 * 16-bit MSB integers, simple cylindrical on Mars' sphere, east longitude
 * 0 ... 360, PPD pixels per degree.
 *
 * The label's MAP_SCALE is rounded to metres as the real labels round it,
 * so only MAP_RESOLUTION places the pixels on whole degrees.  The field is
 * cheap to make (a row term, a column term and hashed noise) so that a
 * 2 GB product takes seconds, not minutes.
 */
#include <errno.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

static const double MARS_RADIUS_KM = 3396.0;
static const double PI = 3.14159265358979323846;

static int write_label(const std::string &path, const std::string &image_name, int ppd)
{
   long samples = 360L * ppd, lines = 180L * ppd;
   double scale_km = 2.0 * PI * MARS_RADIUS_KM / 360.0 / ppd;
   FILE *f = fopen(path.c_str(), "w");
   if (!f)
      return -1;
   fprintf(f,
           "PDS_VERSION_ID = \"PDS3\"\r\n"
           "RECORD_TYPE = FIXED_LENGTH\r\n"
           "RECORD_BYTES = %ld\r\n"
           "FILE_RECORDS = %ld\r\n"
           "^IMAGE = \"%s\"\r\n"
           "TARGET_NAME = MARS\r\n"
           "OBJECT = IMAGE\r\n"
           "  NAME = ELEVATION\r\n"
           "  LINES = %ld\r\n"
           "  LINE_SAMPLES = %ld\r\n"
           "  SAMPLE_TYPE = MSB_INTEGER\r\n"
           "  SAMPLE_BITS = 16\r\n"
           "  UNIT = METER\r\n"
           "  SCALING_FACTOR = 1\r\n"
           "  OFFSET = 0\r\n"
           "END_OBJECT = IMAGE\r\n"
           "OBJECT = IMAGE_MAP_PROJECTION\r\n"
           "  MAP_PROJECTION_TYPE = \"SIMPLE CYLINDRICAL\"\r\n"
           "  A_AXIS_RADIUS = %.1f <KM>\r\n"
           "  B_AXIS_RADIUS = %.1f <KM>\r\n"
           "  C_AXIS_RADIUS = %.1f <KM>\r\n"
           "  POSITIVE_LONGITUDE_DIRECTION = \"EAST\"\r\n"
           "  CENTER_LATITUDE = 0.0 <DEGREE>\r\n"
           "  CENTER_LONGITUDE = 180.0 <DEGREE>\r\n"
           "  LINE_FIRST_PIXEL = 1\r\n"
           "  LINE_LAST_PIXEL = %ld\r\n"
           "  SAMPLE_FIRST_PIXEL = 1\r\n"
           "  SAMPLE_LAST_PIXEL = %ld\r\n"
           "  MAP_RESOLUTION = %d <PIXEL/DEGREE>\r\n"
           "  MAP_SCALE = %.3f <KM/PIXEL>\r\n"
           "  MAXIMUM_LATITUDE = 90.0 <DEGREE>\r\n"
           "  MINIMUM_LATITUDE = -90.0 <DEGREE>\r\n"
           "  WESTERNMOST_LONGITUDE = 0.0 <DEGREE>\r\n"
           "  EASTERNMOST_LONGITUDE = 360.0 <DEGREE>\r\n"
           "  LINE_PROJECTION_OFFSET = %.1f <PIXEL>\r\n"
           "  SAMPLE_PROJECTION_OFFSET = %.1f <PIXEL>\r\n"
           "  COORDINATE_SYSTEM_TYPE = \"BODY-FIXED ROTATING\"\r\n"
           "  COORDINATE_SYSTEM_NAME = \"PLANETOCENTRIC\"\r\n"
           "END_OBJECT = IMAGE_MAP_PROJECTION\r\n"
           "END\r\n",
           2 * samples, lines, image_name.c_str(), lines, samples, MARS_RADIUS_KM, MARS_RADIUS_KM,
           MARS_RADIUS_KM, lines, samples, ppd, scale_km, lines / 2.0 - 0.5, samples / 2.0 - 0.5);
   return fclose(f) == 0 ? 0 : -1;
}

/* Elevation in metres: hemispheres apart, a few long waves, noise. */
static int write_image(const std::string &path, int ppd)
{
   long samples = 360L * ppd, lines = 180L * ppd;
   std::vector<double> column_term(samples);
   for (long j = 0; j < samples; j++)
      column_term[j] = 1500.0 * sin(3.0 * 2.0 * PI * j / samples);
   std::vector<unsigned char> row(2 * samples);
   FILE *f = fopen(path.c_str(), "wb");
   if (!f)
      return -1;
   uint32_t noise = 12345u;
   for (long i = 0; i < lines && f; i++) {
      double lat = 90.0 - (i + 0.5) / ppd;
      double row_term = 3000.0 * sin(lat * PI / 180.0) - 1000.0;
      for (long j = 0; j < samples; j++) {
         noise ^= noise << 13;
         noise ^= noise >> 17;
         noise ^= noise << 5;
         int v = (int)lrint(row_term + column_term[j]) + (int)(noise % 201u) - 100;
         uint16_t u = (uint16_t)(int16_t)v;
         row[2 * j] = (unsigned char)(u >> 8);
         row[2 * j + 1] = (unsigned char)(u & 0xFF);
      }
      if (fwrite(row.data(), 1, row.size(), f) != row.size()) {
         fclose(f);
         return -1;
      }
   }
   return fclose(f) == 0 ? 0 : -1;
}

int main(int argc, char **argv)
{
   if (argc != 3) {
      fprintf(stderr, "usage: make_megdr PIXELS_PER_DEGREE DIR\n"
                      "writes DIR/megdr.lbl and DIR/megdr.img\n");
      return 2;
   }
   int ppd = atoi(argv[1]);
   if (ppd < 1 || ppd > 256) {
      fprintf(stderr, "make_megdr: pixels per degree must be 1 ... 256\n");
      return 2;
   }
   std::string dir = argv[2];
   if (write_image(dir + "/megdr.img", ppd) < 0 ||
       write_label(dir + "/megdr.lbl", "megdr.img", ppd) < 0) {
      fprintf(stderr, "make_megdr: cannot write into %s: %s\n", dir.c_str(), strerror(errno));
      return 1;
   }
   return 0;
}

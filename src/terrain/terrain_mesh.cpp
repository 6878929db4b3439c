/* terrain_mesh.cpp: the terrain's height mesh and its smooth normals.
 *
 * The arithmetic is float throughout and follows the stored triangle order,
 * so the normals are the same bits on every run: face normals through
 * Allegro's float vector routines, summed per vertex, divided by the number
 * of triangles sharing the vertex and normalised again.  No GL here.
 */
#include "terrain.h"

#include <allegro.h>
#include <stdlib.h>
#include <string.h>

#include "data.h"

TERRAIN_MESH terrain_mesh;
void *(*terrain_mesh_alloc)(size_t bytes) = malloc;

int terrain_vertex_share_count(int columns, int rows, int row, int column)
{
   int top = row == 0, bottom = row == rows - 1;
   int left = column == 0, right = column == columns - 1;

   if ((top && left) || (bottom && right))
      return 2;
   if ((top && right) || (bottom && left))
      return 1;
   if (top || bottom || left || right)
      return 3;
   return 6;
}

/* Vertices row after row; each cell's two triangles (c11, c10, c00) and
 * (c01, c11, c00), both counter-clockwise seen from above. */
static void fill_vertices_and_indices(TERRAIN_MESH *mesh)
{
   const int columns = mesh->columns, rows = mesh->rows;
   float *v = mesh->vertices;
   uint32_t *t = mesh->indices;

   for (int i = 0; i < rows; i++)
      for (int k = 0; k < columns; k++) {
         *v++ = (float)k;
         *v++ = (float)(topo_grid[i * GRID_COLS + k] * HEIGHT_SCALE);
         *v++ = (float)i;
         if (k < columns - 1 && i < rows - 1) {
            uint32_t c00 = (uint32_t)(i * columns + k);
            uint32_t c10 = c00 + 1, c01 = c00 + (uint32_t)columns, c11 = c01 + 1;
            *t++ = c11;
            *t++ = c10;
            *t++ = c00;
            *t++ = c01;
            *t++ = c11;
            *t++ = c00;
         }
      }
}

/* The unit normal of each triangle, (p1 - p0) x (p2 - p0), into FACES. */
static void compute_face_normals(const TERRAIN_MESH *mesh, float *faces)
{
   const float *v = mesh->vertices;
   const uint32_t *t = mesh->indices;

   for (int n = 0; n < mesh->triangle_count; n++, t += 3, faces += 3) {
      const float *p0 = v + 3 * t[0], *p1 = v + 3 * t[1], *p2 = v + 3 * t[2];
      cross_product_f(p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2],
                      p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2],
                      &faces[0], &faces[1], &faces[2]);
      normalize_vector_f(&faces[0], &faces[1], &faces[2]);
   }
}

/* NORMALS (zeroed) gets each vertex's mean of its triangles' unit normals,
 * normalised.  Every sum has a positive y, so none is a zero vector. */
static void average_vertex_normals(const TERRAIN_MESH *mesh, const float *faces,
                                   float *normals)
{
   const uint32_t *t = mesh->indices;

   for (int n = 0; n < mesh->triangle_count; n++, faces += 3)
      for (int corner = 0; corner < 3; corner++, t++) {
         float *sum = normals + 3 * *t;
         sum[0] += faces[0];
         sum[1] += faces[1];
         sum[2] += faces[2];
      }
   for (int j = 0; j < mesh->rows; j++)
      for (int k = 0; k < mesh->columns; k++, normals += 3) {
         float shared = (float)terrain_vertex_share_count(mesh->columns, mesh->rows, j, k);
         normals[0] /= shared;
         normals[1] /= shared;
         normals[2] /= shared;
         normalize_vector_f(&normals[0], &normals[1], &normals[2]);
      }
}

int build_terrain_mesh(TERRAIN_MESH *mesh, int columns, int rows)
{
   if (!mesh || columns < 2 || columns > GRID_COLS || rows < 2 || rows > GRID_ROWS)
      return -1;

   const size_t vertex_floats = (size_t)columns * (size_t)rows * 3;
   float *faces = NULL, *normals = NULL;

   mesh->columns = columns;
   mesh->rows = rows;
   mesh->triangle_count = (2 * columns - 2) * (rows - 1);
   const size_t index_count = (size_t)mesh->triangle_count * 3;

   mesh->indices = (uint32_t *)terrain_mesh_alloc(index_count * sizeof(uint32_t));
   mesh->vertices = mesh->indices
                       ? (float *)terrain_mesh_alloc(vertex_floats * sizeof(float))
                       : NULL;
   if (mesh->vertices) {
      fill_vertices_and_indices(mesh);
      faces = (float *)terrain_mesh_alloc(index_count * sizeof(float));
      normals = faces ? (float *)terrain_mesh_alloc(vertex_floats * sizeof(float)) : NULL;
   }
   if (!normals) {
      free(faces);
      free(mesh->indices);
      free(mesh->vertices);
      mesh->indices = NULL;
      mesh->vertices = NULL;
      allegro_message("Failed to create terrain!");
      return -1;
   }
   memset(normals, 0, vertex_floats * sizeof(float));
   compute_face_normals(mesh, faces);
   average_vertex_normals(mesh, faces, normals);
   free(faces);
   mesh->normals = normals;
   return 0;
}

void release_terrain_mesh(TERRAIN_MESH *mesh)
{
   free(mesh->indices);
   free(mesh->vertices);
   free(mesh->normals);
   mesh->indices = NULL;
   mesh->vertices = NULL;
   mesh->normals = NULL;
}

// modeller_probe: builds one primitive or shape at a facet count and prints its element counts in a stable form.
//
//   modeller_probe KIND [NUMBER...] [--facets N] [--dump]
//
// Numbers not given take the kind's defaults (a complete sweep for the primitives). --dump adds every point,
// vertex, edge and face of the b-rep with its bound geometry. A blob gives one surface per metaball, each
// reported in turn.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "b_rep_census.h"
#include "foundation/console.h"
#include "modeller/b_rep.h"
#include "modeller/grid_prims.h"
#include "modeller_setup.h"
#include "primitives.h"

namespace {

// What the command line asks for.
struct probe_request {
  const probe_primitive* primitive;           // the kind
  float parameters[kMaxProbeParameters];      // its numbers, defaults filled in
  // Also the index of the next parameter to overwrite, so numbers replace defaults from the left.
  int given;                                  // numbers given
  int facets;                                 // the facet count
  bool dump;                                  // print the whole b-rep
};

// Exits with status 2 and does not return; the parsing code relies on that and has no error path
// of its own.
[[noreturn]] void Usage(const char* problem) {
  if (problem) std::fprintf(stderr, "modeller_probe: %s\n", problem);
  std::fprintf(stderr, "usage: modeller_probe KIND [NUMBER...] [--facets N] [--dump]\nkinds:\n");
  Print_probe_primitives();
  std::exit(2);
}

// Accepts the text only when all of it is a number: empty text leaves end at the start, "3x"
// leaves end at the x. The value is written even when the result is false.
bool Parse_float(const char* text, float* value) {
  char* end = nullptr;
  // strtof sets errno on a range error but does not clear it on success, so an old error would
  // otherwise reject a good number.
  errno = 0;
  *value = std::strtof(text, &end);
  return end != text && *end == '\0' && errno == 0;
}

bool Parse_int(const char* text, int* value) {
  char* end = nullptr;
  errno = 0;
  long parsed = std::strtol(text, &end, 10);
  *value = int(parsed);
  // The last test catches numbers that fit a long but not an int: with a 64-bit long, 4294967300
  // narrows to 4, which differs from the parsed value, and is refused.
  return end != text && *end == '\0' && errno == 0 && parsed == long(*value);
}

// Takes k by pointer because --facets also consumes the next argument; the caller's loop then
// carries on after it.
void Parse_option(probe_request* request, int argc, char** argv, int* k) {
  if (std::strcmp(argv[*k], "--dump") == 0) {
    request->dump = true;
  } else if (std::strcmp(argv[*k], "--facets") == 0) {
    // The increment comes first, so a trailing --facets is caught by the bounds test before argv
    // is read.
    if (++*k >= argc || !Parse_int(argv[*k], &request->facets)) Usage("--facets needs a whole number");
  } else {
    Usage("unknown option");
  }
}

probe_request Parse_request(int argc, char** argv) {
  if (argc < 2) Usage(nullptr);
  probe_request request{};
  request.facets = 4;
  request.primitive = Find_probe_primitive(argv[1]);
  if (!request.primitive) Usage("unknown primitive kind");
  // Defaults are copied before any number is read, so "cone 0.3" keeps 0 and 360 for its start and
  // end. Both arrays have kMaxProbeParameters entries, which makes the size right for either.
  std::memcpy(request.parameters, request.primitive->defaults, sizeof request.parameters);
  for (int k = 2; k < argc; ++k) {
    // Two dashes mark an option, so a negative number such as -90 still reaches Parse_float.
    // Options may stand before, between or after the numbers.
    if (std::strncmp(argv[k], "--", 2) == 0) {
      Parse_option(&request, argc, argv, &k);
    } else if (request.given >= request.primitive->parameter_count) {
      // Checked before the parse below, which stores through given and raises it; this keeps the
      // index within the parameters the kind takes.
      Usage("too many numbers for this primitive");
    } else if (!Parse_float(argv[k], &request.parameters[request.given++])) {
      Usage("not a number");
    }
  }
  return request;
}

void Print_vector(const char* label, vector_type v) { OVPrintf(" %s (%g, %g, %g)", label, v.x, v.y, v.z); }

void Dump_points_and_vertices(const topology_type* topology) {
  for (const point_type* point = topology->first_point; point; point = point->next) {
    OVPrintf("point %d:", point->id);
    if (point->point_geometry) Print_vector("at", point->point_geometry->position);
    OVPrintf("\n");
  }
  for (const vertex_type* vertex = topology->first_vertex; vertex; vertex = vertex->next) {
    OVPrintf("vertex %d: point %d", vertex->id, vertex->point->id);
    if (const vertex_geometry_type* data = vertex->vertex_geometry) {
      Print_vector("normal", data->normal);
      Print_vector("texture", data->texture);
      Print_vector("u", data->u_tangent);
      Print_vector("v", data->v_tangent);
    }
    OVPrintf("\n");
  }
}

void Dump_edges_and_faces(const topology_type* topology) {
  for (const edge_type* edge = topology->first_edge; edge; edge = edge->next) {
    OVPrintf("edge %d: ", edge->id);
    Write_edge_kind(edge->kind);
    OVPrintf(" vertices %d %d", edge->first_vertex->id, edge->second_vertex->id);
    // The twin is optional, and an edge without one prints no twin number.
    if (edge->twin) OVPrintf(" twin %d", edge->twin->id);
    OVPrintf("\n");
  }
  for (const face_type* face = topology->first_face; face; face = face->next) {
    OVPrintf("face %d:", face->id);
    if (face->face_geometry) Print_vector("normal", face->face_geometry->normal);
    for (const cycle_type* cycle = face->first_cycle; cycle; cycle = cycle->next) {
      OVPrintf(" cycle");
      // Prints the vertex where each directed edge starts. For an edge from vertex 3 to vertex 7
      // that is 3 when orientation is set and 7 when the edge is used backwards, so the numbers
      // read as the cycle's corners in walking order.
      for (const directed_edge_type* d = cycle->first_directed_edge; d; d = d->next)
        OVPrintf(" %d", (d->orientation ? d->edge->first_vertex : d->edge->second_vertex)->id);
    }
    OVPrintf("\n");
  }
}

// The three bind calls come before the printing, which reads geometry through the records' own
// pointers and leaves out what is null.
void Dump(surface_type* surface) {
  Bind_point_geometry(surface, surface->geometry);
  Bind_vertex_geometry(surface, surface->geometry);
  Bind_face_geometry(surface, surface->geometry);
  Inspect_surface(surface);
  Dump_points_and_vertices(surface->topology);
  Dump_edges_and_faces(surface->topology);
}

// Prints all the kind's parameters, defaults included, so the output shows the full input. The
// facet count is read back from the modeller rather than taken from the request.
void Print_request(const probe_request& request) {
  OVPrintf("primitive: %s", request.primitive->name);
  for (int k = 0; k < request.primitive->parameter_count; ++k) OVPrintf(" %g", request.parameters[k]);
  OVPrintf("\nfacets: %d\n", Get_facets());
}

void Print_report(const surface_type* surface) {
  // The Write_ calls print their own words, so the line is put together piece by piece and ends
  // with the newline that opens the counts below.
  OVPrintf("surface: ");
  Write_surface_kind(surface->kind);
  OVPrintf(", ");
  Write_surface_closure(surface->closure);
  OVPrintf(", ");
  Write_surface_shading(surface->shading);
  b_rep_census census = Take_census(surface->topology);
  OVPrintf("\npoints: %d\nvertices: %d\nedges: %d\nduplicate edges: %d\nfaces: %d\ntriangles: %d\n", census.points,
           census.vertices, census.edges, census.duplicate_edges, census.faces, census.triangles);
  OVPrintf("euler characteristic: %d\n", census.euler);
  OVPrintf("point geometries: %d\nvertex geometries: %d\nface geometries: %d\n", surface->geometry->point_count,
           surface->geometry->vertex_count, surface->geometry->face_count);
}

}  // namespace

// Parses first, so a bad command line exits before the modeller starts. The builder needs the
// modeller running and the facet count set, and what it returns is reported and freed one surface
// at a time before the modeller stops.
int main(int argc, char** argv) {
  probe_request request = Parse_request(argc, argv);
  Start_modeller(request.facets);
  surface_type* surfaces = request.primitive->build(request.parameters);
  // A null from the builder is taken to mean a refused number. The modeller is stopped here
  // because Usage exits the process.
  if (!surfaces) {
    Stop_modeller();
    Usage("a number is out of range for this kind");
  }
  Print_request(request);
  while (surface_type* surface = surfaces) {
    // The rest of the list is saved and the surface unlinked before it is used, so that freeing it
    // can neither reach the surfaces still to report nor lose them.
    surfaces = surface->next;
    surface->next = nullptr;
    Print_report(surface);
    // The dump reads the surface's topology and geometry, so it has to come before the free.
    if (request.dump) Dump(surface);
    Free_surface(&surface);
  }
  Stop_modeller();
  return 0;
}

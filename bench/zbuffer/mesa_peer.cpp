// The Mesa peer of the z-buffer and picture benchmarks.
#include "mesa_peer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A current OpenGL context on a pbuffer of the size; false when EGL cannot give one.
bool Make_context(int width, int height) {
  // The entry point belongs to an EGL extension and is looked up at run time; a null result leads
  // to the false return below. The surfaceless platform needs no window system.
  auto get_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  EGLDisplay display = get_display ? get_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                                   : EGL_NO_DISPLAY;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return false;
  const EGLint config_attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                      EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 24,
                                      EGL_NONE};
  EGLConfig config;
  EGLint count = 0;
  // eglChooseConfig can succeed with no match, so the count is tested as well.
  if (!eglChooseConfig(display, config_attributes, &config, 1, &count) || count == 0) return false;
  const EGLint surface_attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  EGLSurface surface = eglCreatePbufferSurface(display, config, surface_attributes);
  // The API must be bound before the context is created, since EGL otherwise makes an OpenGL ES
  // context, which lacks the fixed-function calls used here.
  if (surface == EGL_NO_SURFACE || !eglBindAPI(EGL_OPENGL_API)) return false;
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
  return context != EGL_NO_CONTEXT && eglMakeCurrent(display, surface, surface, context);
}

// Both arrays hold three tightly packed floats per vertex, so they must be equally long. glFinish
// waits until the rendering is done; without it the frame time could leave out much of the
// rasterizing.
void Draw_frame(const std::vector<float>& positions, const std::vector<float>& colors) {
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glVertexPointer(3, GL_FLOAT, 0, positions.data());
  glColorPointer(3, GL_FLOAT, 0, colors.data());
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(positions.size() / 3));
  glFinish();
}

// Counts pixels whose depth is below the 1.0 that Draw_frame clears to. It reads the last frame
// drawn, and a surface exactly on the far plane would not count.
long Covered_pixels(int width, int height) {
  std::vector<float> depth(size_t(width) * height);
  glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
  return long(std::count_if(depth.begin(), depth.end(), [](float d) { return d < 1.0f; }));
}

// Runs self as the peer with the driver; false when it fails.
bool Run_peer(const char* self, const char* driver, peer_result* result) {
  std::string command = std::string("GALLIUM_DRIVER=") + driver + " LP_NUM_THREADS=1 '" + self + "' peer";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  int fields = std::fscanf(pipe, "%lf %lf %ld", &result->times.wall_ms, &result->times.cpu_ms, &result->covered);
  // pclose comes first in the test so that the child is waited for even when its output did not
  // parse. Success needs both exit status 0 and all three fields.
  result->ok = pclose(pipe) == 0 && fields == 3;
  return result->ok;
}

}  // namespace

// Needs frames of at least 1, because Time_frames takes the median of the timed frames. The
// context must be current before any GL call, and coverage is read after timing so that the
// read-back costs no frame time.
peer_result Run_mesa_peer(const std::vector<bench_triangle>& triangles, int width, int height, int frames) {
  if (!Make_context(width, height)) return {false, {0, 0}, 0};
  std::vector<float> positions, colors;
  for (const bench_triangle& t : triangles)
    for (int k = 0; k < 3; k++) {
      positions.insert(positions.end(), {t.corner[k].x, t.corner[k].y, -t.corner[k].z});
      colors.insert(colors.end(), {t.color[k].red, t.color[k].green, t.color[k].blue});
    }
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Near 0 and far 10 map depth d to d / 10 in the buffer: a corner at 2.5 is negated to eye z
  // -2.5 and stored as 0.25.
  glOrtho(0, width, height, 0, 0, 10);  // v downwards; depth d lies at eye z = -d
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_DEPTH_TEST);
  // At equal depth the later triangle wins.
  glDepthFunc(GL_LEQUAL);
  glShadeModel(GL_SMOOTH);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  frame_times times = Time_frames(frames, [&] { Draw_frame(positions, colors); });
  return {true, times, Covered_pixels(width, height)};
}

// Child side of Run_peer: the line printed must keep the order and number of fields that its
// fscanf expects, with nothing printed ahead of it. Without a context it prints nothing and exits
// with 1.
int Mesa_peer_main(const std::vector<bench_triangle>& triangles, int width, int height, int frames) {
  peer_result result = Run_mesa_peer(triangles, width, height, frames);
  if (!result.ok) return 1;
  std::printf("%f %f %ld\n", result.times.wall_ms, result.times.cpu_ms, result.covered);
  return 0;
}

// Tries both drivers even if the first fails, so the table has a row for each, and returns true
// only if both ran and agree on coverage.
bool Report_mesa_peers(const char* self, int name_width, long covered) {
  bool agree = true;
  for (const char* driver : {"llvmpipe", "softpipe"}) {
    peer_result peer{};
    if (!Run_peer(self, driver, &peer)) {
      std::printf("%-*s %10s\n", name_width, driver, "failed");
      agree = false;
      continue;
    }
    std::printf("%-*s %10.2f %10.2f %10ld\n", name_width, driver, peer.times.wall_ms, peer.times.cpu_ms, peer.covered);
    // The tolerance is an integer division: 30,000 covered pixels allow a difference of 300, while
    // fewer than 100 allow none.
    agree = agree && std::labs(peer.covered - covered) <= covered / 100;
  }
  if (!agree) std::printf("coverage differs by more than 1 %% (or a driver failed)\n");
  return agree;
}

// Display test program: hands the GL layer an SDL window of its own, clears it to a colour, swaps, and
// checks with ImageMagick's import that the screen shows that colour. Exit status 0 when it does.
#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/gl_layer.h"

namespace {

constexpr int kSide = 120;

// The colour of the screen's pixel (x, y) as import prints it ("#RRGGBB"), or empty.
std::string Screen_pixel(int x, int y) {
  std::string command =
      "import -window root -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) + " -depth 8 txt:-";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  size_t hash = out.find('#', out.find('\n'));
  return hash == std::string::npos ? std::string() : out.substr(hash, 7);
}

int Probe(SDL_Window* window) {
  std::unique_ptr<OVGLContext> context = OVGLContext::Create(window, kSide, kSide);
  if (!context) {
    std::fprintf(stderr, "no GL context on the SDL window\n");
    return 1;
  }
  glViewport(0, 0, kSide, kSide);
  glClearColor(0.2f, 0.6f, 0.4f, 1.0f);
  for (int frame = 0; frame < 3; frame++) {
    glClear(GL_COLOR_BUFFER_BIT);
    context->Swap();
    SDL_PumpEvents();
  }
  glFinish();
  SDL_Delay(200);
  std::string seen = Screen_pixel(kSide / 2, kSide / 2);
  std::printf("screen shows %s\n", seen.c_str());
  return seen == "#339966" ? 0 : 1;
}

}  // namespace

int main() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
    return 1;
  }
  OVGLContext::Set_sdl_window_attributes();
  SDL_Window* window = SDL_CreateWindow("gl probe", 0, 0, kSide, kSide, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  int status = window ? Probe(window) : 1;
  if (window) SDL_DestroyWindow(window);
  SDL_Quit();
  return status;
}

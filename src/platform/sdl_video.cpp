// SDL's video on the host thread.
#include "platform/sdl_video.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool s_VideoStarted = false;
uint32_t s_RequestEvent = 0;  // SDL's user event type of the requests
void (*s_DisplayLost)() = nullptr;  // the player's end when the display is lost

// Xlib's handler of a lost connection, which must not return.
int Display_lost(Display* display) {
  std::fprintf(stderr, "display: connection to %s lost\n", DisplayString(display));
  if (s_DisplayLost) s_DisplayLost();
  std::fflush(nullptr);
  _exit(1);
}

void Set_gl_attributes() {
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

}  // namespace

bool Start_sdl_video() {
  if (s_VideoStarted) return true;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  if (!XInitThreads()) return false;
  XSetIOErrorHandler(Display_lost);
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Software frames go to the window through X11, never through a GL renderer of the host thread's own.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    // A display named but not reached is said; without one named, headless is the plain way to run.
    std::fprintf(stderr, "display: cannot open %s (%s); the windows are headless\n", display, SDL_GetError());
    return false;
  }
  s_RequestEvent = SDL_RegisterEvents(1);
  if (s_RequestEvent == uint32_t(-1)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  Set_gl_attributes();
  s_VideoStarted = true;
  return true;
}

void Set_display_lost_handler(void (*handler)()) { s_DisplayLost = handler; }

void Stop_sdl_video() {
  if (!s_VideoStarted) return;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  s_VideoStarted = false;
}

bool Sdl_video_started() { return s_VideoStarted; }

void Wake_sdl_host() {
  // A request event still waiting serves this request too (the host takes it after this look, and serves
  // after taking it): a host busy elsewhere finds one event, not a queue full of them and no room for input.
  if (!s_VideoStarted || SDL_HasEvent(s_RequestEvent)) return;
  SDL_Event event = {};
  event.type = s_RequestEvent;
  SDL_PushEvent(&event);
}

uint32_t Sdl_request_event() { return s_RequestEvent; }

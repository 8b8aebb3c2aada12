// The least rigid-body world: always paused.
#include "natives/bullet_engine.h"

#include "display/drawing_calls.h"

CBulletEngine* CBulletEngine::Instance() {
  static CBulletEngine engine;
  return &engine;
}

void CBulletEngine::run() { Record_drawing_call("CBulletEngine::run", this, 0); }

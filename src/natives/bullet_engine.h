// The rigid-body world of the process: a least version that no native starts, so it stays paused.
#pragma once

class CBulletEngine {
 public:
  // The world, made on first use.
  static CBulletEngine* Instance();
  // Steps the world by the time since its last step; a paused world (this one) does nothing.
  void run();
};

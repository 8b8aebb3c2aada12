// The standalone player's stop and exit.
#include "player/player_stop.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "host/host_stop.h"

namespace {

std::atomic<int> s_StopStatus{-1};  // the status a stop fixed; -1 before any stop

}  // namespace

void Stop_player(int status) {
  int none = -1;
  s_StopStatus.compare_exchange_strong(none, status);
  OVHostStop();
}

int Player_stop_status() { return s_StopStatus.load(); }

void Player_exit(int status) {
  std::fflush(nullptr);
  int stop = Player_stop_status();
  _exit(stop >= 0 ? stop : status);
}

void Init_player_stop() { s_StopStatus.store(-1); }

/*
 * Runs the network-share switch named by the first argument, else the application.
 */
#include <iostream>

#include "app/run.h"
#include "lib/backend/network_share.h"

int main(int argc, char** argv) {
  if (argc > 1 && tobaro::is_network_share_switch(argv[1])) {
    return tobaro::run_network_share_switch(argv[1]);
  }
  tobaro::run();
}

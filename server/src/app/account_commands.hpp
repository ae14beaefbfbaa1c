#pragma once

#include <istream>

#include "app/config.hpp"

namespace tobaro::app {

// Each prints the new record's id on stdout and exits 0, or prints the French reasons on
// stderr and exits 1. Passwords are read from `password_input` (one line), never from the
// command line, where any user of the machine could read them in the process list.
int run_create_owner(const CreateOwnerConfig& config, std::istream& password_input);
int run_create_shop(const CreateShopConfig& config);
int run_create_user(const CreateUserConfig& config, std::istream& password_input);
// Prints the nature's id; the same checks as an account's own nature apply.
int run_nature_update(const NatureUpdateConfig& config);

}  // namespace tobaro::app

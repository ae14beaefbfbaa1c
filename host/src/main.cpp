#include "app/run.h"

int main() { tobaro::run(); }
